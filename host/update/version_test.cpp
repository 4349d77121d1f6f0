/*
 * Table tests of version parsing and of the comparison with the running version, which these
 * expectations take to be 1.53.136.
 */
#include "host/update/version.h"

#include <gtest/gtest.h>

namespace zsw::update {
namespace {

TEST(Version, ParseTable) {
  struct Case {
    const char* text;
    std::vector<uint64_t> parts;
  };
  const Case cases[] = {
      {"1.53.136", {1, 53, 136}},
      {" 1 . +54 .x", {1, 54, 0}},
      {"beta.7", {0, 7}},
      {"-1.2", {0, 2}},
      {"+.3", {0, 3}},
      {"18446744073709551615.18446744073709551616", {18446744073709551615ull, 0}},
      {"", {0}},
      {"7", {7}},
      {"1..2", {1, 0, 2}},
      {"\xC2\xA0" "2\xE2\x80\x83", {2}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_version(c.text), c.parts) << c.text;
}

TEST(Version, NewerThanRunning) {
  EXPECT_FALSE(is_newer_than_running("1.53.136"));
  EXPECT_FALSE(is_newer_than_running("1.53.136.0"));
  EXPECT_TRUE(is_newer_than_running("1.53.136.1"));
  // "1.54.x" parses to {1, 54, 0}, and 54 > 53 decides the comparison before the third part is
  // reached.
  EXPECT_TRUE(is_newer_than_running("1.54.x"));
  EXPECT_FALSE(is_newer_than_running("beta.7"));
  EXPECT_FALSE(is_newer_than_running("1.53"));
}

}  // namespace
}  // namespace zsw::update
