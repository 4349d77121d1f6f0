/*
 * Grabs the primary monitor as PNG bytes and answers them as one Base64 JSON string, or fails with
 * the grab's error.
 */
#include "host/local/screenshot.h"

#include <glib.h>

#include <memory>

#include "platform/screen/grab.h"

namespace zsw::local {

CommandResult take_screenshot() {
  auto png = platform::screen::grab_primary_monitor_png();
  if (!png) return fail("Screenshot failed: " + png.error());
  // g_base64_encode allocates the text, which the unique_ptr frees with g_free.
  std::unique_ptr<gchar, decltype(&g_free)> text(g_base64_encode(png->data(), png->size()), g_free);
  return Json(std::string(text.get()));
}

}  // namespace zsw::local
