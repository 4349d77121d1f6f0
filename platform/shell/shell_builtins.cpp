// The shell's open: hands a web, mail or phone address to the desktop's
// default handler for its scheme, under the shell's rule.
#include "platform/bridge/builtin_table.h"
#include "platform/shell/external_open.h"

namespace zsw::platform {

BuiltinList shell_builtins() {
  return {
      {"plugin:shell|open",
       [](const BuiltinCall& c, const Args& a, Reply r) {
         std::string target = a.text("path");
         if (opt_text_arg(a, c.args, "with")) {
           return r(fail("failed to open " + target + ": opening with a chosen program is not supported"));
         }
         Status s = open_with_system(target);
         r(s.ok() ? CommandResult(Json()) : fail(s.error()));
       }},
  };
}

}  // namespace zsw::platform
