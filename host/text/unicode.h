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

// Lower-cases the ASCII letters of `bytes` into the front of `out` (which only
// grows) and leaves every other byte as it is; offsets do not move.
void to_lower_ascii_into(std::string_view bytes, std::string& out);

// True when the text holds a non-ASCII character whose lower-case form has
// ASCII in it (U+0130 and U+212A KELVIN SIGN). Without one, the ASCII of the
// lower-cased text is exactly the ASCII of the text, lower-cased in place.
bool has_non_ascii_lowering_to_ascii(std::string_view utf8);

// True when every byte is below 0x80.
bool is_ascii(std::string_view bytes);

// Number of code points of valid UTF-8.
size_t count_code_points(std::string_view utf8);

// The first `n` code points of valid UTF-8 (all of it when it is shorter).
std::string_view first_code_points(std::string_view utf8, size_t n);

}  // namespace zsw::text
