#pragma once
// Which targets the shell's open may hand to the desktop: addresses that
// begin with "mailto:", "tel:", "http://" or "https://" followed by at least
// one ASCII word character and one more character on the same line.
#include <string_view>

namespace zsw::platform::shell {

bool is_openable_target(std::string_view target);

}  // namespace zsw::platform::shell
