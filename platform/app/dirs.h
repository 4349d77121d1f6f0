#pragma once
// The per-user directories named after the application identifier
// ($XDG_CONFIG_HOME/<identifier>, $XDG_DATA_HOME/<identifier>, ...).
#include <string>

namespace zsw::platform::dirs {

std::string config_dir();  // where the local database lives
std::string data_dir();
std::string cache_dir();

// The XDG base directories themselves (platform/os/xdg.h rules).
std::string config_base();
std::string data_base();
std::string cache_base();

}  // namespace zsw::platform::dirs
