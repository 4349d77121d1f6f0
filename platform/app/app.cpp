/*
 * Builds and runs the GTK application. Builder collects the plugins, the setup hook and the
 * command handler; build opens the display, records the app globally, installs the handler, the
 * event sink, the default icon and the web context, then starts the plugins in order. run queues
 * on_loop_ready, which creates the configured windows and calls the setup hook once the main loop
 * is running. exit_app and run share g_exit_code, the value run returns after the loop ends.
 */
#include "platform/app/app.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>

#include "platform/events/webview_sink.h"
#include "platform/webview/web_context.h"
#include "platform/window/registry.h"

namespace zsw::platform {
namespace {

// Set by build before any plugin starts, so plugins and later code can reach the app through
// current_app.
App* g_app = nullptr;
int g_exit_code = 0;

GdkPixbuf* icon_pixbuf(const config::Icon& icon) {
  if (icon.rgba.empty()) return nullptr;
  GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
  // The icon data is 8-bit RGBA with alpha, so the rowstride is width × 4; for example, a
  // 32-pixel-wide icon has 128 bytes per row.
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                                icon.width * 4);
  g_bytes_unref(bytes);
  return pixbuf;
}

bool wants_automation(const std::vector<std::string>& args) {
#ifdef ZSW_TEST_BUILD
  // Index 0 is skipped because it holds the program path; with an empty list, the search starts at
  // begin and finds nothing.
  return std::find(args.begin() + (args.empty() ? 0 : 1), args.end(), "--automation") != args.end();
#else
  (void)args;
  return false;
#endif
}

}  // namespace

App::App(config::GeneratedContext context, std::vector<std::string> args, std::vector<Plugin> plugins,
         SetupHook setup)
    : context_(std::move(context)), args_(std::move(args)), plugins_(std::move(plugins)), setup_(std::move(setup)) {}

void App::on_loop_ready() {
  for (const config::WindowConfig& w : context_.configuration.windows) {
    auto created = create_window(w);
    if (!created.ok()) {
      std::fprintf(stderr, "zumi-switchyard: creating the window %s failed: %s\n", w.label.c_str(),
                   created.error().c_str());
      // Returns at the first failed window, so later windows are not created and the setup hook
      // does not run.
      exit_app(101);
      return;
    }
  }
  if (!setup_) return;
  Status s = setup_(*this);
  if (!s.ok()) {
    std::fprintf(stderr, "zumi-switchyard: setting up the application failed: %s\n", s.error().c_str());
    exit_app(101);
  }
}

int App::run() {
  g_exit_code = 0;
  // Queuing the callback instead of calling it directly makes it run inside gtk_main, so exit_app
  // from it sees gtk_main_level() > 0 and can really quit the loop.
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        static_cast<App*>(data)->on_loop_ready();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
  // Blocks until exit_app calls gtk_main_quit; the code it stored is then returned.
  gtk_main();
  return g_exit_code;
}

Builder& Builder::plugin(Plugin p) {
  plugins_.push_back(std::move(p));
  return *this;
}

Builder& Builder::setup(SetupHook hook) {
  setup_ = std::move(hook);
  return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

Result<std::unique_ptr<App>> Builder::build(config::GeneratedContext context, std::vector<std::string> args) {
  if (!gtk_init_check(nullptr, nullptr)) return Error{"cannot open the display"};
  bool automation = wants_automation(args);
  // The plugins and setup hook are copied, so the Builder keeps its own lists.
  auto app = std::make_unique<App>(std::move(context), std::move(args), plugins_, setup_);
  g_app = app.get();

  if (handler_) set_command_handler(handler_);
  install_webview_event_sink();
  if (GdkPixbuf* icon = icon_pixbuf(app->context().default_window_icon)) {
    gtk_window_set_default_icon(icon);
    g_object_unref(icon);
  }
  // The web context is initialised before the plugins start, and any error aborts the build before
  // them.
  Status web = init_web_context(app->context(), automation);
  if (!web.ok()) return Error{web.error()};

  for (const Plugin& p : app->plugins()) {
    if (!p.start) continue;
    Status s = p.start(*app);
    // The plugin's name prefixes its error; the first failing plugin stops the build, and later
    // plugins do not start.
    if (!s.ok()) return Error{"plugin " + p.name + ": " + s.error()};
  }
  return app;
}

void exit_app(int code) {
  g_exit_code = code;
  // Outside the loop, only the code is recorded.
  if (gtk_main_level() > 0) gtk_main_quit();
}

App* current_app() { return g_app; }

}  // namespace zsw::platform
