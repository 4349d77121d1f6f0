// The process exit: ends the program with the page's exit code once the
// answer is on its way.
#include <unistd.h>

#include <cstdio>

#include "platform/bridge/builtin_table.h"
#include "platform/bridge/main_loop.h"

namespace zsw::platform {

BuiltinList process_builtins() {
  return {
      {"plugin:process|exit",
       [](const BuiltinCall&, const Args& a, Reply r) {
         const int32_t code = i32_arg(a, "code");
         r(Json());
         post_to_main([code] {
           std::fflush(nullptr);
           // Committed database statements are on disk already; the web
           // processes end when their connection to this one closes.
           _exit(code);
         });
       }},
  };
}

}  // namespace zsw::platform
