// The shell's open: hands a web, mail or phone address to the desktop's
// default handler for its scheme.
#include <gio/gio.h>

#include "platform/bridge/builtin_table.h"
#include "platform/shell/open_rule.h"

namespace zsw::platform {
namespace {

CommandResult open_target(const std::string& target) {
  if (!shell::is_openable_target(target)) {
    return fail("Refusing to open " + target + ": only http, https, mailto and tel addresses are opened");
  }
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(target.c_str(), nullptr, &error)) {
    std::string msg = error ? error->message : "no handler";
    g_clear_error(&error);
    return fail("Failed to open " + target + ": " + msg);
  }
  return Json();
}

}  // namespace

BuiltinList shell_builtins() {
  return {
      {"plugin:shell|open",
       [](const BuiltinCall& c, const Args& a, Reply r) {
         std::string target = a.text("path");
         if (opt_text_arg(a, c.args, "with")) {
           return r(fail("Failed to open " + target + ": opening with a chosen program is not supported"));
         }
         r(open_target(target));
       }},
  };
}

}  // namespace zsw::platform
