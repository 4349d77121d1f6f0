#pragma once
// The application's windows, each a GTK window holding one web view, found by
// label. Every function here runs on the main thread.
//
//   AppWindow* w = platform::find_window("quickchat");
//   if (!w) platform::create_window(config);   // config::WindowConfig
//   gtk_widget_hide(GTK_WIDGET(w->gtk_window()));
//
// A window leaves the registry when its GTK window is destroyed (closed by the
// user or by gtk_window_close / gtk_widget_destroy); when the last one goes,
// the main loop ends.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "config/window_config.h"
#include "host/core/result.h"

namespace zsw::platform {

class AppWindow {
 public:
  AppWindow(config::WindowConfig config, GtkWindow* window, WebKitWebView* view)
      : config_(std::move(config)), window_(window), view_(view) {}
  const std::string& label() const { return config_.label; }
  // The options the window was created with.
  const config::WindowConfig& config() const { return config_; }
  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* web_view() const { return view_; }

 private:
  config::WindowConfig config_;
  GtkWindow* window_;     // owned by GTK (a toplevel)
  WebKitWebView* view_;   // the window's child
};

AppWindow* find_window(std::string_view label);
WebKitWebView* find_webview(std::string_view label);
// Labels in creation order.
std::vector<std::string> window_labels();

// Creates, shows (unless `visible` is false) and registers a window whose web
// view loads config.url. An error when the label is taken or empty, or when
// the web context does not exist yet.
Result<AppWindow*> create_window(const config::WindowConfig& config);

// Called with the label of each window that has gone, after it left the registry.
void on_window_destroyed(std::function<void(const std::string& label)> fn);

}  // namespace zsw::platform
