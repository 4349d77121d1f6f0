#include "host/update/launcher.h"

#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace zsw::update {

Status launch_installer(const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Nothing of ours but stdin, stdout and stderr reaches the installer
  // (the single-instance socket above all).
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  std::string a0 = path, a1 = "/VERYSILENT", a2 = "/SUPPRESSMSGBOXES", a3 = "/NORESTART";
  char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0)
    return Error{"failed to launch installer: " + std::string(std::strerror(rc)) + " (os error " +
                 std::to_string(rc) + ")"};
  // Not waited for; a detached reaper keeps it from lingering as a zombie if
  // this process lives on.
  std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  return ok_status();
}

}  // namespace zsw::update
