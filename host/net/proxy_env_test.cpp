/*
 * Checks proxy_for against real environment variables. Each test sets variables with setenv and
 * asks for the proxy of a parsed URL. TearDown unsets all eight names so that no test sees
 * another's settings.
 */
#include "host/net/proxy_env.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zsw::net {
namespace {

class ProxyEnv : public ::testing::Test {
 protected:
  void TearDown() override {
    // Every name in kVars is unset whether or not a test set it, and this is what isolates the
    // tests. Any new variable that a test sets must be added to kVars.
    for (const char* v : kVars) unsetenv(v);
  }
  // The list holds both cases of each name, because proxy_for reads both cases for every variable
  // except the upper-case http one.
  static constexpr const char* kVars[] = {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY",
                                          "all_proxy",   "ALL_PROXY",   "no_proxy",   "NO_PROXY"};
  static std::optional<std::string> for_url(const char* url) { return proxy_for(*parse_url(url)); }
};

TEST_F(ProxyEnv, PicksTheVariableOfTheScheme) {
  EXPECT_FALSE(for_url("https://api.openai.com/"));
  setenv("HTTP_PROXY", "http://cgi-set:1", 1);
  EXPECT_FALSE(for_url("http://example.com/")) << "the upper-case http variable is not trusted";
  setenv("ALL_PROXY", "http://all:3", 1);
  EXPECT_EQ(for_url("http://example.com/"), "http://all:3");
  setenv("HTTPS_PROXY", "http://secure:2", 1);
  EXPECT_EQ(for_url("https://example.com/"), "http://secure:2");
  setenv("https_proxy", "http://lower:4", 1);
  EXPECT_EQ(for_url("https://example.com/"), "http://lower:4");
}

TEST_F(ProxyEnv, NoProxyListsHostsAndDomains) {
  setenv("https_proxy", "http://p:1", 1);
  setenv("NO_PROXY", " .corp.example, api.openai.com,[::1]", 1);
  EXPECT_FALSE(for_url("https://api.openai.com/"));
  EXPECT_FALSE(for_url("https://a.corp.example/"));
  EXPECT_FALSE(for_url("https://corp.example/"));
  EXPECT_FALSE(for_url("https://[::1]/"));
  // The domain entry matches only at a label boundary, so xcorp.example is not covered by
  // .corp.example. A host that only begins with a listed name is also not matched.
  EXPECT_TRUE(for_url("https://xcorp.example/"));
  EXPECT_TRUE(for_url("https://api.openai.com.evil/"));
  setenv("NO_PROXY", "*", 1);
  EXPECT_FALSE(for_url("https://anything.example/"));
}

}  // namespace
}  // namespace zsw::net
