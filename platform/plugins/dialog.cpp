#include "platform/plugins/plugins.h"

namespace zsw::platform::plugins {

// Empty slot: registered in its place, starts nothing yet.
Plugin dialog() {
  return Plugin{"dialog", nullptr, {}};
}

}  // namespace zsw::platform::plugins
