#include "host/app/run.h"

#include <cstdio>
#include <string>
#include <vector>

#include "host/app/launch.h"

namespace zsw {

int run(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  capture_launch_deeplink(args);
  std::fprintf(stderr, "zumi-switchyard: the window layer is not part of this build yet\n");
  return 0;
}

}  // namespace zsw
