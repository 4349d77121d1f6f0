#include "platform/app/dirs.h"

#include <cstdlib>

#include "config/deployment.h"

namespace zsw::platform::dirs {

std::string xdg_base(const char* variable, const char* fallback) {
  const char* v = std::getenv(variable);
  if (v && v[0] == '/') return v;
  const char* home = std::getenv("HOME");
  return std::string(home && home[0] ? home : "/tmp") + "/" + fallback;
}

namespace {
std::string app_dir(const char* variable, const char* fallback) {
  return xdg_base(variable, fallback) + "/" + std::string(deployment::kAppIdentifier);
}
}  // namespace

std::string config_dir() { return app_dir("XDG_CONFIG_HOME", ".config"); }
std::string data_dir() { return app_dir("XDG_DATA_HOME", ".local/share"); }
std::string cache_dir() { return app_dir("XDG_CACHE_HOME", ".cache"); }

}  // namespace zsw::platform::dirs
