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

Status check_private_dir(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return Error{path + ": " + platform::os_error_text(errno)};
  if (!S_ISDIR(st.st_mode)) return Error{path + ": not a directory"};
  if (st.st_uid != ::geteuid()) return Error{path + ": owned by another user"};
  if ((st.st_mode & 077) != 0) return Error{path + ": open to other users (mode " + [&] {
                                               char b[8];
                                               std::snprintf(b, sizeof b, "%04o", st.st_mode & 07777);
                                               return std::string(b);
                                             }() + ")"};
  return ok_status();
}

Result<std::string> ensure_update_dir() {
  auto dir = update_dir_path();
  if (!dir) return dir;
  if (auto made = platform::make_dirs(*dir, 0700); !made) return Error{made.error()};
  if (auto checked = check_private_dir(*dir); !checked) return Error{checked.error()};
  return dir;
}

Result<std::string> existing_update_dir() {
  auto dir = update_dir_path();
  if (!dir) return dir;
  if (auto checked = check_private_dir(*dir); !checked) return Error{checked.error()};
  return dir;
}

}  // namespace zsw::update
