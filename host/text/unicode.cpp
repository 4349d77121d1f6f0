#include "host/text/unicode.h"

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <climits>
#include <cstring>
#include <memory>

namespace zsw::text {
namespace {

// Length of the leading run of ASCII bytes, eight at a time.
size_t ascii_run(const uint8_t* p, size_t n) {
  size_t i = 0;
  while (i + 8 <= n) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w & 0x8080808080808080ull) break;
    i += 8;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

struct CaseMapCloser {
  void operator()(UCaseMap* m) const { ucasemap_close(m); }
};

}  // namespace

bool is_ascii(std::string_view s) {
  return ascii_run(reinterpret_cast<const uint8_t*>(s.data()), s.size()) == s.size();
}

void to_lower_ascii_into(std::string_view s, std::string& out) {
  if (out.size() < s.size()) out.resize(s.size());
  const char* src = s.data();
  char* dst = out.data();
  const size_t n = s.size();
  size_t i = 0;
  // Eight bytes at a time: set bit 5 of every byte in 'A'..'Z', leave all others.
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, src + i, 8);
    const uint64_t low7 = w & (0x7F * kOnes);
    const uint64_t from_a = low7 + (0x80 - 'A') * kOnes;       // high bit set where byte >= 'A'
    const uint64_t past_z = low7 + (0x80 - 'Z' - 1) * kOnes;   // high bit set where byte > 'Z'
    const uint64_t upper = (from_a ^ past_z) & ~w & (0x80 * kOnes);
    w |= upper >> 2;
    std::memcpy(dst + i, &w, 8);
  }
  for (; i < n; ++i) dst[i] = ascii_lower(src[i]);
}

bool has_non_ascii_lowering_to_ascii(std::string_view s) {
  return s.find("\xC4\xB0") != std::string_view::npos || s.find("\xE2\x84\xAA") != std::string_view::npos;
}

size_t count_code_points(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string_view first_code_points(std::string_view s, size_t n) {
  size_t seen = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (seen == n) return s.substr(0, i);
      ++seen;
    }
  }
  return s;
}

// Well-formed UTF-8 (Unicode table 3-7): the second byte's range depends on
// the lead byte, which excludes overlong forms, surrogates and code points
// above U+10FFFF; every further byte is 80..BF.
bool is_valid_utf8(std::string_view s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const size_t n = s.size();
  size_t i = 0;
  auto cont = [&](size_t k) { return k < n && (p[k] & 0xC0) == 0x80; };
  while (i < n) {
    const uint8_t lead = p[i];
    if (lead < 0x80) {
      i += ascii_run(p + i, n - i);
      continue;
    }
    if (lead < 0xC2) return false;
    if (lead < 0xE0) {
      if (!cont(i + 1)) return false;
      i += 2;
      continue;
    }
    if (i + 1 >= n) return false;
    const uint8_t second = p[i + 1];
    if (lead < 0xF0) {
      const uint8_t lo = lead == 0xE0 ? 0xA0 : 0x80;
      const uint8_t hi = lead == 0xED ? 0x9F : 0xBF;
      if (second < lo || second > hi || !cont(i + 2)) return false;
      i += 3;
      continue;
    }
    if (lead > 0xF4) return false;
    const uint8_t lo = lead == 0xF0 ? 0x90 : 0x80;
    const uint8_t hi = lead == 0xF4 ? 0x8F : 0xBF;
    if (second < lo || second > hi || !cont(i + 2) || !cont(i + 3)) return false;
    i += 4;
  }
  return true;
}

std::string to_utf8_lossy(std::string_view s) {
  if (is_valid_utf8(s)) return std::string(s);
  std::string out;
  out.reserve(s.size() + 8);
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  size_t i = 0;
  while (i < s.size()) {
    if (p[i] < 0x80) {
      out.push_back(static_cast<char>(p[i++]));
      continue;
    }
    int32_t j = 0;
    const int32_t n = static_cast<int32_t>(std::min<size_t>(4, s.size() - i));
    UChar32 c;
    U8_NEXT(p + i, j, n, c);
    if (c < 0) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(s.substr(i, static_cast<size_t>(j)));
    }
    i += static_cast<size_t>(j);
  }
  return out;
}

std::string_view trim_unicode(std::string_view s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const int32_t n = static_cast<int32_t>(s.size());
  int32_t start = 0;
  while (start < n) {
    int32_t next = start;
    UChar32 c;
    U8_NEXT(p, next, n, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    start = next;
  }
  int32_t end = n;
  while (end > start) {
    int32_t prev = end;
    UChar32 c;
    U8_PREV(p, start, prev, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = prev;
  }
  return s.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

namespace {

// Full lower-casing through ICU: context rules (final sigma) included.
std::string to_lower_icu(std::string_view s) {
  std::string out(s);
  if (s.size() > static_cast<size_t>(INT32_MAX) / 2) return out;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCaseMap, CaseMapCloser> map(ucasemap_open("", U_FOLD_CASE_DEFAULT, &status));
  if (U_FAILURE(status)) return out;
  // Lower-casing can lengthen the text (U+0130 becomes two code points); retry once with the size ICU asks for.
  out.resize(s.size() + s.size() / 2 + 16);
  for (int attempt = 0; attempt < 2; ++attempt) {
    status = U_ZERO_ERROR;
    int32_t len = ucasemap_utf8ToLower(map.get(), out.data(), static_cast<int32_t>(out.size()), s.data(),
                                       static_cast<int32_t>(s.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<size_t>(len));
      continue;
    }
    if (U_FAILURE(status)) return std::string(s);
    out.resize(static_cast<size_t>(len));
    return out;
  }
  return std::string(s);
}

}  // namespace

// In the root locale, full lower-casing differs from the simple per-character
// mapping only for U+0130 (which becomes i + U+0307) and for capital sigma
// (final or not, by context). Texts without a capital sigma are therefore
// lower-cased here character by character, which is much faster than ICU's
// context-aware pass over a whole file; the rest goes through ICU.
std::string to_lower(std::string_view s) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data());
  const size_t n = s.size();
  size_t i = ascii_run(p, n);
  std::string out(s.substr(0, i));
  for (char& c : out) c = ascii_lower(c);
  if (i == n) return out;
  if (s.find("\xCE\xA3", i) != std::string_view::npos || n > static_cast<size_t>(INT32_MAX)) return to_lower_icu(s);
  out.reserve(n + 16);
  while (i < n) {
    if (p[i] < 0x80) {
      out.push_back(ascii_lower(static_cast<char>(p[i++])));
      continue;
    }
    int32_t j = static_cast<int32_t>(i);
    UChar32 c;
    U8_NEXT(p, j, static_cast<int32_t>(n), c);
    if (c < 0) return to_lower_icu(s);
    i = static_cast<size_t>(j);
    if (c == 0x130) {
      out += "i\xCC\x87";
      continue;
    }
    const UChar32 lower = u_tolower(c);
    char buf[U8_MAX_LENGTH];
    int32_t len = 0;
    U8_APPEND_UNSAFE(buf, len, lower);
    out.append(buf, static_cast<size_t>(len));
  }
  return out;
}

}  // namespace zsw::text
