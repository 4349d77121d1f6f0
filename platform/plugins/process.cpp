#include "platform/plugins/plugins.h"

namespace zsw::platform::plugins {

// Empty slot: registered in its place, starts nothing yet.
Plugin process() {
  return Plugin{"process", nullptr, {}};
}

}  // namespace zsw::platform::plugins
