/*
 * Builds the pages' content-security policy once, from the deployment hosts and the app scheme. It
 * is then rewritten for each response so that "script-src" also lists the build's script hashes
 * and that response's random nonce.
 */
#include "config/csp.h"

#include <openssl/rand.h>

#include <cstdio>
#include <stdexcept>

#include "config/deployment.h"
#include "platform/webview/app_origin.h"

namespace zsw::config {
namespace {

std::string https(std::string_view host) { return "https://" + std::string(host); }

std::string build_policy() {
  using namespace zsw::deployment;
  // The application's own scheme stands where a page served over the network
  // would name its IPC and asset hosts.
  const std::string scheme = std::string(platform::kAppScheme) + ":";
  std::string p;
  p += "default-src 'self'";
  p += "; connect-src 'self' " + scheme + " " + https(kVendorWebHost) + " " + https(kVendorApiHost);
  p += "; script-src 'self'";
  p += "; style-src 'self' 'unsafe-inline' " + https(kFontStylesheetHost);
  p += "; font-src 'self' " + https(kFontFileHost) + " data:";
  p += "; img-src 'self' data: " + scheme;
  p += "; object-src 'none'";
  p += "; base-uri 'self'";
  p += "; frame-ancestors 'none'";
  return p;
}

}  // namespace

const std::string& content_security_policy() {
  static const std::string policy = build_policy();
  return policy;
}

std::string policy_for_response(std::string_view policy, std::span<const std::string_view> script_hashes,
                                std::string_view nonce) {
  std::string out;
  size_t pos = 0;
  // Takes the policy one ';'-separated directive at a time, copies each unchanged and appends
  // sources only after a directive named exactly "script-src". An empty policy gives one empty
  // directive and an empty result.
  while (pos <= policy.size()) {
    size_t end = policy.find(';', pos);
    if (end == std::string_view::npos) end = policy.size();
    std::string_view directive = policy.substr(pos, end - pos);
    size_t lead = directive.find_first_not_of(' ');
    std::string_view trimmed = lead == std::string_view::npos ? std::string_view() : directive.substr(lead);
    out.append(directive);
    // Requiring a space or the end of the directive keeps "script-src-elem" untouched. Leading
    // spaces left by "; " are skipped for the comparison but kept in the output.
    if (trimmed.substr(0, 11) == "script-src " || trimmed == "script-src") {
      for (std::string_view h : script_hashes) out.append(" ").append(h);
      out.append(" 'nonce-").append(nonce).append("'");
    }
    if (end == policy.size()) break;
    out.push_back(';');
    pos = end + 1;
  }
  return out;
}

std::string fresh_nonce() {
  unsigned char bytes[16];
  // RAND_bytes returns 1 only on success. Anything else throws, so a nonce is never formed from
  // unfilled bytes.
  if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no random bytes for a policy nonce");
  static const char* kHex = "0123456789abcdef";
  std::string s;
  // High nibble first, so 16 bytes give 32 lowercase hex digits; for example, byte 0xa7 becomes
  // "a7".
  for (unsigned char b : bytes) {
    s.push_back(kHex[b >> 4]);
    s.push_back(kHex[b & 15]);
  }
  return s;
}

}  // namespace zsw::config
