/*
 * Percent-encodes bytes against one of six nested sets and decodes escapes back to raw bytes.
 * encode tests each byte with in_set and writes it through append_encoded, and hex_value also
 * serves the host parsers as a hex-digit test.
 */
#pragma once
// Percent-encoding and -decoding of URL components.
#include <cstdint>
#include <string>
#include <string_view>

namespace zsw::net::percent {

// The encode sets, each a superset of the one before it.
enum class Set { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo };

inline bool in_set(uint8_t c, Set set) {
  if (c < 0x20 || c > 0x7E) return true;  // C0 controls, DEL and every non-ASCII byte
  switch (set) {
    case Set::C0Control: return false;
    case Set::Fragment: return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case Set::Query: return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    // The sets build on each other by recursion, so adding a byte to Query also adds it to
    // SpecialQuery, Path and Userinfo.
    case Set::SpecialQuery: return in_set(c, Set::Query) || c == '\'';
    case Set::Path: return in_set(c, Set::Query) || c == '?' || c == '`' || c == '{' || c == '}';
    case Set::Userinfo:
      return in_set(c, Set::Path) || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
             (c >= '[' && c <= '^') || c == '|';
  }
  return false;
}

inline void append_encoded(std::string& out, uint8_t c, Set set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if (in_set(c, set)) {
    out.push_back('%');
    // Hex digits are written in upper case: byte 0xE9 becomes "%E9".
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 15]);
  } else {
    out.push_back(static_cast<char>(c));
  }
}

inline std::string encode(std::string_view bytes, Set set) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) append_encoded(out, static_cast<uint8_t>(c), set);
  return out;
}

inline int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%41" becomes "A"; a "%" not followed by two hex digits stays as it is.
inline std::string decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Two bytes must follow the '%': a "%4" at the end is copied as it is, while "%41" still
    // decodes, since 0 + 2 < 3.
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        // The decoded byte may be anything, including '%' or NUL.
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace zsw::net::percent
