/*
 * Runs the start-up sequence: a pending installer may take over this start; otherwise the launch
 * deep link is captured and the URL scheme registered.
 */
#include "host/app/run.h"

#include <cstdio>
#include <string>
#include <vector>

#include "host/app/launch.h"
#include "host/app/url_protocol.h"
#include "host/update/launcher.h"
#include "host/update/pending.h"

namespace zsw {
namespace {

// Step 1: a verified pending installer replaces this start.
bool hand_off_to_pending_installer() {
  auto pending = update::read_pending_update();
  if (!pending) return false;
  // The marker is deleted whether or not the launch then succeeds.
  update::delete_marker();
  return update::launch_installer(pending->installer).ok();
}

}  // namespace

int run(int argc, char** argv) {
  // Answering 0 here ends the process and leaves the installer to run.
  if (hand_off_to_pending_installer()) return 0;
  std::vector<std::string> args(argv, argv + argc);
  capture_launch_deeplink(args);
  register_url_protocol();
  std::fprintf(stderr, "zumi-switchyard: the window layer is not part of this build yet\n");
  return 0;
}

}  // namespace zsw
