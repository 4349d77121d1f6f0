/*
 * Routes a call to its table row and runs the row either at once on the caller's thread or inside
 * a spawned task. Any ArgError thrown while reading arguments becomes a rejected answer with its
 * text.
 */
#include "host/dispatch/dispatcher.h"

#include "host/dispatch/command_table.h"
#include "host/runtime/tasks.h"

namespace zsw {
namespace {

void run_entry(const CommandEntry& entry, const Json& args, const Reply& reply) {
  Args reader(entry.name, args);
  try {
    entry.run(reader, reply);
  } catch (const ArgError& e) {
    reply(fail(e.text));
  }
}

}  // namespace

std::string command_not_found_text(std::string_view name) {
  std::string s = "Command ";
  s.append(name).append(" not found");
  return s;
}

bool invoke_handler(Call call) {
  const CommandEntry* entry = find_command(call.name);
  if (!entry) return false;
  Reply reply(call.responder);
  if (entry->mode == Mode::InPlace) {
    run_entry(*entry, call.args, reply);
    return true;
  }
  // The entry pointer stays valid because the table is static. The args are moved into the task
  // and the reply shares its once-only state.
  runtime::spawn_task([entry, args = std::move(call.args), reply]() { run_entry(*entry, args, reply); });
  return true;
}

}  // namespace zsw
