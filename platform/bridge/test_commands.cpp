#include "platform/bridge/test_commands.h"

#ifdef ZSW_TEST_BUILD
#include "host/events/emitter.h"
#include "host/runtime/tasks.h"
#endif

namespace zsw::platform {

#ifdef ZSW_TEST_BUILD
namespace {

// zsw-test:emit_then_answer {event, count, target?}: a task that emits `count`
// events (payloads 0..count-1) to every window or to `target`, then answers
// the count: the road of a streaming command.
void emit_then_answer(const Json& args, Reply reply) {
  std::string event = args.value("event", std::string("zsw-test"));
  int count = args.value("count", 0);
  std::string target = args.value("target", std::string());
  runtime::spawn_task([=] {
    for (int i = 0; i < count; ++i) {
      if (target.empty()) events::emit_all(event, i);
      else events::emit_to(target, event, i);
    }
    reply(Json(count));
  });
}

}  // namespace

bool route_test_command(Call& call) {
  if (call.name.rfind("zsw-test:", 0) != 0) return false;
  Reply reply(call.responder);
  try {
    if (call.name == "zsw-test:emit_then_answer") emit_then_answer(call.args, reply);
    else reply(fail("Command " + call.name + " not found"));
  } catch (const std::exception& e) {  // ill-typed arguments
    reply(fail(e.what()));
  }
  return true;
}
#else
bool route_test_command(Call&) { return false; }
#endif

}  // namespace zsw::platform
