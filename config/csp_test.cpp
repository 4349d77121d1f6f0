/*
 * Checks the built policy string against the deployment hosts, the per-response rewrite of
 * script-src, and the length, alphabet and freshness of nonces.
 */
#include "config/csp.h"

#include <gtest/gtest.h>

#include "config/deployment.h"

namespace zsw::config {
namespace {

TEST(ContentSecurityPolicy, DirectivesInOrderWithTheDeploymentHosts) {
  const std::string& p = content_security_policy();
  // The "zsw:" entries are the app scheme plus its colon, which build_policy writes into
  // connect-src and img-src.
  const std::string expected =
      "default-src 'self'; "
      "connect-src 'self' zsw: https://" + std::string(deployment::kVendorWebHost) + " https://" +
      std::string(deployment::kVendorApiHost) +
      "; script-src 'self'; "
      "style-src 'self' 'unsafe-inline' https://" + std::string(deployment::kFontStylesheetHost) +
      "; font-src 'self' https://" + std::string(deployment::kFontFileHost) +
      " data:; img-src 'self' data: zsw:; object-src 'none'; base-uri 'self'; frame-ancestors 'none'";
  EXPECT_EQ(p, expected);
}

TEST(ContentSecurityPolicy, ResponsePolicyAddsHashesAndNonceToScriptSrcOnly) {
  std::string_view hashes[] = {"'sha256-A'", "'sha256-B'"};
  EXPECT_EQ(policy_for_response("default-src 'self'; script-src 'self'; style-src 'unsafe-inline'", hashes, "n1"),
            "default-src 'self'; script-src 'self' 'sha256-A' 'sha256-B' 'nonce-n1'; style-src 'unsafe-inline'");
  // With no hashes, only the nonce is added. A policy without script-src passes through unchanged,
  // with or without hashes.
  EXPECT_EQ(policy_for_response("script-src 'self'", {}, "n2"), "script-src 'self' 'nonce-n2'");
  EXPECT_EQ(policy_for_response("default-src 'self'", hashes, "n3"), "default-src 'self'");
  // A directive whose name only starts like script-src is left alone.
  EXPECT_EQ(policy_for_response("script-src-elem 'self'", {}, "n4"), "script-src-elem 'self'");
}

TEST(ContentSecurityPolicy, NoncesAreFreshHex) {
  std::string a = fresh_nonce(), b = fresh_nonce();
  EXPECT_EQ(a.size(), 32u);
  // With 128 random bits per nonce, two equal draws are practically impossible.
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
}

}  // namespace
}  // namespace zsw::config
