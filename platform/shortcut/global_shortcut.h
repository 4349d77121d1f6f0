#pragma once
// A system-wide keyboard shortcut on X11: a key grab on the root window for
// the combination with every NumLock/CapsLock variant. Held keys do not
// repeat the press: the handler runs once per press-and-release.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/core/result.h"

namespace zsw::platform {

class GlobalShortcut {
 public:
  virtual ~GlobalShortcut() = default;
};

// The handler receives the key event's server time (window managers refuse
// to focus a window without a recent one).
using ShortcutHandler = std::function<void(uint32_t event_time)>;

// Needs GTK on an X11 display. "Alt+L", "Ctrl+Shift+K", ... A combination
// another client has grabbed is an error.
Result<std::unique_ptr<GlobalShortcut>> register_global_shortcut(const std::string& accelerator,
                                                                 ShortcutHandler on_press);

// False where the display has no global key grabs (Wayland).
bool global_shortcuts_supported();

}  // namespace zsw::platform
