#include "platform/plugins/plugins.h"
#include "platform/sql/sql_builtins.h"
#include "platform/window/registry.h"

namespace zsw::platform::plugins {

// Prepares the preloaded database and closes a window's handles when it goes.
Plugin sql() {
  return Plugin{"sql",
                [](App&) {
                  sql::start_plugin();
                  on_window_destroyed(sql::window_closed);
                  return ok_status();
                },
                {}};
}

}  // namespace zsw::platform::plugins
