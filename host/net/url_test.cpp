/*
 * Checks the URL parser against a JSON table of inputs with their expected components. Hand-picked
 * cases then pin down host kinds, numeric addresses, hostile inputs and IPv6 serialization.
 */
#include "host/net/url.h"

#include <gtest/gtest.h>

#include <fstream>

#include "host/core/json.h"
#include "host/net/url_host.h"

namespace zsw::net {
namespace {

Json load_cases() {
  // ZSW_SOURCE_DIR must be defined by the build, so that the table is found wherever the test
  // runs.
  std::ifstream in(std::string(ZSW_SOURCE_DIR) + "/host/net/testdata/url_cases.json");
  return Json::parse(in);
}

// An absent port compares as the empty string, which is how the table writes a default port.
std::string port_text(const Url& u) { return u.port ? std::to_string(*u.port) : ""; }

// Every case of the table was read by a browser-grade parser (Node's URL);
// ours must agree on success and on every component.
TEST(UrlParser, AgreesWithTheReferenceTable) {
  Json cases = load_cases();
  // Keeps a missing or truncated table from passing with no cases.
  ASSERT_GT(cases.size(), 100u);
  for (const Json& c : cases) {
    const std::string input = c["input"].get<std::string>();
    std::optional<Url> base;
    if (c.contains("base")) {
      base = parse_url(c["base"].get<std::string>());
      ASSERT_TRUE(base) << c["base"];
    }
    auto u = parse_url(input, base ? &*base : nullptr);
    SCOPED_TRACE("input " + dump_compact(c["input"]) + (base ? " base " + base->href() : ""));
    if (c.value("failure", false)) {
      // gtest evaluates the streamed message only when the check fails, which is exactly when u
      // holds a value.
      EXPECT_FALSE(u) << "parsed as " << u->href();
      continue;
    }
    ASSERT_TRUE(u);
    EXPECT_EQ(u->href(), c["href"].get<std::string>());
    EXPECT_EQ(u->scheme + ":", c["protocol"].get<std::string>());
    EXPECT_EQ(u->username, c["username"].get<std::string>());
    EXPECT_EQ(u->password, c["password"].get<std::string>());
    EXPECT_EQ(u->host, c["hostname"].get<std::string>());
    EXPECT_EQ(port_text(*u), c["port"].get<std::string>());
  }
}

TEST(UrlParser, ReportsHostKindsAndAddresses) {
  // Two parts: 0x7f fills the top byte and 1 fills the low three, giving 0x7F000001.
  auto v4 = parse_url("https://0x7f.1:8443/");
  ASSERT_TRUE(v4);
  EXPECT_EQ(v4->host_kind, HostKind::Ipv4);
  EXPECT_EQ(v4->ipv4, 0x7F000001u);
  EXPECT_EQ(v4->effective_port(), 8443);

  auto v6 = parse_url("https://[::ffff:10.0.0.1]/");
  ASSERT_TRUE(v6);
  EXPECT_EQ(v6->host_kind, HostKind::Ipv6);
  EXPECT_EQ(v6->ipv6[5], 0xffff);
  EXPECT_EQ(v6->ipv6[6], 0x0a00);
  EXPECT_EQ(v6->effective_port(), 443);

  auto name = parse_url("HTTP://Bücher.DE/x#frag");
  ASSERT_TRUE(name);
  EXPECT_EQ(name->host_kind, HostKind::Domain);
  EXPECT_EQ(name->href_without_fragment(), "http://xn--bcher-kva.de/x");
  EXPECT_EQ(name->origin(), "http://xn--bcher-kva.de");
}

TEST(UrlParser, SurvivesHostileInput) {
  // Long runs and odd bytes must neither crash nor hang.
  EXPECT_FALSE(parse_url(std::string(100000, '[')));
  EXPECT_TRUE(parse_url("https://example.com/" + std::string(100000, 'a')));
  // As a host, five thousand digits read as one IPv4 part, which saturates above 2^32 and is
  // refused.
  EXPECT_FALSE(parse_url("https://" + std::string(5000, '9') + "/"));
  EXPECT_FALSE(parse_url("https://example.com:" + std::string(5000, '9') + "/"));
  auto bad_utf8 = parse_url("https://example.com/\xff\xfe");
  ASSERT_TRUE(bad_utf8);
  // Each invalid byte becomes U+FFFD, whose three UTF-8 bytes are then percent-encoded.
  EXPECT_EQ(bad_utf8->path_text(), "/%EF%BF%BD%EF%BF%BD");
  EXPECT_FALSE(parse_url("https://\xff.com/"));
}

TEST(UrlHost, SerializesIpv6ByTheLongestZeroRun) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"0:0:0:0:0:0:0:0", "::"},       {"1:0:0:0:0:0:0:0", "1::"},      {"0:0:1:0:0:0:0:0", "0:0:1::"},
      {"1:0:1:0:1:0:1:0", "1:0:1:0:1:0:1:0"}, {"1:0:0:1:0:0:1:1", "1::1:0:0:1:1"},
  };
  for (const auto& c : cases) {
    auto a = parse_ipv6(c.in);
    ASSERT_TRUE(a) << c.in;
    EXPECT_EQ(serialize_ipv6(*a), c.out) << c.in;
  }
}

}  // namespace
}  // namespace zsw::net
