#include <gtest/gtest.h>

#include <string>

#include "platform/shell/external_open.h"

namespace zsw::platform {
namespace {

// Word characters are ASCII only, and the character after them must not end the line.
TEST(ShellOpenRule, WordCharactersAreAsciiAndTheRestStaysOnTheLine) {
  struct Case {
    std::string target;
    bool openable;
  };
  const Case cases[] = {
      {"https://ab", true},          {"tel:12", true},           {"tel:1", false},
      {"mailto:ab", true},           {"https:///path", false},   {"mailto:%20x@y", false},
      {"https://ørsta.no/", false},  {"mailto:é@x.no", false},   {"tel:٣٤٥٦", false},
      {"https://a\nb", false},       {"https://ab\nc", true},    {"", false},
      {"httpx://host", false},       {"https://a_b", true},
  };
  for (const Case& c : cases) EXPECT_EQ(shell_open_allowed(c.target), c.openable) << c.target;
}

}  // namespace
}  // namespace zsw::platform
