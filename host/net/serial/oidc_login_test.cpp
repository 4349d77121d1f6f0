// The sign-in command on its fixed port 19847.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <future>
#include <thread>

#include "host/app/statics.h"
#include "host/net/oidc_commands.h"
#include "host/net/oidc_listener.h"
#include "host/net/testing/fake_browser.h"
#include "host/net/testing/loopback_client.h"
#include "host/runtime/tasks.h"

namespace zsw::net {
namespace {

using testing::FakeBrowser;
using testing::get_request;
using testing::LoopbackClient;

const std::string kAuthUrl =
    "https://orvane.example/oauth/authorize?client_id=zsw&redirect_uri=http%3A%2F%2F127.0.0.1%3A19847%2Fcallback"
    "&state=s1&nonce=n1";

class OidcLogin : public ::testing::Test {
 protected:
  // The cancel flag is shared by all sign-ins. Clearing it here keeps a cancel from an earlier
  // test from ending this one.
  void SetUp() override { oidc_cancel_flag.store(false); }
  void TearDown() override {
    // Each test ends with no runtime task from it still running. Only then is the flag reset for
    // the next test.
    runtime::wait_idle();
    oidc_cancel_flag.store(false);
  }

  // Starts oidc_login as the runtime would, on a task thread.
  std::future<CommandResult> start(const std::string& url, uint64_t timeout_secs) {
    // The [=] capture copies the URL and the time-out, so the call does not depend on the caller's
    // locals. launch::async runs it on its own thread, and the future's get blocks until
    // oidc_login returns.
    return std::async(std::launch::async, [=] { return oidc_login(url, timeout_secs); });
  }

  // Sends one request to the listener once the browser has been opened.
  std::string browse(const FakeBrowser& browser, const std::string& target) {
    // When the fake browser never received a URL, no request is sent and the returned text says
    // so. Otherwise the result is the listener's whole reply.
    if (!browser.wait_for_url()) return "browser never opened";
    LoopbackClient c(kOidcCallbackPort);
    c.send(get_request(target));
    return c.read_all();
  }
};

// The port counts as free exactly when the test can bind it itself. The result of
// bind_oidc_listener is not kept.
bool port_is_free() { return bind_oidc_listener().ok(); }

// A request for another path gets a 404 with the body "Not found" and does not end the wait. The
// callback request's path and query are then returned unchanged after the fixed host and port.
TEST_F(OidcLogin, ReturnsTheWholeCallbackUrlAfterOtherRequestsGot404) {
  FakeBrowser browser;
  auto call = start(kAuthUrl, 300);
  EXPECT_EQ(browser.wait_for_url(), kAuthUrl);
  std::string favicon = browse(browser, "/favicon.ico");
  EXPECT_EQ(favicon.substr(0, favicon.find("\r\n")), "HTTP/1.1 404 Not Found");
  EXPECT_TRUE(favicon.ends_with("\r\n\r\nNot found"));
  std::string page = browse(browser, "/callback?code=c1&state=s1&iss=https%3A%2F%2Forvane.example");
  EXPECT_TRUE(page.ends_with(oidc_success_page()));
  CommandResult r = call.get();
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(dump_compact(*r),
            R"({"url":"http://127.0.0.1:19847/callback?code=c1&state=s1&iss=https%3A%2F%2Forvane.example"})");
  runtime::wait_idle();
  EXPECT_TRUE(port_is_free());
}

// The loop checks that a finished sign-in leaves the port bindable for the next one, with no wait
// beyond wait_idle.
TEST_F(OidcLogin, TwoSignInsInARowBothBindThePort) {
  for (const char* code : {"first", "second"}) {
    FakeBrowser browser;
    auto call = start(kAuthUrl, 300);
    browse(browser, std::string("/callback?code=") + code);
    CommandResult r = call.get();
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ((*r)["url"], std::string("http://127.0.0.1:19847/callback?code=") + code);
    runtime::wait_idle();
  }
}

// Each case ends the wait in a different way: a time-out of 0 or 1 second, a cancel from the test
// thread, or a time-out of UINT64_MAX seconds. That deadline cannot be represented, and it yields
// the listener-thread error instead of a time-out. In every case the port must be free afterwards.
TEST_F(OidcLogin, EndsOfTheWait) {
  struct Case {
    const char* name;
    uint64_t timeout;
    bool cancel_while_waiting;
    const char* error;
  } cases[] = {
      {"time-out 0", 0, false, "OIDC callback timed out"},
      {"short time-out", 1, false, "OIDC callback timed out"},
      {"cancel", 300, true, "OIDC callback cancelled by user"},
      {"deadline beyond the clock", UINT64_MAX, false, "Listener thread died before sending callback"},
  };
  for (const auto& c : cases) {
    FakeBrowser browser;
    auto call = start(kAuthUrl, c.timeout);
    EXPECT_TRUE(browser.wait_for_url()) << c.name;
    if (c.cancel_while_waiting) {
      // The pause gives the command time to be waiting on the listener before the cancel is sent.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      EXPECT_TRUE(oidc_cancel_callback()->is_null());
    }
    CommandResult r = call.get();
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error(), c.error) << c.name;
    runtime::wait_idle();
    EXPECT_TRUE(port_is_free()) << c.name;
    // SetUp runs once for the whole loop, so the flag that the cancel case set is cleared here
    // before the next case.
    oidc_cancel_flag.store(false);
  }
}

// The cancel is sent while no sign-in is running. oidc_login clears the flag before binding, so
// the following sign-in still returns its callback URL.
TEST_F(OidcLogin, StaleCancelDoesNotDisturbTheNextSignIn) {
  EXPECT_TRUE(oidc_cancel_callback()->is_null());
  FakeBrowser browser;
  auto call = start(kAuthUrl, 300);
  browse(browser, "/callback");
  CommandResult r = call.get();
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ((*r)["url"], "http://127.0.0.1:19847/callback");
}

TEST_F(OidcLogin, TakenPortFailsBeforeTheBrowserOpens) {
  auto holder = bind_oidc_listener();
  ASSERT_TRUE(holder.ok());
  FakeBrowser browser;
  // The flag is set first to show that oidc_login clears it even when the bind then fails.
  oidc_cancel_flag.store(true);
  CommandResult r = oidc_login(kAuthUrl, 300);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Failed to bind 127.0.0.1:19847: Address already in use");
  EXPECT_FALSE(oidc_cancel_flag.load()) << "the flag is cleared before binding";
  // A bind failure is reported before any browser is started.
  EXPECT_FALSE(browser.started());
}

// The Staying browser keeps running after oidc_login returns. The port must still be free once the
// runtime is idle.
TEST_F(OidcLogin, ABrowserThatStaysOpenDoesNotHoldThePort) {
  FakeBrowser browser(FakeBrowser::Kind::Staying);
  CommandResult r = oidc_login(kAuthUrl, 0);
  EXPECT_EQ(r.error(), "OIDC callback timed out");
  ASSERT_TRUE(browser.wait_for_url());
  runtime::wait_idle();
  EXPECT_TRUE(port_is_free()) << "the browser inherited the listening socket";
}

// When no opener program exists, the error carries the launcher's name and the system's error
// text, and the bound port is released.
TEST_F(OidcLogin, MissingBrowserFreesThePort) {
  FakeBrowser no_opener(FakeBrowser::Kind::Missing);
  CommandResult r = oidc_login(kAuthUrl, 300);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Failed to open browser: xdg-open: No such file or directory");
  EXPECT_TRUE(port_is_free());
}

// An upper-case scheme and host, a subdomain, an explicit port, user info and an escaped query are
// all handed to the browser exactly as given. A time-out of 0 ends each call at once.
TEST_F(OidcLogin, AcceptedAuthorityForms) {
  for (const std::string url : {"HTTPS://ORVANE.EXAMPLE/authorize", "https://www.orvane.example/authorize",
                                "https://orvane.example:8443/authorize", "https://user@orvane.example/a?b=%27"}) {
    FakeBrowser browser;
    auto call = start(url, 0);
    EXPECT_EQ(browser.wait_for_url(), url);
    EXPECT_EQ(call.get().error(), "OIDC callback timed out") << url;
    runtime::wait_idle();
  }
}

}  // namespace
}  // namespace zsw::net
