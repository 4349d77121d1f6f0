#pragma once
// The loopback listener of the browser sign-in: a small blocking HTTP/1.1
// server on 127.0.0.1 that waits for the browser's redirect to /callback.
#include <cstdint>
#include <future>
#include <string>

#include "host/core/result.h"
#include "platform/os/unique_fd.h"

namespace zsw::net {

inline constexpr uint16_t kOidcCallbackPort = 19847;

struct OidcListener {
  platform::UniqueFd socket;
  uint16_t port = 0;
};

// The callback URL, or the error text that ends the sign-in.
using OidcOutcome = Result<std::string>;

// Binds 127.0.0.1:`port` (0: any free port, for tests). The error is the
// system's text.
Result<OidcListener> bind_oidc_listener(uint16_t port = kOidcCallbackPort);

// The body of the listener thread. Answers requests one at a time until the
// callback arrives (its URL is delivered before the browser is answered),
// the cancel flag is seen, the time-out passes or the listener fails; then it
// closes the listener. It delivers at most one value: when the deadline
// cannot be represented on the clock it returns without one.
void run_oidc_listener(OidcListener listener, uint64_t timeout_secs, std::promise<OidcOutcome> result);

// The page the browser shows after a successful sign-in.
const std::string& oidc_success_page();

}  // namespace zsw::net
