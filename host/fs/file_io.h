#pragma once
// Whole-file reads and writes, directory creation and tree removal on the
// Unix file calls. Errors are the operating system's description
// (os_error_text). Opening never waits on a FIFO: a FIFO without a peer reads
// as empty and refuses writes.
#include <sys/stat.h>

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "host/core/json.h"
#include "host/core/result.h"
#include "platform/os/unique_fd.h"

namespace zsw::fs {

// Owns a file descriptor.
using Fd = platform::UniqueFd;

// The reason given when bytes read as text are not UTF-8.
inline constexpr std::string_view kNotUtf8 = "stream did not contain valid UTF-8";

// Metadata of the final target of `path` (links followed).
Result<struct stat> stat_path(const std::string& path);

// Opens `path` for reading (links followed) without waiting on a FIFO.
Result<Fd> open_for_read(const std::string& path);

// Reads an open file to its end, but never more than `cap` + 1 bytes, so a
// caller can tell that a file (a device, a growing file) exceeds its limit.
// `size_hint` is the size the file had when it was opened.
Result<std::string> read_to_end(int fd, size_t size_hint,
                                size_t cap = std::numeric_limits<size_t>::max() - 1);

// The same into a buffer that is reused from call to call (it only grows and
// is not cleared); returns the number of bytes read into its front.
Result<size_t> read_into(int fd, size_t size_hint, size_t cap, std::string& buffer);

// The whole file at `path` as bytes.
Result<std::string> read_file(const std::string& path, size_t cap = std::numeric_limits<size_t>::max() - 1);

// The whole file at `path` as strict UTF-8 (a byte-order mark stays); kNotUtf8 otherwise.
Result<std::string> read_text_file(const std::string& path);

// Creates or truncates `path` (links followed, mode kept) and writes `data`.
Status write_file(const std::string& path, std::string_view data);

// Opens `path` for appending, creating the file when missing.
Result<Fd> open_for_append(const std::string& path);

// Writes all of `data`, retrying interrupted writes.
Status write_all(int fd, std::string_view data);

// Creates `path` and every missing directory above it; an existing directory is success.
Status create_dir_all(const std::string& path);

// Creates the parent directory chain of `path` when its parent cannot be
// queried. On failure, `parent` holds the directory that could not be made.
Status create_missing_parent(const std::string& path, std::string& parent);

// Removes a directory and everything in it without following links: a link,
// as `path` or inside the tree, is removed itself. Stops at the first failure.
Status remove_tree(const std::string& path);

// Copies the regular file `src` over `dst` (created or replaced, given the
// source's permission bits); returns the number of bytes copied.
Result<uint64_t> copy_file(const std::string& src, const std::string& dst);

// "@" and whole seconds since 1970 of the last write, or null before 1970.
Json modified_json(const struct stat& st);

}  // namespace zsw::fs
