#include "host/net/oidc_commands.h"

#include <cctype>
#include <exception>
#include <future>
#include <memory>

#include "config/deployment.h"
#include "host/app/statics.h"
#include "host/net/browser.h"
#include "host/net/oidc_listener.h"
#include "host/net/url.h"
#include "host/runtime/tasks.h"

namespace zsw::net {
namespace {

// Our URL parser answers only whether a text parses; this names the likely
// reason for the message: no scheme at all, or something wrong after it.
std::string unparsable_url_text(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) <= 0x20) ++i;  // skipped by the parser too
  const size_t begin = i;
  auto is_alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  while (i < text.size() && (is_alpha(text[i]) || (i > begin && (std::isdigit(static_cast<unsigned char>(text[i])) ||
                                                                 text[i] == '+' || text[i] == '-' || text[i] == '.'))))
    ++i;
  const bool has_scheme = i > begin && i < text.size() && text[i] == ':';
  return has_scheme ? "invalid URL syntax" : "relative URL without a base";
}

std::string unsafe_char_text(char c) {
  return std::string("Refusing to open URL containing unsafe character '") + c + "'";
}

// The authorization URL must be https on the vendor web host, bare or www.
Status check_authority(const std::string& text) {
  auto url = parse_url(text);
  if (!url) return Error{"Invalid URL: " + unparsable_url_text(text)};
  if (url->scheme != "https") return Error{"Only https URLs are allowed"};
  const bool vendor = url->host_kind == HostKind::Domain &&
                      (url->host == deployment::kVendorWebHost || url->host == deployment::kVendorWebHostWww);
  if (!vendor) return Error{"Only " + std::string(deployment::kVendorWebHost) + " is allowed as OIDC authority"};
  if (auto c = find_unsafe_url_char(text)) return Error{unsafe_char_text(*c)};
  return ok_status();
}

// Starts the listener on a thread of its own and waits for its one value.
CommandResult listen_for_callback(OidcListener listener, uint64_t timeout_secs) {
  auto promise = std::make_shared<std::promise<OidcOutcome>>();
  auto outcome = promise->get_future();
  auto owned = std::make_shared<OidcListener>(std::move(listener));
  try {
    // Background work: after the callback URL has been delivered the thread
    // still answers the browser, and a short-lived process waits for that.
    runtime::spawn_background([owned, promise, timeout_secs] {
      run_oidc_listener(std::move(*owned), timeout_secs, std::move(*promise));
    });
  } catch (const std::exception& e) {
    return fail(std::string("Failed to start the sign-in listener: ") + e.what());
  }
  try {
    OidcOutcome out = outcome.get();
    if (!out.ok()) return fail(out.error());
    Json result = Json::object();
    result["url"] = std::move(out).value();
    return result;
  } catch (const std::future_error&) {
    return fail("Listener thread died before sending callback");
  }
}

}  // namespace

CommandResult oidc_login(const std::string& url, uint64_t timeout_secs) {
  if (auto checked = check_authority(url); !checked.ok()) return fail(checked.error());
  oidc_cancel_flag.exchange(false);
  auto listener = bind_oidc_listener();
  if (!listener.ok()) {
    return fail("Failed to bind 127.0.0.1:" + std::to_string(kOidcCallbackPort) + ": " + listener.error());
  }
  if (auto opened = open_in_default_browser(url); !opened.ok()) {
    return fail("Failed to open browser: " + opened.error());  // the listener closes here
  }
  return listen_for_callback(std::move(listener).value(), timeout_secs);
}

CommandResult oidc_cancel_callback() {
  oidc_cancel_flag.exchange(true);
  return Json(nullptr);
}

CommandResult open_external_url(const std::string& url) {
  auto parsed = parse_url(url);
  if (!parsed) return fail("Invalid URL: " + unparsable_url_text(url));
  if (parsed->scheme != "http" && parsed->scheme != "https") {
    return fail("Only http(s) URLs are allowed, got '" + parsed->scheme + "'");
  }
  if (auto c = find_unsafe_url_char(url)) return fail(unsafe_char_text(*c));
  if (auto opened = open_in_default_browser(url); !opened.ok()) return fail("Failed to open browser: " + opened.error());
  return Json(nullptr);
}

}  // namespace zsw::net
