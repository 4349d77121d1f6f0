#pragma once
// Reads the pixels of the primary monitor (the first monitor when the display
// names none) from the X server's root window. Needs GDK initialised, and
// runs on the thread that did. A display that is not X11 (Wayland) cannot be
// read this way: that is an error, never a wrong picture.
#include <cstdint>
#include <vector>

#include "host/core/result.h"

namespace zsw::platform::screen {

// The PNG file of the monitor's image, at its device pixel size.
Result<std::vector<uint8_t>> grab_primary_monitor_png();

}  // namespace zsw::platform::screen
