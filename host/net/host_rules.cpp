/*
 * Applies the two rules of host_rules.h to a parsed Url. The API rule needs https, a domain host
 * and an exact match in deployment::kAllowedApiHosts. The public rule needs https, then judges
 * address literals by prefix and domain names by their text. Each string overload parses first and
 * refuses whatever fails to parse.
 */
#include "host/net/host_rules.h"

#include "config/deployment.h"

namespace zsw::net {
namespace {

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

bool is_refused_ipv4_literal(uint32_t a) {
  auto in = [a](uint32_t net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
  return a == 0 || in(0x0A000000, 8) || in(0x7F000000, 8) || in(0xA9FE0000, 16) || in(0xAC100000, 12) ||
         in(0xC0A80000, 16) || in(0xE0000000, 4) || a == 0xFFFFFFFF;
}

bool is_refused_ipv6_literal(const std::array<uint16_t, 8>& p) {
  bool high_zero = true;
  for (int i = 0; i < 7; ++i) high_zero = high_zero && p[i] == 0;
  if (high_zero && (p[7] == 0 || p[7] == 1)) return true;  // :: and ::1
  return (p[0] >> 8) == 0xFF;                               // ff00::/8
}

}  // namespace

bool is_allowed_api_url(const Url& url) {
  if (url.scheme != "https" || url.host_kind != HostKind::Domain) return false;
  for (std::string_view allowed : deployment::kAllowedApiHosts)
    if (url.host == allowed) return true;
  return false;
}

bool is_allowed_api_host(std::string_view text) {
  auto url = parse_url(text);
  return url && is_allowed_api_url(*url);
}

bool is_public_https(const Url& url) {
  if (url.scheme != "https") return false;
  switch (url.host_kind) {
    case HostKind::Ipv4: return !is_refused_ipv4_literal(url.ipv4);
    case HostKind::Ipv6: return !is_refused_ipv6_literal(url.ipv6);
    case HostKind::Domain:
      return url.host != "localhost" && !ends_with(url.host, ".local") && !ends_with(url.host, ".internal");
    default: return false;
  }
}

bool is_public_https_url(std::string_view text) {
  auto url = parse_url(text);
  return url && is_public_https(*url);
}

}  // namespace zsw::net
