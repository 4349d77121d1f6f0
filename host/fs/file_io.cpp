/*
 * Implements whole-file reads and writes, recursive directory creation, tree removal and file
 * copying on POSIX calls, turning errno values into Error through os_error. Every open goes
 * through open_nonblocking, so a FIFO without a peer does not block, and blocking mode is restored
 * afterwards. Reads run read_file → read_to_end → read_into, with the fstat size as a hint and cap
 * bounding the buffer. Writes go through write_all, and write_file and copy_file finish with
 * close_checked so a failing close is reported. remove_tree walks the tree through directory
 * descriptors with openat and unlinkat, and copy_file uses copy_file_range with a read/write
 * fallback.
 */
#include "host/fs/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "host/fs/paths.h"
#include "host/text/unicode.h"
#include "platform/os/files.h"

namespace zsw::fs {
namespace {

Error os_error(int e) { return Error{platform::os_error_text(e)}; }
// Must run right after the failing call, before anything else can overwrite errno.
Error last_os_error() { return os_error(errno); }

// Opens without waiting on a FIFO, then restores blocking reads and writes.
Result<Fd> open_nonblocking(const std::string& path, int flags, mode_t mode = 0) {
  // O_CLOEXEC keeps the descriptor out of child processes, and O_NOCTTY stops a terminal from
  // becoming the controlling terminal.
  Fd fd(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode));
  if (!fd.valid()) return last_os_error();
  const int fl = ::fcntl(fd.get(), F_GETFL);
  // Only O_NONBLOCK is cleared; if F_GETFL fails, the descriptor stays nonblocking.
  if (fl >= 0) ::fcntl(fd.get(), F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

Status close_checked(Fd fd) {
  // release() hands ownership to close so Fd does not close it again; EINTR counts as success and
  // is neither retried nor reported.
  if (::close(fd.release()) != 0 && errno != EINTR) return last_os_error();
  return ok_status();
}

bool is_dir_at(int dir_fd, const char* name, unsigned char d_type) {
  // d_type from readdir saves a stat; for DT_UNKNOWN, fstatat without following links decides, so
  // a link to a directory counts as a non-directory and is unlinked.
  if (d_type != DT_UNKNOWN) return d_type == DT_DIR;
  struct stat st;
  return ::fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

// Removes the directory `name` in `parent_fd` with its content; returns 0 or an error number.
int remove_tree_at(int parent_fd, const char* name) {
  // O_NOFOLLOW makes a link at `name` fail with ELOOP instead of opening its target.
  const int fd = ::openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    // A link or a file that took the directory's place is removed itself.
    if (e == ELOOP || e == ENOTDIR) return ::unlinkat(parent_fd, name, 0) == 0 ? 0 : errno;
    return e;
  }
  // On success the DIR owns fd and closedir closes it; on failure fd is still ours and is closed
  // here.
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    const int e = errno;
    ::close(fd);
    return e;
  }
  int result = 0;
  for (;;) {
    // readdir returns null both at the end and on error, and only errno, cleared beforehand, tells
    // them apart.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) {
      result = errno;
      break;
    }
    const std::string_view entry_name(entry->d_name);
    if (entry_name == "." || entry_name == "..") continue;
    if (is_dir_at(fd, entry->d_name, entry->d_type)) {
      // Recurses once per nesting level, holding one open directory per level.
      result = remove_tree_at(fd, entry->d_name);
    } else if (::unlinkat(fd, entry->d_name, 0) != 0) {
      result = errno;
    }
    if (result != 0) break;
  }
  ::closedir(dir);
  // The directory itself is removed only after its content is gone; on a failure the remaining
  // entries stay.
  if (result != 0) return result;
  return ::unlinkat(parent_fd, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

// Copies from the current offset of `in` to that of `out` in chunks of up to 1 GiB until
// copy_file_range returns 0.
Result<uint64_t> copy_bytes(int in, int out) {
  uint64_t total = 0;
  bool use_copy_range = true;
  std::vector<char> buf;
  for (;;) {
    if (use_copy_range) {
      const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t{1} << 30, 0);
      if (n > 0) {
        total += static_cast<uint64_t>(n);
        continue;
      }
      if (n == 0) return total;
      if (errno == EINTR) continue;
      // Falls back to read/write only before any byte has moved; the 128 KiB buffer is allocated
      // only then.
      if (total == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ||
                         errno == EPERM)) {
        use_copy_range = false;
        buf.resize(size_t{1} << 17);
        continue;
      }
      return last_os_error();
    }
    const ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_os_error();
    }
    if (n == 0) return total;
    auto written = write_all(out, std::string_view(buf.data(), static_cast<size_t>(n)));
    if (!written) return Error{written.error()};
    total += static_cast<uint64_t>(n);
  }
}

}  // namespace


Result<struct stat> stat_path(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return last_os_error();
  return st;
}

Result<Fd> open_for_read(const std::string& path) { return open_nonblocking(path, O_RDONLY); }

// Example: hint 10 makes the buffer 11 bytes; a read of 10 is short and reaches the hint, so the
// loop ends with len 10. If the file grew and all 11 fill, the buffer grows to min(max(22, 4096),
// cap + 1). Bytes past the returned length are stale.
Result<size_t> read_into(int fd, size_t size_hint, size_t cap, std::string& buffer) {
  const size_t first = std::min(size_hint, cap) + 1;
  if (buffer.size() < first) buffer.resize(first);
  size_t len = 0;
  for (;;) {
    if (len == buffer.size()) {
      // len above cap means cap + 1 bytes were read, the marker that lets the caller see the limit
      // was exceeded.
      if (len > cap) break;
      buffer.resize(std::min(std::max<size_t>(len * 2, 4096), cap + 1));
    }
    const size_t want = buffer.size() - len;
    const ssize_t n = ::read(fd, buffer.data() + len, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_os_error();
    }
    if (n == 0) break;
    len += static_cast<size_t>(n);
    // A short read at or past the size the file had means its end; saves the read that would answer 0.
    if (static_cast<size_t>(n) < want && len >= size_hint && size_hint > 0) break;
  }
  return len;
}

Result<std::string> read_to_end(int fd, size_t size_hint, size_t cap) {
  std::string data;
  auto len = read_into(fd, size_hint, cap, data);
  if (!len) return Error{len.error()};
  // Trims the spare byte and any slack.
  data.resize(*len);
  return data;
}

Result<std::string> read_file(const std::string& path, size_t cap) {
  auto fd = open_for_read(path);
  if (!fd) return Error{fd.error()};
  struct stat st;
  size_t hint = 0;
  // Only a regular file's st_size is used as a hint.
  if (::fstat(fd->get(), &st) == 0 && S_ISREG(st.st_mode)) hint = static_cast<size_t>(st.st_size);
  return read_to_end(fd->get(), hint, cap);
}

Result<std::string> read_text_file(const std::string& path) {
  auto data = read_file(path);
  // Read errors pass through unchanged; only successful reads are checked.
  if (data && !text::is_valid_utf8(*data)) return Error{std::string(kNotUtf8)};
  return data;
}

Status write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_os_error();
    }
    // A partial write drops what was written and retries the rest.
    data.remove_prefix(static_cast<size_t>(n));
  }
  return ok_status();
}

Status write_file(const std::string& path, std::string_view data) {
  // 0666 applies only when the file is created; an existing file keeps its mode.
  auto fd = open_nonblocking(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (!fd) return Error{fd.error()};
  auto written = write_all(fd->get(), data);
  // On a write failure the Fd destructor closes the file and the partial content stays.
  if (!written) return written;
  return close_checked(std::move(*fd));
}

Result<Fd> open_for_append(const std::string& path) {
  return open_nonblocking(path, O_WRONLY | O_APPEND | O_CREAT, 0666);
}

Status create_dir_all(const std::string& path) {
  auto exists_as_dir = [&] {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  };
  // mkdir is tried first; ENOENT means the parent is missing, so the parent chain is made and
  // mkdir retried.
  if (::mkdir(path.c_str(), 0777) == 0) return ok_status();
  int e = errno;
  if (e == ENOENT) {
    const auto parent = parent_of(path);
    // Recursion stops when parent_of gives nothing, an empty string or the path itself.
    if (parent && !parent->empty() && *parent != path) {
      auto made = create_dir_all(*parent);
      if (!made) return made;
      if (::mkdir(path.c_str(), 0777) == 0) return ok_status();
      e = errno;
    }
  }
  // EEXIST is success only when the existing entry is a directory (links followed); this also
  // covers a directory made concurrently.
  if (e == EEXIST && exists_as_dir()) return ok_status();
  return os_error(e);
}

Status create_missing_parent(const std::string& path, std::string& parent) {
  auto p = parent_of(path);
  // A parent that stat can query, of any type, counts as present, so nothing is made; `parent` is
  // set only when creation is attempted.
  if (!p || p->empty() || stat_path(*p)) return ok_status();
  parent = std::move(*p);
  return create_dir_all(parent);
}

Status remove_tree(const std::string& path) {
  // Without trailing slashes, so that a link given as the path is not followed.
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  // AT_FDCWD resolves a relative path from the current directory.
  const int e = remove_tree_at(AT_FDCWD, p.c_str());
  if (e != 0) return os_error(e);
  return ok_status();
}

Result<uint64_t> copy_file(const std::string& src, const std::string& dst) {
  auto in = open_for_read(src);
  if (!in) return Error{in.error()};
  struct stat src_st;
  if (::fstat(in->get(), &src_st) != 0) return last_os_error();
  if (S_ISDIR(src_st.st_mode)) return os_error(EISDIR);
  // FIFOs, devices and sockets are refused.
  if (!S_ISREG(src_st.st_mode)) return Error{"the source is not a regular file"};
  // Opened without truncation first: copying a file onto itself must not empty it.
  auto out = open_nonblocking(dst, O_WRONLY | O_CREAT, src_st.st_mode & 07777);
  if (!out) return Error{out.error()};
  struct stat dst_st;
  if (::fstat(out->get(), &dst_st) != 0) return last_os_error();
  // Equal device and inode catch the same file reached through links, hard links or different
  // spellings.
  if (dst_st.st_dev == src_st.st_dev && dst_st.st_ino == src_st.st_ino) {
    return Error{"the source and the destination are the same file"};
  }
  // Only a regular destination is truncated; a device or FIFO is written without truncation.
  if (S_ISREG(dst_st.st_mode) && ::ftruncate(out->get(), 0) != 0) return last_os_error();
  auto copied = copy_bytes(in->get(), out->get());
  // On a copy failure the partially written destination stays.
  if (!copied) return copied;
  ::fchmod(out->get(), src_st.st_mode & 07777);  // best effort, as a copy keeps the source's permissions
  auto closed = close_checked(std::move(*out));
  if (!closed) return Error{closed.error()};
  return copied;
}

Json modified_json(const struct stat& st) {
  // Example: tv_sec 86400 gives "@86400"; nanoseconds are dropped.
  if (st.st_mtim.tv_sec < 0) return nullptr;
  return "@" + std::to_string(st.st_mtim.tv_sec);
}

}  // namespace zsw::fs
