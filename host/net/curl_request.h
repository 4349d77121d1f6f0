#pragma once
// One libcurl easy handle set up for one request (one hop of a call): the
// serialized URL, method and body, the caller's header fields after checking,
// the system proxy, the connection rules, TLS verification (the system store,
// or the test CA in the test build) and the test build's loopback routing.
//
// Settings every request gets: libcurl's own redirect following off (the
// caller follows redirects under its host rule), http and https only, the HTTP
// version both sides agree on, no signals, no compression negotiated, none of
// libcurl's added "Expect: 100-continue" or form Content-Type, and no time-out
// unless one is asked for (libcurl's built-in 300 s connect limit is lifted).
//
// The caller sets its own write and header callbacks on handle() and calls
// perform(); the stream and the whole-body commands differ only there.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "host/core/result.h"
#include "host/net/curl_handles.h"
#include "host/net/outgoing_request.h"

namespace zsw::net {

struct ConnectRules {
  // Refuse, at connect time, any address that is not public (see
  // address_rules.h). Through a proxy the address is the proxy's, so then only
  // the target's text is judged (by the caller's URL rule).
  bool public_addresses_only = false;
  // The limit for this hop, connection included; none when absent.
  std::optional<std::chrono::milliseconds> timeout;
};

class PreparedEasy {
 public:
  // An unusable request (a bad header field, no handle) answers the reason.
  static Result<std::unique_ptr<PreparedEasy>> make(const OutgoingRequest& request, const ConnectRules& rules);
  // The same on a handle the caller made (make_curl_easy); `easy` must not be null.
  static Result<std::unique_ptr<PreparedEasy>> make(CurlEasy easy, const OutgoingRequest& request,
                                                    const ConnectRules& rules);

  PreparedEasy(const PreparedEasy&) = delete;
  PreparedEasy& operator=(const PreparedEasy&) = delete;

  CURL* handle() const { return easy_.get(); }
  CURLcode perform() { return curl_easy_perform(easy_.get()); }

  // The description of a failed perform(): libcurl's text, or why the
  // connection was refused.
  std::string failure_text(CURLcode code) const;

 private:
  PreparedEasy() = default;
  static curl_socket_t open_socket(void* self, curlsocktype purpose, curl_sockaddr* address);

  CurlEasy easy_;
  CurlSlist headers_;
  CurlSlist connect_to_;
  std::string url_text_;
  bool check_addresses_ = false;
  std::string refused_address_;
  char error_buffer_[CURL_ERROR_SIZE] = {};
};

}  // namespace zsw::net
