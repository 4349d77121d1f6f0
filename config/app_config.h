#pragma once
// The compiled-in application context: built once at start-up from constants,
// read-only afterwards.
#include <cstdint>
#include <string>
#include <vector>

#include "config/assets/asset_table.h"
#include "config/window_config.h"
#include "host/core/json.h"

namespace zsw::config {

struct ApplicationConfig {
  std::string product_name;
  std::string version;
  std::string identifier;  // reverse-domain application identifier
  std::vector<WindowConfig> windows;  // created at start-up, in order
  std::string content_security_policy;
  Json plugins;  // per-plugin settings ("sql", "updater")
  std::string dev_url;            // development server of development builds
  std::string frontend_dist;      // build output the asset table is made from
};

struct PackageInfo {
  std::string name;
  std::string version;
  std::string authors;
  std::string description;
  std::string package_name;
};

// 8-bit RGBA, rows top to bottom.
struct Icon {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// The built-in commands' capability set lives beside the built-ins
// (platform/bridge/builtins.h); it is as fixed as everything here.
struct GeneratedContext {
  ApplicationConfig configuration;
  AssetTable assets;
  Icon default_window_icon;
  PackageInfo package_info;
};

GeneratedContext build_generated_context(const AssetTable& assets);

// The configured window "main".
WindowConfig main_window_config();

// The default window icon: the logo letter "Z" in white on RGB (0, 180, 216), 32 x 32.
Icon default_window_icon();

}  // namespace zsw::config
