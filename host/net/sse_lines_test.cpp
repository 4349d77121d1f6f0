/*
 * Tests SseLineForwarder and Utf8StreamDecoder. feed pushes a list of chunks through one forwarder
 * and records the payloads and the chunk that first reported the end marker. all_splits gives each
 * body whole, byte by byte, and cut in two at every position, so each expected result must hold
 * for every chunking. The decoder cases feed two pieces and check that only a valid incomplete
 * prefix waits for the next piece.
 */
#include "host/net/sse_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zsw::net {
namespace {

struct Fed {
  std::vector<std::string> payloads;
  bool ended = false;
  size_t ended_at_chunk = 0;  // index of the chunk that reported the end marker
};

Fed feed(const std::vector<std::string>& chunks) {
  Fed out;
  SseLineForwarder fwd([&](std::string_view p) { out.payloads.emplace_back(p); });
  for (size_t i = 0; i < chunks.size(); ++i) {
    if (fwd.forward_sse_lines(chunks[i])) {
      // forward_sse_lines keeps returning true for every chunk after the marker, so only the first
      // index is recorded.
      if (!out.ended) out.ended_at_chunk = i;
      out.ended = true;
    }
  }
  return out;
}

// Every chunking of one body must give the same lines: feed it whole, byte by
// byte and split at every single position.
std::vector<std::vector<std::string>> all_splits(const std::string& body) {
  // A body of n bytes gives n + 1 chunkings, and the empty body gives 2: one empty chunk and no
  // chunks at all. For example, "data: a\n" has 8 bytes and gives 9 chunkings.
  std::vector<std::vector<std::string>> out{{body}};
  std::vector<std::string> bytes;
  for (char c : body) bytes.emplace_back(1, c);
  out.push_back(bytes);
  for (size_t i = 1; i < body.size(); ++i) out.push_back({body.substr(0, i), body.substr(i)});
  return out;
}

// kFffd is U+FFFD, the replacement character that the decoder emits for each invalid subpart.
const std::string kFffd = "\xEF\xBF\xBD";

struct BodyCase {
  const char* name;
  std::string body;
  std::vector<std::string> payloads;
  bool ended;
};

// Lines are trimmed before they are matched, so blanks around "data: [DONE]" still end the stream.
// "data:[DONE]" fails the "data: " prefix check and is skipped. A truncated character before an LF
// becomes one replacement, and the LF still ends its line.
TEST(SseLineForwarder, BodiesGiveTheSameLinesHoweverTheyAreSplit) {
  const std::vector<BodyCase> cases = {
      {"empty body", "", {}, false},
      {"two data lines around an empty line", "data: a\n\ndata: b\n", {"a", "b"}, false},
      {"CRLF line ends", "data: a\r\ndata: b\r\n\r\n", {"a", "b"}, false},
      {"unterminated last line is dropped", "data: a\ndata: b", {"a"}, false},
      {"end marker with CRLF stops everything after it", "data: a\r\ndata: [DONE]\r\ndata: b\n", {"a"}, true},
      {"end marker as the very last line", "data: x\ndata: [DONE]\n", {"x"}, true},
      {"end marker without LF does not end", "data: x\ndata: [DONE]", {"x"}, false},
      {"end marker without the blank is ignored", "data:[DONE]\ndata: y\n", {"y"}, false},
      {"end marker surrounded by blanks still ends", "  data: [DONE] \t\ndata: z\n", {}, true},
      {"only the prefix, or data: and blanks, is skipped", "data: \ndata:   \n", {}, false},
      {"leading and trailing blanks are trimmed", "   data: hi  \t\n", {"hi"}, false},
      {"two blanks after the colon keep one", "data:  two\n", {" two"}, false},
      {"other fields and comments are ignored",
       ": comment\nevent: x\nid: 1\nretry: 5\nDATA: no\ndata:nope\ndata: yes\n", {"yes"}, false},
      {"short lines are skipped", "d\ndata\ndata:\n", {}, false},
      {"payload is not parsed", "data: {\"a\": [1, 2]}\n", {"{\"a\": [1, 2]}"}, false},
      {"multi-byte characters survive any split",
       "data: bl\xC3\xA5" "b\xC3\xA6r \xE2\x82\xAC \xF0\x9F\x98\x80\n",
       {"bl\xC3\xA5" "b\xC3\xA6r \xE2\x82\xAC \xF0\x9F\x98\x80"}, false},
      {"a lone continuation byte becomes one U+FFFD", "data: a\x80" "b\n", {"a" + kFffd + "b"}, false},
      {"a truncated character before LF becomes one U+FFFD", "data: a\xE2\x82\nx\n", {"a" + kFffd}, false},
      {"surrogate bytes are two maximal subparts", "data: \xED\xA0\x80\n", {kFffd + kFffd + kFffd}, false},
      {"overlong form", "data: \xC0\xAF!\n", {kFffd + kFffd + "!"}, false},
      {"NBSP, NEL and ideographic space are trimmed",
       "\xC2\xA0" "data: w\xC2\x85\xE3\x80\x80\n", {"w"}, false},
      {"a line of only white space is empty", " \t\r\xC2\xA0\n", {}, false},
  };
  for (const auto& c : cases) {
    for (const auto& chunks : all_splits(c.body)) {
      Fed got = feed(chunks);
      EXPECT_EQ(got.payloads, c.payloads) << c.name << " in " << chunks.size() << " chunk(s)";
      EXPECT_EQ(got.ended, c.ended) << c.name << " in " << chunks.size() << " chunk(s)";
    }
  }
}

TEST(SseLineForwarder, EndMarkerIsReportedByTheChunkThatCompletesIt) {
  // The marker line is split over three chunks. It is complete only when chunk 3 brings its LF, so
  // index 3 is reported and b and c are never forwarded.
  Fed got = feed({"data: a\ndata: [DO", "NE]", "\r", "\ndata: b\n", "data: c\n"});
  EXPECT_EQ(got.payloads, std::vector<std::string>{"a"});
  EXPECT_TRUE(got.ended);
  EXPECT_EQ(got.ended_at_chunk, 3u);
}

TEST(SseLineForwarder, InvalidBytesBeforeAnIncompleteTailAreNotHeldBack) {
  // E2 followed by 'A' cannot continue; only the final F0 9F is held back.
  Fed got = feed({"data: \xE2" "A\xF0\x9F", "\x98\x80\n"});
  EXPECT_EQ(got.payloads, std::vector<std::string>{kFffd + "A\xF0\x9F\x98\x80"});
}

// Each case is decoded as two pieces. A held prefix must either complete with the second piece or
// come out as the replacements the whole bytes would give. ED A0 and F4 90 fail valid_second, so
// they are decoded at once instead of held. A byte that can never lead gives one replacement even
// when the second piece is empty.
TEST(Utf8StreamDecoder, HoldsBackOnlyAValidPrefix) {
  struct Case {
    std::string first, second, expected;
  } cases[] = {
      {"\xE2", "\x82\xAC", "\xE2\x82\xAC"},
      {"\xE2\x82", "\xAC", "\xE2\x82\xAC"},
      {"\xF0\x9F\x98", "\x80", "\xF0\x9F\x98\x80"},
      {"\xED\xA0", "\x80", kFffd + kFffd + kFffd},  // ED A0 starts a surrogate: never a prefix
      {"\xF4\x90", "\x80\x80", kFffd + kFffd + kFffd + kFffd},  // above U+10FFFF
      {"\xC3", "x", kFffd + "x"},
      {"\xFF", "", kFffd},
  };
  for (const auto& c : cases) {
    Utf8StreamDecoder d;
    std::string out = d.decode(c.first);
    out += d.decode(c.second);
    EXPECT_EQ(out, c.expected);
  }
}

}  // namespace
}  // namespace zsw::net
