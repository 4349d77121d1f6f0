/*
 * Dispatches built-in plugin commands. A name-to-handler table is assembled once from every
 * module's list. dispatch_builtin checks the capability set for the calling window, then looks the
 * key up and runs its handler with an argument reader bound to that key. An ArgError thrown by a
 * handler becomes the call's failure text. The file also holds helpers the module handlers share
 * for reading optional text and 32-bit integer arguments.
 */
#include "platform/bridge/builtins.h"

#include <map>

#include "config/capabilities.h"
#include "host/dispatch/dispatcher.h"
#include "platform/bridge/builtin_table.h"

namespace zsw::platform {
namespace {

using Table = std::map<std::string, BuiltinHandler, std::less<>>;

Table build_table() {
  Table t;
  for (auto list : {app_builtins, path_builtins, event_builtins, shell_builtins, process_builtins, sql_builtins,
                    window_builtins, dialog_builtins}) {
    // emplace keeps the first entry for a key, so if two modules list the same key, the module
    // earlier in this list wins.
    for (BuiltinEntry& e : list()) t.emplace(std::move(e.key), std::move(e.run));
  }
  return t;
}

const Table& table() {
  static const Table t = build_table();
  return t;
}

}  // namespace

std::string unsupported_text(std::string_view key) {
  std::string s = "Command ";
  s.append(key).append(" is not supported on this platform");
  return s;
}

std::optional<std::string> opt_text_arg(const Args& args, const Json& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  return args.text(key);
}

int32_t i32_arg(const Args& args, std::string_view key) {
  return args.record<int32_t>(key, [](const Json& v) -> Result<int32_t> {
    if (!v.is_number_integer() && !v.is_number_unsigned()) return Error{invalid_type(v, "i32")};
    // Unsigned values need only the upper bound; signed ones are checked both ways. For example,
    // 3000000000 fails as above INT32_MAX and -3000000000 as below INT32_MIN.
    if (v.is_number_unsigned() ? v.get<uint64_t>() > INT32_MAX
                               : (v.get<int64_t>() > INT32_MAX || v.get<int64_t>() < INT32_MIN)) {
      return Error{"invalid value: integer `" + v.dump() + "`, expected i32"};
    }
    return static_cast<int32_t>(v.get<int64_t>());
  });
}

void dispatch_builtin(const BuiltinCall& call, Reply reply) {
  switch (config::check_builtin(call.key, call.window_label)) {
    case config::Access::NotFound:
      reply(fail(command_not_found_text(call.key)));
      return;
    case config::Access::NotAllowed:
      reply(fail(config::not_allowed_text(call.key)));
      return;
    case config::Access::Allowed:
      break;
  }
  auto it = table().find(call.key);
  if (it == table().end()) {
    reply(fail(unsupported_text(call.key)));
    return;
  }
  Args args(call.key, call.args);
  try {
    it->second(call, args, reply);
  } catch (const ArgError& e) {
    reply(fail(e.text));
  }
}

}  // namespace zsw::platform
