#pragma once
// Turning a server-sent-event body, as it arrives in arbitrary chunks, into
// the payloads of its "data: " lines.
#include <functional>
#include <string>
#include <string_view>

namespace zsw::net {

// Decodes one UTF-8 byte stream delivered in pieces. A character whose bytes
// are split between pieces is held back until it is whole; every invalid
// sequence becomes U+FFFD (one per maximal invalid subpart).
class Utf8StreamDecoder {
 public:
  std::string decode(std::string_view piece);

 private:
  std::string held_;  // the start of an incomplete character, at most three bytes
};

// Splits the decoded stream into LF-terminated lines, trims Unicode white
// space from both ends of each and hands the text after "data: " to `on_data`.
// The line "data: [DONE]" ends the stream. A last line without its LF is
// never forwarded.
class SseLineForwarder {
 public:
  using DataSink = std::function<void(std::string_view payload)>;
  explicit SseLineForwarder(DataSink on_data) : on_data_(std::move(on_data)) {}

  // Feeds one body chunk. Returns true once the end marker has been seen;
  // nothing after it is forwarded.
  bool forward_sse_lines(std::string_view chunk);

 private:
  // Handles one complete line; true on the end marker.
  bool handle_line(std::string_view line);

  DataSink on_data_;
  Utf8StreamDecoder decoder_;
  std::string buffer_;
  bool done_ = false;
};

}  // namespace zsw::net
