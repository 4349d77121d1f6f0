/*
 * Derives the per-user update directory from the XDG cache base and the application identifier,
 * and gives two ways to validate it: one creates it first, the other only checks what is already
 * there.
 */
#include "host/update/update_dir.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "config/deployment.h"
#include "platform/os/files.h"
#include "platform/os/xdg.h"

namespace zsw::update {

std::string installer_file_name(const std::string& version) { return "Zumi-ZSW-Update-" + version + ".exe"; }

Result<std::string> update_dir_path() {
  auto cache = platform::xdg_cache_home();
  if (!cache) return Error{cache.error()};
  return *cache + "/" + std::string(deployment::kAppIdentifier) + "/update";
}


// Checking after creating also covers a directory that already existed, whose mode the 0700
// creation request does not describe.
Result<std::string> ensure_update_dir() {
  auto dir = update_dir_path();
  if (!dir) return dir;
  if (auto made = platform::make_dirs(*dir, 0700); !made) return Error{made.error()};
  if (auto checked = platform::check_private_dir(*dir); !checked) return Error{checked.error()};
  return dir;
}

// Nothing is created here, so a missing directory is reported as the privacy check's error.
Result<std::string> existing_update_dir() {
  auto dir = update_dir_path();
  if (!dir) return dir;
  if (auto checked = platform::check_private_dir(*dir); !checked) return Error{checked.error()};
  return dir;
}

}  // namespace zsw::update
