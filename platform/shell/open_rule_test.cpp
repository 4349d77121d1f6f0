#include "platform/shell/external_open.h"

#include <gtest/gtest.h>

#include <string>

namespace zsw::platform {
namespace {

TEST(ShellOpenRule, AcceptsMailTelAndWebAddressesOnly) {
  struct Case {
    std::string target;
    bool openable;
  };
  const Case cases[] = {
      {"https://orvane.example/pricing", true},
      {"http://localhost:8080/", true},
      {"https://ab", true},
      {"mailto:sales@orvane.example", true},
      {"mailto:ab", true},
      {"tel:4712345678", true},
      {"tel:12", true},
      {"https://a", false},          // a word character needs one more character after it
      {"tel:1", false},
      {"https://", false},
      {"https:///path", false},      // no word character after the scheme
      {"tel:+4712345678", false},    // "+" is not a word character
      {"mailto:%20x@y", false},
      {"https://ørsta.no/", false},  // nor is a non-ASCII letter
      {"mailto:é@x.no", false},
      {"https://a\nb", false},
      {"https://ab\nc", true},
      {"HTTPS://orvane.example", false},
      {" https://orvane.example", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://host/file", false},
      {"httpx://host", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(shell_open_allowed(c.target), c.openable) << c.target;
}

}  // namespace
}  // namespace zsw::platform
