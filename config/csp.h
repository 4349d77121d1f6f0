#pragma once
// The content-security policy of the application's pages.
#include <span>
#include <string>
#include <string_view>

namespace zsw::config {

// The configured policy: directives in their order, separated by "; ".
const std::string& content_security_policy();

// The policy as sent with one page: the script hashes and the response's nonce
// source added to "script-src". "style-src" keeps 'unsafe-inline' working, so
// no nonce goes there (a nonce would switch 'unsafe-inline' off).
std::string policy_for_response(std::string_view policy, std::span<const std::string_view> script_hashes,
                                std::string_view nonce);

// A fresh nonce value: 128 random bits, hex-encoded.
std::string fresh_nonce();

}  // namespace zsw::config
