#pragma once
// XDG base directories. A variable that is unset, empty or not absolute is
// ignored and the default under the home directory applies.
#include <string>

#include "host/core/result.h"

namespace zsw::platform {

Result<std::string> home_dir();         // $HOME, else the password database
Result<std::string> xdg_cache_home();   // default ~/.cache
Result<std::string> xdg_config_home();  // default ~/.config
Result<std::string> xdg_data_home();    // default ~/.local/share

}  // namespace zsw::platform
