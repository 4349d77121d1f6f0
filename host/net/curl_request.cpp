/*
 * Turns one OutgoingRequest into a configured libcurl easy handle held by a PreparedEasy. The
 * PreparedEasy owns the handle, the header and connect-to lists, and the error buffer that libcurl
 * points into. make checks and builds the header list first, then decides how non-public addresses
 * are refused, then sets the transport, proxy, time-out, test-seam and method options. During the
 * transfer libcurl calls open_socket with the PreparedEasy pointer, and afterwards failure_text
 * reports either the refused address or libcurl's error.
 */
#include "host/net/curl_request.h"

#include <sys/socket.h>

#include "host/net/address_rules.h"
#include "host/net/proxy_env.h"
#include "host/net/test_seam.h"

namespace zsw::net {
namespace {

constexpr const char* kNoClientText = "the HTTP client could not be created";

// "No time-out" for the connection phase: a year.
constexpr long kNoConnectTimeoutSecs = 365L * 24 * 3600;

bool has_header(const HeaderFields& fields, std::string_view name) {
  for (const auto& f : fields)
    if (ascii_iequals(f.first, name)) return true;
  return false;
}

// Without a body POST, PUT and PATCH send an empty one (libcurl would otherwise
// read standard input); GET and DELETE send none.
bool sends_body(const OutgoingRequest& req) {
  // A GET or DELETE that does carry a body still sends it.
  return req.body || req.method == "POST" || req.method == "PUT" || req.method == "PATCH";
}

bool is_blank(std::string_view v) { return v.find_first_not_of(" \t") == std::string_view::npos; }

Status build_header_list(const OutgoingRequest& req, CurlSlist& list) {
  for (const auto& [name, value] : req.headers) {
    if (auto problem = header_field_problem(name, value)) return Error{*problem};
    // "Name:" would tell libcurl to drop the field; "Name;" sends it empty.
    if (!list.append(is_blank(value) ? name + ";" : name + ": " + value)) return Error{"out of memory"};
  }
  bool ok = true;
  // An empty "Expect:" or "Content-Type:" stops libcurl from adding its own Expect field or its
  // default form type. A caller's own field of either name is kept.
  if (!has_header(req.headers, "Expect")) ok = ok && list.append("Expect:");
  if (sends_body(req) && !has_header(req.headers, "Content-Type")) ok = ok && list.append("Content-Type:");
  if (!ok) return Error{"out of memory"};
  return ok_status();
}

std::optional<bool> literal_is_public(const Url& url) {
  if (url.host_kind == HostKind::Ipv4) return is_public_ipv4(url.ipv4);
  if (url.host_kind == HostKind::Ipv6) {
    std::array<uint8_t, 16> bytes;
    // The eight 16-bit groups become sixteen bytes, high byte first: group 0x2001 gives 0x20, then
    // 0x01. A host name gives nothing.
    for (int i = 0; i < 8; ++i) {
      bytes[2 * i] = static_cast<uint8_t>(url.ipv6[i] >> 8);
      bytes[2 * i + 1] = static_cast<uint8_t>(url.ipv6[i] & 0xFF);
    }
    return is_public_ipv6(bytes);
  }
  return std::nullopt;
}

}  // namespace

curl_socket_t PreparedEasy::open_socket(void* p, curlsocktype, curl_sockaddr* a) {
  auto* self = static_cast<PreparedEasy*>(p);
  // libcurl may try several resolved addresses. Only the first refusal is kept for the message,
  // and CURL_SOCKET_BAD makes that attempt fail.
  if (self->check_addresses_ && !is_public_address(&a->addr)) {
    if (self->refused_address_.empty()) self->refused_address_ = address_text(&a->addr);
    return CURL_SOCKET_BAD;
  }
  // SOCK_CLOEXEC keeps the socket out of programs started by exec, such as the browser opener.
  return socket(a->family, a->socktype | SOCK_CLOEXEC, a->protocol);
}

std::string PreparedEasy::failure_text(CURLcode code) const {
  if (!refused_address_.empty())
    return "connection to non-public address " + refused_address_ + " refused";
  return curl_error_text(code, error_buffer_);
}

Result<std::unique_ptr<PreparedEasy>> PreparedEasy::make(const OutgoingRequest& req, const ConnectRules& rules) {
  CurlEasy easy = make_curl_easy();
  if (!easy) return Error{kNoClientText};
  return make(std::move(easy), req, rules);
}

Result<std::unique_ptr<PreparedEasy>> PreparedEasy::make(CurlEasy easy, const OutgoingRequest& req,
                                                         const ConnectRules& rules) {
  // Heap-allocated so that the pointer libcurl holds for the error buffer and the socket callback
  // stays fixed when the result is moved. A bad header field returns before any option is set.
  std::unique_ptr<PreparedEasy> p(new PreparedEasy());
  if (auto st = build_header_list(req, p->headers_); !st) return Error{st.error()};
  p->easy_ = std::move(easy);
  CURL* h = p->easy_.get();
  p->url_text_ = req.url.href_without_fragment();

  const auto proxy = proxy_for(req.url);
  const bool seam_routed = test_seam_redirects(req.url);
  // Addresses are checked only when the rules ask for it and no proxy is used; through a proxy the
  // socket goes to the proxy itself.
  if (rules.public_addresses_only && !proxy) {
    if (seam_routed) {
      // A test entry stands for the host named in the URL: an address literal
      // is judged as itself, a name by its text alone.
      if (auto pub = literal_is_public(req.url); pub && !*pub) {
        // Example: a seam-routed URL with a private IPv4 literal fails at once with "connection to
        // non-public address <host> refused", and no transfer starts.
        p->refused_address_ = req.url.host;
        return Error{p->failure_text(CURLE_COULDNT_CONNECT)};
      }
    } else {
      p->check_addresses_ = true;
    }
  }

  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, p->error_buffer_);
  curl_easy_setopt(h, CURLOPT_URL, p->url_text_.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
  curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  // An empty string turns proxies off, including any libcurl would read from the environment, so
  // proxy_for alone decides.
  curl_easy_setopt(h, CURLOPT_PROXY, proxy ? proxy->c_str() : "");
  curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &PreparedEasy::open_socket);
  curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, p.get());
  if (rules.timeout) {
    // Counts under 1 become 1, since 0 would mean no limit at all.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<int64_t>(1, rules.timeout->count())));
  } else {
    curl_easy_setopt(h, CURLOPT_TIMEOUT, 0L);
    // With no overall limit, the connect phase gets a year, because 0 there would restore
    // libcurl's default connect limit.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kNoConnectTimeoutSecs);
  }

  if (auto ca = test_ca_file()) curl_easy_setopt(h, CURLOPT_CAINFO, ca->c_str());
  for (const auto& entry : test_connect_to())
    if (!p->connect_to_.append(entry)) return Error{"out of memory"};
  if (p->connect_to_.get()) curl_easy_setopt(h, CURLOPT_CONNECT_TO, p->connect_to_.get());

  if (sends_body(req)) {
    const std::string& body = req.body ? *req.body : std::string();
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // The size is set first so that COPYPOSTFIELDS copies exactly that many bytes, NULs included;
    // the request then need not outlive the transfer.
    curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, body.data());
    if (req.method != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, req.method.c_str());
  } else {
    // HTTPGET resets to a bodyless GET; DELETE or any other verb is then sent by name.
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    if (req.method != "GET") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, req.method.c_str());
  }
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, p->headers_.get());
  return p;
}

}  // namespace zsw::net
