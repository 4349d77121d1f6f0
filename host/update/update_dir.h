#pragma once
// The private per-user directory that holds downloaded installers and the
// pending-update marker: $XDG_CACHE_HOME/<application identifier>/update,
// mode 0700. A shared temporary directory would let another local user plant
// a marker that names any program.
#include <string>

#include "host/core/result.h"

namespace zsw::update {

inline constexpr const char* kMarkerName = "zumi-zsw-pending-update.json";

// "Zumi-ZSW-Update-<version>.exe"
std::string installer_file_name(const std::string& version);

// The directory's path (XDG rules; nothing is created). Error when no home is known.
Result<std::string> update_dir_path();

// Creates the directory (and missing parents) when needed and checks that it
// is a real directory owned by this user with no group or other access.
Result<std::string> ensure_update_dir();

// Checks an existing directory the same way without creating anything.
Result<std::string> existing_update_dir();


}  // namespace zsw::update
