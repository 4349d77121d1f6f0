/*
 * Checks the text helpers against fixed examples and, exhaustively, against ICU: the UTF-8
 * validator against ICU's decoder over every short byte sequence, and the fast lower-casing path
 * against ucasemap_utf8ToLower for every code point. The exhaustive loops run millions of times,
 * so they use ASSERT to stop at the first disagreement and print the input in hex.
 */
#include "host/text/unicode.h"

#include <gtest/gtest.h>
#include <unicode/ucasemap.h>
#include <unicode/utf8.h>

#include <vector>

namespace zsw::text {
namespace {

TEST(Unicode, StrictUtf8) {
  EXPECT_TRUE(is_valid_utf8("plain ascii"));
  EXPECT_TRUE(is_valid_utf8("bl\xC3\xA5" "b\xC3\xA6r \xF0\x9F\x98\x80"));
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));          // overlong
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(is_valid_utf8("\xF4\x90\x80\x80"));  // above U+10FFFF
  // The lead byte calls for three bytes but only two remain, so the validator must fail here
  // rather than read past the end.
  EXPECT_FALSE(is_valid_utf8("abc\xE2\x82"));       // cut short
  EXPECT_EQ(to_utf8_lossy("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
}

// The validator against ICU's decoder for every sequence of up to three bytes
// and every four-byte sequence with a given pair of last bytes.
TEST(Unicode, StrictUtf8AgreesWithIcu) {
  // ICU reports an ill-formed sequence as a negative code point, and any one of them makes the
  // whole input invalid.
  auto icu_valid = [](const uint8_t* p, int32_t n) {
    int32_t i = 0;
    while (i < n) {
      UChar32 c;
      U8_NEXT(p, i, n, c);
      if (c < 0) return false;
    }
    return true;
  };
  uint8_t b[4];
  // Every 24-bit value fills the first three bytes; shorter prefixes are checked only when the low
  // byte is zero, so each two-byte pair is tried once and each single byte 256 times.
  for (uint32_t v = 0; v < (1u << 24); ++v) {
    b[0] = static_cast<uint8_t>(v >> 16), b[1] = static_cast<uint8_t>(v >> 8), b[2] = static_cast<uint8_t>(v);
    const std::string_view three(reinterpret_cast<const char*>(b), 3);
    ASSERT_EQ(is_valid_utf8(three), icu_valid(b, 3)) << std::hex << v;
    if ((v & 0xFF) == 0) {
      ASSERT_EQ(is_valid_utf8(three.substr(0, 2)), icu_valid(b, 2)) << std::hex << v;
      ASSERT_EQ(is_valid_utf8(three.substr(0, 1)), icu_valid(b, 1)) << std::hex << v;
    }
  }
  for (uint32_t v = 0; v < (1u << 16); ++v) {
    // With the third byte fixed at 0x80, the last byte is an ASCII letter, the lowest and highest
    // continuation bytes, or the first byte just past that range.
    for (const uint8_t last : {0x41, 0x80, 0xBF, 0xC0}) {
      b[0] = static_cast<uint8_t>(v >> 8), b[1] = static_cast<uint8_t>(v), b[2] = 0x80, b[3] = last;
      ASSERT_EQ(is_valid_utf8(std::string_view(reinterpret_cast<const char*>(b), 4)), icu_valid(b, 4)) << std::hex << v;
    }
  }
}

TEST(Unicode, TrimAndLower) {
  EXPECT_EQ(trim_unicode("\t\xC2\x85 x y \xE3\x80\x80"), "x y");  // NEL and ideographic space
  // The byte-order mark is not White_Space, so nothing is stripped.
  EXPECT_EQ(trim_unicode("\xEF\xBB\xBFx"), "\xEF\xBB\xBFx");
  EXPECT_EQ(trim_unicode("   "), "");
  EXPECT_EQ(to_lower("\xC3\x86\xC3\x98\xC3\x85 NB"), "\xC3\xA6\xC3\xB8\xC3\xA5 nb");
}

TEST(Unicode, LowerCasingFollowsFullUnicodeRules) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ÆØÅ Blåbær", "æøå blåbær"},
      {"MiXeD ascii 123", "mixed ascii 123"},
      {"\xC4\xB0", "i\xCC\x87"},             // İ lengthens to i + combining dot
      {"\xE2\x84\xAA", "k"},                 // KELVIN SIGN
      {"ΟΔΟΣ ΟΔΟΣ.", "οδος οδος."},            // final sigma
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(to_lower(in), out) << in;
  std::string long_text;
  // 100000 copies of a two-byte character that lowers to three bytes: 200000 bytes in, 300000 out.
  for (int i = 0; i < 100000; ++i) long_text += "\xC4\xB0";
  EXPECT_EQ(to_lower(long_text).size(), 300000u);
}

// The fast per-character path must agree with ICU's full lower-casing for every character.
TEST(Unicode, LowerCasingAgreesWithIcuForEveryCodePoint) {
  UErrorCode status = U_ZERO_ERROR;
  UCaseMap* map = ucasemap_open("", U_FOLD_CASE_DEFAULT, &status);
  ASSERT_TRUE(U_SUCCESS(status));
  // Each code point sits between x and Y, so every character has a letter on each side, and the
  // trailing Y checks that ASCII after a non-ASCII character is still lowered.
  for (UChar32 c = 0x80; c <= 0x10FFFF; ++c) {
    if (U_IS_SURROGATE(c)) continue;
    char in[8];
    int32_t len = 0;
    U8_APPEND_UNSAFE(in, len, c);
    const std::string text = "x" + std::string(in, static_cast<size_t>(len)) + "Y";
    char expected[64];
    status = U_ZERO_ERROR;
    const int32_t n = ucasemap_utf8ToLower(map, expected, sizeof expected, text.data(),
                                           static_cast<int32_t>(text.size()), &status);
    ASSERT_TRUE(U_SUCCESS(status));
    const std::string lowered(expected, static_cast<size_t>(n));
    ASSERT_EQ(to_lower(text), lowered) << std::hex << c;
    // Only the characters named by has_non_ascii_lowering_to_ascii turn into ASCII.
    bool any_ascii = false;
    // Index 0 and the last byte hold the lowered x and Y, so the scan sees only what the tested
    // character became.
    for (size_t k = 1; k + 1 < lowered.size(); ++k) any_ascii |= static_cast<unsigned char>(lowered[k]) < 0x80;
    ASSERT_EQ(any_ascii, has_non_ascii_lowering_to_ascii(text)) << std::hex << c;
  }
  ucasemap_close(map);
}

TEST(Unicode, AsciiLowerCasingInPlace) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // Appending the bytes again, shifted by three, puts every value at a different offset within the
  // eight-byte blocks; the trailing @ [ ` { sit just outside the letter ranges.
  all += all.substr(3) + "ÆØÅ MIXED Case@[`{";
  // out starts with unrelated text plus five extra bytes, to show that only the first all.size()
  // bytes are overwritten and out never shrinks.
  std::string out = "leftover bytes that stay past the end of the input, long enough";
  out.resize(all.size() + 5, '#');
  to_lower_ascii_into(all, out);
  for (size_t i = 0; i < all.size(); ++i) {
    const auto c = static_cast<unsigned char>(all[i]);
    EXPECT_EQ(static_cast<unsigned char>(out[i]), c >= 'A' && c <= 'Z' ? c + 32 : c) << i;
  }
  EXPECT_EQ(out.substr(all.size()), "#####");
}

TEST(Unicode, CodePoints) {
  const std::string e1000 = [] {
    std::string s;
    for (int i = 0; i < 1000; ++i) s += "é";
    return s;
  }();
  EXPECT_EQ(count_code_points(e1000), 1000u);
  // Each é is two bytes, so 300 code points end at byte 600.
  EXPECT_EQ(first_code_points(e1000, 300).size(), 600u);
  EXPECT_EQ(first_code_points("ab\xF0\x9F\x98\x80" "c", 3), "ab\xF0\x9F\x98\x80");
  EXPECT_EQ(first_code_points("abc", 300), "abc");
  EXPECT_EQ(first_code_points("abc", 0), "");
  EXPECT_TRUE(is_ascii("plain text, long enough to take the eight-byte path"));
  EXPECT_FALSE(is_ascii("plain text, long enough to take the eight-byte path \xC3\xA5"));
  // The bad byte follows 64 ASCII bytes, so the eight-byte skip must stop at it instead of jumping
  // past.
  EXPECT_FALSE(is_valid_utf8(std::string(64, 'a') + "\xFF" + std::string(64, 'a')));
}

}  // namespace
}  // namespace zsw::text
