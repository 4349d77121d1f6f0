// The SQL built-ins: the page's database handles, one per window and name.
#include "platform/sql/sql_builtins.h"

#include <cstdio>

#include "platform/app/dirs.h"
#include "platform/bridge/builtin_table.h"
#include "platform/runtime/main_queue.h"
#include "platform/sql/sql_plugin.h"

namespace zsw::platform {
namespace sql {

SqlPlugin& plugin() {
  // Relative database paths are taken from the configuration directory, and answers are delivered
  // through post_to_main.
  static auto* p = new SqlPlugin(dirs::config_dir(), post_to_main);  // lives for the process
  return *p;
}

void start_plugin() {
  // A failure is only logged; start-up carries on, and a later load will try to open the file
  // again.
  Status s = plugin().preload(std::string(kPreloadedDatabase));
  if (!s.ok()) std::fprintf(stderr, "[sql] could not prepare %s: %s\n", kPreloadedDatabase, s.error().c_str());
}

void window_closed(const std::string& label) { plugin().close_window(label); }

}  // namespace sql

namespace {

Json values_arg(const Json& args) {
  auto it = args.find("values");
  // A missing "values" becomes an empty array. A present value passes unchanged, so a non-array
  // reaches Connection::run and is answered with "values must be a list".
  return it == args.end() ? Json::array() : *it;
}

sql::Done answer(Reply r) {
  // Adapts the bridge's Reply to the plugin's Done by copying it into the closure.
  return [r](CommandResult result) { r(std::move(result)); };
}

}  // namespace

BuiltinList sql_builtins() {
  return {
      {"plugin:sql|load",
       [](const BuiltinCall& c, const Args& a, Reply r) { sql::plugin().load(c.window_label, a.text("db"), answer(r)); }},
      {"plugin:sql|execute",
       [](const BuiltinCall& c, const Args& a, Reply r) {
         // values is taken from the raw c.args because it is arbitrary JSON rather than text.
         sql::plugin().execute(c.window_label, a.text("db"), a.text("query"), values_arg(c.args), answer(r));
       }},
      {"plugin:sql|select",
       [](const BuiltinCall& c, const Args& a, Reply r) {
         sql::plugin().select(c.window_label, a.text("db"), a.text("query"), values_arg(c.args), answer(r));
       }},
      {"plugin:sql|close",
       [](const BuiltinCall& c, const Args& a, Reply r) {
         // When db is absent, every connection of the window is closed.
         sql::plugin().close(c.window_label, opt_text_arg(a, c.args, "db"), answer(r));
       }},
  };
}

}  // namespace zsw::platform
