/*
 * Checks the generated context against fixed expectations: the main window's size and flags, the
 * identity and plugin settings, the updater key's file format and the default icon's pixels. Each
 * test builds its own context from the embedded asset table, so the tests share no state and need
 * no order.
 */
#include "config/app_config.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <set>
#include <tuple>

#include "config/csp.h"
#include "config/deployment.h"

namespace zsw::config {
namespace {

TEST(GeneratedContext, MainWindowIsFramelessCentredMaximizedWithAMinimumSize) {
  GeneratedContext ctx = build_generated_context(embedded_assets());
  ASSERT_EQ(ctx.configuration.windows.size(), 1u);
  const WindowConfig& w = ctx.configuration.windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Zumi Switchyard");
  EXPECT_EQ(w.width, 1200);
  EXPECT_EQ(w.height, 800);
  EXPECT_EQ(w.min_width, 900);
  EXPECT_EQ(w.min_height, 600);
  EXPECT_TRUE(w.center);
  EXPECT_TRUE(w.maximized);
  EXPECT_FALSE(w.decorations);
  // main_window_config never sets these flags, so they come from WindowConfig's defaults. A
  // changed default therefore fails here.
  EXPECT_TRUE(w.resizable && w.maximizable && w.minimizable && w.closable && w.visible && w.focus);
  EXPECT_FALSE(w.always_on_top || w.skip_taskbar || w.fullscreen);
}

TEST(GeneratedContext, IdentityPackageAndPluginSettings) {
  GeneratedContext ctx = build_generated_context(embedded_assets());
  EXPECT_EQ(ctx.configuration.product_name, "Zumi Switchyard");
  EXPECT_EQ(ctx.configuration.version, "1.53.136");
  EXPECT_EQ(ctx.configuration.identifier, deployment::kAppIdentifier);
  EXPECT_EQ(ctx.configuration.content_security_policy, content_security_policy());
  EXPECT_EQ(ctx.package_info.name, "Zumi Switchyard");
  EXPECT_EQ(ctx.package_info.version, "1.53.136");
  EXPECT_EQ(ctx.package_info.description, "Zumi Switchyard \u2014 LLM traffic control through KAVRO");
  EXPECT_EQ(ctx.package_info.package_name, "zumi-switchyard");
  EXPECT_EQ(ctx.configuration.plugins["sql"]["preload"], Json::array({"sqlite:zsw.db"}));
  const Json& updater = ctx.configuration.plugins["updater"];
  EXPECT_EQ(updater["active"], true);
  EXPECT_EQ(updater["dialog"], false);
  EXPECT_EQ(updater["endpoints"], Json::array({"https://" + std::string(deployment::kVendorWebHost) +
                                                "/api/zsw/latest.json"}));
  // Comparing only the entry count shows that the table passed in reached the context.
  EXPECT_EQ(ctx.assets.entries.size(), embedded_assets().entries.size());
}

TEST(GeneratedContext, UpdaterKeyIsAMinisignPublicKeyFile) {
  GeneratedContext ctx = build_generated_context(embedded_assets());
  std::string b64 = ctx.configuration.plugins["updater"]["pubkey"].get<std::string>();
  // 152 Base64 characters decode to 152 / 4 * 3 = 114 bytes: a comment line, a newline and the key
  // line.
  ASSERT_EQ(b64.size(), 152u);
  std::string file(b64.size(), '\0');
  // The output buffer is as long as the input, more than the 114 bytes decoding can produce.
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(file.data()),
                          reinterpret_cast<const unsigned char*>(b64.data()), static_cast<int>(b64.size()));
  ASSERT_GT(n, 0);
  file.resize(static_cast<size_t>(n));
  while (!file.empty() && file.back() == '\0') file.pop_back();  // Base64 padding
  size_t nl = file.find('\n');
  ASSERT_NE(nl, std::string::npos);
  std::string comment = file.substr(0, nl), key = file.substr(nl + 1);
  EXPECT_EQ(comment.rfind("untrusted comment: minisign public key ", 0), 0u) << comment;
  ASSERT_FALSE(key.empty());
  // The key line may or may not end in a newline, so one is removed before its length is checked.
  if (key.back() == '\n') key.pop_back();
  EXPECT_EQ(key.size(), 56u);           // Base64 of "Ed", the key id and the 32-byte key
  EXPECT_EQ(key.substr(0, 2), "RW");    // "Ed" in Base64
}

TEST(GeneratedContext, DefaultIconIsOpaque32By32InTwoColours) {
  Icon icon = default_window_icon();
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  ASSERT_EQ(icon.rgba.size(), 4096u);
  std::set<std::tuple<int, int, int>> colours;
  int white = 0;
  // Steps one pixel (4 bytes) at a time. Every alpha must be 255, and the set of colours must hold
  // exactly the two expected ones.
  for (size_t i = 0; i < icon.rgba.size(); i += 4) {
    EXPECT_EQ(icon.rgba[i + 3], 255);
    colours.insert({icon.rgba[i], icon.rgba[i + 1], icon.rgba[i + 2]});
    // A red channel of 255 marks a white pixel, since the background's red is 0.
    if (icon.rgba[i] == 255) ++white;
  }
  EXPECT_EQ(colours, (std::set<std::tuple<int, int, int>>{{0, 180, 216}, {255, 255, 255}}));
  EXPECT_GT(white, 100);  // the letter is drawn
}

}  // namespace
}  // namespace zsw::config
