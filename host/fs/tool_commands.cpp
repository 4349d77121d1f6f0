/*
 * Implements the file-system tool commands. Each command first passes every path it gets, both
 * ends for move and copy, to refuse_protected and returns that refusal before any disk access. The
 * rest calls file helpers and turns their failures into messages made of a fixed prefix plus the
 * helper's error text. Success answers JSON null, except read (the text), copy (what copy_file
 * returns) and get_info (a FileInfo object); done() is the Status-to-null-or-failure step shared
 * by the writers.
 */
#include "host/fs/tool_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#include "host/fs/file_io.h"
#include "host/fs/paths.h"
#include "host/text/unicode.h"
#include "platform/os/files.h"

namespace zsw::fs {
namespace {

// The read limit is inclusive: 20971520 bytes pass, 20971521 fail.
constexpr uint64_t kReadLimit = 20971520;   // 20 MiB
// Inclusive as well: 52428800 bytes are written, one more is refused.
constexpr uint64_t kWriteLimit = 52428800;  // 50 MiB

CommandResult done(const Status& status, const std::string& prefix) {
  if (!status) return fail(prefix + status.error());
  return Json(nullptr);
}

// The number of non-overlapping occurrences of `needle`; the empty text occurs
// at every character boundary. `first` receives the offset of the first one.
uint64_t count_occurrences(std::string_view hay, std::string_view needle, size_t& first) {
  // Set first so `first` is defined even for an empty needle, where no search runs.
  first = 0;
  // "blåbær" has 6 code points and so 7 boundaries; only an empty text gives a count of 1, so an
  // empty old_text can only edit an empty file.
  if (needle.empty()) return text::count_code_points(hay) + 1;
  uint64_t count = 0;
  size_t pos = hay.find(needle);
  first = pos;
  while (pos != std::string_view::npos) {
    ++count;
    // The search resumes after the whole match: "aa" in "aaaa" counts 2, "aaa" counts 1.
    pos = hay.find(needle, pos + needle.size());
  }
  return count;
}

// A FileInfo of the final target (links followed, so it is never a link
// itself); `st` null describes a missing path. Directories report size 0.
Json file_info(const std::string& path, const struct stat* st) {
  const bool is_dir = st && S_ISDIR(st->st_mode);
  Json info = Json::object();
  info["path"] = path;
  info["exists"] = st != nullptr;
  info["is_dir"] = is_dir;
  info["is_file"] = st && !is_dir;
  info["size"] = st && !is_dir ? static_cast<uint64_t>(st->st_size) : uint64_t{0};
  info["modified"] = st ? modified_json(*st) : Json(nullptr);
  // Read-only means no write bit for owner, group or others; a missing path reports false.
  info["readonly"] = st && (st->st_mode & 0222) == 0;
  return info;
}

}  // namespace

CommandResult fs_read_file(const std::string& path) {
  if (auto refused = refuse_protected(path)) return *refused;
  // Stat first, so an oversized file is refused from its size alone without reading it.
  auto st = stat_path(path);
  if (!st) return fail("Cannot stat " + path + ": " + st.error());
  const auto size = static_cast<uint64_t>(st->st_size);
  if (size > kReadLimit) {
    return fail("File too large (" + std::to_string(size) + " bytes, limit " + std::to_string(kReadLimit) + ")");
  }
  auto data = read_file(path, kReadLimit);
  if (!data) return fail("Failed to read " + path + ": " + data.error());
  // A device or a file that grew past the limit since the size test.
  if (data->size() > kReadLimit) {
    return fail("File too large (" + std::to_string(data->size()) + " bytes, limit " +
                std::to_string(kReadLimit) + ")");
  }
  // The bytes are returned as read, byte order mark and carriage returns included.
  if (!text::is_valid_utf8(*data)) return fail("Failed to read " + path + ": " + std::string(kNotUtf8));
  return Json(std::move(*data));
}

CommandResult fs_write_file(const std::string& path, const std::string& contents) {
  if (auto refused = refuse_protected(path)) return *refused;
  // Before any parent is made, so an oversized write leaves nothing behind.
  if (contents.size() > kWriteLimit) return fail("Content too large (" + std::to_string(contents.size()) + " bytes)");
  std::string parent;
  if (auto made = create_missing_parent(path, parent); !made) return fail("Failed to create parent dir: " + made.error());
  return done(write_file(path, contents), "Failed to write " + path + ": ");
}

CommandResult fs_append_file(const std::string& path, const std::string& contents) {
  if (auto refused = refuse_protected(path)) return *refused;
  // Unlike fs_write_file, no missing parent directories are created here.
  auto fd = open_for_append(path);
  if (!fd) return fail("Failed to open " + path + ": " + fd.error());
  return done(write_all(fd->get(), contents), "Failed to append: ");
}

CommandResult fs_edit_block(const std::string& path, const std::string& old_text, const std::string& new_text) {
  if (auto refused = refuse_protected(path)) return *refused;
  auto text = read_text_file(path);
  if (!text) return fail("Failed to read " + path + ": " + text.error());
  size_t first = 0;
  const uint64_t count = count_occurrences(*text, old_text, first);
  if (count == 0) return fail("old_text not found in " + path);
  // Only a unique occurrence is replaced; the file is left unchanged otherwise.
  if (count > 1) {
    return fail("old_text occurs " + std::to_string(count) + " times in " + path + " — make it more specific");
  }
  std::string edited;
  // count is 1 here, so old_text lies within the text and the subtraction cannot wrap.
  edited.reserve(text->size() - old_text.size() + new_text.size());
  edited.append(*text, 0, first).append(new_text).append(*text, first + old_text.size());
  return done(write_file(path, edited), "Failed to write " + path + ": ");
}

CommandResult fs_delete_path(const std::string& path) {
  if (auto refused = refuse_protected(path)) return *refused;
  auto st = stat_path(path);
  if (!st) return fail("Cannot stat " + path + ": " + st.error());
  if (S_ISDIR(st->st_mode)) return done(remove_tree(path), "Failed to remove dir " + path + ": ");
  // unlink removes a link itself, never its target; errno is read right away, before anything else
  // can change it.
  if (::unlink(path.c_str()) != 0) {
    return fail("Failed to remove file " + path + ": " + platform::os_error_text(errno));
  }
  return Json(nullptr);
}

CommandResult fs_create_directory(const std::string& path) {
  if (auto refused = refuse_protected(path)) return *refused;
  return done(create_dir_all(path), "Failed to create " + path + ": ");
}

CommandResult fs_move(const std::string& src, const std::string& dst) {
  if (auto refused = refuse_protected(src)) return *refused;
  if (auto refused = refuse_protected(dst)) return *refused;
  // rename replaces an existing destination file and also moves directories.
  if (::rename(src.c_str(), dst.c_str()) != 0) {
    return fail("Failed to move " + src + " → " + dst + ": " + platform::os_error_text(errno));
  }
  return Json(nullptr);
}

CommandResult fs_copy(const std::string& src, const std::string& dst) {
  if (auto refused = refuse_protected(src)) return *refused;
  if (auto refused = refuse_protected(dst)) return *refused;
  auto copied = copy_file(src, dst);
  if (!copied) return fail("Failed to copy " + src + " → " + dst + ": " + copied.error());
  // The value copy_file returns, which the tests compare with the number of bytes copied.
  return Json(*copied);
}

CommandResult fs_get_info(const std::string& path) {
  if (auto refused = refuse_protected(path)) return *refused;
  // A path whose metadata cannot be read is described as missing; that is no error.
  auto st = stat_path(path);
  return file_info(path, st ? &*st : nullptr);
}

}  // namespace zsw::fs
