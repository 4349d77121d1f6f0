#pragma once
// The Alt+L quick-chat window: a small frameless window on top that loads the
// front end's "/quickchat" route.
#include <cstdint>

#include "config/window_config.h"

namespace zsw {

config::WindowConfig quick_chat_window_config();

// Shows, hides or creates the window. Never fails: errors are dropped.
// event_time: the key event's server time, used to present the window.
void toggle_quick_chat(uint32_t event_time);

// The shortcut's handler: acts on the press only (the shortcut layer reports
// one press per press-and-release).
void on_quick_chat_shortcut(uint32_t event_time);

}  // namespace zsw
