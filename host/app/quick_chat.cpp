/*
 * Builds the quick-chat window's options and toggles that window. An existing window labelled
 * "quickchat" is hidden when visible, or shown and presented when hidden. When there is none, a
 * new one is created from the options, and its label lets the registry find it on the next press.
 */
#include "host/app/quick_chat.h"

#include <gtk/gtk.h>

#include "platform/window/registry.h"

namespace zsw {

config::WindowConfig quick_chat_window_config() {
  config::WindowConfig c;
  c.label = "quickchat";
  c.url = "/quickchat";
  c.title = "QuickChat";
  c.width = 400;
  c.height = 280;
  c.min_width = 320;
  c.min_height = 200;
  c.center = true;
  c.resizable = true;
  c.minimizable = false;
  c.maximizable = false;
  c.decorations = false;
  c.always_on_top = true;
  c.skip_taskbar = true;
  return c;
}

void toggle_quick_chat(uint32_t event_time) {
  if (platform::AppWindow* w = platform::find_window("quickchat")) {
    GtkWidget* widget = GTK_WIDGET(w->gtk_window());
    if (gtk_widget_get_visible(widget)) {
      gtk_widget_hide(widget);
      return;
    }
    gtk_widget_show(widget);
    // Presenting with the key event's time lets the window take focus for that press.
    gtk_window_present_with_time(w->gtk_window(), event_time);
    return;
  }
  // A failed creation is dropped, and the next press tries again.
  auto created = platform::create_window(quick_chat_window_config());
  if (created) gtk_window_present_with_time((*created)->gtk_window(), event_time);
}

void on_quick_chat_shortcut(uint32_t event_time) { toggle_quick_chat(event_time); }

}  // namespace zsw
