/*
 * Drives stream_chat_request end to end against a local TLS server. SeamEnv is given the API
 * host's port 443 and the server's port. serve_pieces, or a test's own handler, writes the
 * response. RecordingSink stores each emitted event as a name and a compact JSON payload. SetUp
 * installs the sink and clears the abort flag. TearDown removes the sink, opens the gate so that a
 * handler blocked in serve_until_abort can return, and then stops the server. The tests compare
 * the resulting event sequences.
 */
#include "host/net/stream_commands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/app/statics.h"
#include "host/events/emitter.h"
#include "host/net/testing/loopback_tls.h"

namespace zsw::net {
namespace {

using Event = std::pair<std::string, std::string>;  // name, compact payload

// Records every event; an optional hook runs on the emitting thread.
class RecordingSink : public events::Sink {
 public:
  // emit runs on the thread that performs the transfer, so the list is guarded by mu_. The hook
  // runs after the lock is released, so a hook that blocks or takes its own lock never holds mu_.
  void emit(const std::string& target, const std::string& event, const Json& payload) override {
    EXPECT_EQ(target, "") << "stream events go to every window";
    {
      std::lock_guard lk(mu_);
      events_.emplace_back(event, dump_compact(payload));
    }
    if (hook) hook(event, payload);
  }
  // Returns a copy, so callers can read it while other streams keep emitting.
  std::vector<Event> events() {
    std::lock_guard lk(mu_);
    return events_;
  }
  std::function<void(const std::string&, const Json&)> hook;

 private:
  std::mutex mu_;
  std::vector<Event> events_;
};

// A one-way signal from the test to a server handler.
class Gate {
 public:
  // open_ stays true once set, so a wait that starts after open returns at once, and opening twice
  // does nothing more.
  void open() {
    std::lock_guard lk(mu_);
    open_ = true;
    cv_.notify_all();
  }
  void wait() {
    std::unique_lock lk(mu_);
    // The predicate makes a spurious wake-up wait again until the gate has been opened.
    cv_.wait(lk, [&] { return open_; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool open_ = false;
};

constexpr const char* kUrl = "https://api.orvane.example/v1/chat/completions";

class ChatStream : public ::testing::Test {
 protected:
  void SetUp() override {
    chat_stream_abort_flag.store(false);
    events::set_sink(&sink_);
  }
  void TearDown() override {
    events::set_sink(nullptr);
    gate_.open();
    server_.stop();
  }

  void start() {
    // The tests register their handlers before calling start.
    port_ = server_.start();
    seam_ = std::make_unique<fixture::SeamEnv>(pki_, std::vector<std::pair<std::string, int>>{
                                                         {"api.orvane.example:443", port_}});
  }

  // Serves the body as a chunked event stream, one write per piece.
  void serve_pieces(std::vector<std::string> pieces) {
    // The pieces are copied into both the handler and the provider, so they outlive this call.
    server_.server().Post("/v1/chat/completions", [pieces](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Zumi-Saved", "42");
      res.set_chunked_content_provider("text/event-stream", [pieces](size_t, httplib::DataSink& sink) {
        for (const auto& p : pieces) {
          // A failed write ends the provider early, for example after the client has stopped
          // reading at the end marker.
          if (!sink.write(p.data(), p.size())) return false;
          // The pause makes separate pieces likely to arrive as separate reads, so splits inside
          // lines and characters are exercised.
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        sink.done();
        return true;
      });
    });
  }

  CommandResult stream(Json req = Json{{"url", kUrl}, {"method", "POST"}, {"headers", Json::object()},
                                      {"body", "{}"}}) {
    // The JSON is parsed the way the command's input is, and the parse error is shown if it fails.
    auto parsed = read_api_request(req);
    EXPECT_TRUE(parsed.ok()) << parsed.error();
    return stream_chat_request(*parsed);
  }

  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& e : sink_.events()) out.push_back(e.first);
    return out;
  }

  std::vector<std::string> chunks() {
    std::vector<std::string> out;
    for (const auto& e : sink_.events())
      if (e.first == "chat-stream-chunk") out.push_back(Json::parse(e.second).get<std::string>());
    return out;
  }

  fixture::TestPki pki_;
  fixture::TlsServer server_{pki_};
  std::unique_ptr<fixture::SeamEnv> seam_;
  RecordingSink sink_;
  Gate gate_;
  int port_ = 0;
};

// Exactly six events are expected: headers, four chunks and done. The comment line and the event
// field produce nothing. "data:  spaced " keeps one leading space after trimming. Characters split
// across writes arrive whole, the invalid byte becomes U+FFFD, and the unterminated last line is
// dropped.
TEST_F(ChatStream, ForwardsDataLinesInOrderAndEndsWithDone) {
  serve_pieces({"data: {\"a\":1}\r\n\r\n", ": keep-alive\n", "event: x\ndata:  spaced \n", "data: bl\xC3",
                "\xA5\xF0\x9F", "\x98\x80\n", "data: bad\x80 byte\n", "data: unterminated"});
  start();
  CommandResult r = stream();
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(r->is_null());
  const auto events = sink_.events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().first, "chat-stream-headers");
  Json headers = Json::parse(events.front().second);
  // Header names are looked up in lower case, as the recorded payload gives them.
  EXPECT_EQ(headers["x-zumi-saved"], "42");
  EXPECT_EQ(headers["content-type"], "text/event-stream");
  EXPECT_EQ(chunks(), (std::vector<std::string>{"{\"a\":1}", " spaced", "bl\xC3\xA5\xF0\x9F\x98\x80",
                                                "bad\xEF\xBF\xBD byte"}));
  EXPECT_EQ(events.back(), Event("chat-stream-done", "\"\""));
  EXPECT_EQ(names().size(), 6u);
}

// A successful response with no data lines still yields headers and then done.
TEST_F(ChatStream, EmptyBodyGivesHeadersThenDone) {
  serve_pieces({});
  start();
  ASSERT_TRUE(stream().ok());
  EXPECT_EQ(names(), (std::vector<std::string>{"chat-stream-headers", "chat-stream-done"}));
}

// The marker ends the stream inside the second piece, so b and c are never forwarded: the events
// are headers, one chunk and done.
TEST_F(ChatStream, EndMarkerStopsTheStream) {
  serve_pieces({"data: a\n", "data: [DONE]\r\ndata: b\n", "data: c\n"});
  start();
  ASSERT_TRUE(stream().ok());
  EXPECT_EQ(chunks(), std::vector<std::string>{"a"});
  EXPECT_EQ(names().back(), "chat-stream-done");
  EXPECT_EQ(names().size(), 3u);
}

// The first call names the method "get", and the server still sees POST with the given body and
// header. The second call's null body arrives empty and without a nonzero Content-Length. chunks()
// gathers both calls, one "ok" each.
TEST_F(ChatStream, PostsTheBodyAndHeadersWhateverTheMethod) {
  std::string seen_method, seen_body, seen_header;
  bool has_length = true;
  server_.server().Post("/v1/chat/completions", [&](const httplib::Request& req, httplib::Response& res) {
    seen_method = req.method;
    seen_body = req.body;
    seen_header = req.get_header_value("X-Custom");
    has_length = req.has_header("Content-Length") && req.get_header_value("Content-Length") != "0";
    res.set_content("data: ok\n", "text/event-stream");
  });
  start();
  ASSERT_TRUE(stream({{"url", kUrl}, {"method", "get"}, {"headers", {{"X-Custom", "v 1"}}}, {"body", "{\"m\":1}"}}).ok());
  EXPECT_EQ(seen_method, "POST");
  EXPECT_EQ(seen_body, "{\"m\":1}");
  EXPECT_EQ(seen_header, "v 1");
  ASSERT_TRUE(stream({{"url", kUrl}, {"method", "POST"}, {"headers", Json::object()}, {"body", nullptr}}).ok());
  EXPECT_EQ(seen_method, "POST");
  EXPECT_EQ(seen_body, "");
  EXPECT_FALSE(has_length);
  EXPECT_EQ(chunks(), (std::vector<std::string>{"ok", "ok"}));
}

// A non-2xx status gives no headers event, only an error and then done. The error payload is a
// JSON string that holds JSON with the status and the decoded body. Without a charset, the invalid
// byte becomes U+FFFD. With the latin1 charset the byte is converted. A leading byte-order mark
// overrides the declared charset and gives "ok".
TEST_F(ChatStream, NonSuccessStatusIsOneErrorEventWithTheBody) {
  server_.server().Post("/v1/chat/completions", [](const httplib::Request&, httplib::Response& res) {
    res.status = 429;
    res.set_content("{\"error\":\"slow down\"}", "application/json");
  });
  server_.server().Post("/invalid", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("bl\xE5", "text/plain");
  });
  server_.server().Post("/latin1", [](const httplib::Request&, httplib::Response& res) {
    res.status = 503;
    res.set_content("bl\xE5", "text/plain; charset=iso-8859-1");
  });
  server_.server().Post("/bom", [](const httplib::Request&, httplib::Response& res) {
    res.status = 400;
    res.set_content(std::string("\xFF\xFEo\0k\0", 6), "text/plain; charset=iso-8859-1");
  });
  start();
  chat_stream_abort_flag.store(false);
  ASSERT_TRUE(stream()->is_null());
  EXPECT_EQ(sink_.events(),
            (std::vector<Event>{{"chat-stream-error", R"("{\"body\":\"{\\\"error\\\":\\\"slow down\\\"}\",\"status\":429}")"},
                                {"chat-stream-done", "\"\""}}));
  ASSERT_TRUE(stream({{"url", "https://api.orvane.example/invalid"}, {"method", "POST"}, {"headers", Json::object()}})
                  .ok());
  for (const char* path : {"/latin1", "/bom"}) {
    ASSERT_TRUE(stream({{"url", std::string("https://api.orvane.example") + path}, {"method", "POST"},
                        {"headers", Json::object()}})
                    .ok());
  }
  auto events = sink_.events();
  // Four calls, each giving an error and then done, make eight events: errors at even indices and
  // done at odd ones.
  ASSERT_EQ(events.size(), 8u);
  EXPECT_EQ(Json::parse(events[2].second).get<std::string>(), "{\"body\":\"bl\xEF\xBF\xBD\",\"status\":500}");
  EXPECT_EQ(Json::parse(events[4].second).get<std::string>(), "{\"body\":\"bl\xC3\xA5\",\"status\":503}");
  EXPECT_EQ(Json::parse(events[6].second).get<std::string>(), "{\"body\":\"ok\",\"status\":400}");
  for (size_t i = 1; i < events.size(); i += 2) EXPECT_EQ(events[i].first, "chat-stream-done");
}

// The provider writes one line and then returns false, which breaks the connection mid-body.
// finish then emits a stream_io error between the chunk and done.
TEST_F(ChatStream, ReadErrorIsAnIoErrorEvent) {
  server_.server().Post("/v1/chat/completions", [](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/event-stream", [](size_t, httplib::DataSink& sink) {
      sink.write("data: first\n", 12);
      return false;  // the connection breaks off mid-body
    });
  });
  start();
  ASSERT_TRUE(stream()->is_null());
  const auto events = sink_.events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[1], Event("chat-stream-chunk", "\"first\""));
  EXPECT_EQ(events[2].first, "chat-stream-error");
  Json error = Json::parse(Json::parse(events[2].second).get<std::string>());
  // The error object's first key is checked to be "detail", and its text must not be empty.
  EXPECT_EQ(error.begin().key(), "detail");
  EXPECT_FALSE(error["detail"].get<std::string>().empty());
  EXPECT_EQ(error["kind"], "stream_io");
  EXPECT_EQ(events[3].first, "chat-stream-done");
}

// The server sends one line, waits until the test has aborted, then goes on
// (or breaks the connection).
void serve_until_abort(fixture::TlsServer& server, Gate& gate, bool break_after) {
  // The gate is captured by reference, so the server has to be stopped while the gate still
  // exists.
  server.server().Post("/v1/chat/completions", [&gate, break_after](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/event-stream", [&gate, break_after](size_t, httplib::DataSink& sink) {
      sink.write("data: one\n", 10);
      // The server blocks here until the test opens the gate, so the abort lands between the first
      // line and anything after it.
      gate.wait();
      if (break_after) return false;
      // At most 50 more lines are written, and writing stops as soon as a write fails because the
      // client has stopped reading.
      for (int i = 0; i < 50 && sink.write("data: more\n", 11); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      sink.done();
      return true;
    });
  });
}

// The hook runs on the emitting thread when the first chunk arrives: it aborts first and then
// releases the server. The stream stops on the next piece, or on the read error when break_after
// is set. Either way only done follows, with no further chunk and no I/O error.
TEST_F(ChatStream, AbortWhileStreamingEndsWithDoneOnly) {
  for (bool break_after : {false, true}) {
    SCOPED_TRACE(break_after ? "then a read error" : "then more data");
    fixture::TlsServer server(pki_);
    Gate gate;
    serve_until_abort(server, gate, break_after);
    fixture::SeamEnv seam(pki_, {{"api.orvane.example:443", server.start()}});
    RecordingSink sink;
    sink.hook = [&](const std::string& event, const Json&) {
      if (event == "chat-stream-chunk") {
        EXPECT_TRUE(abort_chat_stream()->is_null());
        gate.open();
      }
    };
    events::set_sink(&sink);
    ASSERT_TRUE(stream()->is_null());
    std::vector<std::string> got;
    for (const auto& e : sink.events()) got.push_back(e.first + " " + e.second);
    // The headers payload is taken from the recorded event itself, because only the order and the
    // other events are being checked here.
    EXPECT_EQ(got, (std::vector<std::string>{"chat-stream-headers " + sink.events()[0].second,
                                             "chat-stream-chunk \"one\"", "chat-stream-done \"\""}));
    // The fixture's sink is restored before the local sink goes out of scope.
    events::set_sink(&sink_);
    gate.open();
    server.stop();
    // SetUp runs once for both iterations, so the flag set by the abort is cleared here.
    chat_stream_abort_flag.store(false);
  }
}

// Two streams share the one abort flag, so a single abort stops both, and each ends with exactly
// one headers, one chunk and one done event.
TEST_F(ChatStream, OneAbortStopsEveryRunningStream) {
  serve_until_abort(server_, gate_, false);
  start();
  std::mutex mu;
  std::condition_variable cv;
  int first_chunks = 0;
  sink_.hook = [&](const std::string& event, const Json&) {
    if (event != "chat-stream-chunk") return;
    std::lock_guard lk(mu);
    ++first_chunks;
    cv.notify_all();
  };
  auto a = std::async(std::launch::async, [&] { return stream(); });
  auto b = std::async(std::launch::async, [&] { return stream(); });
  {
    std::unique_lock lk(mu);
    // The test waits until both streams have a chunk. Each stream clears the flag when it starts,
    // so an earlier abort could be erased.
    cv.wait(lk, [&] { return first_chunks == 2; });
  }
  EXPECT_TRUE(abort_chat_stream()->is_null());
  gate_.open();
  EXPECT_TRUE(a.get()->is_null());
  EXPECT_TRUE(b.get()->is_null());
  std::map<std::string, int> counts;
  for (const auto& e : sink_.events()) ++counts[e.first];
  EXPECT_EQ(counts, (std::map<std::string, int>{
                        {"chat-stream-headers", 2}, {"chat-stream-chunk", 2}, {"chat-stream-done", 2}}));
}

// An abort sent while no stream runs is cleared by the next stream, which then receives both
// chunks and leaves the flag false.
TEST_F(ChatStream, StaleAbortIsClearedByTheNextStream) {
  serve_pieces({"data: a\n", "data: b\n"});
  start();
  EXPECT_TRUE(abort_chat_stream()->is_null());
  ASSERT_TRUE(stream().ok());
  EXPECT_EQ(chunks(), (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(chat_stream_abort_flag.load());
}

// Refusals cover the http scheme, another host, a trailing-dot host and an unparsable URL. The
// flag is set before each one and must stay set, which shows the refusal comes before the flag is
// cleared. A route with no listener fails before any head arrives, so it returns an error and
// emits no events.
TEST_F(ChatStream, RefusedHostsAndFailedSendsAreErrorsWithoutEvents) {
  start();
  struct Case {
    std::string url, error_prefix;
  } cases[] = {
      {"http://api.orvane.example/v1", "Refusing stream request to unapproved host: http://api.orvane.example/v1"},
      {"https://evil.example/v1", "Refusing stream request to unapproved host: https://evil.example/v1"},
      {"https://api.orvane.example./v1", "Refusing stream request to unapproved host: https://api.orvane.example./v1"},
      {"not a url", "Refusing stream request to unapproved host: not a url"},
  };
  for (const auto& c : cases) {
    chat_stream_abort_flag.store(true);
    CommandResult r = stream({{"url", c.url}, {"method", "POST"}, {"headers", Json::object()}});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.error_prefix);
    EXPECT_TRUE(chat_stream_abort_flag.load()) << "the flag keeps its value on a refusal";
  }
  chat_stream_abort_flag.store(false);
  // Nothing listens on the mistral host's route.
  fixture::SeamEnv closed(pki_, {{"api.mistral.ai:443", 1}});
  CommandResult r = stream({{"url", "https://api.mistral.ai/v1"}, {"method", "POST"}, {"headers", Json::object()}});
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().starts_with("Request failed: ")) << r.error();
  EXPECT_TRUE(r.error().ends_with(" (url: https://api.mistral.ai/v1)")) << r.error();
  EXPECT_TRUE(sink_.events().empty());
}

}  // namespace
}  // namespace zsw::net
