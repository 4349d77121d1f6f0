/*
 * Tests the three OIDC commands through their results. oidc_login must refuse bad authorization
 * URLs without touching the shared cancel flag or starting a browser. oidc_cancel_callback must
 * set that flag and answer null. open_external_url must pass http(s) URLs through unchanged while
 * refusing other schemes, shell-sensitive characters and a missing opener. The FakeBrowser object
 * in each test is what the checks on launches and opened URLs read.
 */
#include "host/net/oidc_commands.h"

#include <gtest/gtest.h>

#include "host/app/statics.h"
#include "host/net/testing/fake_browser.h"

namespace zsw::net {
namespace {

using testing::FakeBrowser;

TEST(OidcLoginRefusal, BadAuthorizationUrlsFailBeforeAnythingChanges) {
  struct Case {
    std::string url, error;
  } cases[] = {
      {"http://orvane.example/authorize", "Only https URLs are allowed"},
      {"ftp://orvane.example/", "Only https URLs are allowed"},
      {"https://evil.example/authorize", "Only orvane.example is allowed as OIDC authority"},
      {"https://sub.orvane.example/", "Only orvane.example is allowed as OIDC authority"},
      {"https://orvane.example./", "Only orvane.example is allowed as OIDC authority"},
      {"https://orvane.example.evil.example/", "Only orvane.example is allowed as OIDC authority"},
      {"https://evil.example/orvane.example", "Only orvane.example is allowed as OIDC authority"},
      {"https://127.0.0.1/authorize", "Only orvane.example is allowed as OIDC authority"},
      {"https://[::1]/authorize", "Only orvane.example is allowed as OIDC authority"},
      {"https://orvane.example/a'b", "Refusing to open URL containing unsafe character '''"},
      {"https://orvane.example/a(b", "Refusing to open URL containing unsafe character '('"},
      {"https://orvane.example/a\nb", "Refusing to open URL containing unsafe character '\n'"},
  };
  FakeBrowser browser;
  for (const auto& c : cases) {
    // Setting the flag before each call lets the later check prove that a refused login leaves the
    // flag as it was instead of clearing it.
    oidc_cancel_flag.store(true);
    CommandResult r = oidc_login(c.url, 0);
    ASSERT_FALSE(r.ok()) << c.url;
    EXPECT_EQ(r.error(), c.error) << c.url;
    EXPECT_TRUE(oidc_cancel_flag.load()) << "flag cleared for " << c.url;
  }
  // Reset so the process-wide flag does not carry into later tests.
  oidc_cancel_flag.store(false);
  EXPECT_FALSE(browser.started());
}

TEST(OidcLoginRefusal, TextThatIsNotAUrl) {
  CommandResult r = oidc_login("not a url", 0);
  ASSERT_FALSE(r.ok());
  // Only the prefix is fixed; the rest of the text comes from the URL parser.
  EXPECT_TRUE(r.error().starts_with("Invalid URL: ")) << r.error();
}

TEST(OidcCancelCallback, SetsTheFlagAndAnswersNull) {
  oidc_cancel_flag.store(false);
  CommandResult r = oidc_cancel_callback();
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r->is_null());
  EXPECT_TRUE(oidc_cancel_flag.load());
  oidc_cancel_flag.store(false);
}

TEST(OpenExternalUrl, OpensHttpAndHttpsUrlsAsPassed) {
  // The scheme is matched in any letter case, and spaces, tabs, percent signs and angle brackets
  // are accepted; each URL must reach the browser exactly as passed.
  for (const std::string url : {"https://a.example/doc", "HTTPS://A.EXAMPLE/Doc", "http://a.example/a path",
                                "https://a.example/it%27s?q=<x>&r=1%", "https://a.example/\ttab"}) {
    FakeBrowser browser;
    CommandResult r = open_external_url(url);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_TRUE(r->is_null());
    EXPECT_EQ(browser.wait_for_url(), url);
  }
}

TEST(OpenExternalUrl, Refusals) {
  // The reported scheme is lower case even when the URL spells it otherwise, as 'FILE' becomes
  // 'file'; quote, newline, dollar and backquote are refused even inside an http(s) URL.
  struct Case {
    std::string url, error;
  } cases[] = {
      {"ftp://a.example/f", "Only http(s) URLs are allowed, got 'ftp'"},
      {"FILE:///etc/passwd", "Only http(s) URLs are allowed, got 'file'"},
      {"javascript:alert(1)", "Only http(s) URLs are allowed, got 'javascript'"},
      {"mailto:a@b.example", "Only http(s) URLs are allowed, got 'mailto'"},
      {"https://a.example/it's", "Refusing to open URL containing unsafe character '''"},
      {"https://a.example/a\nb", "Refusing to open URL containing unsafe character '\n'"},
      {"https://a.example/$(id)", "Refusing to open URL containing unsafe character '$'"},
      {"https://a.example/`id`", "Refusing to open URL containing unsafe character '`'"},
  };
  FakeBrowser browser;
  for (const auto& c : cases) {
    CommandResult r = open_external_url(c.url);
    ASSERT_FALSE(r.ok()) << c.url;
    EXPECT_EQ(r.error(), c.error);
  }
  // A text without a scheme fails at parsing, before any scheme check.
  CommandResult r = open_external_url("no scheme here");
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().starts_with("Invalid URL: ")) << r.error();
  // No refused case, the unparsable one included, may start a browser.
  EXPECT_FALSE(browser.started());
}

TEST(OpenExternalUrl, MissingOpener) {
  // With the opener kind Missing, the launch error carries the system's text after the fixed
  // prefix.
  FakeBrowser no_opener(FakeBrowser::Kind::Missing);
  CommandResult r = open_external_url("https://a.example/");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Failed to open browser: xdg-open: No such file or directory");
}

}  // namespace
}  // namespace zsw::net
