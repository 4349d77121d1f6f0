/*
 * Captures the primary monitor (or monitor 0 when none is primary) from the X11 root window and
 * returns it as PNG bytes. Non-X11 displays are rejected before any read. GDK objects and buffers
 * are owned by unique_ptrs with GLib deleters, so every early return frees them.
 */
#include "platform/screen/grab.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <memory>

namespace zsw::platform::screen {
namespace {

struct Unref {
  void operator()(gpointer p) const { g_object_unref(p); }
};
using PixbufPtr = std::unique_ptr<GdkPixbuf, Unref>;

struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};

}  // namespace

Result<std::vector<uint8_t>> grab_primary_monitor_png() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return Error{"no display is open"};
  if (!GDK_IS_X11_DISPLAY(display)) {
    return Error{"the screen can only be read on an X11 display, and this one is not"};
  }
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // The rectangle is in root-window coordinates: for example, a primary monitor placed right of a
  // 1920-wide one reads x=1920 onward.
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return Error{"the display has no monitor"};
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(display));
  if (!root || area.width <= 0 || area.height <= 0) return Error{"the display has no readable screen"};

  // The root window is read at its device scale: the image has the
  // monitor's pixel size, not its logical one.
  gdk_x11_display_error_trap_push(display);
  PixbufPtr image(gdk_pixbuf_get_from_window(root, area.x, area.y, area.width, area.height));
  gint x_error = gdk_x11_display_error_trap_pop(display);
  if (!image) {
    if (x_error) return Error{"the X server refused to hand out the screen's pixels (X error " +
                              std::to_string(x_error) + ")"};
    return Error{"the screen's pixels could not be read"};
  }

  gchar* buffer = nullptr;
  gsize size = 0;
  GError* raw = nullptr;
  gboolean saved = gdk_pixbuf_save_to_buffer(image.get(), &buffer, &size, "png", &raw, nullptr);
  std::unique_ptr<GError, ErrorFree> error(raw);
  // The buffer is freed through g_free on every path. It is copied into the vector before the
  // function returns.
  std::unique_ptr<gchar, decltype(&g_free)> owned(buffer, g_free);
  if (!saved || error) return Error{std::string("PNG encoding failed: ") + (error ? error->message : "no data")};
  return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(buffer), reinterpret_cast<const uint8_t*>(buffer) + size);
}

}  // namespace zsw::platform::screen
