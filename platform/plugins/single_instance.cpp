#include "platform/plugins/plugins.h"

namespace zsw::platform::plugins {

// Empty slot: registered in its place, starts nothing yet.
Plugin single_instance(SecondInstanceCallback on_second_instance) {
  (void)on_second_instance;
  return Plugin{"single-instance", nullptr, {}};
}

}  // namespace zsw::platform::plugins
