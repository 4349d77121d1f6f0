#include "host/app/setup.h"

#include <cstdio>
#include <memory>

#include "host/app/quick_chat.h"
#include "platform/shortcut/global_shortcut.h"
#include "platform/tray/tray.h"
#include "platform/tray/tray_icon_png.h"

namespace zsw {

Status setup_app(platform::App& app) {
  // 1. The tray icon, found again later by its id.
  const auto& icon = app.context().default_window_icon;
  auto icon_path = platform::write_tray_icon_png(icon.width, icon.height, icon.rgba);
  const std::string tooltip = "Zumi Switchyard\nSavings: $0.00";
  if (auto t = platform::create_tray("main-tray", tooltip,
                                     platform::make_indicator_backend("main-tray", icon_path.value_or(""), tooltip));
      !t)
    return t;

  // 2. Alt+L, system-wide. Without X11 (a Wayland session) there are no global grabs.
  if (!platform::global_shortcuts_supported()) {
    std::fprintf(stderr, "zumi-switchyard: global shortcuts need an X11 display; Alt+L is unavailable\n");
    return ok_status();
  }
  auto shortcut = platform::register_global_shortcut("Alt+L", on_quick_chat_shortcut);
  if (!shortcut) return Error{"Alt+L: " + shortcut.error()};
  static std::unique_ptr<platform::GlobalShortcut> kept;  // registered for the life of the process
  kept = std::move(*shortcut);
  return ok_status();
}

}  // namespace zsw
