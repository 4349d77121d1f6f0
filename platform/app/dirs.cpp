#include "platform/app/dirs.h"

#include "config/deployment.h"
#include "platform/os/xdg.h"

namespace zsw::platform::dirs {
namespace {

// Without any home directory (no $HOME and none in the password database)
// the base falls back under /tmp.
std::string base_or_tmp(const Result<std::string>& base, const char* fallback) {
  return base.ok() ? base.value() : std::string("/tmp/") + fallback;
}

std::string app_dir(const std::string& base) { return base + "/" + std::string(deployment::kAppIdentifier); }

}  // namespace

std::string config_base() { return base_or_tmp(xdg_config_home(), ".config"); }
std::string data_base() { return base_or_tmp(xdg_data_home(), ".local/share"); }
std::string cache_base() { return base_or_tmp(xdg_cache_home(), ".cache"); }

std::string config_dir() { return app_dir(config_base()); }
std::string data_dir() { return app_dir(data_base()); }
std::string cache_dir() { return app_dir(cache_base()); }

}  // namespace zsw::platform::dirs
