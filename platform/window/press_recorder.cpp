/*
 * Records the last plain button press on any GTK widget through a signal emission hook, keeping
 * its toplevel, button, root coordinates and time. begin_move_drag replays that press for a
 * window-manager move when it happened in the same window. Otherwise the move starts from the
 * pointer's current position with button 1.
 */
#include "platform/window/press_recorder.h"

namespace zsw::platform::press_recorder {
namespace {

struct LastPress {
  GtkWidget* toplevel = nullptr;  // not owned; compared only
  guint button = 0;
  gint x_root = 0, y_root = 0;
  guint32 time = 0;
};
// Overwritten by each press and never cleared, so an old press in the same window still counts.
LastPress g_last;

gboolean on_press(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer) {
  // TRUE keeps the hook installed even for emissions it ignores.
  if (n_values < 2) return TRUE;
  auto* widget = GTK_WIDGET(g_value_get_object(&values[0]));
  auto* event = static_cast<GdkEvent*>(g_value_get_boxed(&values[1]));
  // Double and triple clicks arrive as other event types and leave the record unchanged.
  if (!widget || !event || event->type != GDK_BUTTON_PRESS) return TRUE;
  const GdkEventButton& b = event->button;
  g_last = {gtk_widget_get_toplevel(widget), b.button, static_cast<gint>(b.x_root), static_cast<gint>(b.y_root), b.time};
  return TRUE;  // stay installed
}

}  // namespace

void install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // The class is referenced so the widget type's signals are registered before the lookup.
  gpointer klass = g_type_class_ref(GTK_TYPE_WIDGET);
  g_signal_add_emission_hook(g_signal_lookup("button-press-event", GTK_TYPE_WIDGET), 0, on_press, nullptr, nullptr);
  g_type_class_unref(klass);
}

Status begin_move_drag(GtkWindow* window) {
  if (!gtk_widget_get_realized(GTK_WIDGET(window))) return Error{"the window is not shown"};
  // A button of 0 means no press has been recorded yet.
  if (g_last.toplevel == GTK_WIDGET(window) && g_last.button != 0) {
    gtk_window_begin_move_drag(window, static_cast<gint>(g_last.button), g_last.x_root, g_last.y_root, g_last.time);
    return ok_status();
  }
  // No press recorded inside this window: move from where the pointer is.
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  if (!pointer) return Error{"no pointer to drag the window with"};
  gint x = 0, y = 0;
  gdk_device_get_position(pointer, nullptr, &x, &y);
  // With no recorded event, the primary button and the current time are used.
  gtk_window_begin_move_drag(window, 1, x, y, GDK_CURRENT_TIME);
  return ok_status();
}

}  // namespace zsw::platform::press_recorder
