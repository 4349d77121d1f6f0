#pragma once
// Opening a URL in the user's default browser (xdg-open), shared by
// open_external_url and the browser sign-in.
#include <optional>
#include <string_view>

#include "host/core/result.h"

namespace zsw::net {

// The first character of `text` that we refuse to hand to the opener: LF, CR,
// double quote, dollar sign, apostrophe, both parentheses, semicolon,
// backslash or backtick. xdg-open is a shell script, so these stay out even
// though the URL is passed as one argument.
std::optional<char> find_unsafe_url_char(std::string_view text);

// Starts `xdg-open URL` (found on PATH, no shell in between) and returns once
// the process has started; the browser is not waited for. The child is reaped
// in the background so it leaves no zombie. The error is the system's text.
Status open_in_default_browser(std::string_view url);

}  // namespace zsw::net
