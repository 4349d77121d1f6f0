#include <cstdlib>
#include <memory>

#include "config/deployment.h"
#include "platform/plugins/plugins.h"
#include "platform/single_instance/single_instance.h"

namespace zsw::platform::plugins {

// The first start keeps the guard and hears later starts on the main loop; a
// later start hands its arguments over and ends with exit code 0.
Plugin single_instance(SecondInstanceCallback on_second_instance) {
  return Plugin{"single-instance",
                [on_second_instance](App& app) -> Status {
                  auto outcome = acquire_single_instance(std::string(deployment::kAppIdentifier), app.args());
                  if (!outcome) return Error{"single instance: " + outcome.error()};
                  if (outcome->handed_over) std::exit(0);
                  static std::unique_ptr<SingleInstance> guard;
                  guard = std::move(outcome->primary);
                  guard->listen([on_second_instance](std::vector<std::string> args, std::string cwd) {
                    on_second_instance(args, cwd);
                  });
                  return ok_status();
                },
                {}};
}

}  // namespace zsw::platform::plugins
