#include "host/net/sse_lines.h"

#include <cstdint>

#include "host/text/unicode.h"

namespace zsw::net {
namespace {

constexpr std::string_view kDataPrefix = "data: ";
constexpr std::string_view kEndMarker = "data: [DONE]";

// Length of the whole character a lead byte starts, 0 for anything that is not
// the lead of a multi-byte character.
size_t sequence_length(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether `second` may follow `lead` in a well-formed character (this rules
// out overlong forms, surrogates and code points above U+10FFFF early).
bool valid_second(uint8_t lead, uint8_t second) {
  switch (lead) {
    case 0xE0: return second >= 0xA0 && second <= 0xBF;
    case 0xED: return second >= 0x80 && second <= 0x9F;
    case 0xF0: return second >= 0x90 && second <= 0xBF;
    case 0xF4: return second >= 0x80 && second <= 0x8F;
    default: return second >= 0x80 && second <= 0xBF;
  }
}

// Where the incomplete character at the end of `bytes` starts, or bytes.size()
// when the bytes end on a character boundary (or with an invalid sequence,
// which the lossy decoding deals with now).
size_t incomplete_tail_start(std::string_view bytes) {
  const size_t n = bytes.size();
  for (size_t back = 1; back <= 3 && back <= n; ++back) {
    const auto lead = static_cast<uint8_t>(bytes[n - back]);
    if ((lead & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const size_t need = sequence_length(lead);
    if (need <= back) return n;  // complete, or not a lead at all
    for (size_t i = 1; i < back; ++i) {
      const auto b = static_cast<uint8_t>(bytes[n - back + i]);
      const bool ok = i == 1 ? valid_second(lead, b) : (b & 0xC0) == 0x80;
      if (!ok) return n;
    }
    return n - back;
  }
  return n;
}

}  // namespace

std::string Utf8StreamDecoder::decode(std::string_view piece) {
  std::string bytes = std::move(held_);
  bytes.append(piece);
  const size_t cut = incomplete_tail_start(bytes);
  held_.assign(bytes, cut, std::string::npos);
  bytes.resize(cut);
  return text::to_utf8_lossy(bytes);
}

bool SseLineForwarder::forward_sse_lines(std::string_view chunk) {
  if (done_) return true;
  buffer_ += decoder_.decode(chunk);
  size_t start = 0;
  for (size_t lf; (lf = buffer_.find('\n', start)) != std::string::npos; start = lf + 1) {
    if (handle_line(std::string_view(buffer_).substr(start, lf - start))) {
      done_ = true;
      buffer_.clear();
      return true;
    }
  }
  buffer_.erase(0, start);
  return false;
}

bool SseLineForwarder::handle_line(std::string_view raw) {
  const std::string_view line = text::trim_unicode(raw);
  if (line == kEndMarker) return true;
  if (!line.starts_with(kDataPrefix)) return false;  // also every line shorter than the prefix
  on_data_(line.substr(kDataPrefix.size()));
  return false;
}

}  // namespace zsw::net
