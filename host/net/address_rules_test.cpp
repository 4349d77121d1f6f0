/*
 * Tests the public-address rule on textual addresses on both sides of each refused range's
 * boundaries. It also tests how the ZSW_TEST_CONNECT_TO test seam matches URLs against its host
 * and port entries.
 */
#include "host/net/address_rules.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <cstring>

#include "host/net/test_seam.h"

namespace zsw::net {
namespace {

// Parses the text as IPv4 first and then as IPv6. If neither works, the test fails and the family
// stays zero, which is_public_address treats as not public.
bool public_address(const char* text) {
  sockaddr_storage ss{};
  if (inet_pton(AF_INET, text, &reinterpret_cast<sockaddr_in*>(&ss)->sin_addr) == 1) {
    ss.ss_family = AF_INET;
  } else if (inet_pton(AF_INET6, text, &reinterpret_cast<sockaddr_in6*>(&ss)->sin6_addr) == 1) {
    ss.ss_family = AF_INET6;
  } else {
    ADD_FAILURE() << "not an address: " << text;
  }
  return is_public_address(reinterpret_cast<const sockaddr*>(&ss));
}

// The refused addresses include the first and last addresses of several ranges. They also include
// mapped, compatible, NAT64 and 6to4 forms that embed a non-public IPv4 address.
TEST(ConnectAddressRule, RefusesEveryNonPublicRange) {
  const char* refused[] = {
      "0.0.0.0",        "0.1.2.3",         "10.0.0.1",        "100.64.0.1",     "100.127.255.255",
      "127.0.0.1",      "127.255.0.1",     "169.254.169.254", "172.16.0.1",     "172.31.255.255",
      "192.0.0.8",      "192.0.2.1",       "192.168.1.1",     "198.18.0.1",     "198.19.255.255",
      "198.51.100.7",   "203.0.113.9",     "224.0.0.1",       "239.255.255.255", "240.0.0.1",
      "255.255.255.255", "::",             "::1",             "::ffff:127.0.0.1", "::ffff:8.8.8.8",
      "::8.8.8.8",      "64:ff9b::10.0.0.1", "64:ff9b:1::1",  "100::1",         "2001:db8::1",
      "fc00::1",        "fd12:3456::1",    "fe80::1",         "febf::1",        "fec0::1",
      "ff02::1",        "2002:7f00:1::",
  };
  for (const char* a : refused) EXPECT_FALSE(public_address(a)) << a;
  const char* allowed[] = {
      "1.1.1.1",  "8.8.8.8",  "9.255.255.255", "11.0.0.1",       "100.63.255.255", "100.128.0.1",
      "126.255.255.255", "128.0.0.1", "172.15.255.255", "172.32.0.1", "192.0.1.1", "192.167.255.255",
      "192.169.0.1", "198.17.255.255", "198.20.0.1", "223.255.255.255", "93.184.216.34",
      "2606:4700::1111", "2001:4860:4860::8888", "64:ff9b::8.8.8.8", "2002:808:808::", "fbff::1",
  };
  for (const char* a : allowed) EXPECT_TRUE(public_address(a)) << a;
}

TEST(TestSeam, MatchesEntriesByHostAndPort) {
  // Three comma-separated entries: a host with port 443, a bracketed IPv6 host with port 8443, and
  // an entry with an empty host and port 9000.
  setenv("ZSW_TEST_CONNECT_TO", "api.orvane.example:443:127.0.0.1:1,[::1]:8443:127.0.0.1:2,:9000:127.0.0.1:3", 1);
  struct Case {
    const char* url;
    bool routed;
  } cases[] = {
      {"https://api.orvane.example/", true},     {"https://api.orvane.example:444/", false},
      {"https://orvane.example/", false},        {"https://[::1]:8443/", true},
      {"https://[::1]/", false},                 {"https://anything.example:9000/", true},
  };
  // The test expects an https URL without a port to match the 443 entry, and an empty host to
  // match any host on its port.
  for (const auto& c : cases) EXPECT_EQ(test_seam_redirects(*parse_url(c.url)), c.routed) << c.url;
  EXPECT_EQ(test_connect_to().size(), 3u);
  // After the variable is removed, the same URL is expected not to be redirected.
  unsetenv("ZSW_TEST_CONNECT_TO");
  EXPECT_FALSE(test_seam_redirects(*parse_url("https://api.orvane.example/")));
}

}  // namespace
}  // namespace zsw::net
