/*
 * Wraps POSIX calls for reading and writing whole files, creating directories and checking a
 * directory's privacy, and turns errno into text with os_error_text. write_file_atomically builds
 * on write_whole_file, so a reader sees either the old or the new contents.
 */
#include "platform/os/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace zsw::platform {

std::string os_error_text(int e) { return std::string(std::strerror(e)) + " (os error " + std::to_string(e) + ")"; }

std::optional<std::string> read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

Status make_dirs(const std::string& path, mode_t mode) {
  // Calls mkdir on each prefix that ends before a slash and on the whole path: for "/a/b" that is
  // "/a", then "/a/b". Starting at 1 skips the empty prefix of an absolute path.
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    std::string part = path.substr(0, pos);
    if (::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return Error{part + ": " + os_error_text(errno)};
  }
  return ok_status();
}

Status write_whole_file(const std::string& path, std::string_view bytes, mode_t mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return Error{os_error_text(errno)};
  // The mode given to open is reduced by the umask and only applies on creation; fchmod sets it
  // exactly on an existing file too.
  int err = ::fchmod(fd, mode) == 0 ? 0 : errno;
  // Loops over partial writes and retries after EINTR; any other error ends the loop.
  for (size_t off = 0; err == 0 && off < bytes.size();) {
    ssize_t w = ::write(fd, bytes.data() + off, bytes.size() - off);
    if (w < 0 && errno != EINTR) err = errno;
    if (w > 0) off += static_cast<size_t>(w);
  }
  // A close failure is reported only when no earlier error was recorded.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) return Error{os_error_text(err)};
  return ok_status();
}

Status write_file_atomically(const std::string& path, std::string_view bytes, mode_t mode) {
  // The process id keeps concurrent processes apart, and the shared directory keeps the rename
  // inside one filesystem.
  std::string tmp = path + ".tmp-" + std::to_string(::getpid());
  if (auto w = write_whole_file(tmp, bytes, mode); !w) {
    ::unlink(tmp.c_str());
    return Error{tmp + ": " + w.error()};
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    return Error{path + ": " + os_error_text(e)};
  }
  return ok_status();
}

Status check_private_dir(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return Error{path + ": " + os_error_text(errno)};
  if (!S_ISDIR(st.st_mode)) return Error{path + ": not a directory"};
  if (st.st_uid != ::geteuid()) return Error{path + ": owned by another user"};
  // 077 covers every group and other bit, so a directory at 0755 is refused with "(mode 0755)".
  if ((st.st_mode & 077) != 0) return Error{path + ": open to other users (mode " + [&] {
                                               char b[8];
                                               std::snprintf(b, sizeof b, "%04o", st.st_mode & 07777);
                                               return std::string(b);
                                             }() + ")"};
  return ok_status();
}

}  // namespace zsw::platform
