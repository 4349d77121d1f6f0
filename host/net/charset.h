#pragma once
// Text decoding of response bodies by the WHATWG Encoding Standard: encoding
// labels as browsers read them ("latin1", "iso-8859-1" and "ascii" mean
// windows-1252, "gb2312" means GBK...), a byte-order mark overriding the
// label, and U+FFFD for undecodable bytes. ICU's converters do the decoding.
#include <optional>
#include <string>
#include <string_view>

namespace zsw::net {

// The canonical name of the encoding a label stands for ("windows-1252"), or
// nothing for an unknown label. Labels are matched without case and without
// surrounding white space.
std::optional<std::string_view> encoding_for_label(std::string_view label);

// The charset parameter of a media type ("text/html; charset=UTF-8"), or
// nothing when the text is not a media type or has no charset.
std::optional<std::string> charset_of_media_type(std::string_view content_type);

// The body as UTF-8: the encoding named by the Content-Type's charset, UTF-8
// when there is none or it is unknown; a leading BOM (UTF-8, UTF-16LE/BE) wins
// over both and is dropped.
std::string decode_body(std::string_view body, std::optional<std::string_view> content_type);

// The body decoded with one encoding (a canonical name), BOM handling as above.
std::string decode_with_encoding(std::string_view body, std::string_view encoding);

}  // namespace zsw::net
