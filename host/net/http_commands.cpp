/*
 * Runs the three network commands. Each parses the URL text, refuses it under a host rule, builds
 * an OutgoingRequest and hands it to perform_transfer with a TransferPolicy whose redirect check
 * repeats that rule on every hop. The sinks collect head and body into a WholeResponse. API
 * responses are decoded by their charset; public pages are read as lossy UTF-8 under a body size
 * limit, a time limit and a connect-time address check. Each outcome becomes either a JSON
 * response or a failure text.
 */
#include "host/net/http_commands.h"

#include "host/net/charset.h"
#include "host/net/host_rules.h"
#include "host/net/http_transfer.h"
#include "host/net/multipart.h"
#include "host/net/public_fetch.h"
#include "host/text/unicode.h"

namespace zsw::net {
namespace {

constexpr const char* kPublicOnlyText = "URL must be a public https address (no localhost, no private IPs)";

// The final response as received: head and whole body.
struct WholeResponse {
  ResponseHead head;
  std::string body;
};

// Both callbacks hold a reference to `out`, so the WholeResponse must outlive the transfer. Every
// head and piece is accepted, so this sink never stops a transfer itself.
TransferSink collect_into(WholeResponse& out) {
  return TransferSink{[&out](const ResponseHead& h) {
                        out.head = h;
                        return true;
                      },
                      [&out](std::string_view piece) {
                        out.body.append(piece);
                        return true;
                      }};
}

// Status, header map and the body decoded by the Content-Type's charset.
ApiResponse api_response_decoded(const WholeResponse& r) {
  auto content_type = r.head.field("Content-Type");
  return ApiResponse{r.head.status, decode_body(r.body, content_type), collect_response_headers(r.head.fields)};
}

// One exchange under the API host rule (redirects included), answered with the
// decoded response. `send_failed` words a failure before the response head.
CommandResult exchange_with_api_host(OutgoingRequest out,
                                     const std::function<std::string(const std::string&)>& send_failed) {
  TransferPolicy policy;
  // Each redirect target is judged again by the same allow-list, so a hop to a host off the list
  // ends the exchange as a failure.
  policy.allow_redirect = [](const Url& u) { return is_allowed_api_url(u); };
  WholeResponse response;
  TransferSink sink = collect_into(response);
  TransferResult r = perform_transfer(std::move(out), policy, sink);
  // A failure after the head arrived gets the fixed body prefix. Any other incomplete outcome is
  // worded by the caller, so its URL and method appear in the text.
  switch (r.outcome) {
    case TransferResult::Outcome::Complete: return to_json(api_response_decoded(response));
    case TransferResult::Outcome::FailedInBody: return fail("Read body failed: " + r.description);
    default: return fail(send_failed(r.description));
  }
}

}  // namespace

CommandResult http_request(const ApiRequest& req) {
  auto url = parse_url(req.url);
  // The error repeats the caller's text, not the parsed URL, so query and fragment stay in it.
  if (!url || !is_allowed_api_url(*url)) return fail("Refusing request to unapproved host: " + req.url);
  OutgoingRequest out;
  out.url = std::move(*url);
  out.method = map_method(req.method);
  out.headers.assign(req.headers.begin(), req.headers.end());
  out.body = req.body;
  return exchange_with_api_host(std::move(out), [&](const std::string& why) {
    return "Request failed: " + why + " (url: " + req.url + ", method: " + req.method + ")";
  });
}

CommandResult upload_attachment(const std::string& url_text, const std::string& token, const std::string& filename,
                                const std::vector<uint8_t>& data) {
  auto url = parse_url(url_text);
  if (!url || !is_allowed_api_url(*url)) return fail("Refusing request to unapproved host: " + url_text);
  MultipartBody form = build_file_form("file", filename, data);
  OutgoingRequest out;
  out.url = std::move(*url);
  out.method = "POST";
  // The Content-Type is taken from the built form, not written here, so it matches the body that
  // build_file_form produced.
  out.headers.emplace_back("Content-Type", form.content_type);
  // An empty token sends no Authorization field; a token of blanks still does.
  if (!token.empty()) out.headers.emplace_back("Authorization", "Bearer " + token);
  out.body = std::move(form.bytes);
  return exchange_with_api_host(std::move(out), [&](const std::string& why) {
    return "Upload failed: " + why + " (url: " + url_text + ")";
  });
}

CommandResult fetch_public_url_with(const std::string& url_text, const PublicFetchLimits& limits) {
  auto url = parse_url(url_text);
  if (!url || !is_public_https(*url)) return fail(kPublicOnlyText);
  OutgoingRequest out;
  out.url = std::move(*url);

  TransferPolicy policy;
  policy.allow_redirect = [](const Url& u) { return is_public_https(u); };
  policy.total_timeout = limits.timeout;
  // The text rule cannot see what a name resolves to, so each connection is also checked against
  // the public address rule.
  policy.public_addresses_only = true;

  // Reading stops as soon as the body is known to be too large: at a declared
  // Content-Length over the limit, or once more bytes than the limit arrived.
  WholeResponse response;
  std::optional<uint64_t> too_large;
  TransferSink sink{[&](const ResponseHead& h) {
                      response.head = h;
                      if (auto len = h.field("Content-Length")) {
                        char* end = nullptr;
                        unsigned long long n = std::strtoull(len->c_str(), &end, 10);
                        // The field counts only when its whole text parses as a number. For
                        // example, "20971520" against a limit of 10485760 sets too_large to
                        // 20971520, and returning false stops the transfer as Stopped.
                        if (end && *end == '\0' && !len->empty() && n > limits.max_body) {
                          too_large = n;
                          return false;
                        }
                      }
                      return true;
                    },
                    [&](std::string_view piece) {
                      response.body.append(piece);
                      // Without a usable Content-Length, the check runs on the growing body. The
                      // count reported is therefore past the limit by at most the last piece.
                      if (response.body.size() > limits.max_body) {
                        too_large = response.body.size();
                        return false;
                      }
                      return true;
                    }};
  TransferResult r = perform_transfer(std::move(out), policy, sink);
  switch (r.outcome) {
    case TransferResult::Outcome::Complete: break;
    case TransferResult::Outcome::Stopped:
      return fail("Response too large (" + std::to_string(too_large.value_or(response.body.size())) +
                  " bytes, limit " + std::to_string(limits.max_body) + ")");
    case TransferResult::Outcome::NoClient: return fail("Client build failed: " + r.description);
    case TransferResult::Outcome::FailedInBody: return fail("Read body failed: " + r.description);
    case TransferResult::Outcome::FailedBeforeHead: return fail("Request failed: " + r.description);
  }
  // Unlike the API commands, the declared charset is ignored here: the raw bytes go through the
  // lossy UTF-8 conversion as they are.
  return to_json(ApiResponse{response.head.status, text::to_utf8_lossy(response.body),
                             collect_response_headers(response.head.fields)});
}

CommandResult fetch_public_url(const std::string& url) { return fetch_public_url_with(url, PublicFetchLimits{}); }

}  // namespace zsw::net
