#include "platform/plugins/plugins.h"

namespace zsw::platform::plugins {

// Empty slot: registered in its place, starts nothing yet.
Plugin updater() {
  return Plugin{"updater", nullptr, {}};
}

}  // namespace zsw::platform::plugins
