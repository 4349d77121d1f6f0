#pragma once
// The options of one web-view window: the configured window "main", the
// quick-chat window made at run time, and windows a page asks for through the
// window-creation built-ins. Fields left unset keep the platform's choice.
#include <optional>
#include <string>

namespace zsw::config {

struct WindowConfig {
  std::string label;
  // A path on the application's origin ("index.html", "/quickchat") or an
  // absolute URL. Relative paths are taken from the origin's root.
  std::string url = "index.html";
  std::string title;
  double width = 800;   // logical pixels, inner size
  double height = 600;
  std::optional<double> min_width;
  std::optional<double> min_height;
  std::optional<double> max_width;
  std::optional<double> max_height;
  std::optional<double> x;  // when both are set the window is placed there
  std::optional<double> y;
  bool center = false;
  bool maximized = false;
  bool fullscreen = false;
  bool decorations = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool visible = true;
  bool focus = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
};

}  // namespace zsw::config
