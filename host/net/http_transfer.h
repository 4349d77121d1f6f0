#pragma once
// One HTTP exchange with redirects followed by hand: each hop is a fresh
// prepared handle (curl_request.h); a 301, 302, 303, 307 or 308 with a
// Location is resolved against the current URL with our URL parser and
// followed only when the target passes the caller's rule, at most
// `max_redirects` in a row. 301-303 switch to GET and drop the body and its
// Content-* fields; 307 and 308 keep method and body. Credentials
// (Authorization, Cookie, Proxy-Authorization) are dropped when a redirect
// leaves the origin.
//
// The final response is handed to a sink: its head once (1xx heads and a
// proxy's CONNECT answer are skipped), then its body piece by piece. Either
// callback may stop the transfer.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/net/api_response.h"
#include "host/net/outgoing_request.h"

namespace zsw::net {

struct ResponseHead {
  uint16_t status = 0;
  HeaderFields fields;  // arrival order, as received

  // The last value of a field (names compared without case).
  std::optional<std::string> field(std::string_view name) const;
};

struct TransferSink {
  // The final response head, before any of its body. False stops the transfer.
  std::function<bool(const ResponseHead&)> on_head;
  // One piece of the final body. False stops the transfer.
  std::function<bool(std::string_view)> on_body;
};

struct TransferPolicy {
  // Every redirect target must pass; a target that does not fails the call.
  std::function<bool(const Url&)> allow_redirect;
  int max_redirects = 10;
  // One limit for the whole exchange, every hop and the body included.
  std::optional<std::chrono::milliseconds> total_timeout;
  // Refuse connections to non-public addresses (address_rules.h).
  bool public_addresses_only = false;
};

struct TransferResult {
  enum class Outcome {
    Complete,          // head and the whole body were delivered
    Stopped,           // a sink callback asked to stop
    FailedBeforeHead,  // no final response head arrived (or the request was unusable)
    FailedInBody,      // the head arrived, the body broke off
    NoClient,          // the HTTP client (a libcurl handle) could not be made; nothing was sent
  };
  Outcome outcome = Outcome::Complete;
  std::string description;  // the HTTP layer's text for the two failures
};

TransferResult perform_transfer(OutgoingRequest request, const TransferPolicy& policy, TransferSink& sink);

// Whether the redirect rule of perform_transfer would follow this status.
bool is_redirect_status(uint16_t status);

}  // namespace zsw::net
