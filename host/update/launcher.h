#pragma once
#include <string>

#include "host/core/result.h"

namespace zsw::update {

// Starts the installer with "/VERYSILENT" "/SUPPRESSMSGBOXES" "/NORESTART"
// directly (no shell), without waiting for it. The child gets only the
// standard descriptors.
Status launch_installer(const std::string& path);

}  // namespace zsw::update
