#pragma once
// The four events of a streamed chat answer and their payloads. They go to
// every window and carry no stream identifier.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace zsw::net {

inline constexpr const char* kChatStreamHeaders = "chat-stream-headers";
inline constexpr const char* kChatStreamChunk = "chat-stream-chunk";
inline constexpr const char* kChatStreamError = "chat-stream-error";
inline constexpr const char* kChatStreamDone = "chat-stream-done";

// {"body":"...","status":N} as compact JSON: a reply whose status is not 2xx.
std::string chat_stream_http_error(uint16_t status, std::string_view body);

// {"detail":"...","kind":"stream_io"} as compact JSON: reading a 2xx body failed.
std::string chat_stream_io_error(std::string_view detail);

void emit_chat_stream_headers(const std::map<std::string, std::string>& headers);
void emit_chat_stream_chunk(std::string_view payload);
// The error event, always followed by the done event.
void emit_chat_stream_error_and_done(const std::string& error_text);
void emit_chat_stream_done();

}  // namespace zsw::net
