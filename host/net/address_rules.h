#pragma once
// Whether an address about to be connected to lies on the public internet.
// Refused: IPv4 this-network (0/8), private (10/8, 172.16/12, 192.168/16),
// shared (100.64/10), loopback (127/8), link-local (169.254/16), IETF and
// documentation blocks (192.0.0/24, 192.0.2/24, 198.18/15, 198.51.100/24,
// 203.0.113/24), multicast (224/4), reserved and broadcast (240/4); IPv6
// unspecified, loopback, IPv4-mapped and -compatible (::/96, ::ffff:0:0/96),
// discard (100::/64), documentation (2001:db8::/32), unique-local (fc00::/7),
// link-local (fe80::/10), site-local (fec0::/10) and multicast (ff00::/8);
// addresses embedding an IPv4 address (NAT64 64:ff9b::/96, 6to4 2002::/16) are
// judged by that address, and the local-use NAT64 prefix 64:ff9b:1::/48 is
// refused.
#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <string>

namespace zsw::net {

bool is_public_ipv4(uint32_t address);  // host byte order
bool is_public_ipv6(const std::array<uint8_t, 16>& address);

// Any other address family is not public.
bool is_public_address(const sockaddr* address);

// "1.2.3.4" or "[::1]" for messages.
std::string address_text(const sockaddr* address);

}  // namespace zsw::net
