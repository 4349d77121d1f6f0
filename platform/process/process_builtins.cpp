// The process exit: ends the event loop, and with it the program, with the
// page's exit code once the answer is on its way.
#include "platform/app/app.h"
#include "platform/bridge/builtin_table.h"
#include "platform/runtime/main_queue.h"

namespace zsw::platform {

BuiltinList process_builtins() {
  return {
      {"plugin:process|exit",
       [](const BuiltinCall&, const Args& a, Reply r) {
         const int32_t code = i32_arg(a, "code");
         r(Json());
         post_to_main([code] { exit_app(code); });
       }},
  };
}

}  // namespace zsw::platform
