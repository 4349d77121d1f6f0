/*
 * Table tests of label lookup, charset extraction from media types, and body decoding, including
 * BOM override, replacement characters and the hand-written decoders.
 */
#include "host/net/charset.h"

#include <gtest/gtest.h>

namespace zsw::net {
namespace {

// Labels are trimmed and lower-cased before matching, but spelling must be exact: "latin-1" is not
// a label, and an empty label matches nothing.
TEST(EncodingLabels, FollowTheWebTable) {
  struct Case {
    const char* label;
    const char* encoding;  // null: unknown
  } cases[] = {
      {"utf-8", "UTF-8"},          {" UTF8\t", "UTF-8"},        {"latin1", "windows-1252"},
      {"ISO-8859-1", "windows-1252"}, {"ascii", "windows-1252"}, {"us-ascii", "windows-1252"},
      {"iso-8859-2", "ISO-8859-2"}, {"iso-8859-9", "windows-1254"}, {"tis-620", "windows-874"},
      {"gb2312", "GBK"},           {"gb18030", "gb18030"},      {"sjis", "Shift_JIS"},
      {"ks_c_5601-1987", "EUC-KR"}, {"big5-hkscs", "Big5"},     {"unicode", "UTF-16LE"},
      {"utf-16", "UTF-16LE"},      {"utf-16be", "UTF-16BE"},    {"iso-2022-kr", "replacement"},
      {"x-user-defined", "x-user-defined"}, {"koi8-ru", "KOI8-U"}, {"logical", "ISO-8859-8-I"},
      {"utf-7", nullptr},          {"", nullptr},               {"latin-1", nullptr},
  };
  for (const auto& c : cases) {
    auto e = encoding_for_label(c.label);
    if (c.encoding)
      EXPECT_EQ(e, std::optional<std::string_view>(c.encoding)) << c.label;
    else
      EXPECT_FALSE(e) << c.label;
  }
}

// The first valid charset wins and keeps its case. An empty unquoted value, a space before the
// subtype, or a missing type or subtype yields no charset.
TEST(MediaTypeCharset, IsReadLikeBrowsersDo) {
  struct Case {
    const char* type;
    const char* charset;  // null: none
  } cases[] = {
      {"text/html; charset=UTF-8", "UTF-8"},
      {"text/html;charset=\"utf-8\"", "utf-8"},
      {"text/html; Charset=latin1", "latin1"},
      {"text/html ; charset=latin1", "latin1"},
      {"*/*; charset=latin1", "latin1"},
      {"text/html; charset=\"a\\\"b\"; x=y", "a\"b"},
      {"text/html; charset=first; charset=second", "first"},
      {"text/html; foo; charset=koi8-r", "koi8-r"},
      {"text/html; charset=", nullptr},
      {"text/html", nullptr},
      {"text/ html; charset=latin1", nullptr},
      {"text; charset=latin1", nullptr},
      {"/html; charset=latin1", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    auto cs = charset_of_media_type(c.type);
    if (c.charset)
      EXPECT_EQ(cs, std::optional<std::string>(c.charset)) << c.type;
    else
      EXPECT_FALSE(cs) << c.type << " -> " << *cs;
  }
}

// Covers the ICU converters, the ISO-8859-16 table, x-user-defined, the replacement encoding, and
// truncated or invalid input that turns into U+FFFD.
TEST(BodyDecoding, UsesTheEncodingWithReplacementCharacters) {
  struct Case {
    std::string bytes;
    const char* encoding;
    std::string text;
  } cases[] = {
      {"\x80\x81\xE9", "windows-1252", "\xE2\x82\xAC\xC2\x81\xC3\xA9"},
      {"\xA4", "ISO-8859-16", "\xE2\x82\xAC"},
      {"\xA4", "ISO-8859-15", "\xE2\x82\xAC"},
      {"\xC1", "KOI8-R", "\xD0\xB0"},
      {"\x41\x80\xFF", "x-user-defined", "A\xEF\x9E\x80\xEF\x9F\xBF"},
      {"anything", "replacement", "\xEF\xBF\xBD"},
      {"", "replacement", ""},
      {std::string("\x41\x00\x42", 3), "UTF-16LE", "A\xEF\xBF\xBD"},
      {std::string("\x00\xD8\x41\x00", 4), "UTF-16LE", "\xEF\xBF\xBD" "A"},
      {"\xA4\xA2\xFF", "EUC-JP", "\xE3\x81\x82\xEF\xBF\xBD"},
      {"\x1B$B$\"\x1B(B", "ISO-2022-JP", "\xE3\x81\x82"},
      {"\xC4\xE3", "GBK", "\xE4\xBD\xA0"},
      {"\xC3\x28", "UTF-8", "\xEF\xBF\xBD("},
      // A byte-order mark wins over the label and is dropped.
      {"\xEF\xBB\xBF\xC3\xA9", "windows-1252", "\xC3\xA9"},
      {std::string("\xFE\xFF\x00\x41", 4), "windows-1252", "A"},
  };
  // decode_with_encoding takes canonical names, so the encodings here are spelled as the table
  // spells them.
  for (const auto& c : cases) EXPECT_EQ(decode_with_encoding(c.bytes, c.encoding), c.text) << c.encoding;
  // The label iso-8859-1 selects windows-1252, so the single byte decodes under that encoding
  // instead of failing.
  EXPECT_EQ(decode_body("\xE9", std::string_view("text/plain; charset=iso-8859-1")), "\xC3\xA9");
  // With no Content-Type the body is read as UTF-8, and a lone byte above 0x7F is not valid UTF-8.
  EXPECT_EQ(decode_body("\xE9", std::nullopt), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace zsw::net
