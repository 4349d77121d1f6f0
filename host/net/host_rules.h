#pragma once
// The two address rules of the network commands, judged on the URL as the
// URL parser reads it (never on the raw text):
// - the API allow-list: https on one of the seven compiled-in hosts, exact
//   match only (no sub-domains, no trailing dot, no IP literals);
// - the public-page rule: https on any host except localhost, names ending in
//   ".local" or ".internal", and the unspecified, loopback, private,
//   link-local, multicast and broadcast address literals.
// Both refuse whatever does not parse. Ports, user info, path, query and
// fragment play no part.
#include <string_view>

#include "host/net/url.h"

namespace zsw::net {

bool is_allowed_api_host(std::string_view url);
bool is_allowed_api_url(const Url& url);

bool is_public_https_url(std::string_view url);
bool is_public_https(const Url& url);

}  // namespace zsw::net
