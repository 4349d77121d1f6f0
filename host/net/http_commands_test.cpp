/*
 * Runs the three commands end to end against a local TLS server. The fixture registers handlers
 * for statuses, conditional requests, raw bytes, sized and endless bodies, redirects, and an echo
 * that records what arrived, then routes four host names to that server through SeamEnv. Tests
 * check the response JSON, the methods and bodies sent, refusals and their texts, redirects,
 * charset decoding, multipart uploads and the public fetch limits. The last two tests use their
 * own server or none, and the final one goes through invoke_handler to check arguments.
 */
#include "host/net/http_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "host/dispatch/dispatcher.h"
#include "host/net/public_fetch.h"
#include "host/net/testing/loopback_tls.h"
#include "host/runtime/tasks.h"

namespace zsw::net {
namespace {

using fixture::SeamEnv;
using fixture::TestPki;
using fixture::TlsServer;

// Must equal the default max_body of PublicFetchLimits, since fetch_public_url uses the defaults
// and the expected error texts print this number.
constexpr size_t kLimit = 10485760;

// Filled by server threads and read by the test thread, so every access holds mu. Each fixture
// builds its own, so counts start at zero in every test.
struct Seen {
  std::mutex mu;
  int requests = 0;
  std::string method;
  httplib::Headers headers;
  std::string body;
  std::vector<httplib::MultipartFormData> parts;
};

class HttpCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server_.server();
    s.Get("/status/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_content("page for " + std::string(req.matches[1]), "text/html");
    });
    s.Get("/etag", [](const httplib::Request& req, httplib::Response& res) {
      if (req.get_header_value("If-None-Match") == "\"v1\"") {
        res.status = 304;
        res.set_header("ETag", "\"v1\"");
        return;
      }
      res.set_content("fresh", "text/plain");
    });
    s.Get("/bytes", [](const httplib::Request& req, httplib::Response& res) {
      std::string body;
      // Each pair of hex digits in `hex` becomes one byte; an odd last digit is dropped.
      for (size_t i = 0; i + 1 < req.get_param_value("hex").size(); i += 2)
        body.push_back(static_cast<char>(std::stoi(req.get_param_value("hex").substr(i, 2), nullptr, 16)));
      if (req.has_param("type"))
        res.set_content(body, req.get_param_value("type").c_str());
      else
        res.set_content(body, "");  // no Content-Type field at all
      // Erasing the field after set_content leaves the response with no Content-Type at all, which
      // the rows with a null type need.
      if (!req.has_param("type")) res.headers.erase("Content-Type");
    });
    s.Get("/size/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.matches[1]), 'z'), "text/plain");
    });
    s.Get("/declared-huge", [](const httplib::Request&, httplib::Response& res) {
      // The provider declares 20971520 bytes up front, so the client sees that Content-Length in
      // the head and can stop there.
      res.set_content_provider(
          20971520, "text/plain",
          [](size_t, size_t length, httplib::DataSink& sink) {
            std::string chunk(std::min<size_t>(length, 65536), 'h');
            return sink.write(chunk.data(), chunk.size());
          });
    });
    s.Get("/endless", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        static const std::string chunk(65536, 'e');
        // streamed_ ends the stream after 100 * 1024 * 1024 bytes, and the limit test checks that
        // the client stopped well before that. It is atomic because the server thread writes it.
        if (streamed_ > 100 * 1024 * 1024) return false;
        streamed_ += chunk.size();
        return sink.write(chunk.data(), chunk.size());
      });
    });
    s.Get("/to", [](const httplib::Request& req, httplib::Response& res) {
      res.status = 302;
      // The target comes unchecked from the `u` parameter, so tests can redirect anywhere.
      res.set_header("Location", req.get_param_value("u"));
    });
    auto record = [this](const httplib::Request& req, httplib::Response& res,
                         const httplib::ContentReader& read) {
      std::string body;
      std::vector<httplib::MultipartFormData> parts;
      // Multipart bodies are split into parts, each filled by the content callbacks that follow
      // it; any other body is kept whole.
      if (req.is_multipart_form_data()) {
        read(
            [&](const httplib::MultipartFormData& part) {
              parts.push_back(part);
              return true;
            },
            [&](const char* data, size_t len) {
              parts.back().content.append(data, len);
              return true;
            });
      } else {
        read([&](const char* data, size_t len) {
          body.append(data, len);
          return true;
        });
      }
      // Recorded only after the whole body was read, so a request that never reached a handler
      // leaves requests at zero.
      std::lock_guard lock(seen_.mu);
      seen_.parts = parts;
      ++seen_.requests;
      seen_.method = req.method;
      seen_.headers = req.headers;
      seen_.body = body;
      res.set_content("got " + req.method, "text/plain");
    };
    s.Post("/echo", record);
    s.Put("/echo", record);
    s.Patch("/echo", record);
    s.Delete("/echo", record);
    s.Get("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(seen_.mu);
      ++seen_.requests;
      seen_.method = req.method;
      seen_.headers = req.headers;
      res.set_content("got GET", "text/plain");
    });
    port_ = server_.start();
    // The four host:443 names are routed to the local server, whose certificate comes from the
    // test CA, so requests to them reach these handlers.
    seam_ = std::make_unique<SeamEnv>(pki_, std::vector<std::pair<std::string, int>>{
                                                {"api.orvane.example:443", port_},
                                                {"orvane.example:443", port_},
                                                {"public.example.net:443", port_},
                                                {"93.184.216.34:443", port_}});
  }

  ApiRequest req(const std::string& path, const std::string& method = "GET") {
    // A GET to the allowed API host with no headers and no body.
    return ApiRequest{"https://api.orvane.example" + path, method, {}, std::nullopt};
  }
  int seen_requests() {
    std::lock_guard lock(seen_.mu);
    return seen_.requests;
  }

  TestPki pki_;
  TlsServer server_{pki_};
  int port_ = 0;
  std::unique_ptr<SeamEnv> seam_;
  Seen seen_;
  std::atomic<size_t> streamed_{0};
};

// Non-2xx statuses are answered as responses, not failures. The 304 case shows a conditional
// header passing through and an empty body returned as an empty string.
TEST_F(HttpCommands, AnswersEveryStatusAsAResponse) {
  for (int status : {200, 401, 404, 500}) {
    auto r = http_request(req("/status/" + std::to_string(status)));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ((*r)["status"], status);
    EXPECT_EQ((*r)["body"], "page for " + std::to_string(status));
    EXPECT_EQ((*r)["headers"]["content-type"], "text/html");
    // Also checks the key order of the JSON object: status comes first.
    EXPECT_EQ(r->begin().key(), "status");
  }
  auto cached = req("/etag");
  cached.headers["If-None-Match"] = "\"v1\"";
  auto r = http_request(cached);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ((*r)["status"], 304);
  EXPECT_EQ((*r)["body"], "");
  EXPECT_EQ((*r)["headers"]["etag"], "\"v1\"");
}

TEST_F(HttpCommands, MapsMethodsAndSendsBodiesAsGiven) {
  struct Case {
    const char* method;
    const char* sent;
  } cases[] = {{"patch", "PATCH"}, {"delete", "DELETE"}, {"Post", "POST"}, {"put", "PUT"},
               {"HEAD", "GET"},    {"OPTIONS", "GET"},   {"", "GET"},       {"get", "GET"}};
  for (const auto& c : cases) {
    auto r = http_request(req("/echo", c.method));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ((*r)["body"], std::string("got ") + c.sent) << c.method;
  }
  auto post = req("/echo", "POST");
  post.body = "{\"x\":\"\xC3\xA9\"}";
  // The header map is filled, one entry is erased again, and a value with escaped bytes is added.
  // The request must still succeed and deliver the body byte for byte.
  post.headers = {{"Content-Type", "application/json"}, {"X-Caf\xC3\xA9-Free", "no"}};
  post.headers.erase("X-Caf\xC3\xA9-Free");
  post.headers["X-Utf8"] = "caf\xC3\xA9";
  ASSERT_TRUE(http_request(post).ok());
  std::lock_guard lock(seen_.mu);
  EXPECT_EQ(seen_.body, "{\"x\":\"\xC3\xA9\"}");
  EXPECT_EQ(seen_.headers.find("Content-Type")->second, "application/json");
}

TEST_F(HttpCommands, RefusesHostsAndUnusableHeadersWithTheirTexts) {
  auto refused = http_request(ApiRequest{"https://evil.example/p?q=1#f", "GET", {}, std::nullopt});
  EXPECT_EQ(refused.error(), "Refusing request to unapproved host: https://evil.example/p?q=1#f");
  EXPECT_EQ(http_request(ApiRequest{"http://api.orvane.example/", "GET", {}, std::nullopt}).error(),
            "Refusing request to unapproved host: http://api.orvane.example/");
  EXPECT_EQ(http_request(ApiRequest{"not a url", "GET", {}, std::nullopt}).error(),
            "Refusing request to unapproved host: not a url");

  // A name with a space and a value with a line break are refused while the handle is prepared.
  // The failure therefore comes through send_failed with its url and method, and nothing reaches
  // the server.
  for (auto [name, value] : {std::pair<std::string, std::string>{"Bad Name", "1"}, {"X-Line", "a\nb"}}) {
    auto bad = req("/echo", "patch");
    bad.headers[name] = value;
    auto r = http_request(bad);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().rfind("Request failed: ", 0), 0u) << r.error();
    EXPECT_NE(r.error().find(" (url: https://api.orvane.example/echo, method: patch)"), std::string::npos)
        << r.error();
  }
  EXPECT_EQ(seen_requests(), 0);
}

TEST_F(HttpCommands, RedirectsStayOnAllowedHosts) {
  // A redirect to another allowed host is followed. One to a host off the list, or to plain http
  // on the same host, fails.
  auto ok = http_request(req("/to?u=https://orvane.example/status/200"));
  ASSERT_TRUE(ok.ok()) << ok.error();
  EXPECT_EQ((*ok)["body"], "page for 200");
  auto away = http_request(req("/to?u=https://public.example.net/status/200"));
  ASSERT_FALSE(away.ok());
  EXPECT_EQ(away.error().rfind("Request failed: ", 0), 0u) << away.error();
  auto plain = http_request(req("/to?u=http://api.orvane.example/status/200"));
  EXPECT_FALSE(plain.ok());
}

TEST_F(HttpCommands, DecodesBodiesByTheirCharset) {
  struct Case {
    const char* hex;
    const char* type;  // null: no Content-Type field
    const char* text;
  } cases[] = {
      {"e9", "text/plain; charset=iso-8859-1", "\xC3\xA9"},
      {"e9", "text/plain", "\xEF\xBF\xBD"},
      {"e9", nullptr, "\xEF\xBF\xBD"},
      {"80", "text/plain; charset=latin1", "\xE2\x82\xAC"},
      {"80", "text/plain; charset=ascii", "\xE2\x82\xAC"},
      {"80", "text/plain;charset=\"Windows-1252\"", "\xE2\x82\xAC"},
      {"e9", "text/plain; charset=no-such-thing", "\xEF\xBF\xBD"},
      {"e9", "not a media type; charset=latin1", "\xEF\xBF\xBD"},
      {"efbbbf6869", "text/plain; charset=latin1", "hi"},
      {"fffe6800", "text/plain", "h"},
      {"feff0068", "text/plain; charset=utf-8", "h"},
      {"68006900", "text/plain; charset=utf-16", "hi"},
      {"82a0", "text/plain; charset=shift_jis", "\xE3\x81\x82"},
      {"c3a9", "application/json", "\xC3\xA9"},
  };
  // The rows show that a missing, unknown or unparseable charset gives the replacement text. Rows
  // whose bytes start with efbbbf, fffe or feff lose those bytes and decode regardless of the
  // declared charset.
  for (const auto& c : cases) {
    std::string path = "/bytes?hex=" + std::string(c.hex);
    // The type is query-encoded so its semicolons, quotes and equals signs arrive intact in the
    // handler.
    if (c.type) path += "&type=" + httplib::detail::encode_query_param(c.type);
    auto r = http_request(req(path));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ((*r)["body"], c.text) << c.hex << " " << (c.type ? c.type : "(none)");
  }
}

TEST_F(HttpCommands, UploadSendsOneFilePartWithTheExactBytes) {
  struct Case {
    std::string token;
    std::string filename;
    std::vector<uint8_t> data;
    std::string quoted;
  } cases[] = {
      {"tok-123", "notes.pdf", {0, 1, 2, 0xFF, '\r', '\n', '-', '-'}, "notes.pdf"},
      {"", "r\xC3\xA9sum\xC3\xA9 \"draft\".txt", {}, "r\xC3\xA9sum\xC3\xA9 %22draft%22.txt"},
      {"  ", "a\r\nb.txt", {'x'}, "a%0D%0Ab.txt"},
  };
  // The cases cover a token with binary data containing CR LF and dashes, no token with an empty
  // file and a quoted name, and a blank token with a line break in the name, which must arrive
  // percent-encoded.
  for (const auto& c : cases) {
    auto r = upload_attachment("https://orvane.example/echo", c.token, c.filename, c.data);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ((*r)["body"], "got POST") << dump_compact(*r);
    std::lock_guard lock(seen_.mu);
    const std::string type = seen_.headers.find("Content-Type")->second;
    const std::string prefix = "multipart/form-data; boundary=";
    ASSERT_EQ(type.rfind(prefix, 0), 0u) << type;
    const std::string boundary = type.substr(prefix.size());
    // One part, named "file", with the file name and no type of its own; the
    // length shows there is nothing else in the body.
    ASSERT_EQ(seen_.parts.size(), 1u);
    EXPECT_EQ(seen_.parts[0].name, "file");
    EXPECT_EQ(seen_.parts[0].filename, c.quoted);
    EXPECT_EQ(seen_.parts[0].content_type, "");
    EXPECT_EQ(seen_.parts[0].content, std::string(c.data.begin(), c.data.end()));
    // Rebuilt from the received boundary in the layout of a single file part, so its size is the
    // only Content-Length a one-part body can have.
    const std::string expected = "--" + boundary +
                                 "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + c.quoted +
                                 "\"\r\n\r\n" + std::string(c.data.begin(), c.data.end()) + "\r\n--" + boundary +
                                 "--\r\n";
    EXPECT_EQ(seen_.headers.find("Content-Length")->second, std::to_string(expected.size()));
    if (c.token.empty()) {
      EXPECT_EQ(seen_.headers.count("Authorization"), 0u);
    } else {
      // A token of blanks still sends the field; the server drops trailing blanks.
      std::string sent = "Bearer " + c.token;
      while (sent.back() == ' ') sent.pop_back();
      EXPECT_EQ(seen_.headers.find("Authorization")->second, sent);
    }
  }
}

TEST_F(HttpCommands, UploadFailuresCarryTheUrl) {
  EXPECT_EQ(upload_attachment("https://evil.example/u", "", "f", {}).error(),
            "Refusing request to unapproved host: https://evil.example/u");
  // A line break in the token makes the Authorization value unusable, so the upload fails before
  // sending. The text names the URL but not the header value.
  auto r = upload_attachment("https://orvane.example/echo", "tok\nInjected: 1", "f", {1});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().rfind("Upload failed: ", 0), 0u) << r.error();
  EXPECT_NE(r.error().find(" (url: https://orvane.example/echo)"), std::string::npos) << r.error();
  EXPECT_EQ(r.error().find("Injected"), std::string::npos) << r.error();
  EXPECT_EQ(seen_requests(), 0);
}

TEST_F(HttpCommands, PublicFetchRefusesByTextAndAtConnect) {
  const std::string refused = "URL must be a public https address (no localhost, no private IPs)";
  for (const char* url : {"https://localhost/", "https://127.1/", "http://public.example.net/", "nope",
                          "https://[::1]/", "https://db.internal/"})
    EXPECT_EQ(fetch_public_url(url).error(), refused) << url;
  // *.localhost passes the text rule but resolves to loopback without DNS.
  auto r = fetch_public_url("https://x.localhost:" + std::to_string(port_) + "/status/200");
  ASSERT_FALSE(r.ok());
  // The refusal comes at connect time, after the text rule had passed.
  EXPECT_EQ(r.error().rfind("Request failed: connection to non-public address ", 0), 0u) << r.error();
  // A public page redirecting to a refused address.
  for (const char* target : {"https://127.0.0.1/status/200", "https://x.localhost/status/200"}) {
    // A redirect hop is judged again, so a public page pointing at a refused target ends before
    // any body, with the Request failed prefix.
    auto hop = fetch_public_url("https://public.example.net/to?u=" + std::string(target));
    ASSERT_FALSE(hop.ok()) << target;
    EXPECT_EQ(hop.error().rfind("Request failed: ", 0), 0u) << hop.error();
  }
}

TEST_F(HttpCommands, PublicFetchReadsPagesAsLossyUtf8) {
  auto page = fetch_public_url("https://public.example.net/status/404");
  ASSERT_TRUE(page.ok()) << page.error();
  EXPECT_EQ((*page)["status"], 404);
  EXPECT_EQ((*page)["body"], "page for 404");
  // An IP literal host is routed like a name. The declared charset is ignored, unlike
  // http_request, and the second page keeps its leading three bytes instead of dropping them.
  auto latin = fetch_public_url("https://93.184.216.34/bytes?hex=e941&type=text/html;charset=iso-8859-1");
  ASSERT_TRUE(latin.ok()) << latin.error();
  EXPECT_EQ((*latin)["body"], "\xEF\xBF\xBD" "A");
  auto bom = fetch_public_url("https://public.example.net/bytes?hex=efbbbf41&type=text/plain");
  ASSERT_TRUE(bom.ok()) << bom.error();
  EXPECT_EQ((*bom)["body"], "\xEF\xBB\xBF" "A");
}

TEST_F(HttpCommands, PublicFetchLimitsTheBody) {
  // The size check is strictly greater, so a body of exactly kLimit bytes passes, and one byte
  // more is refused by its declared length.
  auto exact = fetch_public_url("https://public.example.net/size/" + std::to_string(kLimit));
  ASSERT_TRUE(exact.ok()) << exact.error();
  EXPECT_EQ((*exact)["body"].get<std::string>().size(), kLimit);
  EXPECT_EQ(fetch_public_url("https://public.example.net/size/" + std::to_string(kLimit + 1)).error(),
            "Response too large (10485761 bytes, limit 10485760)");
  EXPECT_EQ(fetch_public_url("https://public.example.net/declared-huge").error(),
            "Response too large (20971520 bytes, limit 10485760)");
  // A body without a declared length is cut off once it passes the limit.
  auto endless = fetch_public_url("https://public.example.net/endless");
  ASSERT_FALSE(endless.ok());
  EXPECT_EQ(endless.error().rfind("Response too large (", 0), 0u) << endless.error();
  // Offset 20 skips "Response too large (" so stoul reads the count. It must be past the limit yet
  // below the server's own cut-off.
  const size_t read = std::stoul(endless.error().substr(20));
  EXPECT_GT(read, kLimit);
  EXPECT_LT(read, size_t{100} * 1024 * 1024);
}

// Nothing here measures time: the limit is made short, and the test checks
// which failure it produced.
TEST(PublicFetchTimeLimit, EndsAStalledHeadOrBody) {
  TestPki pki;
  std::atomic<bool> done{false};
  TlsServer server(pki);
  server.server().Get("/silent", [&](const httplib::Request&, httplib::Response& res) {
    // The handler holds the response for up to 200 × 50 ms = 10 s, well past the 1.5 s limit, and
    // lets go early once done is set.
    for (int i = 0; i < 200 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    res.set_content("late", "text/plain");
  });
  server.server().Get("/trickle", [&](const httplib::Request&, httplib::Response& res) {
    // The head goes first, then one byte every 100 ms, so the limit expires while the body is
    // being read.
    res.set_chunked_content_provider("text/plain", [&](size_t, httplib::DataSink& sink) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      return !done && sink.write("t", 1);
    });
  });
  int port = server.start();
  SeamEnv seam(pki, {{"public.example.net:443", port}});
  PublicFetchLimits limits;
  limits.timeout = std::chrono::milliseconds(1500);
  auto silent = fetch_public_url_with("https://public.example.net/silent", limits);
  auto trickle = fetch_public_url_with("https://public.example.net/trickle", limits);
  // Set only after both fetches returned, so the handlers stop instead of holding the server's
  // threads.
  done = true;
  ASSERT_FALSE(silent.ok());
  EXPECT_EQ(silent.error().rfind("Request failed: ", 0), 0u) << silent.error();
  ASSERT_FALSE(trickle.ok());
  EXPECT_EQ(trickle.error().rfind("Read body failed: ", 0), 0u) << trickle.error();
}

// Collects the command's outcome. The command runs on a worker thread, so both calls lock mu, and
// the test reads only after runtime::wait_idle.
struct Captured : Responder {
  std::mutex mu;
  std::optional<Json> value;
  std::optional<std::string> error;
  void resolve(Json v) override {
    std::lock_guard lock(mu);
    value = std::move(v);
  }
  void reject(std::string e) override {
    std::lock_guard lock(mu);
    error = std::move(e);
  }
};

// Each argument set breaks one field's type, length or range. The dispatcher's argument check must
// answer with an error text naming both the argument and the command.
TEST(HttpCommandArguments, AreCheckedBeforeAnythingIsSent) {
  struct Case {
    const char* command;
    const char* args;
    const char* error;
  } cases[] = {
      {"http_request", R"({"req":{"url":"https://api.orvane.example/","method":"GET","headers":{"A":1}}})",
       "invalid args `req` for command `http_request`: invalid type: integer `1`, expected a string"},
      {"http_request", R"({"req":["https://api.orvane.example/","GET",{}]})",
       "invalid args `req` for command `http_request`: invalid length 3, expected struct ApiRequest with 4 elements"},
      {"upload_attachment", R"({"url":"https://orvane.example/u","token":"","filename":"f","data":[1,256]})",
       "invalid args `data` for command `upload_attachment`: invalid value: integer `256`, expected u8"},
      {"upload_attachment", R"({"url":"https://orvane.example/u","token":"","filename":"f","data":[-1]})",
       "invalid args `data` for command `upload_attachment`: invalid value: integer `-1`, expected u8"},
      {"fetch_public_url", R"({"url":5})",
       "invalid args `url` for command `fetch_public_url`: invalid type: integer `5`, expected a string"},
  };
  for (const auto& c : cases) {
    auto r = std::make_shared<Captured>();
    // The call is asynchronous: wait_idle lets the worker thread finish before the result is read.
    invoke_handler(Call{c.command, Json::parse(c.args), "main", r});
    runtime::wait_idle();
    std::lock_guard lock(r->mu);
    EXPECT_EQ(r->error, std::optional<std::string>(c.error)) << c.args;
  }
}

}  // namespace
}  // namespace zsw::net
