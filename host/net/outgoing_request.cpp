/*
 * Checks and normalises parts of outgoing HTTP requests. Method names map onto a fixed set of
 * upper-case names. Header names must be made of token bytes and header values must be free of
 * control bytes; the error texts escape unprintable bytes of the name and never include the value.
 */
#include "host/net/outgoing_request.h"

namespace zsw::net {
namespace {

bool is_token_byte(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+': case '-': case '.':
    case '^': case '_': case '`': case '|': case '~':
      return true;
    default:
      return false;
  }
}

// Escapes every byte outside printable ASCII as \xHH so the error text stays on one printable
// line; a name byte 0x0A appears as \x0A.
std::string printable_name(std::string_view name) {
  std::string out;
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c < 0x7F) {
      out.push_back(ch);
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    // Only ASCII letters are folded, so bytes from 0x80 up must match exactly.
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string map_method(std::string_view method) {
  // Returns the upper-case spelling from the list, so 'pAtCh' gives 'PATCH'.
  for (const char* m : {"GET", "POST", "PUT", "PATCH", "DELETE"})
    if (ascii_iequals(method, m)) return m;
  return "GET";
}

std::optional<std::string> header_field_problem(std::string_view name, std::string_view value) {
  // Starts false for an empty name, so an empty name is refused.
  bool token = !name.empty();
  for (char c : name) token = token && is_token_byte(static_cast<unsigned char>(c));
  if (!token) return "invalid HTTP header name \"" + printable_name(name) + "\"";
  for (char ch : value) {
    auto c = static_cast<unsigned char>(ch);
    // TAB is the one control byte allowed; DEL is refused along with the rest.
    if ((c < 0x20 && c != '\t') || c == 0x7F)
      return "invalid HTTP header value for \"" + std::string(name) + "\" (control character)";
  }
  return std::nullopt;
}

}  // namespace zsw::net
