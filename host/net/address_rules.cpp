/*
 * Classifies socket addresses as public or not, and formats them for messages. IPv4 ranges are
 * tested in host byte order by comparing the top bits. IPv6 prefixes are tested byte by byte with
 * a mask on the last, partial byte. NAT64 and 6to4 addresses are passed back to the IPv4 rules
 * with their embedded address.
 */
#include "host/net/address_rules.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace zsw::net {
namespace {

// Compares only the top `bits` bits. For example, in_v4(0x0A010203, 0x0A000000, 8) shifts both
// values right by 24 and compares 0x0A with 0x0A, so the result is true.
bool in_v4(uint32_t a, uint32_t net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); }

// Only the bytes listed in `prefix` are checked, and the loop stops once `bits` are used up. For
// {0xFC} with 7 bits, the mask is 0xFE, so a first byte of 0xFD also matches.
bool v6_prefix(const std::array<uint8_t, 16>& a, std::initializer_list<uint8_t> prefix, int bits) {
  int i = 0;
  for (uint8_t byte : prefix) {
    int take = bits - i * 8;
    if (take <= 0) break;
    // For {0xFE, 0x80} with 10 bits, the second byte has 2 bits left, giving mask 0xC0. That means
    // febf:: matches and fec0:: does not.
    uint8_t mask = take >= 8 ? 0xFF : static_cast<uint8_t>(0xFF << (8 - take));
    if ((a[i] & mask) != (byte & mask)) return false;
    ++i;
  }
  return true;
}

// Reads four bytes as a big-endian IPv4 value, so 2002:808:808:: at offset 2 gives 0x08080808.
uint32_t v4_at(const std::array<uint8_t, 16>& a, int offset) {
  return (uint32_t{a[offset]} << 24) | (uint32_t{a[offset + 1]} << 16) | (uint32_t{a[offset + 2]} << 8) |
         a[offset + 3];
}

}  // namespace

bool is_public_ipv4(uint32_t a) {
  return !(in_v4(a, 0x00000000, 8) || in_v4(a, 0x0A000000, 8) || in_v4(a, 0x64400000, 10) ||
           in_v4(a, 0x7F000000, 8) || in_v4(a, 0xA9FE0000, 16) || in_v4(a, 0xAC100000, 12) ||
           in_v4(a, 0xC0000000, 24) || in_v4(a, 0xC0000200, 24) || in_v4(a, 0xC0A80000, 16) ||
           in_v4(a, 0xC6120000, 15) || in_v4(a, 0xC6336400, 24) || in_v4(a, 0xCB007100, 24) ||
           in_v4(a, 0xE0000000, 4) || in_v4(a, 0xF0000000, 4));
}

bool is_public_ipv6(const std::array<uint8_t, 16>& a) {
  if (v6_prefix(a, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 96)) return false;           // ::/96, :: and ::1
  if (v6_prefix(a, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}, 96)) return false;     // IPv4-mapped
  if (v6_prefix(a, {0x00, 0x64, 0xFF, 0x9B, 0, 1}, 48)) return false;                  // local-use NAT64
  if (v6_prefix(a, {0x00, 0x64, 0xFF, 0x9B, 0, 0, 0, 0, 0, 0, 0, 0}, 96)) return is_public_ipv4(v4_at(a, 12));
  if (v6_prefix(a, {0x01, 0x00, 0, 0, 0, 0, 0, 0}, 64)) return false;                  // discard
  if (v6_prefix(a, {0x20, 0x01, 0x0D, 0xB8}, 32)) return false;                        // documentation
  if (v6_prefix(a, {0x20, 0x02}, 16)) return is_public_ipv4(v4_at(a, 2));              // 6to4
  if (v6_prefix(a, {0xFC}, 7)) return false;                                           // unique-local
  if (v6_prefix(a, {0xFE, 0x80}, 10)) return false;                                    // link-local
  if (v6_prefix(a, {0xFE, 0xC0}, 10)) return false;                                    // site-local
  if (v6_prefix(a, {0xFF}, 8)) return false;                                           // multicast
  return true;
}

bool is_public_address(const sockaddr* sa) {
  if (!sa) return false;
  if (sa->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
    return is_public_ipv4(ntohl(in->sin_addr.s_addr));
  }
  if (sa->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
    std::array<uint8_t, 16> a;
    // sin6_addr holds network-order bytes, so index 0 is the first byte of the address as written.
    std::memcpy(a.data(), &in6->sin6_addr, 16);
    return is_public_ipv6(a);
  }
  return false;
}

std::string address_text(const sockaddr* sa) {
  // The zeroed buffer is large enough for either family's text.
  char buf[INET6_ADDRSTRLEN] = {};
  if (sa && sa->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, buf, sizeof buf);
    return buf;
  }
  if (sa && sa->sa_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, buf, sizeof buf);
    return std::string("[") + buf + "]";
  }
  // Null addresses and any family other than IPv4 or IPv6 get this fixed phrase.
  return "an address of another family";
}

}  // namespace zsw::net
