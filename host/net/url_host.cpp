/*
 * Turns the host text of a URL into a ParsedHost: its kind, serialized text and, for addresses,
 * numeric value. parse_host picks the route: bracketed text goes to parse_ipv6, hosts of
 * non-special schemes are only checked and percent-encoded, and special hosts are percent-decoded,
 * mapped to ASCII by domain_to_ascii, then read as IPv4 when their last label is numeric. The ICU
 * UTS #46 object is opened once and shared by later calls.
 */
#include "host/net/url_host.h"

#include <unicode/uidna.h>

#include <vector>

#include "host/net/url_percent.h"
#include "host/text/unicode.h"

namespace zsw::net {
namespace {

// Bytes no host may hold, opaque or not; '%' is absent so that opaque hosts keep their escapes.
bool is_forbidden_host_byte(uint8_t c) {
  switch (c) {
    case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':':
    case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

// Domains are checked after IDNA, and they also refuse '%', every C0 control and DEL.
bool is_forbidden_domain_byte(uint8_t c) {
  return is_forbidden_host_byte(c) || c < 0x20 || c == '%' || c == 0x7F;
}

// Always answers at least one part, so callers use back() without a check: "" gives [""] and
// "a.b." gives ["a", "b", ""].
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = s.find('.', start);
    parts.push_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

// One part of an IPv4 address: decimal, octal ("017") or hex ("0x1f"). Values
// saturate above 2^32 so that any overlong number still reads as too large.
std::optional<uint64_t> parse_ipv4_number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  int radix = 10;
  // "0x" alone leaves an empty string, so the loop runs no times and the part reads as 0.
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    radix = 16;
    s.remove_prefix(2);
  } else if (s.size() >= 2 && s[0] == '0') {
    radix = 8;
    s.remove_prefix(1);
  }
  uint64_t value = 0;
  for (char c : s) {
    int d = percent::hex_value(c);
    // hex_value accepts a-f, so the decimal case also needs the digit test; "08" fails because 8
    // is not below radix 8.
    if (d < 0 || d >= radix || (radix == 10 && !(c >= '0' && c <= '9'))) return std::nullopt;
    value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
    if (value > (1ull << 33)) value = 1ull << 33;
  }
  return value;
}

// After one trailing empty label is dropped, the last label counts as numeric when it is all
// digits or parses as an IPv4 part: "example.123" and "a.0x1f" qualify, "example.com" does not.
bool ends_in_number(std::string_view domain) {
  auto parts = split_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  std::string_view last = parts.back();
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  return parse_ipv4_number(last).has_value();
}

// Every part but the last is one byte, and the last fills the remaining bytes: "1.2.3" gives
// 1.2.0.3.
std::optional<uint32_t> parse_ipv4(std::string_view s) {
  auto parts = split_dots(s);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<uint64_t> numbers;
  for (auto p : parts) {
    auto n = parse_ipv4_number(p);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return std::nullopt;
  const unsigned shift = 8 * static_cast<unsigned>(5 - numbers.size());
  if (numbers.back() >= (1ull << shift)) return std::nullopt;
  uint64_t address = numbers.back();
  // Part i lands in byte 3 - i, counting the lowest byte as 0: for "0x7f.1", 0x7f << 24 plus 1
  // gives 0x7F000001.
  for (size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<uint32_t>(address);
}

// Built on the first call and kept for the life of the process; if opening fails, nullptr is
// cached and every domain that needs ICU is then refused.
const UIDNA* uts46() {
  static const UIDNA* idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* p = uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                                   UIDNA_NONTRANSITIONAL_TO_UNICODE,
                               &status);
    return U_FAILURE(status) ? nullptr : p;
  }();
  return idna;
}

// Names with no byte of 0x80 or above and no label starting with "xn--" in either case take the
// fast path of domain_to_ascii, which only lower-cases them.
bool is_plain_ascii_domain(std::string_view s) {
  for (char c : s)
    if (static_cast<uint8_t>(c) >= 0x80) return false;
  for (auto label : split_dots(s)) {
    if (label.size() >= 4 && (label[0] | 0x20) == 'x' && (label[1] | 0x20) == 'n' && label[2] == '-' &&
        label[3] == '-')
      return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view utf8) {
  std::string out;
  if (is_plain_ascii_domain(utf8)) {
    out.assign(utf8);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  } else {
    const UIDNA* idna = uts46();
    if (!idna) return std::nullopt;
    // A first guess at the size; on U_BUFFER_OVERFLOW_ERROR ICU reports the needed length in n,
    // and the call is repeated with a buffer of exactly that size.
    out.resize(utf8.size() * 4 + 64);
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    int32_t n = uidna_nameToASCII_UTF8(idna, utf8.data(), static_cast<int32_t>(utf8.size()), out.data(),
                                       static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<size_t>(n));
      status = U_ZERO_ERROR;
      info = UIDNA_INFO_INITIALIZER;
      n = uidna_nameToASCII_UTF8(idna, utf8.data(), static_cast<int32_t>(utf8.size()), out.data(),
                                 static_cast<int32_t>(out.size()), &info, &status);
    }
    if (U_FAILURE(status)) return std::nullopt;
    // Hyphen placement and DNS lengths are not checked for URLs.
    constexpr uint32_t kIgnored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                  UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                  UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
    // Any other IDNA error, such as a bidi or joiner failure, refuses the name.
    if ((info.errors & ~kIgnored) != 0) return std::nullopt;
    out.resize(static_cast<size_t>(n));
  }
  if (out.empty()) return std::nullopt;
  return out;
}

// Each "::" advances piece past one zero slot, and compress records the index after it; the pieces
// read from compress on are moved to the end once parsing stops.
std::optional<std::array<uint16_t, 8>> parse_ipv6(std::string_view in) {
  std::array<uint16_t, 8> address = {};
  size_t piece = 0;
  std::optional<size_t> compress;
  size_t p = 0;
  auto at = [&](size_t i) -> int { return i < in.size() ? static_cast<uint8_t>(in[i]) : -1; };
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    compress = ++piece;
  }
  while (at(p) != -1) {
    if (piece == 8) return std::nullopt;
    if (at(p) == ':') {
      if (compress) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    size_t length = 0;
    while (length < 4 && at(p) != -1 && percent::hex_value(static_cast<char>(at(p))) >= 0) {
      value = value * 16 + static_cast<unsigned>(percent::hex_value(static_cast<char>(at(p))));
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return std::nullopt;
      // The digits just read were the start of an embedded IPv4 address, so p steps back to read
      // them again as decimal.
      p -= length;
      if (piece > 6) return std::nullopt;
      int numbers_seen = 0;
      while (at(p) != -1) {
        int part = -1;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4)
            ++p;
          else
            return std::nullopt;
        }
        if (at(p) < '0' || at(p) > '9') return std::nullopt;
        while (at(p) >= '0' && at(p) <= '9') {
          int digit = at(p) - '0';
          // A part that starts with 0 may not go on, so "01" fails while "0" is accepted.
          if (part == -1)
            part = digit;
          else if (part == 0)
            return std::nullopt;
          else
            part = part * 10 + digit;
          if (part > 255) return std::nullopt;
          ++p;
        }
        address[piece] = static_cast<uint16_t>(address[piece] * 0x100 + part);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    } else if (at(p) == ':') {
      ++p;
      if (at(p) == -1) return std::nullopt;
    } else if (at(p) != -1) {
      return std::nullopt;
    }
    address[piece++] = static_cast<uint16_t>(value);
  }
  if (compress) {
    // For "1::2", compress is 2 and piece is 3, so one piece moves: address[2] swaps with
    // address[7], giving 1:0:0:0:0:0:0:2.
    size_t swaps = piece - *compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[*compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv4(uint32_t a) {
  return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 255) + "." + std::to_string((a >> 8) & 255) +
         "." + std::to_string(a & 255);
}

std::string serialize_ipv6(const std::array<uint16_t, 8>& pieces) {
  // The first longest run of two or more zero pieces is written as "::".
  int best_start = -1, best_len = 1;
  // best_len starts at 1, so a lone zero never compresses, and the strict > keeps the first of
  // equal runs: 1:0:0:1:0:0:1:1 compresses at index 1.
  for (int i = 0; i < 8;) {
    if (pieces[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && pieces[j] == 0) ++j;
    if (j - i > best_len) {
      best_start = i;
      best_len = j - i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && pieces[i] == 0) continue;
    ignore0 = false;
    if (i == best_start) {
      // A run at index 0 needs both colons; anywhere else, the previous piece has already written
      // one.
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    uint16_t v = pieces[i];
    std::string hex;
    do {
      hex.insert(hex.begin(), kHex[v & 15]);
      v >>= 4;
    } while (v);
    out += hex;
    if (i != 7) out += ':';
  }
  return out;
}

std::optional<ParsedHost> parse_host(std::string_view input, bool special) {
  ParsedHost h;
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return std::nullopt;
    auto a = parse_ipv6(input.substr(1, input.size() - 2));
    if (!a) return std::nullopt;
    h.kind = HostKind::Ipv6;
    h.ipv6 = *a;
    h.text = "[" + serialize_ipv6(*a) + "]";
    return h;
  }
  if (!special) {
    for (char c : input)
      if (is_forbidden_host_byte(static_cast<uint8_t>(c))) return std::nullopt;
    h.kind = input.empty() ? HostKind::Empty : HostKind::Opaque;
    h.text = percent::encode(input, percent::Set::C0Control);
    return h;
  }
  // Escapes are decoded before IDNA and before the forbidden-byte check, so "a%2Fb" fails just as
  // "a/b" does.
  std::string domain = text::to_utf8_lossy(percent::decode(input));
  auto ascii = domain_to_ascii(domain);
  if (!ascii) return std::nullopt;
  for (char c : *ascii)
    if (is_forbidden_domain_byte(static_cast<uint8_t>(c))) return std::nullopt;
  // A numeric last label commits the host to IPv4: "example.123" fails here instead of becoming a
  // domain.
  if (ends_in_number(*ascii)) {
    auto v4 = parse_ipv4(*ascii);
    if (!v4) return std::nullopt;
    h.kind = HostKind::Ipv4;
    h.ipv4 = *v4;
    h.text = serialize_ipv4(*v4);
    return h;
  }
  h.kind = HostKind::Domain;
  h.text = std::move(*ascii);
  return h;
}

}  // namespace zsw::net
