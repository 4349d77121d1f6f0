/*
 * Turns a tightly packed RGBA buffer into a PNG under the XDG cache directory, in a folder named
 * after the application identifier, and returns the file's path. Every failure gives nullopt, and
 * each call overwrites the same tray-icon.png.
 */
#include "platform/tray/tray_icon_png.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "config/deployment.h"
#include "platform/os/files.h"
#include "platform/os/xdg.h"

namespace zsw::platform {

std::optional<std::string> write_tray_icon_png(int width, int height, const std::vector<uint8_t>& rgba) {
  // The product is computed in size_t: a 16×16 image needs exactly 1024 bytes.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) return std::nullopt;
  auto cache = xdg_cache_home();
  if (!cache) return std::nullopt;
  std::string dir = *cache + "/" + std::string(deployment::kAppIdentifier);
  if (!make_dirs(dir, 0700)) return std::nullopt;
  std::string path = dir + "/tray-icon.png";
  // Rows are width * 4 bytes with no padding. The pixbuf wraps rgba with no destroy function and
  // is released before returning.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, width, height, width * 4,
                                               nullptr, nullptr);
  if (!pixbuf) return std::nullopt;
  gboolean saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(pixbuf);
  if (!saved) return std::nullopt;
  return path;
}

}  // namespace zsw::platform
