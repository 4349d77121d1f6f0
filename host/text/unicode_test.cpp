#include "host/text/unicode.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zsw::text
