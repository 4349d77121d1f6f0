#pragma once
// Text helpers shared by the commands: strict UTF-8, Unicode white space and
// lower-casing (ICU, full Unicode rules).
#include <cstdint>
#include <string>
#include <string_view>

namespace zsw::text {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// Invalid sequences become U+FFFD (one per maximal invalid subpart).
std::string to_utf8_lossy(std::string_view bytes);

// Strips characters with the Unicode White_Space property from both ends.
// The input must be valid UTF-8.
std::string_view trim_unicode(std::string_view utf8);

// Full Unicode lower-casing (root locale).
std::string to_lower(std::string_view utf8);

}  // namespace zsw::text
