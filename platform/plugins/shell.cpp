#include "platform/plugins/plugins.h"

namespace zsw::platform::plugins {

// Empty slot: registered in its place, starts nothing yet.
Plugin shell() {
  return Plugin{"shell", nullptr, {}};
}

}  // namespace zsw::platform::plugins
