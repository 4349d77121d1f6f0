#include "host/net/browser.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

extern char** environ;

namespace zsw::net {
namespace {

constexpr std::string_view kUnsafeUrlChars = "\n\r\"$'();\\`";
constexpr const char* kOpener = "xdg-open";

void reap_in_background(pid_t pid) {
  try {
    std::thread([pid] {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (...) {
    // No thread for the reaper: a blocking reap here would wait for the
    // browser, so the child stays a zombie until we exit.
  }
}

}  // namespace

std::optional<char> find_unsafe_url_char(std::string_view text) {
  auto at = text.find_first_of(kUnsafeUrlChars);
  if (at == std::string_view::npos) return std::nullopt;
  return text[at];
}

Status open_in_default_browser(std::string_view url) {
  std::string program = kOpener;
  std::string arg(url);
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, kOpener, nullptr, nullptr, argv, environ);
  if (rc != 0) return Error{std::string(kOpener) + ": " + std::strerror(rc)};
  reap_in_background(pid);
  return ok_status();
}

}  // namespace zsw::net
