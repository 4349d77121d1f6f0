/*
 * Drives perform_transfer against a loopback TLS server with fixed routes and against raw socket
 * servers whose replies are written byte for byte. The fixture lists host:443 pairs for SeamEnv so
 * that every test host and address literal reaches the one local port, and it records each routed
 * request in Seen. Collected supplies a sink that keeps the last head and joins the body pieces.
 * The raw servers cover what the library server cannot send: interim heads, cut-off heads and
 * bodies, slow senders, and a proxy answer.
 */
#include "host/net/http_transfer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "host/net/testing/loopback_tls.h"

namespace zsw::net {
namespace {

using fixture::SeamEnv;
using fixture::TestPki;
using fixture::TlsServer;
using Outcome = TransferResult::Outcome;

// What the server saw of the requests it got.
struct Seen {
  // Handlers write from server threads while tests read, so every access holds mu; tests that read
  // the fields directly lock it themselves.
  std::mutex mu;
  // Every request in arrival order; the two fields below keep only the latest request.
  std::vector<std::string> lines;  // "METHOD path"
  httplib::Headers last_headers;
  std::string last_body;
  void add(const httplib::Request& r) {
    std::lock_guard lock(mu);
    lines.push_back(r.method + " " + r.path);
    last_headers = r.headers;
    last_body = r.body;
  }
  size_t count() {
    std::lock_guard lock(mu);
    return lines.size();
  }
};

struct Collected {
  ResponseHead head;
  std::string body;
  // The lambdas capture this, so the Collected must outlive every transfer that uses the sink. The
  // head is overwritten on each on_head, and the body pieces are appended.
  TransferSink sink() {
    return TransferSink{[this](const ResponseHead& h) {
                          head = h;
                          return true;
                        },
                        [this](std::string_view b) {
                          body.append(b);
                          return true;
                        }};
  }
};

// The parse result is dereferenced unchecked, so only URLs known to parse may be passed.
OutgoingRequest request(const std::string& url, const std::string& method = "GET") {
  OutgoingRequest r;
  r.url = *parse_url(url);
  r.method = method;
  return r;
}

// Allows redirects only to https on that one host; any other target is refused.
TransferPolicy api_policy() {
  TransferPolicy p;
  p.allow_redirect = [](const Url& u) { return u.scheme == "https" && u.host == "api.orvane.example"; };
  return p;
}

class HttpTransfer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The catch-all answer echoes "METHOD path body=BODY", so got.body shows what actually
    // arrived.
    auto record = [this](const httplib::Request& req, httplib::Response& res) {
      seen_.add(req);
      res.set_content(req.method + " " + req.path + " body=" + req.body, "text/plain");
    };
    auto& s = server_.server();
    // /r/N answers 302 to /r/N-1, and /r/0 answers 302 to /done, so /r/N costs N+1 redirects
    // before GET /done.
    s.Get(R"(/r/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      seen_.add(req);
      int n = std::stoi(req.matches[1]);
      res.status = 302;
      res.set_header("Location", n > 0 ? "/r/" + std::to_string(n - 1) : "/done");
    });
    // Answers POST with the status named in the path and Location /landed, so one route tests
    // every redirect status.
    s.Post(R"(/see/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
      seen_.add(req);
      res.status = std::stoi(req.matches[1]);
      res.set_header("Location", "/landed");
    });
    // An off-origin target that still reaches this server as GET /stolen when the policy lets it
    // through.
    s.Get("/away", [this](const httplib::Request& req, httplib::Response& res) {
      seen_.add(req);
      res.status = 301;
      res.set_header("Location", "https://other.example.net/stolen");
    });
    // Not recorded in Seen. It sends two Set-Cookie fields so the test can check that order is
    // kept.
    s.Get("/interim", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "a=1");
      res.set_header("Set-Cookie", "b=2");
      res.set_content("ok", "text/plain");
    });
    // Registered after the specific routes, because cpp-httplib tries handlers in registration
    // order.
    s.Get(".*", record);
    s.Post(".*", record);
    s.Put(".*", record);
    s.Delete(".*", record);
    s.Patch(".*", record);
    port_ = server_.start();
    seam_ = std::make_unique<SeamEnv>(pki_, std::vector<std::pair<std::string, int>>{
                                                {"api.orvane.example:443", port_},
                                                {"api.openai.com:443", port_},
                                                {"other.example.net:443", port_},
                                                {"public.example.net:443", port_},
                                                {"100.64.0.1:443", port_},
                                                {"93.184.216.34:443", port_}});
  }

  TestPki pki_;
  TlsServer server_{pki_};
  int port_ = 0;
  std::unique_ptr<SeamEnv> seam_;
  Seen seen_;
};

// Each case must arrive with both case-differing X-One fields and with no Expect or Content-Type
// added, whether the body is absent, empty or set.
TEST_F(HttpTransfer, SendsMethodHeadersAndBodyAsGiven) {
  struct Case {
    const char* method;
    std::optional<std::string> body;
    const char* answer;
  } cases[] = {
      {"GET", std::nullopt, "GET /echo body="},
      {"POST", std::nullopt, "POST /echo body="},
      {"POST", "{\"a\":1}", "POST /echo body={\"a\":1}"},
      {"PUT", "", "PUT /echo body="},
      {"PATCH", "p", "PATCH /echo body=p"},
      {"DELETE", std::nullopt, "DELETE /echo body="},
  };
  for (const auto& c : cases) {
    auto req = request("https://api.orvane.example/echo", c.method);
    req.body = c.body;
    req.headers = {{"X-One", "1"}, {"x-one", "2"}, {"X-Utf8", "caf\xC3\xA9"}};
    Collected got;
    auto sink = got.sink();
    auto r = perform_transfer(req, api_policy(), sink);
    ASSERT_EQ(r.outcome, Outcome::Complete) << r.description;
    EXPECT_EQ(got.head.status, 200);
    EXPECT_EQ(got.body, c.answer);
    std::lock_guard lock(seen_.mu);
    const auto& h = seen_.last_headers;
    // httplib::Headers compares names without case, so this count covers "X-One" and "x-one".
    EXPECT_EQ(h.count("X-One"), 2u);
    EXPECT_EQ(h.find("X-Utf8")->second, "caf\xC3\xA9");
    EXPECT_EQ(h.count("Expect"), 0u) << c.method;
    EXPECT_EQ(h.count("Content-Type"), 0u) << c.method;
  }
}

TEST_F(HttpTransfer, ConnectsToTheHostTheParserRead) {
  auto req = request("https://api.openai.com\\@127.0.0.1:9/x");
  Collected got;
  auto sink = got.sink();
  auto r = perform_transfer(req, api_policy(), sink);
  ASSERT_EQ(r.outcome, Outcome::Complete) << r.description;
  EXPECT_EQ(got.body, "GET /@127.0.0.1:9/x body=");
}

TEST_F(HttpTransfer, RefusesUnusableHeaderFieldsBeforeSending) {
  // Each entry has a space in its name, an empty name, a colon, CR, LF, NUL or DEL. Each must fail
  // before anything is sent, and the error must not quote the value.
  const std::pair<std::string, std::string> bad[] = {
      {"Bad Name", "s3cret"}, {"", "s3cret"}, {"Colon:", "s3cret"}, {"X-Inject", "s3cret\r\nX-Evil: 1"},
      {"X-Lf", "s3cret\nb"}, {"X-Nul", std::string("s3cret\0b", 8)}, {"X-Del", "s3cret\x7F"},
  };
  for (const auto& [name, value] : bad) {
    auto req = request("https://api.orvane.example/echo");
    req.headers = {{name, value}};
    Collected got;
    auto sink = got.sink();
    auto r = perform_transfer(req, api_policy(), sink);
    EXPECT_EQ(r.outcome, Outcome::FailedBeforeHead) << name;
    EXPECT_EQ(r.description.find("s3cret"), std::string::npos) << "the value must not be echoed";
  }
  // A count of zero shows that every refusal came before a connection.
  EXPECT_EQ(seen_.count(), 0u);
}

// /r/9 needs ten redirects and completes. /r/10 needs eleven, so the call fails.
TEST_F(HttpTransfer, FollowsTenRedirectsButNotEleven) {
  {
    Collected got;
    auto sink = got.sink();
    auto r = perform_transfer(request("https://api.orvane.example/r/9"), api_policy(), sink);
    ASSERT_EQ(r.outcome, Outcome::Complete) << r.description;
    EXPECT_EQ(got.body, "GET /done body=");
  }
  size_t before = seen_.count();
  Collected got;
  auto sink = got.sink();
  auto r = perform_transfer(request("https://api.orvane.example/r/10"), api_policy(), sink);
  EXPECT_EQ(r.outcome, Outcome::FailedBeforeHead);
  EXPECT_NE(r.description.find("redirects"), std::string::npos) << r.description;
  // Eleven requests, /r/10 down to /r/0, each answered with a redirect; /done is never requested.
  EXPECT_EQ(seen_.count() - before, 11u);
}

// The refused target appears in the error text, and the server logs only the first request.
TEST_F(HttpTransfer, RefusedRedirectTargetIsNeverContacted) {
  Collected got;
  auto sink = got.sink();
  auto r = perform_transfer(request("https://api.orvane.example/away"), api_policy(), sink);
  EXPECT_EQ(r.outcome, Outcome::FailedBeforeHead);
  EXPECT_NE(r.description.find("https://other.example.net/stolen"), std::string::npos) << r.description;
  std::lock_guard lock(seen_.mu);
  EXPECT_EQ(seen_.lines, std::vector<std::string>{"GET /away"});
}

TEST_F(HttpTransfer, RedirectsSwitchToGetOrKeepTheMethodByStatus) {
  struct Case {
    int status;
    const char* landed;
  } cases[] = {
      {301, "GET /landed body="}, {302, "GET /landed body="}, {303, "GET /landed body="},
      {307, "POST /landed body=payload"}, {308, "POST /landed body=payload"},
  };
  for (const auto& c : cases) {
    auto req = request("https://api.orvane.example/see/" + std::to_string(c.status), "POST");
    req.body = "payload";
    req.headers = {{"Content-Type", "text/plain"}, {"Authorization", "Bearer t"}};
    Collected got;
    auto sink = got.sink();
    auto r = perform_transfer(req, api_policy(), sink);
    ASSERT_EQ(r.outcome, Outcome::Complete) << r.description;
    EXPECT_EQ(got.body, c.landed) << c.status;
    std::lock_guard lock(seen_.mu);
    EXPECT_EQ(seen_.last_headers.count("Content-Type"), c.status >= 307 ? 1u : 0u) << c.status;
    EXPECT_EQ(seen_.last_headers.count("Authorization"), 1u) << "same origin keeps credentials";
  }
}

TEST_F(HttpTransfer, CredentialsStayBehindWhenARedirectLeavesTheOrigin) {
  auto req = request("https://api.orvane.example/away");
  req.headers = {{"Authorization", "Bearer secret"}, {"X-Keep", "1"}};
  TransferPolicy policy = api_policy();
  // Allows any target, so the off-origin hop happens; that hop drops Authorization but keeps other
  // fields.
  policy.allow_redirect = [](const Url&) { return true; };
  Collected got;
  auto sink = got.sink();
  auto r = perform_transfer(req, policy, sink);
  ASSERT_EQ(r.outcome, Outcome::Complete) << r.description;
  EXPECT_EQ(got.body, "GET /stolen body=");
  std::lock_guard lock(seen_.mu);
  EXPECT_EQ(seen_.last_headers.count("Authorization"), 0u);
  EXPECT_EQ(seen_.last_headers.count("X-Keep"), 1u);
}

// The two Set-Cookie fields reach the sink in order, so both collect_response_headers and field()
// give the later value.
TEST_F(HttpTransfer, HandsRepeatedFieldsToTheSinkInOrder) {
  Collected got;
  auto sink = got.sink();
  auto r = perform_transfer(request("https://api.orvane.example/interim"), api_policy(), sink);
  ASSERT_EQ(r.outcome, Outcome::Complete) << r.description;
  EXPECT_EQ(collect_response_headers(got.head.fields)["set-cookie"], "b=2");
  EXPECT_EQ(got.head.field("set-cookie"), "b=2");
}

// A false from on_head must give Stopped with no on_body call, although the server sends a body.
TEST_F(HttpTransfer, SinkCanStopAtTheHead) {
  TransferSink sink{[](const ResponseHead&) { return false; }, [](std::string_view) {
                      ADD_FAILURE() << "no body after a stop";
                      return true;
                    }};
  auto r = perform_transfer(request("https://api.orvane.example/echo"), api_policy(), sink);
  EXPECT_EQ(r.outcome, Outcome::Stopped);
}

TEST_F(HttpTransfer, PublicOnlyConnectionsJudgeTheAddressConnectedTo) {
  TransferPolicy policy;
  policy.public_addresses_only = true;
  policy.allow_redirect = [](const Url&) { return true; };
  {
    // Resolves to 127.0.0.1 without DNS, with no seam entry: refused at connect.
    Collected got;
    auto sink = got.sink();
    // The port is written out because no mapping exists for this name.
    auto r = perform_transfer(request("https://x.localhost:" + std::to_string(port_) + "/"), policy, sink);
    EXPECT_EQ(r.outcome, Outcome::FailedBeforeHead);
    EXPECT_NE(r.description.find("non-public address"), std::string::npos) << r.description;
  }
  {
    // A seam entry stands for the public name it maps.
    Collected got;
    auto sink = got.sink();
    auto r = perform_transfer(request("https://public.example.net/page"), policy, sink);
    EXPECT_EQ(r.outcome, Outcome::Complete) << r.description;
  }
  {
    // A mapped address literal is judged as itself: 93.184.216.34 passes, 100.64.0.1 (shared) does not.
    Collected got;
    auto sink = got.sink();
    EXPECT_EQ(perform_transfer(request("https://93.184.216.34/"), policy, sink).outcome, Outcome::Complete);
    auto r = perform_transfer(request("https://100.64.0.1/"), policy, sink);
    EXPECT_EQ(r.outcome, Outcome::FailedBeforeHead);
    EXPECT_NE(r.description.find("non-public address 100.64.0.1"), std::string::npos) << r.description;
  }
  EXPECT_EQ(seen_.count(), 2u);
}

// Replies that cpp-httplib cannot produce, and requests read byte for byte.
TEST(HttpTransferRaw, SendsEmptyValuesAndNoAddedFields) {
  // Checks the exact request bytes for POST and GET: empty and blank values go out as "Name:" with
  // nothing after the colon, no Expect or Content-Type is added, and the 5000-byte body follows
  // whole.
  std::string seen;
  fixture::RawServer raw([&](int fd, const std::string& request) {
    seen = request;
    fixture::RawServer::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  });
  for (const char* method : {"POST", "GET"}) {
    auto req = request(raw.url("/p"), method);
    req.body = std::string(5000, 'b');  // large enough for libcurl to want "Expect: 100-continue"
    req.headers = {{"X-Empty", ""}, {"X-Blank", "  "}};
    Collected got;
    auto sink = got.sink();
    auto r = perform_transfer(req, TransferPolicy{}, sink);
    ASSERT_EQ(r.outcome, Outcome::Complete) << r.description;
    // The head ends at the first blank line. Keeping up to end + 2 keeps the last field's CRLF, so
    // every field check can match "\r\nName:\r\n".
    const size_t end = seen.find("\r\n\r\n");
    const std::string head = seen.substr(0, end + 2);
    // rfind from position 0 checks that the text starts with the request line.
    EXPECT_EQ(head.rfind(std::string(method) + " /p ", 0), 0u) << head;
    EXPECT_NE(head.find("\r\nX-Empty:\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\nX-Blank:\r\n"), std::string::npos) << head;
    EXPECT_EQ(head.find("Expect"), std::string::npos) << head;
    EXPECT_EQ(head.find("Content-Type"), std::string::npos) << head;
    EXPECT_NE(head.find("Content-Length: 5000"), std::string::npos) << head;
    EXPECT_EQ(seen.substr(end + 4), std::string(5000, 'b'));
  }
}

TEST(HttpTransferRaw, SkipsInterimHeadsAndTellsHeadFailuresFromBodyFailures) {
  struct Case {
    const char* reply;
    Outcome outcome;
    uint16_t status;
    const char* body;
  } cases[] = {
      {"HTTP/1.1 100 Continue\r\nX-Interim: 1\r\n\r\nHTTP/1.1 201 Created\r\nX-Final: 2\r\n"
       "Content-Length: 3\r\n\r\nabc",
       Outcome::Complete, 201, "abc"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", Outcome::FailedInBody, 200, "abc"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nzz\r\n", Outcome::FailedInBody,
       200, "abc"},
      {"HTTP/1.1 200 OK\r\nContent-Le", Outcome::FailedBeforeHead, 0, ""},
      {"", Outcome::FailedBeforeHead, 0, ""},
      {"HTTP/1.1 302 Found\r\nContent-Length: 0\r\n\r\n", Outcome::Complete, 302, ""},  // no Location
  };
  for (const auto& c : cases) {
    // A new server for each case; it ignores the request and writes the reply as it stands.
    fixture::RawServer raw([&](int fd, const std::string&) { fixture::RawServer::send_all(fd, c.reply); });
    Collected got;
    auto sink = got.sink();
    auto r = perform_transfer(request(raw.url()), TransferPolicy{}, sink);
    EXPECT_EQ(r.outcome, c.outcome) << c.reply << " / " << r.description;
    EXPECT_EQ(got.head.status, c.status) << c.reply;
    EXPECT_EQ(got.body, c.body) << c.reply;
    // Only the 201 case checks that the interim head's field did not leak into the final head.
    if (c.status == 201) {
      EXPECT_FALSE(got.head.field("X-Interim"));
      EXPECT_EQ(got.head.field("x-final"), "2");
    }
    if (c.outcome != Outcome::Complete) {
      EXPECT_FALSE(r.description.empty());
    }
  }
}

TEST(HttpTransferRaw, OneTimeLimitCoversHeadAndBody) {
  // Nothing is asserted about how long anything takes, only which phase the
  // limit ended.
  for (bool head_first : {false, true}) {
    std::atomic<bool> done{false};
    fixture::RawServer raw([&](int fd, const std::string&) {
      if (head_first) fixture::RawServer::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
      for (int i = 0; i < 300 && !done; ++i) {
        if (head_first) fixture::RawServer::send_all(fd, "x");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
    TransferPolicy policy;
    policy.total_timeout = std::chrono::milliseconds(1500);
    Collected got;
    auto sink = got.sink();
    auto r = perform_transfer(request(raw.url()), policy, sink);
    // Lets the server loop exit after at most one more 50 ms sleep.
    done = true;
    EXPECT_EQ(r.outcome, head_first ? Outcome::FailedInBody : Outcome::FailedBeforeHead) << r.description;
    EXPECT_NE(r.description.find("timed out"), std::string::npos) << r.description;
  }
}

}  // namespace
}  // namespace zsw::net

namespace zsw::net {
namespace {

// The environment's proxy carries the request; the connect-time address check
// then sees the proxy's address, so only the target's text is judged.
TEST(HttpTransferProxy, GoesThroughTheEnvironmentsProxy) {
  std::string seen;
  fixture::RawServer proxy([&](int fd, const std::string& request) {
    seen = request;
    fixture::RawServer::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nproxied");
  });
  // Set just before the call and unset right after, before any assertion can return early, so
  // later tests are not proxied.
  setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.port())).c_str(), 1);
  TransferPolicy policy;
  policy.public_addresses_only = true;
  Collected got;
  auto sink = got.sink();
  auto r = perform_transfer(request("http://public.example.net/page"), policy, sink);
  unsetenv("http_proxy");
  ASSERT_EQ(r.outcome, Outcome::Complete) << r.description;
  EXPECT_EQ(got.body, "proxied");
  // An absolute URL on the request line shows that the request went to the proxy.
  EXPECT_EQ(seen.rfind("GET http://public.example.net/page HTTP/1.1\r\n", 0), 0u) << seen;
}

}  // namespace
}  // namespace zsw::net
