#pragma once
// The system proxy settings of this build: the usual environment variables,
// read the way libcurl reads them. https URLs use https_proxy / HTTPS_PROXY,
// http URLs http_proxy (the upper-case form is ignored, as CGI servers set it
// from a request header), both fall back to all_proxy / ALL_PROXY; no_proxy /
// NO_PROXY lists hosts (and domain suffixes, or "*") that go direct.
//
// The choice is made here rather than inside libcurl so that the caller knows
// whether a connection goes to the target or to a proxy.
#include <optional>
#include <string>

#include "host/net/url.h"

namespace zsw::net {

// The proxy URL to use for `url`, or nothing for a direct connection.
std::optional<std::string> proxy_for(const Url& url);

}  // namespace zsw::net
