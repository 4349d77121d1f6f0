/*
 * Tests the loopback listener end to end by binding port 0 and driving it with LoopbackClient
 * connections. RunningListener starts run_oidc_listener on its own thread, and outcome() reads the
 * single value and joins; if a test never asks for it, the destructor sets the cancel flag so the
 * thread ends. The fixture clears the cancel flag before and after each test because the flag is
 * shared by the whole process. Many tests end by binding the same port again, which succeeds only
 * once the listener has closed its socket.
 */
#include "host/net/oidc_listener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <future>
#include <thread>

#include "host/app/statics.h"
#include "host/net/testing/loopback_client.h"

namespace zsw::net {
namespace {

using testing::get_request;
using testing::LoopbackClient;

// A listener on a free port, running on its own thread as in a sign-in.
class RunningListener {
 public:
  explicit RunningListener(uint64_t timeout_secs = 600) {
    auto bound = bind_oidc_listener(0);
    // A failed bind throws, which gtest reports as a failure of the test.
    if (!bound.ok()) throw std::runtime_error(bound.error());
    port_ = bound->port;
    // The future is taken before the promise is moved into the thread, because the moved-from
    // promise_ no longer has any state to hand out.
    result_ = promise_.get_future();
    thread_ = std::thread(run_oidc_listener, std::move(bound).value(), timeout_secs, std::move(promise_));
  }
  ~RunningListener() {
    if (thread_.joinable()) {
      // Cancel is the only way to stop a listener that is still waiting; the 200 ms poll cap keeps
      // this join short.
      oidc_cancel_flag.store(true);
      thread_.join();
    }
  }
  uint16_t port() const { return port_; }

  // The listener's one value; waits for it.
  OidcOutcome outcome() {
    OidcOutcome r = result_.get();
    thread_.join();
    return r;
  }

 private:
  uint16_t port_ = 0;
  std::promise<OidcOutcome> promise_;
  std::future<OidcOutcome> result_;
  std::thread thread_;
};

class OidcListenerTest : public ::testing::Test {
 protected:
  void SetUp() override { oidc_cancel_flag.store(false); }
  void TearDown() override { oidc_cancel_flag.store(false); }
};

std::string status_line(const std::string& response) { return response.substr(0, response.find("\r\n")); }
std::string body_of(const std::string& response) {
  auto at = response.find("\r\n\r\n");
  return at == std::string::npos ? "" : response.substr(at + 4);
}

bool port_is_free(uint16_t port) { return bind_oidc_listener(port).ok(); }

TEST_F(OidcListenerTest, OtherPathsGet404AndTheCallbackUrlIsReturnedWhole) {
  RunningListener listener;
  // Each 404 target differs from the callback prefix in letter case, position or length, and each
  // uses a fresh connection because the listener closes after one answer.
  for (const char* target : {"/favicon.ico", "/", "/CALLBACK?code=1", "/x/callback", "/callbac"}) {
    LoopbackClient c(listener.port());
    c.send(get_request(target));
    std::string response = c.read_all();
    EXPECT_EQ(status_line(response), "HTTP/1.1 404 Not Found") << target;
    EXPECT_NE(response.find("Content-Type: text/plain; charset=UTF-8\r\n"), std::string::npos);
    EXPECT_EQ(body_of(response), "Not found") << target;
  }
  // Percent escapes in the target stay encoded in the returned URL.
  const std::string target = "/callback?code=a%20b&state=xyz&iss=https%3A%2F%2Forvane.example";
  LoopbackClient c(listener.port());
  c.send(get_request(target));
  std::string response = c.read_all();
  EXPECT_EQ(status_line(response), "HTTP/1.1 200 OK");
  EXPECT_NE(response.find("Content-Type: text/html; charset=utf-8\r\n"), std::string::npos);
  EXPECT_EQ(body_of(response), oidc_success_page());
  OidcOutcome out = listener.outcome();
  ASSERT_TRUE(out.ok()) << out.error();
  EXPECT_EQ(*out, "http://127.0.0.1:" + std::to_string(listener.port()) + target);
  // The port can be bound again only after the thread has closed the listener socket.
  EXPECT_TRUE(port_is_free(listener.port()));
}

TEST_F(OidcListenerTest, CallbackPrefixIsEnough) {
  struct Case {
    std::string target, method;
  } cases[] = {{"/callback", "GET"}, {"/callbackfoo/bar", "GET"}, {"/callback?x=1", "POST"}};
  for (const auto& c : cases) {
    RunningListener listener;
    LoopbackClient client(listener.port());
    client.send(c.method + " " + c.target + " HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(status_line(client.read_all()), "HTTP/1.1 200 OK");
    EXPECT_EQ(*listener.outcome(), "http://127.0.0.1:" + std::to_string(listener.port()) + c.target);
  }
}

TEST_F(OidcListenerTest, IdleBrokenAndGarbageConnectionsDoNotEndTheWait) {
  RunningListener listener;
  LoopbackClient idle(listener.port());  // a browser's speculative connection: never sends
  ASSERT_TRUE(idle.connected());
  {
    LoopbackClient silent(listener.port());  // closes without a request line
  }
  {
    LoopbackClient half(listener.port());
    half.send("GET /callback?code=half");  // no line end, then gone
  }
  {
    LoopbackClient tls(listener.port());
    // The first byte is not a method character, so judge_head drops the connection without an
    // answer.
    tls.send(std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11));
    EXPECT_EQ(tls.read_all(), "");  // dropped unanswered
  }
  {
    LoopbackClient bad(listener.port());
    // Splitting at the first two spaces leaves 'not http' as the version, which does not start
    // with HTTP/, so the connection is dropped.
    bad.send("this is not http\r\n\r\n");
    EXPECT_EQ(bad.read_all(), "");
  }
  {
    LoopbackClient gone(listener.port());  // asks, then resets before reading the answer
    gone.send(get_request("/favicon.ico"));
    // The reset makes the 404 send fail, which answer ignores.
    gone.reset();
  }
  // After all these connections the wait is still running and still serves the callback.
  LoopbackClient c(listener.port());
  c.send(get_request("/callback?code=ok"));
  EXPECT_EQ(status_line(c.read_all()), "HTTP/1.1 200 OK");
  EXPECT_EQ(*listener.outcome(), "http://127.0.0.1:" + std::to_string(listener.port()) + "/callback?code=ok");
}

TEST_F(OidcListenerTest, RequestHeadMayArriveInPieces) {
  RunningListener listener;
  LoopbackClient c(listener.port());
  const std::string req = get_request("/callback?code=slow");
  // One byte per send, with pauses, makes each turn see an Incomplete head until the blank line
  // arrives.
  for (char ch : req) {
    c.send(std::string(1, ch));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(status_line(c.read_all()), "HTTP/1.1 200 OK");
  EXPECT_EQ(*listener.outcome(), "http://127.0.0.1:" + std::to_string(listener.port()) + "/callback?code=slow");
}

TEST_F(OidcListenerTest, TimeOutZeroEndsAtOnceAndFreesThePort) {
  // A zero timeout puts the deadline at the current moment, so the first check in run reports the
  // time-out before any poll.
  RunningListener listener(0);
  OidcOutcome out = listener.outcome();
  ASSERT_FALSE(out.ok());
  EXPECT_EQ(out.error(), "OIDC callback timed out");
  EXPECT_TRUE(port_is_free(listener.port()));
}

TEST_F(OidcListenerTest, ShortTimeOutEndsTheWait) {
  RunningListener listener(1);
  // An idle open connection does not keep the loop running past the deadline.
  LoopbackClient idle(listener.port());
  EXPECT_EQ(listener.outcome().error(), "OIDC callback timed out");
  EXPECT_TRUE(port_is_free(listener.port()));
}

TEST_F(OidcListenerTest, CancelEndsTheWait) {
  RunningListener listener;
  LoopbackClient idle(listener.port());
  // The short sleep lets the listener enter its wait before the flag is set.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  oidc_cancel_flag.store(true);
  EXPECT_EQ(listener.outcome().error(), "OIDC callback cancelled by user");
  EXPECT_TRUE(port_is_free(listener.port()));
}

TEST_F(OidcListenerTest, CancelWinsOverAWaitingCallback) {
  auto bound = bind_oidc_listener(0);
  ASSERT_TRUE(bound.ok());
  const uint16_t port = bound->port;
  LoopbackClient c(port);
  c.send(get_request("/callback?code=late"));
  // The request is already queued and the flag set before the loop starts on this thread, so run
  // reports cancel on its first check and the client never gets a 200.
  oidc_cancel_flag.store(true);
  std::promise<OidcOutcome> promise;
  auto result = promise.get_future();
  run_oidc_listener(std::move(bound).value(), 600, std::move(promise));
  EXPECT_EQ(result.get().error(), "OIDC callback cancelled by user");
  EXPECT_EQ(c.read_all().find("200 OK"), std::string::npos);
}

TEST_F(OidcListenerTest, DeadlineBeyondTheClockEndsWithoutAValue) {
  // Both values exceed INT64_MAX minus the current monotonic seconds, so deadline_after fails; the
  // promise is destroyed unset, and get throws a future_error for the broken promise.
  for (uint64_t secs : {UINT64_MAX, uint64_t{INT64_MAX}}) {
    auto bound = bind_oidc_listener(0);
    ASSERT_TRUE(bound.ok());
    const uint16_t port = bound->port;
    std::promise<OidcOutcome> promise;
    auto result = promise.get_future();
    run_oidc_listener(std::move(bound).value(), secs, std::move(promise));
    EXPECT_THROW(result.get(), std::future_error);
    EXPECT_TRUE(port_is_free(port));
  }
}

TEST_F(OidcListenerTest, TakenPortIsABindError) {
  auto first = bind_oidc_listener(0);
  ASSERT_TRUE(first.ok());
  auto second = bind_oidc_listener(first->port);
  ASSERT_FALSE(second.ok());
  // The error is the system's text for EADDRINUSE.
  EXPECT_EQ(second.error(), "Address already in use");
}

TEST(OidcSuccessPage, CarriesTheTextsAndClosesItself) {
  const std::string& page = oidc_success_page();
  // The parts cover the product name in the title and in both sentences, the success heading, the
  // self-closing script with its delay, and the style values.
  for (const char* part : {"<!DOCTYPE html>", "<meta charset=\"utf-8\">", "<title>Zumi Switchyard</title>",
                           "\xE2\x9C\x85 Login successful", "You can close this tab and return to Zumi Switchyard.",
                           "Du kan lukke denne fanen og g\xC3\xA5 tilbake til Zumi Switchyard.", "window.close()",
                           "2000", "#0d1117", "#e6edf3", "#00b4d8", "#7d8590", "max-width:420px", "100vh"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace zsw::net
