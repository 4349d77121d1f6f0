#pragma once
// The per-user directories named after the application identifier
// ($XDG_CONFIG_HOME/<identifier>, $XDG_DATA_HOME/<identifier>, ...).
#include <string>

namespace zsw::platform::dirs {

std::string config_dir();  // where the local database lives
std::string data_dir();
std::string cache_dir();

// The XDG base directory itself: the variable when it holds an absolute
// path, otherwise $HOME followed by `fallback` (".config", ".local/share"...).
std::string xdg_base(const char* variable, const char* fallback);

}  // namespace zsw::platform::dirs
