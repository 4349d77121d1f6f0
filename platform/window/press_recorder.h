#pragma once
// Remembers the last mouse-button press on any of the app's widgets, so a
// page's request to drag its window can start a window-manager move from
// that press (the press has already reached the web view by then).
#include <gtk/gtk.h>

#include "host/core/result.h"

namespace zsw::platform::press_recorder {

// Starts recording; later calls do nothing. Main thread.
void install();

// Begins a window-manager move of `window` from the last press inside it.
Status begin_move_drag(GtkWindow* window);

}  // namespace zsw::platform::press_recorder
