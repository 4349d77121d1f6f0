/*
 * Builds the compiled-in application context from deployment constants: one main window, the page
 * policy, settings for the sql and updater plugins, a generated window icon and package metadata.
 * build_generated_context calls main_window_config and default_window_icon and copies in the asset
 * table it is given. The caller therefore decides which table the context carries.
 */
#include "config/app_config.h"

#include "config/csp.h"
#include "config/deployment.h"
#include "config/updater_key.h"

namespace zsw::config {

WindowConfig main_window_config() {
  WindowConfig w;
  w.label = "main";
  w.url = "index.html";
  w.title = std::string(deployment::kProductName);
  w.width = 1200;
  w.height = 800;
  w.min_width = 900;
  w.min_height = 600;
  w.center = true;
  w.maximized = true;
  w.decorations = false;  // the front end draws its own title bar
  return w;
}

Icon default_window_icon() {
  constexpr int kSize = 32;
  // The pixel buffer starts zeroed at 32 x 32 x 4 = 4096 bytes, and the loop below writes every
  // pixel.
  Icon icon{kSize, kSize, std::vector<uint8_t>(kSize * kSize * 4)};
  // A block "Z": top bar, bottom bar and a diagonal of 4-pixel strokes.
  auto is_letter = [](int x, int y) {
    if (x < 7 || x > 24 || y < 7 || y > 24) return false;
    if (y <= 10 || y >= 21) return true;
    // With integer division the stroke's right edge runs from x=24 at y=11 to 24 - 9*14/9 = 10 at
    // y=20. Example: y=15 gives 24 - 56/9 = 24 - 6 = 18, so x 15..18 is white.
    int diag = 24 - (y - 11) * 14 / 9;  // x of the stroke's right edge on row y
    return x <= diag && x > diag - 4;
  };
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      uint8_t* p = &icon.rgba[(y * kSize + x) * 4];
      bool white = is_letter(x, y);
      // The background is RGB (0, 180, 216) and the letter is white; alpha is 255 for both.
      p[0] = white ? 255 : 0;
      p[1] = white ? 255 : 180;
      p[2] = white ? 255 : 216;
      p[3] = 255;
    }
  }
  return icon;
}

GeneratedContext build_generated_context(const AssetTable& assets) {
  GeneratedContext ctx;
  ApplicationConfig& c = ctx.configuration;
  c.product_name = std::string(deployment::kProductName);
  c.version = std::string(deployment::kVersion);
  c.identifier = std::string(deployment::kAppIdentifier);
  c.windows = {main_window_config()};
  c.content_security_policy = content_security_policy();
  c.plugins = Json::object();
  c.plugins["sql"] = {{"preload", Json::array({"sqlite:zsw.db"})}};
  c.plugins["updater"] = {
      {"active", true},
      {"dialog", false},
      {"endpoints", Json::array({"https://" + std::string(deployment::kVendorWebHost) + "/api/zsw/latest.json"})},
      {"pubkey", std::string(kUpdaterPublicKey)},
  };
  c.dev_url = "http://localhost:1420/";
  c.frontend_dist = "../dist";

  ctx.assets = assets;
  ctx.default_window_icon = default_window_icon();
  // Brace order follows PackageInfo's fields: name, version, authors, description, package name.
  ctx.package_info = {std::string(deployment::kProductName), std::string(deployment::kVersion),
                      std::string(deployment::kLegalName),
                      std::string(deployment::kProductName) + " \u2014 LLM traffic control through KAVRO",
                      "zumi-switchyard"};
  return ctx;
}

}  // namespace zsw::config
