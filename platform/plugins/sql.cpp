#include "platform/plugins/plugins.h"

namespace zsw::platform::plugins {

// Empty slot: registered in its place, starts nothing yet.
Plugin sql() {
  return Plugin{"sql", nullptr, {}};
}

}  // namespace zsw::platform::plugins
