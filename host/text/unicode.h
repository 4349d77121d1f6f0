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

// Full Unicode lower-casing (root locale). Input longer than INT32_MAX bytes
// is not supported by ICU and comes back unchanged.
std::string to_lower(std::string_view utf8);

// True when every byte is below 0x80.
bool is_ascii(std::string_view bytes);

// Number of code points of valid UTF-8.
size_t count_code_points(std::string_view utf8);

// The first `n` code points of valid UTF-8 (all of it when it is shorter).
std::string_view first_code_points(std::string_view utf8, size_t n);

}  // namespace zsw::text
