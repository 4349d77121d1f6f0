/*
 * Table tests of the two host rules, fed through the string overloads so that parsing and rule are
 * checked together and a parse failure counts as a refusal.
 */
#include "host/net/host_rules.h"

#include <gtest/gtest.h>

namespace zsw::net {
namespace {

// Scheme and host are compared after parsing, so upper case matches, and port and user info are
// ignored. Only the host after any '@' counts. A trailing dot, a longer or shorter host, the name
// in path, query or fragment, an IP literal and a bare name are all refused.
TEST(ApiHostRule, AllowsOnlyTheSevenHostsOverHttps) {
  struct Case {
    const char* url;
    bool allowed;
  } cases[] = {
      {"https://orvane.example/api/health", true},
      {"https://www.orvane.example/", true},
      {"https://api.orvane.example/v1/chat/completions", true},
      {"https://api.openai.com/v1", true},
      {"https://api.mistral.ai/v1", true},
      {"https://api.anthropic.com/v1/messages", true},
      {"https://generativelanguage.googleapis.com/v1beta", true},
      {"HTTPS://API.OPENAI.COM/V1", true},
      {"https://api.openai.com:8443/v1", true},
      {"https://user:pw@api.openai.com/v1", true},
      {"https://evil.example@api.openai.com/", true},
      {"http://api.openai.com/v1", false},
      {"wss://api.openai.com/v1", false},
      {"https://api.openai.com./v1", false},
      {"https://eu.api.openai.com/v1", false},
      {"https://xapi.openai.com/v1", false},
      {"https://api.openai.com.evil.example/v1", false},
      {"https://evil.example/api.openai.com", false},
      {"https://evil.example/?h=api.openai.com", false},
      {"https://evil.example/#api.openai.com", false},
      {"https://api.openai.com@evil.example/", false},
      {"https://127.0.0.1/", false},
      {"https://[::1]/", false},
      {"api.openai.com", false},
      {"not a url", false},
      {"", false},
      // The parser reads the backslash as a path separator: the host is the
      // API host, which is also where the request must go.
      {"https://api.openai.com\\@127.0.0.1:9/x", true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_allowed_api_host(c.url), c.allowed) << c.url;
}

TEST(PublicHttpsRule, RefusesLocalAndPrivateTargets) {
  // The numeric forms 127.1, 0x7f.1, 2130706433 and 0 are refused only because the parser reads
  // them as address literals. The list also covers other schemes, an empty host and the name
  // suffixes.
  const char* refused[] = {
      "https://localhost/",         "https://LOCALHOST/",        "https://127.0.0.1/",
      "https://127.1/",             "https://0x7f.1/",           "https://2130706433/",
      "https://10.1.2.3/",          "https://172.16.0.1/",       "https://172.31.255.255/",
      "https://192.168.1.1/",       "https://169.254.169.254/",  "https://0.0.0.0/",
      "https://0/",                 "https://224.0.0.1/",        "https://239.255.255.255/",
      "https://255.255.255.255/",   "https://[::1]/",            "https://[::]/",
      "https://[ff02::1]/",         "https://printer.local/",    "https://db.internal/",
      "http://example.com/",        "ftp://example.com/",        "not a url",
      "https:///",                  "file:///etc/passwd",
  };
  for (const char* url : refused) EXPECT_FALSE(is_public_https_url(url)) << url;
  // Each address here sits just outside a refused range. Names that merely resemble the refused
  // ones, such as a bare "local" or x.localhost, pass the text rule.
  const char* allowed[] = {
      "https://9.255.255.255/",   "https://11.0.0.1/",        "https://126.255.255.255/",
      "https://128.0.0.1/",       "https://172.15.255.255/",  "https://172.32.0.1/",
      "https://192.167.255.255/", "https://192.169.0.1/",     "https://169.253.255.255/",
      "https://169.255.0.1/",     "https://223.255.255.255/", "https://local/",
      "https://router.localdomain/", "https://example.com:8443/a?b#c", "https://[2606:4700::1111]/",
      "https://x.localhost/",
  };
  for (const char* url : allowed) EXPECT_TRUE(is_public_https_url(url)) << url;
}

}  // namespace
}  // namespace zsw::net
