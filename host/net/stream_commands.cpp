/*
 * Runs one streamed chat request. stream_chat_request checks the URL against the allowed API
 * hosts, clears the shared abort flag, and sends one POST through perform_transfer, with a
 * ChatStream receiving the response head and body pieces. Bodies with a 2xx status pass through
 * SseLineForwarder, whose payloads become chunk events. Other bodies are collected and reported in
 * one error event. abort_chat_stream only sets the shared flag, which each running stream checks
 * on its next body piece.
 */
#include "host/net/stream_commands.h"

#include <optional>
#include <string>

#include "host/app/statics.h"
#include "host/net/api_response.h"
#include "host/net/charset.h"
#include "host/net/chat_stream_events.h"
#include "host/net/host_rules.h"
#include "host/net/http_transfer.h"
#include "host/net/sse_lines.h"
#include "host/net/url.h"

namespace zsw::net {
namespace {

bool is_success(uint16_t status) { return status >= 200 && status <= 299; }

// What one stream has seen of its response.
class ChatStream {
 public:
  ChatStream() : forwarder_(emit_chat_stream_chunk) {
    sink_.on_head = [this](const ResponseHead& head) { return on_head(head); };
    sink_.on_body = [this](std::string_view piece) { return on_body(piece); };
  }

  TransferSink& sink() { return sink_; }
  bool received_head() const { return received_head_; }

  // Emits the events that end a call whose response head arrived.
  void finish(const TransferResult& result) {
    if (!is_success(head_.status)) {
      const bool read_whole = result.outcome == TransferResult::Outcome::Complete;
      // An error body that was only partly read is not decoded, so the error event then carries
      // empty text.
      const std::string text = read_whole ? decode_body(error_body_, head_.field("Content-Type")) : std::string();
      emit_chat_stream_error_and_done(chat_stream_http_error(head_.status, text));
      return;
    }
    // A read error while an abort is pending is dropped like any other item.
    if (result.outcome == TransferResult::Outcome::FailedInBody && !stopped_ && !chat_stream_abort_flag.load()) {
      emit_chat_stream_error_and_done(chat_stream_io_error(result.description));
      return;
    }
    // Reached after a complete body, a stop by marker or abort, or a failure that did not happen
    // in the body, so the events end with done alone.
    emit_chat_stream_done();
  }

 private:
  bool on_head(const ResponseHead& head) {
    head_ = head;
    received_head_ = true;
    if (is_success(head.status)) emit_chat_stream_headers(collect_response_headers(head.fields));
    return true;
  }

  bool on_body(std::string_view piece) {
    if (!is_success(head_.status)) {
      error_body_.append(piece);
      return true;
    }
    // Returning false asks the transfer to stop reading. stopped_ then keeps finish from reporting
    // the resulting end as an I/O error.
    if (chat_stream_abort_flag.load() || forwarder_.forward_sse_lines(piece)) {
      stopped_ = true;
      return false;
    }
    return true;
  }

  TransferSink sink_;
  ResponseHead head_;
  std::string error_body_;
  SseLineForwarder forwarder_;
  bool received_head_ = false;
  bool stopped_ = false;  // by an abort or the end marker
};

}  // namespace

CommandResult stream_chat_request(const ApiRequest& req) {
  auto url = parse_url(req.url);
  if (!url || !is_allowed_api_url(*url)) return fail("Refusing stream request to unapproved host: " + req.url);
  // The flag is cleared only after the URL check, so a refused request leaves a pending abort in
  // place. It is cleared before the transfer, so an abort left over from an earlier stream does
  // not stop this one.
  chat_stream_abort_flag.store(false);

  OutgoingRequest request;
  request.url = std::move(*url);
  // The method is fixed to POST, whatever method the request names.
  request.method = "POST";
  for (const auto& [name, value] : req.headers) request.headers.emplace_back(name, value);
  request.body = req.body;

  TransferPolicy policy;
  policy.allow_redirect = [](const Url& target) { return is_allowed_api_url(target); };
  ChatStream stream;
  TransferResult result = perform_transfer(std::move(request), policy, stream.sink());
  // Without a response head no event has been emitted, so the failure is returned as the command's
  // error instead of as events.
  if (!stream.received_head()) {
    return fail("Request failed: " + result.description + " (url: " + req.url + ")");
  }
  stream.finish(result);
  return Json(nullptr);
}

CommandResult abort_chat_stream() {
  chat_stream_abort_flag.store(true);
  return Json(nullptr);
}

}  // namespace zsw::net
