#include "host/app/second_instance.h"

#include "host/app/launch.h"
#include "host/events/emitter.h"
#include "platform/window/registry.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#undef Status  // Xlib's macro

namespace zsw {

void on_second_instance(const std::vector<std::string>& args, const std::string&) {
  if (platform::AppWindow* main = platform::find_window("main")) {
    GtkWindow* w = main->gtk_window();
    gtk_widget_show(GTK_WIDGET(w));
    gtk_window_deiconify(w);
    // Window managers refuse to raise a window without a recent server time.
    GdkWindow* gw = gtk_widget_get_window(GTK_WIDGET(w));
    guint32 time = gw && GDK_IS_X11_WINDOW(gw) ? gdk_x11_get_server_time(gw) : GDK_CURRENT_TIME;
    gtk_window_present_with_time(w, time);
  }
  // Every window of the program hears it; the web-view layer delivers events
  // only to pages of the app's own origin (the link carries a sign-in hand-off code).
  if (auto link = find_deeplink_argument(args)) events::emit_all("deeplink-received", Json(*link));
}

}  // namespace zsw
