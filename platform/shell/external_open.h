#pragma once
// Opening a link outside the application: the shell's open rule and the
// desktop's default handler for the URL's scheme (the system browser for web
// links, the mail program for "mailto:").
#include <string_view>

#include "host/core/result.h"

namespace zsw::platform {

// The shell's rule for what may be opened: "mailto:", "tel:", "http://" or
// "https://" followed by a word character and at least one more character.
bool shell_open_allowed(std::string_view url);

// Opens the URL with the default handler when the rule allows it. Returns at
// once; an error when the rule refuses the URL or no handler could be started.
Status open_with_system(std::string_view url);

}  // namespace zsw::platform
