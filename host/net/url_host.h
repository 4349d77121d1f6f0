#pragma once
// Host parsing for the URL parser: IPv4 (with its short, octal and hex forms),
// IPv6, domain names through IDNA (ICU's UTS #46 processing, non-transitional,
// with the bidi and joiner checks, without the STD3 and DNS-length checks), and
// the opaque hosts of non-special URLs.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/net/url.h"

namespace zsw::net {

struct ParsedHost {
  HostKind kind = HostKind::None;
  std::string text;  // serialized form
  uint32_t ipv4 = 0;
  std::array<uint16_t, 8> ipv6 = {};
};

// `input` is the host text as it stands in the URL (percent-encoded, UTF-8).
// `special` is false for non-special schemes, whose hosts stay opaque.
std::optional<ParsedHost> parse_host(std::string_view input, bool special);

std::string serialize_ipv4(uint32_t address);
std::string serialize_ipv6(const std::array<uint16_t, 8>& pieces);  // without brackets

// The IPv6 text between the brackets; nothing when it is not an address.
std::optional<std::array<uint16_t, 8>> parse_ipv6(std::string_view input);

// A domain name to its ASCII form (lower case, punycode); nothing when IDNA refuses it.
std::optional<std::string> domain_to_ascii(std::string_view utf8);

}  // namespace zsw::net
