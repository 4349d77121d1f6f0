#include "platform/plugins/plugins.h"

namespace zsw::platform::plugins {

// Empty slot: registered in its place, starts nothing yet.
Plugin global_shortcut() {
  return Plugin{"global-shortcut", nullptr, {}};
}

}  // namespace zsw::platform::plugins
