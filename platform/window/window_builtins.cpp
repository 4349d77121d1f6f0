// The window built-ins: the actions and queries of the app's windows, found
// by label (the calling window when no label is given).
#include <gtk/gtk.h>

#include <optional>

#include "platform/bridge/builtin_table.h"
#include "platform/window/press_recorder.h"
#include "platform/webview/app_origin.h"
#include "platform/window/registry.h"

namespace zsw::platform {
namespace {

using WindowAction = std::function<CommandResult(AppWindow& w, const BuiltinCall& call, const Args& args)>;

Result<AppWindow*> target_window(const BuiltinCall& call, const Args& args) {
  // The `label` argument when given as text, else the calling window's own label, so a call with
  // no arguments acts on its sender.
  std::string label = opt_text_arg(args, call.args, "label").value_or(call.window_label);
  AppWindow* w = find_window(label);
  if (!w) return Error{"window " + label + " not found"};
  return w;
}

BuiltinEntry targeted(std::string key, WindowAction action) {
  // The target is resolved before the action runs; an unknown label answers a failure and the
  // action is never called. Either way the reply is given once.
  return {std::move(key), [action = std::move(action)](const BuiltinCall& c, const Args& a, Reply r) {
            Result<AppWindow*> w = target_window(c, a);
            if (!w.ok()) return r(fail(w.error()));
            r(action(**w, c, a));
          }};
}

BuiltinEntry on_window(std::string command, WindowAction action) {
  return targeted("plugin:window|" + command, std::move(action));
}

// The web-view queries name their web view by `label` too; each window has one, of the same label.
BuiltinEntry on_webview(std::string command, std::function<CommandResult(AppWindow&)> query) {
  // The query gets neither the call nor its arguments, only the window found by label.
  return targeted("plugin:webview|" + command,
                  [query = std::move(query)](AppWindow& w, const BuiltinCall&, const Args&) { return query(w); });
}

GdkWindowState state_of(AppWindow& w) {
  // Flags from the last GDK state event; before the window has a GdkWindow every flag reads as
  // unset, so each is_* answers false.
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.gtk_window()));
  return gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
}

// The window with the window manager's frame, in logical pixels.
GdkRectangle frame_of(AppWindow& w) {
  // Zeroed, so an unrealized window answers 0 for outer position and size.
  GdkRectangle r{};
  if (GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w.gtk_window()))) gdk_window_get_frame_extents(g, &r);
  return r;
}

// GTK's integer factor; a logical value times it gives physical pixels, e.g. 800 logical at 2
// gives 1600.
int scale_of(AppWindow& w) { return gtk_widget_get_scale_factor(GTK_WIDGET(w.gtk_window())); }

Json position_json(int x, int y) { return {{"x", x}, {"y", y}}; }
Json size_json(int width, int height) { return {{"width", width}, {"height", height}}; }

// GDK reports geometry in logical pixels, so position and size are multiplied by the monitor's
// factor: 1920 x 1080 at x 1920, scale 2, gives size 3840 x 2160 at x 3840. The name is null when
// GDK has no model.
Json monitor_json(GdkMonitor* m) {
  if (!m) return nullptr;
  GdkRectangle g;
  gdk_monitor_get_geometry(m, &g);
  const int s = gdk_monitor_get_scale_factor(m);
  const char* model = gdk_monitor_get_model(m);
  return {{"name", model ? Json(model) : Json()},
          {"position", position_json(g.x * s, g.y * s)},
          {"size", size_json(g.width * s, g.height * s)},
          {"scaleFactor", s}};
}

// {x, y} in logical pixels, or wrapped as {"Logical": {...}} / {"Physical": {...}}.
struct Pair {
  double a, b;
};
// Reads `value`: a "Physical" pair is divided by the window's scale, "Logical" or a bare pair is
// kept. E.g. {"Physical":{"x":300,"y":100}} at scale 2 gives 150, 50. A bad shape yields the error
// text below through args.record.
Pair pair_arg(const Args& args, const char* first, const char* second, int scale) {
  return args.record<Pair>("value", [&](const Json& v) -> Result<Pair> {
    const Json* inner = &v;
    double divisor = 1;
    if (v.is_object() && v.contains("Physical")) {
      inner = &v["Physical"];
      divisor = scale;
    } else if (v.is_object() && v.contains("Logical")) {
      inner = &v["Logical"];
    }
    if (!inner->is_object() || !(*inner)[first].is_number() || !(*inner)[second].is_number()) {
      return Error{std::string("expected an object with the numbers ") + first + " and " + second};
    }
    return Pair{(*inner)[first].get<double>() / divisor, (*inner)[second].get<double>() / divisor};
  });
}

// The window manager's word, as the last state event told it.
bool is_maximized(AppWindow& w) { return (state_of(w) & GDK_WINDOW_STATE_MAXIMIZED) != 0; }

double f64_arg(const Args& args, std::string_view key) {
  // Any JSON number is accepted; anything else fails with the "f64" type error.
  return args.record<double>(key, [](const Json& v) -> Result<double> {
    if (!v.is_number()) return Error{invalid_type(v, "f64")};
    return v.get<double>();
  });
}

void toggle_maximize(AppWindow& w) {
  // The direction follows the state the window manager last reported, not an earlier call still in
  // flight.
  if (is_maximized(w)) gtk_window_unmaximize(w.gtk_window());
  else gtk_window_maximize(w.gtk_window());
}

// Actions answer JSON null.
CommandResult done() { return Json(); }

void center(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  // The monitor under the window when it has a GdkWindow, else the primary, else the first; with
  // none at all nothing moves.
  GdkMonitor* m = gdk ? gdk_display_get_monitor_at_window(display, gdk) : gdk_display_get_primary_monitor(display);
  if (!m) m = gdk_display_get_monitor(display, 0);
  if (!m) return;
  GdkRectangle area;
  gdk_monitor_get_workarea(m, &area);
  int width = 0, height = 0;
  gtk_window_get_size(window, &width, &height);
  // Centred in the work area, which leaves out panels: a work area at x 0 and 1920 wide with a
  // 400-wide window puts it at x 760.
  gtk_window_move(window, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
}

Result<config::WindowConfig> window_options(const Json& o) {
  // Keys of the wrong type are skipped, leaving WindowConfig's defaults in place rather than
  // failing.
  if (!o.is_object()) return Error{invalid_type(o, "window options")};
  config::WindowConfig c;
  auto text = [&](const char* key, std::string& out) {
    if (o.contains(key) && o[key].is_string()) out = o[key].get<std::string>();
  };
  auto number = [&](const char* key, auto& out) {
    // The number is read as a double and assigned to the field's own type.
    if (o.contains(key) && o[key].is_number()) out = o[key].get<double>();
  };
  auto flag = [&](const char* key, bool& out) {
    if (o.contains(key) && o[key].is_boolean()) out = o[key].get<bool>();
  };
  text("label", c.label);
  text("url", c.url);
  // Windows show the application's own pages only; the navigation lock would leave any other blank.
  if (!is_app_uri(app_url(c.url))) return Error{"url: " + c.url + " is not one of the application's pages"};
  text("title", c.title);
  number("width", c.width);
  number("height", c.height);
  number("minWidth", c.min_width);
  number("minHeight", c.min_height);
  number("maxWidth", c.max_width);
  number("maxHeight", c.max_height);
  number("x", c.x);
  number("y", c.y);
  flag("center", c.center);
  flag("maximized", c.maximized);
  flag("fullscreen", c.fullscreen);
  flag("decorations", c.decorations);
  flag("resizable", c.resizable);
  flag("maximizable", c.maximizable);
  flag("minimizable", c.minimizable);
  flag("closable", c.closable);
  flag("visible", c.visible);
  flag("focus", c.focus);
  flag("alwaysOnTop", c.always_on_top);
  flag("skipTaskbar", c.skip_taskbar);
  return c;
}

BuiltinEntry create_entry(std::string key) {
  return {std::move(key), [](const BuiltinCall& c, const Args& a, Reply r) {
            // Both create keys share this; the options pass window_options through args.record,
            // and create_window's errors (label taken or empty, no web context) come back as the
            // failure text.
            config::WindowConfig options = a.record<config::WindowConfig>("options", window_options);
            Result<AppWindow*> w = create_window(options);
            if (!w.ok()) return r(fail(w.error()));
            r(Json((*w)->label()));
          }};
}

}  // namespace

BuiltinList window_builtins() {
  // Installed before the list is built; start_dragging asks it to begin a move drag.
  press_recorder::install();
  BuiltinList list = {
      // Actions.
      on_window("minimize", [](AppWindow& w, auto&, auto&) { gtk_window_iconify(w.gtk_window()); return done(); }),
      on_window("unminimize", [](AppWindow& w, auto&, auto&) { gtk_window_deiconify(w.gtk_window()); return done(); }),
      on_window("toggle_maximize", [](AppWindow& w, auto&, auto&) { toggle_maximize(w); return done(); }),
      on_window("internal_toggle_maximize",
                [](AppWindow& w, auto&, auto&) {
                  // The drag region's double click: only where the window may be maximized.
                  if (w.config().resizable && w.config().maximizable) toggle_maximize(w);
                  // Where maximizing is not allowed the double click is ignored and still answers
                  // null.
                  return done();
                }),
      on_window("close", [](AppWindow& w, auto&, auto&) { gtk_window_close(w.gtk_window()); return done(); }),
      on_window("show", [](AppWindow& w, auto&, auto&) { gtk_widget_show(GTK_WIDGET(w.gtk_window())); return done(); }),
      on_window("hide", [](AppWindow& w, auto&, auto&) { gtk_widget_hide(GTK_WIDGET(w.gtk_window())); return done(); }),
      on_window("set_focus",
                [](AppWindow& w, auto&, auto&) {
                  // Present raises and activates the window; keyboard focus then goes to the web
                  // view so the page gets keys.
                  gtk_window_present(w.gtk_window());
                  gtk_widget_grab_focus(GTK_WIDGET(w.web_view()));
                  return done();
                }),
      on_window("center", [](AppWindow& w, auto&, auto&) { center(w.gtk_window()); return done(); }),
      on_window("set_position",
                [](AppWindow& w, auto&, const Args& a) {
                  // Physical values are divided by the scale first; the cast then truncates toward
                  // zero, so 150.9 moves to 150.
                  Pair p = pair_arg(a, "x", "y", scale_of(w));
                  gtk_window_move(w.gtk_window(), static_cast<int>(p.a), static_cast<int>(p.b));
                  return done();
                }),
      on_window("set_size",
                [](AppWindow& w, auto&, const Args& a) {
                  Pair p = pair_arg(a, "width", "height", scale_of(w));
                  // Checked after conversion: {"Physical":{"width":1,"height":1}} at scale 2 gives
                  // 0.5 and is refused.
                  if (p.a < 1 || p.b < 1) return fail("a window size must be at least 1 x 1");
                  gtk_window_resize(w.gtk_window(), static_cast<int>(p.a), static_cast<int>(p.b));
                  return done();
                }),
      on_window("start_dragging",
                [](AppWindow& w, auto&, auto&) {
                  Status s = press_recorder::begin_move_drag(w.gtk_window());
                  return s.ok() ? done() : fail(s.error());
                }),
      create_entry("plugin:window|create"),
      create_entry("plugin:webview|create_webview_window"),
      {"plugin:window|get_all_windows",
       [](const BuiltinCall&, const Args&, Reply r) { r(Json(window_labels())); }},
      on_webview("webview_position", [](AppWindow& w) {
        GtkAllocation a;
        // The allocation is relative to the view's parent, in logical pixels, so it is scaled to
        // physical like the window queries.
        gtk_widget_get_allocation(GTK_WIDGET(w.web_view()), &a);
        return CommandResult(position_json(a.x * scale_of(w), a.y * scale_of(w)));
      }),
      on_webview("webview_size", [](AppWindow& w) {
        GtkAllocation a;
        gtk_widget_get_allocation(GTK_WIDGET(w.web_view()), &a);
        return CommandResult(size_json(a.width * scale_of(w), a.height * scale_of(w)));
      }),
      on_webview("internal_toggle_devtools", [](AppWindow& w) {
        WebKitSettings* settings = webkit_web_view_get_settings(w.web_view());
        // Without developer extras the inspector cannot open, so the call fails instead of
        // toggling.
        if (!webkit_settings_get_enable_developer_extras(settings)) {
          return fail("the developer tools are not available in this build");
        }
        WebKitWebInspector* inspector = webkit_web_view_get_inspector(w.web_view());
        // An inspector that is attached, or detached with a view of its own, is open, so it
        // closes; otherwise it opens.
        if (webkit_web_inspector_is_attached(inspector) || webkit_web_inspector_get_web_view(inspector)) {
          webkit_web_inspector_close(inspector);
        } else {
          webkit_web_inspector_show(inspector);
        }
        return done();
      }),
      {"plugin:webview|get_all_webviews",
       [](const BuiltinCall&, const Args&, Reply r) {
         Json out = Json::array();
         // Each window holds one web view of the same label, so both fields carry that label.
         for (const auto& l : window_labels()) out.push_back({{"label", l}, {"windowLabel", l}});
         r(out);
       }},

      // Queries.
      on_window("is_maximized", [](AppWindow& w, auto&, auto&) { return CommandResult(Json(is_maximized(w))); }),
      on_window("is_minimized", [](AppWindow& w, auto&, auto&) { return CommandResult(Json((state_of(w) & GDK_WINDOW_STATE_ICONIFIED) != 0)); }),
      on_window("is_fullscreen", [](AppWindow& w, auto&, auto&) { return CommandResult(Json((state_of(w) & GDK_WINDOW_STATE_FULLSCREEN) != 0)); }),
      on_window("is_always_on_top", [](AppWindow& w, auto&, auto&) { return CommandResult(Json((state_of(w) & GDK_WINDOW_STATE_ABOVE) != 0)); }),
      on_window("is_focused", [](AppWindow& w, auto&, auto&) { return CommandResult(Json(bool(gtk_window_is_active(w.gtk_window())))); }),
      on_window("is_decorated", [](AppWindow& w, auto&, auto&) { return CommandResult(Json(bool(gtk_window_get_decorated(w.gtk_window())))); }),
      on_window("is_resizable", [](AppWindow& w, auto&, auto&) { return CommandResult(Json(bool(gtk_window_get_resizable(w.gtk_window())))); }),
      on_window("is_maximizable", [](AppWindow& w, auto&, auto&) { return CommandResult(Json(w.config().maximizable && w.config().resizable)); }),
      on_window("is_minimizable", [](AppWindow& w, auto&, auto&) { return CommandResult(Json(w.config().minimizable)); }),
      on_window("is_closable", [](AppWindow& w, auto&, auto&) { return CommandResult(Json(w.config().closable)); }),
      on_window("is_visible", [](AppWindow& w, auto&, auto&) { return CommandResult(Json(bool(gtk_widget_is_visible(GTK_WIDGET(w.gtk_window()))))); }),
      on_window("is_enabled", [](AppWindow& w, auto&, auto&) { return CommandResult(Json(bool(gtk_widget_is_sensitive(GTK_WIDGET(w.gtk_window()))))); }),
      on_window("title", [](AppWindow& w, auto&, auto&) {
        const char* t = gtk_window_get_title(w.gtk_window());
        // A window without a title answers "" rather than null.
        return CommandResult(Json(t ? t : ""));
      }),
      on_window("scale_factor", [](AppWindow& w, auto&, auto&) { return CommandResult(Json(scale_of(w))); }),
      on_window("inner_position", [](AppWindow& w, auto&, auto&) {
        int x = 0, y = 0;
        // The screen origin of the client area, without the frame; 0, 0 when there is no
        // GdkWindow.
        if (GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w.gtk_window()))) gdk_window_get_origin(g, &x, &y);
        return CommandResult(position_json(x * scale_of(w), y * scale_of(w)));
      }),
      on_window("outer_position", [](AppWindow& w, auto&, auto&) {
        GdkRectangle r = frame_of(w);
        return CommandResult(position_json(r.x * scale_of(w), r.y * scale_of(w)));
      }),
      on_window("inner_size", [](AppWindow& w, auto&, auto&) {
        int width = 0, height = 0;
        // The client size GTK holds, without the frame.
        gtk_window_get_size(w.gtk_window(), &width, &height);
        return CommandResult(size_json(width * scale_of(w), height * scale_of(w)));
      }),
      on_window("outer_size", [](AppWindow& w, auto&, auto&) {
        GdkRectangle r = frame_of(w);
        return CommandResult(size_json(r.width * scale_of(w), r.height * scale_of(w)));
      }),
      on_window("current_monitor", [](AppWindow& w, auto&, auto&) {
        GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(w.gtk_window()));
        GdkDisplay* d = gtk_widget_get_display(GTK_WIDGET(w.gtk_window()));
        return CommandResult(monitor_json(g ? gdk_display_get_monitor_at_window(d, g) : nullptr));
      }),
      on_window("primary_monitor", [](AppWindow& w, auto&, auto&) {
        return CommandResult(monitor_json(gdk_display_get_primary_monitor(gtk_widget_get_display(GTK_WIDGET(w.gtk_window())))));
      }),
      on_window("available_monitors", [](AppWindow& w, auto&, auto&) {
        GdkDisplay* d = gtk_widget_get_display(GTK_WIDGET(w.gtk_window()));
        Json out = Json::array();
        for (int i = 0, n = gdk_display_get_n_monitors(d); i < n; ++i) out.push_back(monitor_json(gdk_display_get_monitor(d, i)));
        return CommandResult(out);
      }),
      on_window("monitor_from_point", [](AppWindow& w, auto&, const Args& a) {
        // Physical point coordinates are truncated and divided by the window's scale: 3001, 501 at
        // scale 2 gives the logical point 1500, 250.
        const double x = f64_arg(a, "x");
        const double y = f64_arg(a, "y");
        GdkDisplay* d = gtk_widget_get_display(GTK_WIDGET(w.gtk_window()));
        const int s = scale_of(w);
        return CommandResult(monitor_json(gdk_display_get_monitor_at_point(d, static_cast<int>(x) / s, static_cast<int>(y) / s)));
      }),
      on_window("cursor_position", [](AppWindow& w, auto&, auto&) {
        GdkDisplay* d = gtk_widget_get_display(GTK_WIDGET(w.gtk_window()));
        // The default seat's pointer; without one the position stays 0, 0.
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(d));
        int x = 0, y = 0;
        if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
        return CommandResult(position_json(x * scale_of(w), y * scale_of(w)));
      }),
      on_window("theme", [](AppWindow& w, auto&, auto&) {
        gboolean dark = FALSE;
        g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
        gchar* name = nullptr;
        g_object_get(gtk_settings_get_default(), "gtk-theme-name", &name, nullptr);
        // Dark when the application prefers a dark theme or the theme's name ends in "-dark"; the
        // name string is freed either way.
        const bool named_dark = name && g_str_has_suffix(name, "-dark");
        g_free(name);
        return CommandResult(Json(dark || named_dark ? "dark" : "light"));
      }),
  };
  return list;
}

}  // namespace zsw::platform
