/*
 * Follows an HTTP exchange hop by hop. perform_transfer builds a fresh prepared libcurl handle for
 * each hop, points its header and write callbacks at a Hop, and after perform() returns decides
 * whether to finish, fail, or rewrite the request for the next hop. Hop parses header lines as
 * they arrive, discards 1xx heads, and aborts the hop by returning 0 from a callback when the head
 * is a redirect it follows or the sink says stop. The sink sees only the final head and its body.
 * One deadline, fixed before the first hop, is handed to each hop as the time still left.
 */
#include "host/net/http_transfer.h"

#include "host/net/curl_request.h"

namespace zsw::net {
namespace {

using Clock = std::chrono::steady_clock;

// Strips only spaces and tabs; CR and LF are already removed in header_line.
std::string_view trim_ows(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// What one hop's callbacks learn about its response.
struct Hop {
  TransferSink* sink = nullptr;
  ResponseHead head;
  bool head_complete = false;
  bool redirect = false;  // the final head is a redirect we follow: its body is not read
  std::string location;
  bool stopped = false;

  // Called once per header line, the status line of every head included. A status line resets the
  // head. The blank line ends a head: a 1xx head is discarded so the next status line starts
  // fresh, and any other head is final.
  void header_line(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (head_complete) return;  // trailers
    if (line.substr(0, 5) == "HTTP/") {
      head = ResponseHead{};
      size_t sp = line.find(' ');
      // Needs three characters after the first space: for "HTTP/1.1 200", sp is 8 and the size is
      // 12, so "200" is read. A non-digit leaves status at 0.
      if (sp != std::string_view::npos && line.size() >= sp + 4) {
        unsigned code = 0;
        for (size_t i = sp + 1; i < sp + 4; ++i) {
          if (line[i] < '0' || line[i] > '9') return;
          code = code * 10 + static_cast<unsigned>(line[i] - '0');
        }
        head.status = static_cast<uint16_t>(code);
      }
      return;
    }
    if (line.empty()) {
      if (head.status >= 100 && head.status < 200) {
        head = ResponseHead{};  // an interim head
        return;
      }
      head_complete = true;
      // A redirect status with no Location is not followed; it falls through and reaches the sink
      // as the final head.
      if (is_redirect_status(head.status)) {
        if (auto loc = head.field("Location")) {
          redirect = true;
          location = *loc;
          return;
        }
      }
      // An empty on_head accepts the head silently.
      if (sink->on_head && !sink->on_head(head)) stopped = true;
      return;
    }
    // A folded line with no earlier field is not joined; it is parsed below as an ordinary line.
    if ((line.front() == ' ' || line.front() == '\t') && !head.fields.empty()) {
      head.fields.back().second += " ";
      head.fields.back().second += trim_ows(line);  // an obsolete folded line
      return;
    }
    size_t colon = line.find(':');
    // Lines with no colon are ignored.
    if (colon == std::string_view::npos) return;
    head.fields.emplace_back(std::string(line.substr(0, colon)), std::string(trim_ows(line.substr(colon + 1))));
  }

  static size_t on_header(char* data, size_t size, size_t n, void* p) {
    auto* hop = static_cast<Hop*>(p);
    hop->header_line(std::string_view(data, size * n));
    // Returning less than size * n makes libcurl abort with an error; redirect or stopped tells
    // perform_transfer that the abort was intended.
    return (hop->redirect || hop->stopped) ? 0 : size * n;
  }

  static size_t on_write(char* data, size_t size, size_t n, void* p) {
    auto* hop = static_cast<Hop*>(p);
    // Body data for a followed redirect, after a stop, or before the final head aborts the hop
    // instead of reaching the sink.
    if (hop->redirect || hop->stopped || !hop->head_complete) return 0;
    if (hop->sink->on_body && !hop->sink->on_body(std::string_view(data, size * n))) {
      hop->stopped = true;
      return 0;
    }
    return size * n;
  }
};

bool same_origin(const Url& a, const Url& b) {
  return a.scheme == b.scheme && a.host == b.host && a.effective_port() == b.effective_port();
}

// Names match without regard to case, and every matching field is removed, duplicates included.
void remove_fields(HeaderFields& fields, std::initializer_list<std::string_view> names) {
  std::erase_if(fields, [&](const auto& f) {
    for (auto n : names)
      if (ascii_iequals(f.first, n)) return true;
    return false;
  });
}

TransferResult failed_before_head(std::string text) {
  return TransferResult{TransferResult::Outcome::FailedBeforeHead, std::move(text)};
}

}  // namespace

// Keeps overwriting on each match, so the last field with that name wins; the result is empty when
// none matches.
std::optional<std::string> ResponseHead::field(std::string_view name) const {
  std::optional<std::string> out;
  for (const auto& f : fields)
    if (ascii_iequals(f.first, name)) out = f.second;
  return out;
}

bool is_redirect_status(uint16_t s) { return s == 301 || s == 302 || s == 303 || s == 307 || s == 308; }

TransferResult perform_transfer(OutgoingRequest req, const TransferPolicy& policy, TransferSink& sink) {
  const auto deadline = policy.total_timeout ? std::optional(Clock::now() + *policy.total_timeout) : std::nullopt;
  for (int redirects = 0;; ++redirects) {
    ConnectRules rules;
    rules.public_addresses_only = policy.public_addresses_only;
    if (deadline) {
      // Less than one millisecond left truncates to 0 and fails before any handle is made.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
      if (left.count() <= 0) return failed_before_head("operation timed out");
      rules.timeout = left;
    }
    CurlEasy handle = make_curl_easy();
    if (!handle) return TransferResult{TransferResult::Outcome::NoClient, "the HTTP client could not be created"};
    auto prepared = PreparedEasy::make(std::move(handle), req, rules);
    if (!prepared) return failed_before_head(prepared.error());
    PreparedEasy& easy = **prepared;

    Hop hop;
    hop.sink = &sink;
    curl_easy_setopt(easy.handle(), CURLOPT_HEADERFUNCTION, &Hop::on_header);
    curl_easy_setopt(easy.handle(), CURLOPT_HEADERDATA, &hop);
    curl_easy_setopt(easy.handle(), CURLOPT_WRITEFUNCTION, &Hop::on_write);
    curl_easy_setopt(easy.handle(), CURLOPT_WRITEDATA, &hop);
    const CURLcode code = easy.perform();

    // A stop is checked first, because the stop itself makes curl report an error.
    if (hop.stopped) return TransferResult{TransferResult::Outcome::Stopped, {}};
    if (!hop.redirect) {
      // curl can succeed with no final head, for example when the connection closes with nothing,
      // so a fixed text stands in for curl's.
      if (!hop.head_complete)
        return failed_before_head(code == CURLE_OK ? "no response head received" : easy.failure_text(code));
      if (code != CURLE_OK) return TransferResult{TransferResult::Outcome::FailedInBody, easy.failure_text(code)};
      return TransferResult{TransferResult::Outcome::Complete, {}};
    }

    // redirects counts the hops already followed. With max_redirects 10, hops 0 to 9 may redirect,
    // and a redirect on hop 10 fails, after 11 requests.
    if (redirects >= policy.max_redirects)
      return failed_before_head("too many redirects (more than " + std::to_string(policy.max_redirects) + ")");
    // Resolved against the current URL, so "/landed" keeps the scheme and host of the hop just
    // done.
    auto next = parse_url(hop.location, &req.url);
    if (!next) return failed_before_head("redirect to an invalid URL");
    if (!policy.allow_redirect || !policy.allow_redirect(*next))
      return failed_before_head("redirect to " + next->href() + " refused");
    // Only 301, 302 and 303 set redirect at or below 303; they become a GET with no body. 307 and
    // 308 keep the method, body and Content-* fields.
    if (hop.head.status <= 303) {
      req.method = "GET";
      req.body.reset();
      remove_fields(req.headers, {"Content-Type", "Content-Length", "Content-Encoding", "Transfer-Encoding"});
    }
    // Compared with the hop just done, so credentials dropped once stay dropped on later hops,
    // even if those hops return to the first origin.
    if (!same_origin(req.url, *next))
      remove_fields(req.headers, {"Authorization", "Cookie", "Cookie2", "Proxy-Authorization", "WWW-Authenticate"});
    next->fragment.reset();
    req.url = std::move(*next);
  }
}

}  // namespace zsw::net
