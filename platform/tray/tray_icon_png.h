#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zsw::platform {

// Writes an RGBA image as a PNG file in the application's cache directory
// (the indicator takes an icon by name or path) and returns its path.
std::optional<std::string> write_tray_icon_png(int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace zsw::platform
