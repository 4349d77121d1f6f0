#pragma once
// The launch deep link and the install locale.
#include <optional>
#include <string>
#include <vector>

#include "host/core/result.h"

namespace zsw {

inline constexpr std::string_view kDeeplinkPrefix = "orvane-zsw://";

// Start-up: keep the first argument that starts with the deep-link prefix.
void capture_launch_deeplink(const std::vector<std::string>& args);

// The first argument (program path included) that starts with the prefix, byte for byte.
std::optional<std::string> find_deeplink_argument(const std::vector<std::string>& args);

CommandResult take_launch_deeplink();

// "nb", "en" or null, from install-locale.cfg beside the executable.
CommandResult get_install_locale();
// The same rule for a given directory (tests).
std::optional<std::string> install_locale_in(const std::string& directory);

}  // namespace zsw
