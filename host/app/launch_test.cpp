/*
 * Table tests for the deep-link argument search, the take-once slot and the install-locale file
 * rule. The slot tests share the process-wide slot, so each take empties what the capture before
 * it stored.
 */
#include "host/app/launch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/app/statics.h"

namespace zsw {
namespace {

TEST(LaunchDeeplink, FirstPrefixedArgumentIsKept) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> expected;
  };
  // The rows check that the first of several matches wins, that the bare prefix matches, that a
  // change of case, a leading space or a cut prefix is rejected, and that the program path itself
  // can match.
  const Case cases[] = {
      {{"/usr/bin/zsw", "orvane-zsw://a?code=1", "orvane-zsw://b"}, "orvane-zsw://a?code=1"},
      {{"/usr/bin/zsw", "orvane-zsw://"}, "orvane-zsw://"},
      {{"/usr/bin/zsw", "ORVANE-ZSW://x"}, std::nullopt},
      {{"/usr/bin/zsw", " orvane-zsw://x"}, std::nullopt},
      {{"/usr/bin/zsw", "orvane-zsw:/"}, std::nullopt},
      {{"orvane-zsw://as-program-path"}, "orvane-zsw://as-program-path"},
      {{"/usr/bin/zsw"}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(find_deeplink_argument(c.args), c.expected);
}

TEST(LaunchDeeplink, TakeEmptiesTheSlot) {
  // Before any capture in this test, the take answers null.
  EXPECT_TRUE(take_launch_deeplink()->is_null());
  capture_launch_deeplink({"/p", "orvane-zsw://x?code=abc"});
  auto first = take_launch_deeplink();
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(*first, Json("orvane-zsw://x?code=abc"));
  EXPECT_TRUE(take_launch_deeplink()->is_null());
}

TEST(LaunchDeeplink, NonUtf8ArgumentIsStoredAsText) {
  capture_launch_deeplink({"/p", std::string("orvane-zsw://\xff")});
  // The lone 0xFF byte comes back as the three-byte U+FFFD replacement character.
  EXPECT_EQ(*take_launch_deeplink(), Json("orvane-zsw://\xEF\xBF\xBD"));
}

TEST(InstallLocale, FileTable) {
  // The process id keeps test runs that happen at the same time from sharing a directory.
  auto dir = std::filesystem::temp_directory_path() / ("zsw-locale-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    std::optional<std::string> content;  // nullopt: no file
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"NB\n", "nb"},
      {"  eN  ", "en"},
      {"\xC2\xA0nb\xE2\x80\xA8", "nb"},  // NBSP and LINE SEPARATOR are white space
      {"nb-NO", std::nullopt},
      {"", std::nullopt},
      {"nb\nen", std::nullopt},
      {"\xEF\xBB\xBFnb", std::nullopt},  // a byte-order mark is not white space
      {"n\xFF", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // Removing the file first makes the nullopt row test a missing file rather than the previous
    // row's content.
    std::filesystem::remove(dir / "install-locale.cfg");
    if (c.content) std::ofstream(dir / "install-locale.cfg", std::ios::binary) << *c.content;
    EXPECT_EQ(install_locale_in(dir.string()), c.expected) << c.content.value_or("<none>");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zsw
