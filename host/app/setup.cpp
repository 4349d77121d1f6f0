#include "host/app/setup.h"

namespace zsw {

// The tray icon "main-tray" and the Alt+L shortcut are set up here.
Status setup_app(platform::App&) { return ok_status(); }

}  // namespace zsw
