/*
 * Parses dotted version strings into lists of unsigned 64-bit parts and compares them part by
 * part. A part that cannot be read becomes 0 instead of failing. is_newer_than_running compares a
 * given version with the compiled-in deployment version.
 */
#include "host/update/version.h"

#include <limits>

#include "config/deployment.h"
#include "host/text/unicode.h"

namespace zsw::update {
namespace {

// Returns 0 on any rejection, so a bad part compares the same as a real 0.
uint64_t parse_part(std::string_view part) {
  // Invalid UTF-8 cannot be trimmed as text; such a part holds other characters anyway.
  if (!text::is_valid_utf8(part)) return 0;
  part = text::trim_unicode(part);
  // Only one leading '+' is removed; a second sign, or a '-', then fails the digit check and the
  // part becomes 0.
  if (!part.empty() && part.front() == '+') part.remove_prefix(1);
  if (part.empty()) return 0;
  uint64_t n = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return 0;
    uint64_t d = static_cast<uint64_t>(c - '0');
    // Overflow is checked before the multiply: for n = 1844674407370955161 and d = 6, (max − 6) /
    // 10 = 1844674407370955160 < n, so the part becomes 0; with d = 5 it gives exactly the
    // maximum.
    if (n > (std::numeric_limits<uint64_t>::max() - d) / 10) return 0;
    n = n * 10 + d;
  }
  return n;
}

}  // namespace

std::vector<uint64_t> parse_version(std::string_view text) {
  std::vector<uint64_t> parts;
  size_t start = 0;
  for (;;) {
    size_t dot = text.find('.', start);
    // The last part runs to the end via npos, so an empty text yields {0} and "1..2" yields {1, 0,
    // 2}.
    parts.push_back(parse_part(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts;
}

std::strong_ordering compare_versions(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
  size_t n = std::max(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    uint64_t x = i < a.size() ? a[i] : 0;
    uint64_t y = i < b.size() ? b[i] : 0;
    if (x != y) return x <=> y;
  }
  return std::strong_ordering::equal;
}

bool is_newer_than_running(std::string_view version) {
  return compare_versions(parse_version(version), parse_version(deployment::kVersion)) ==
         std::strong_ordering::greater;
}

}  // namespace zsw::update
