#include "host/fs/line_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zsw::fs {
namespace {

std::vector<std::pair<uint32_t, std::string>> matches(std::string_view text, std::string_view query, size_t stop = 1000) {
  std::vector<std::pair<uint32_t, std::string>> out;
  for_each_matching_line(text, query, [&](uint32_t n, std::string_view line) {
    out.emplace_back(n, std::string(line));
    return out.size() < stop;
  });
  return out;
}

using M = std::vector<std::pair<uint32_t, std::string>>;

TEST(LineSearch, LinesNumbersAndLineEnds) {
  struct Case {
    std::string text, query;
    M expected;
  };
  const std::vector<Case> cases = {
      {"", "", {}},
      {"\n", "", {{1, ""}}},
      {"a\n\nb", "", {{1, "a"}, {2, ""}, {3, "b"}}},
      {"a\r\nb\r\n", "", {{1, "a"}, {2, "b"}}},
      {"Hello World\r\nhello\rthere\n", "hello", {{1, "Hello World"}, {2, "hello\rthere"}}},
      {"one two\ntwo two two\nthree", "two", {{1, "one two"}, {2, "two two two"}}},
      {"end\r\n", "end\r", {}},     // the carriage return before the line feed is not part of the line
      {"end\rx\n", "end\r", {{1, "end\rx"}}},
      {"last\r", "last\r", {{1, "last\r"}}},  // no line feed: the carriage return stays
      {"a\nb", "a\nb", {}},
      {"ÅRE\nære\nare", "åre", {{1, "ÅRE"}}},
      {"Blåbærsyltetøy", "BÆR", {}},  // the query comes lower-cased from the caller
      {"Blåbærsyltetøy", "bær", {{1, "Blåbærsyltetøy"}}},
      // Lower-casing changes lengths (İ becomes i + U+0307): later lines must still line up.
      {"İİİİ\nx\nneedle", "needle", {{3, "needle"}}},
      {"\xE2\x84\xAA" "elvin\nkelvin", "kelvin", {{1, "\xE2\x84\xAA" "elvin"}, {2, "kelvin"}}},
      {"ΟΔΟΣ\nοδος", "οδος", {{1, "ΟΔΟΣ"}, {2, "οδος"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(matches(c.text, c.query), c.expected) << c.text << " / " << c.query;
}

TEST(LineSearch, StopsWhenTheCallerIsFull) {
  EXPECT_EQ(matches("x1\nx2\nx3\nx4", "x", 2), (M{{1, "x1"}, {2, "x2"}}));
}

}  // namespace
}  // namespace zsw::fs
