#include "host/app/run.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "config/app_config.h"
#include "host/app/launch.h"
#include "host/app/second_instance.h"
#include "host/app/setup.h"
#include "host/dispatch/dispatcher.h"
#include "platform/app/app.h"
#include "platform/plugins/plugins.h"
#include "platform/runtime/stack_thread.h"

namespace zsw {
namespace {

constexpr int kPlatformFailure = 101;
constexpr size_t kContextStack = 8 * 1024 * 1024;

}  // namespace

int run(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);

  // Step 2: keep the launch deep link.
  capture_launch_deeplink(args);

  // Step 4: the builder, its plugins in their order, the setup hook and the command entry.
  platform::Builder builder;
  builder.plugin(platform::plugins::single_instance(on_second_instance))
      .plugin(platform::plugins::sql())
      .plugin(platform::plugins::shell())
      .plugin(platform::plugins::global_shortcut())
      .plugin(platform::plugins::dialog())
      .plugin(platform::plugins::updater())
      .plugin(platform::plugins::process())
      .setup(setup_app)
      .invoke_handler(invoke_handler);

  // Step 5: the generated context, built on a thread of its own with an 8 MiB stack.
  std::optional<config::GeneratedContext> context;
  Status thread = platform::run_on_stack_thread("zsw-context", kContextStack, [&] {
    try {
      context = config::build_generated_context(config::embedded_assets());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "zumi-switchyard: %s\n", e.what());
    }
  });
  if (!thread.ok()) {
    std::fprintf(stderr, "zumi-switchyard: cannot create the context thread with an 8 MiB stack: %s\n",
                 thread.error().c_str());
    return kPlatformFailure;
  }
  if (!context) {
    std::fprintf(stderr, "zumi-switchyard: the generated context failed during creation\n");
    return kPlatformFailure;
  }

  // Step 6: build; the plugins start in their order.
  auto app = builder.build(std::move(*context), args);
  if (!app.ok()) {
    std::fprintf(stderr, "zumi-switchyard: running the application failed: %s\n", app.error().c_str());
    return kPlatformFailure;
  }

  // Step 7: the event loop; at its start the window "main" is created and setup_app runs.
  return (*app)->run();
}

}  // namespace zsw
