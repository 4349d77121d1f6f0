/*
 * Front-end file commands built on the file_io functions. Readers resolve the path with realpath,
 * accept only allow-listed extensions of the resolved name, and return text or a byte array as
 * Json. Writers check a size limit before touching the disk and return null on success. Failures
 * become CommandResult errors whose messages carry the path as the caller gave it; resolution
 * failures also name the OS error.
 */
#include "host/fs/frontend_commands.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <memory>

#include "host/fs/file_io.h"
#include "host/fs/paths.h"
#include "host/text/unicode.h"
#include "platform/os/files.h"

namespace zsw::fs {
namespace {

// Limits are inclusive: a size equal to the limit is accepted.
constexpr uint64_t kBytesLimit = 20971520;  // 20 MiB
constexpr uint64_t kChatLimit = 5242880;    // 5 MiB
constexpr uint64_t kWriteLimit = 52428800;  // 50 MiB

// Compared with the lowercased extension, so entries are lowercase; the array size must equal the
// entry count.
constexpr std::array<std::string_view, 24> kReadableExtensions = {
    "md",  "rs",  "ts",  "js",  "py",  "sh",  "txt", "csv",  "log",  "pdf",  "tsx",  "jsx",
    "yml", "css", "sql", "bat", "ps1", "cfg", "ini", "xml", "json", "toml", "yaml", "html",
};

std::string too_large(uint64_t size, uint64_t limit) {
  return "File too large (" + std::to_string(size) + " bytes, limit " + std::to_string(limit) + ")";
}

struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};

// The final absolute path of an existing file whose extension is on the allow-list.
Result<std::string> validate_readable_path(const std::string& path) {
  // realpath resolves links, "." and ".." and relative paths from the current directory, and fails
  // for a missing file; its malloc'd result is released by FreeDeleter.
  std::unique_ptr<char, FreeDeleter> resolved(::realpath(path.c_str(), nullptr));
  if (!resolved) return Error{"Cannot resolve path " + path + ": " + platform::os_error_text(errno)};
  std::string full(resolved.get());
  std::string_view ext = extension_of(full);
  // An extension that is not valid UTF-8 becomes empty, so it is refused with ''.
  if (!text::is_valid_utf8(ext)) ext = {};
  const std::string lower = text::to_lower(ext);
  for (std::string_view allowed : kReadableExtensions) {
    if (lower == allowed) return full;
  }
  // The message shows the lowercased extension; the tests show it is empty for names like
  // "Makefile", ".gitignore" or "trailing.".
  return Error{"File extension '" + lower + "' is not in the allowlist"};
}

// The resolved file's bytes after the size test against `limit`.
Result<std::string> read_limited(const std::string& path, const std::string& resolved, uint64_t limit) {
  // The stat check rejects oversized files before reading them.
  auto st = stat_path(resolved);
  if (!st) return Error{"Cannot stat " + path + ": " + st.error()};
  if (static_cast<uint64_t>(st->st_size) > limit) return Error{too_large(static_cast<uint64_t>(st->st_size), limit)};
  // With cap set to limit, at most limit + 1 bytes are read. Example: a 5 MiB-limited file that
  // grew to 6 MiB stops at 5242881 bytes, and the next check reports that size.
  auto data = read_file(resolved, limit);
  if (!data) return Error{"Failed to read file " + path + ": " + data.error()};
  if (data->size() > limit) return Error{too_large(data->size(), limit)};
  return data;
}

CommandResult as_text(const std::string& path, Result<std::string> data) {
  if (!data) return fail(data.error());
  // The message matches the one read_text_file gives for the same case.
  if (!text::is_valid_utf8(*data)) return fail("Failed to read file " + path + ": " + std::string(kNotUtf8));
  return Json(std::move(*data));
}

CommandResult write_checked(const std::string& path, std::string_view data) {
  auto written = write_file(path, data);
  if (!written) return fail("Failed to write " + path + ": " + written.error());
  return Json(nullptr);
}

}  // namespace

CommandResult read_file_content(const std::string& path) {
  auto resolved = validate_readable_path(path);
  if (!resolved) return fail(resolved.error());
  // No size limit on this path.
  auto text = read_text_file(*resolved);
  if (!text) return fail("Failed to read file " + path + ": " + text.error());
  return Json(std::move(*text));
}

CommandResult read_file_bytes(const std::string& path) {
  auto resolved = validate_readable_path(path);
  if (!resolved) return fail(resolved.error());
  auto data = read_limited(path, *resolved, kBytesLimit);
  if (!data) return fail(data.error());
  Json bytes = Json::array();
  auto& array = bytes.get_ref<Json::array_t&>();
  array.reserve(data->size());
  // Each byte becomes an unsigned number 0–255, in file order.
  for (unsigned char b : *data) array.emplace_back(static_cast<uint64_t>(b));
  return bytes;
}

CommandResult read_text_file_for_chat(const std::string& path) {
  auto resolved = validate_readable_path(path);
  if (!resolved) return fail(resolved.error());
  return as_text(path, read_limited(path, *resolved, kChatLimit));
}

CommandResult write_text_file(const std::string& path, const std::string& contents) {
  // The size check comes before any path check.
  if (contents.size() > kWriteLimit) return fail(too_large(contents.size(), kWriteLimit));
  return write_checked(path, contents);
}

CommandResult write_text_file_with_dirs(const std::string& path, const std::string& contents) {
  if (contents.size() > kWriteLimit) return fail(too_large(contents.size(), kWriteLimit));
  // Only this writer refuses protected system paths.
  if (is_write_protected(path)) return fail("Refusing to write into system path: " + path);
  std::string parent;
  if (auto made = create_missing_parent(path, parent); !made) {
    return fail("Failed to create parent directory " + parent + ": " + made.error());
  }
  return write_checked(path, contents);
}

CommandResult write_binary_file(const std::string& path, const std::vector<uint8_t>& contents) {
  if (contents.size() > kWriteLimit) return fail(too_large(contents.size(), kWriteLimit));
  return write_checked(path, std::string_view(reinterpret_cast<const char*>(contents.data()), contents.size()));
}

}  // namespace zsw::fs
