#pragma once
// The application on the web-view framework: a builder with the plugins in
// their order, the setup hook and the command entry; build (GTK, the shared
// web context, the event sink, the plugins); then the event loop, at whose
// start the configured windows are created and the setup hook runs.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "host/core/result.h"
#include "platform/bridge/bridge.h"

namespace zsw::platform {

class App;

struct Plugin {
  std::string name;
  // Runs during the build, in registration order; an error fails the build.
  // May end the process (a second start hands over and exits with code 0).
  std::function<Status(App& app)> start;
  // Optional script injected into the top frame of every application page,
  // after the bridge.
  std::string page_script;
};

using SetupHook = std::function<Status(App& app)>;

class App {
 public:
  App(config::GeneratedContext context, std::vector<std::string> args, std::vector<Plugin> plugins, SetupHook setup);
  const config::GeneratedContext& context() const { return context_; }
  // The process's arguments, program path first.
  const std::vector<std::string>& args() const { return args_; }
  const std::vector<Plugin>& plugins() const { return plugins_; }

  // Runs the event loop until the application ends and returns the exit
  // code. When the loop is ready it creates the configured windows, then runs
  // the setup hook; an error of either ends the loop with exit code 101.
  int run();

 private:
  void on_loop_ready();
  config::GeneratedContext context_;
  std::vector<std::string> args_;
  std::vector<Plugin> plugins_;
  SetupHook setup_;
};

class Builder {
 public:
  Builder& plugin(Plugin p);
  Builder& setup(SetupHook hook);
  Builder& invoke_handler(CommandHandler handler);

  // Opens the display, creates the web context (with WebDriver automation
  // when the test build runs with --automation), installs the event sink,
  // then starts the plugins in their order.
  Result<std::unique_ptr<App>> build(config::GeneratedContext context, std::vector<std::string> args);

 private:
  std::vector<Plugin> plugins_;
  SetupHook setup_;
  CommandHandler handler_;
};

// Ends the event loop; App::run returns `code`. Main thread.
void exit_app(int code);

// The running application (nullptr before build).
App* current_app();

}  // namespace zsw::platform
