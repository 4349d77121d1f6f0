/*
 * Builds the error payload strings and sends the four chat-stream events to every window through
 * events::emit_all.
 */
#include "host/net/chat_stream_events.h"

#include "host/core/json.h"
#include "host/events/emitter.h"

namespace zsw::net {

std::string chat_stream_http_error(uint16_t status, std::string_view body) {
  Json j = Json::object();
  j["body"] = std::string(body);
  j["status"] = status;
  return dump_compact(j);
}

std::string chat_stream_io_error(std::string_view detail) {
  Json j = Json::object();
  j["detail"] = std::string(detail);
  j["kind"] = "stream_io";
  return dump_compact(j);
}

void emit_chat_stream_headers(const std::map<std::string, std::string>& headers) {
  Json j = Json::object();
  // Each header becomes one member of a flat object, mapping name to value.
  for (const auto& [name, value] : headers) j[name] = value;
  events::emit_all(kChatStreamHeaders, j);
}

void emit_chat_stream_chunk(std::string_view payload) { events::emit_all(kChatStreamChunk, Json(std::string(payload))); }

// Error is sent before done, so listeners always see done after an error.
void emit_chat_stream_error_and_done(const std::string& error_text) {
  events::emit_all(kChatStreamError, Json(error_text));
  emit_chat_stream_done();
}

// The done event carries an empty string as its payload.
void emit_chat_stream_done() { events::emit_all(kChatStreamDone, Json("")); }

}  // namespace zsw::net
