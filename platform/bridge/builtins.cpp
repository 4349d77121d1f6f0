#include "platform/bridge/builtins.h"

#include "host/dispatch/dispatcher.h"

namespace zsw::platform {

void dispatch_builtin(const BuiltinCall& call, Reply reply) { reply(fail(command_not_found_text(call.key))); }

}  // namespace zsw::platform
