#include "host/text/unicode.h"

#include <gtest/gtest.h>

#include <vector>

namespace zsw::text {
namespace {

TEST(Unicode, StrictUtf8) {
  EXPECT_TRUE(is_valid_utf8("plain ascii"));
  EXPECT_TRUE(is_valid_utf8("bl\xC3\xA5" "b\xC3\xA6r \xF0\x9F\x98\x80"));
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));          // overlong
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));      // surrogate
  EXPECT_FALSE(is_valid_utf8("\xF4\x90\x80\x80"));  // above U+10FFFF
  EXPECT_FALSE(is_valid_utf8("abc\xE2\x82"));       // cut short
  EXPECT_EQ(to_utf8_lossy("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
}

TEST(Unicode, TrimAndLower) {
  EXPECT_EQ(trim_unicode("\t\xC2\x85 x y \xE3\x80\x80"), "x y");  // NEL and ideographic space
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
  for (int i = 0; i < 100000; ++i) long_text += "\xC4\xB0";
  EXPECT_EQ(to_lower(long_text).size(), 300000u);
}

TEST(Unicode, CodePoints) {
  const std::string e1000 = [] {
    std::string s;
    for (int i = 0; i < 1000; ++i) s += "é";
    return s;
  }();
  EXPECT_EQ(count_code_points(e1000), 1000u);
  EXPECT_EQ(first_code_points(e1000, 300).size(), 600u);
  EXPECT_EQ(first_code_points("ab\xF0\x9F\x98\x80" "c", 3), "ab\xF0\x9F\x98\x80");
  EXPECT_EQ(first_code_points("abc", 300), "abc");
  EXPECT_EQ(first_code_points("abc", 0), "");
  EXPECT_TRUE(is_ascii("plain text, long enough to take the eight-byte path"));
  EXPECT_FALSE(is_ascii("plain text, long enough to take the eight-byte path \xC3\xA5"));
  EXPECT_FALSE(is_valid_utf8(std::string(64, 'a') + "\xFF" + std::string(64, 'a')));
}

}  // namespace
}  // namespace zsw::text
