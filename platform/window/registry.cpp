/*
 * Owns every application window in creation order and builds each one. A build makes a toplevel
 * GTK window configured from its WindowConfig, holding a web view with the bridge, plugin page
 * scripts, bench probe and guards installed. Windows are found by label. Destroying one removes it
 * from the registry, detaches its channel, tells each destroyed listener, and quits the GTK main
 * loop once no window remains.
 */
#include "platform/window/registry.h"

#include <algorithm>
#include <memory>

#include "platform/app/app.h"
#include "platform/bridge/bridge.h"
#include "platform/bridge/channel.h"
#include "platform/webview/app_origin.h"
#include "platform/webview/bench_probe.h"
#include "platform/webview/guards.h"
#include "platform/webview/web_context.h"

namespace zsw::platform {
namespace {

struct Registry {
  // Each AppWindow is heap-held, so pointers to it and to its config stay valid when the vector
  // grows.
  std::vector<std::unique_ptr<AppWindow>> windows;  // creation order
  std::vector<std::function<void(const std::string&)>> destroyed_listeners;
};

Registry& registry() {
  static auto* r = new Registry();  // main thread only; lives for the process
  return *r;
}

// Rounds a non-negative logical size to the nearest pixel: 799.5 gives 800, 799.4 gives 799.
int px(double logical) { return static_cast<int>(logical + 0.5); }

void on_destroy(GtkWidget*, gpointer data) {
  // A local copy of the label is used from here on.
  std::string label = *static_cast<std::string*>(data);
  auto& ws = registry().windows;
  // Erasing destroys the AppWindow, and with it the config that the realize and delete handlers
  // point to.
  ws.erase(std::remove_if(ws.begin(), ws.end(), [&](const auto& w) { return w->label() == label; }), ws.end());
  channel::detach(label);
  for (const auto& fn : registry().destroyed_listeners) fn(label);
  // Quits only while a main loop runs; closing the last window outside a loop does nothing more.
  if (ws.empty() && gtk_main_level() > 0) gtk_main_quit();
}

// Removes the window-manager functions a window must not offer.
void on_realize(GtkWidget* widget, gpointer data) {
  const auto* config = static_cast<const config::WindowConfig*>(data);
  int removed = 0;
  if (!config->minimizable) removed |= GDK_FUNC_MINIMIZE;
  if (!config->maximizable) removed |= GDK_FUNC_MAXIMIZE;
  if (!config->closable) removed |= GDK_FUNC_CLOSE;
  // With GDK_FUNC_ALL set, the other bits name functions to remove. A window that is only not
  // minimizable gets ALL | MINIMIZE, which is every function but minimize.
  if (removed) gdk_window_set_functions(gtk_widget_get_window(widget), GdkWMFunction(GDK_FUNC_ALL | removed));
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  // TRUE stops the default handler, so a close request leaves a non-closable window open.
  return static_cast<const config::WindowConfig*>(data)->closable ? FALSE : TRUE;
}

WebKitWebView* new_web_view(const std::string& label) {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
#ifdef ZSW_TEST_BUILD
  webkit_settings_set_enable_developer_extras(settings, TRUE);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);
#endif
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context(), "user-content-manager",
                                            manager, "settings", settings, "is-controlled-by-automation",
                                            automation_mode() ? TRUE : FALSE, nullptr));
  // The view keeps its own reference to the settings.
  g_object_unref(settings);
  install_bridge(manager, view, label);
  // Plugin scripts are added only when an App exists, and only those that are not empty.
  if (App* app = current_app())
    for (const Plugin& p : app->plugins())
      if (!p.page_script.empty()) add_app_page_script(manager, p.page_script);
  install_bench_probe(manager);
  g_object_unref(manager);  // the view keeps it
  install_guards(view, label);
  return view;
}

}  // namespace

AppWindow* find_window(std::string_view label) {
  for (const auto& w : registry().windows)
    if (w->label() == label) return w.get();
  return nullptr;
}

WebKitWebView* find_webview(std::string_view label) {
  AppWindow* w = find_window(label);
  return w ? w->web_view() : nullptr;
}

std::vector<std::string> window_labels() {
  std::vector<std::string> out;
  for (const auto& w : registry().windows) out.push_back(w->label());
  return out;
}

void on_window_destroyed(std::function<void(const std::string& label)> fn) {
  registry().destroyed_listeners.push_back(std::move(fn));
}

Result<AppWindow*> create_window(const config::WindowConfig& config) {
  // These checks run before anything is created, so a refused call leaves no GTK window behind.
  if (config.label.empty()) return Error{"a window needs a label"};
  if (find_window(config.label)) return Error{"a window with label `" + config.label + "` already exists"};
  if (!web_context()) return Error{"the web context does not exist yet"};

  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  WebKitWebView* view = new_web_view(config.label);
  auto owned = std::make_unique<AppWindow>(config, window, view);
  // Taken from the AppWindow rather than the caller's argument, so the handlers below point at the
  // registry's object.
  const config::WindowConfig* kept = &owned->config();

  gtk_window_set_title(window, config.title.c_str());
  gtk_window_set_default_size(window, px(config.width), px(config.height));
  gtk_window_set_decorated(window, config.decorations);
  gtk_window_set_resizable(window, config.resizable);
  gtk_window_set_keep_above(window, config.always_on_top);
  gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
  // skip_taskbar also hides the window from pagers.
  gtk_window_set_skip_pager_hint(window, config.skip_taskbar);
  gtk_window_set_accept_focus(window, TRUE);
  gtk_window_set_focus_on_map(window, config.focus);
  // Hints are set only when a bound is given. A missing min side becomes 0 and a missing max side
  // G_MAXSHORT, so min_width 400 alone gives a minimum of 400 × 0.
  if (config.min_width || config.min_height || config.max_width || config.max_height) {
    GdkGeometry g{};
    int hints = 0;
    if (config.min_width || config.min_height) {
      g.min_width = px(config.min_width.value_or(0));
      g.min_height = px(config.min_height.value_or(0));
      hints |= GDK_HINT_MIN_SIZE;
    }
    if (config.max_width || config.max_height) {
      g.max_width = config.max_width ? px(*config.max_width) : G_MAXSHORT;
      g.max_height = config.max_height ? px(*config.max_height) : G_MAXSHORT;
      hints |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(window, nullptr, &g, GdkWindowHints(hints));
  }
  // An explicit position needs both x and y; with only one of them, the window is centered if
  // center is set.
  if (config.x && config.y) gtk_window_move(window, px(*config.x), px(*config.y));
  else if (config.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  if (config.maximized) gtk_window_maximize(window);
  if (config.fullscreen) gtk_window_fullscreen(window);

  g_signal_connect(window, "realize", G_CALLBACK(on_realize), const_cast<config::WindowConfig*>(kept));
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), const_cast<config::WindowConfig*>(kept));
  // The label string belongs to the closure and is deleted when the handler is disconnected.
  g_signal_connect_data(
      window, "destroy", G_CALLBACK(on_destroy), new std::string(config.label),
      [](gpointer data, GClosure*) { delete static_cast<std::string*>(data); }, GConnectFlags(0));

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  // The channel is attached before the window enters the registry and before the page starts
  // loading.
  channel::attach(config.label, view);
  registry().windows.push_back(std::move(owned));
  AppWindow* result = registry().windows.back().get();

  // app_url maps a relative path such as "index.html" onto the application's origin.
  webkit_web_view_load_uri(view, app_url(config.url).c_str());
  gtk_widget_show(GTK_WIDGET(view));
  // The view is always shown, but the window only when visible, so a hidden window is still fully
  // built and loading.
  if (config.visible) gtk_widget_show(GTK_WIDGET(window));
  return result;
}

}  // namespace zsw::platform
