/*
 * Finds the home and XDG base directories. An absolute environment value wins; otherwise the
 * default is appended to the home directory, which comes from $HOME or else from the password
 * database entry for the effective user.
 */
#include "platform/os/xdg.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace zsw::platform {
namespace {

Result<std::string> from_env_or_home(const char* var, const char* fallback) {
  const char* v = std::getenv(var);
  if (v && v[0] == '/') return std::string(v);
  auto home = home_dir();
  if (!home) return home;
  return *home + "/" + fallback;
}

}  // namespace

Result<std::string> home_dir() {
  const char* h = std::getenv("HOME");
  if (h && h[0] == '/') return std::string(h);
  // A fixed 16 KiB buffer holds the entry's strings. If getpwuid_r fails or finds no entry, the
  // error below is returned.
  std::vector<char> buf(16384);
  struct passwd pw {};
  struct passwd* out = nullptr;
  if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &out) == 0 && out && out->pw_dir &&
      out->pw_dir[0] == '/')
    return std::string(out->pw_dir);
  return Error{"no home directory is known"};
}

Result<std::string> xdg_cache_home() { return from_env_or_home("XDG_CACHE_HOME", ".cache"); }
Result<std::string> xdg_config_home() { return from_env_or_home("XDG_CONFIG_HOME", ".config"); }
Result<std::string> xdg_data_home() { return from_env_or_home("XDG_DATA_HOME", ".local/share"); }

}  // namespace zsw::platform
