/*
 * Table tests of the navigation lock, of app_url and of the shell's open rule; each failing case
 * is printed with its URI.
 */
#include "platform/webview/guards.h"

#include <gtest/gtest.h>

#include "platform/shell/external_open.h"
#include "platform/webview/app_origin.h"

namespace zsw::platform {
namespace {

TEST(NavigationLock, OnlyTheAppOriginAndBlankPages) {
  struct Case {
    const char* uri;
    bool allowed;
  } cases[] = {
      {"zsw://app/index.html", true},   {"zsw://app/", true},           {"zsw://app", true},
      {"zsw://app/chat?x=1#y", true},   {"zsw://app?x", true},          {"about:blank", true},
      {"about:srcdoc", true},           {"zsw://apple/", false},        {"zsw://app.evil/", false},
      {"zsw://other/", false},          {"https://orvane.example/", false}, {"http://localhost:1420/", false},
      {"file:///etc/passwd", false},    {"data:text/html,hi", false},   {"javascript:alert(1)", false},
      {"about:config", false},          {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(navigation_allowed(c.uri), c.allowed) << c.uri;
}

TEST(AppOrigin, UrlsOfWindowContent) {
  EXPECT_EQ(app_url("index.html"), "zsw://app/index.html");
  EXPECT_EQ(app_url("/quickchat"), "zsw://app/quickchat");
  EXPECT_EQ(app_url(""), "zsw://app/");
  // Anything containing "://" is returned unchanged.
  EXPECT_EQ(app_url("https://orvane.example/x"), "https://orvane.example/x");
}

TEST(ShellOpenRule, WebMailAndPhoneLinksOnly) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://orvane.example/pricing", true}, {"http://a.b", true},         {"mailto:support@orvane.example", true},
      {"tel:+4712345678", false},               {"tel:12345678", true},       {"file:///etc/passwd", false},
      {"https://", false},                      {"https://x", false},         {"javascript:alert(1)", false},
      {"zsw://app/index.html", false},          {"HTTPS://A.B", false},       {" https://a.b", false},
      {"ftp://a.b/c", false},                   {"mailto:", false},
  };
  for (const auto& c : cases) EXPECT_EQ(shell_open_allowed(c.url), c.allowed) << c.url;
  // open_with_system is expected to fail for a URL the rule refuses.
  EXPECT_FALSE(open_with_system("file:///etc/passwd").ok());
}

}  // namespace
}  // namespace zsw::platform
