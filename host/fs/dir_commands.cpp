#include "host/fs/dir_commands.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "host/fs/file_io.h"
#include "host/fs/line_search.h"
#include "host/fs/paths.h"
#include "host/text/unicode.h"
#include "platform/os/files.h"

namespace zsw::fs {
namespace {

constexpr size_t kListingCap = 5000;
constexpr uint32_t kSearchDepthEnd = 7;  // directories at depths 0..6 are read
constexpr uint64_t kContentFileLimit = 5242880;  // 5 MiB
constexpr size_t kContentChars = 300;

struct DirCloser {
  void operator()(DIR* d) const { ::closedir(d); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

bool is_dot_entry(std::string_view name) { return name == "." || name == ".."; }

// Opens the directory `name` (relative to `at_fd`) for enumeration. Below the
// starting directory nothing is opened through a link, even one that took a
// directory's place after it was enumerated.
DirPtr open_dir_at(int at_fd, const char* name, bool follow_link) {
  const int fd = ::openat(at_fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW));
  if (fd < 0) return nullptr;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    const int e = errno;
    ::close(fd);
    errno = e;
  }
  return DirPtr(d);
}

// A path as text: the OS bytes themselves when they are UTF-8, otherwise a
// copy with U+FFFD for what is not, kept in `storage`.
const std::string& path_as_text(const std::string& path, std::string& storage) {
  if (text::is_valid_utf8(path)) return path;
  storage = text::to_utf8_lossy(path);
  return storage;
}

enum class Kind { Directory, Regular, Other };

// The entry's own type (links are not followed); Other when it cannot be told.
Kind kind_of(DIR* dir, const dirent* e) {
  unsigned char type = e->d_type;
  if (type == DT_UNKNOWN) {
    struct stat st;
    if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return Kind::Other;
    if (S_ISDIR(st.st_mode)) return Kind::Directory;
    return S_ISREG(st.st_mode) ? Kind::Regular : Kind::Other;
  }
  if (type == DT_DIR) return Kind::Directory;
  return type == DT_REG ? Kind::Regular : Kind::Other;
}

// The lower-cased extension of a name, empty when it has none or it is not UTF-8.
std::string lowered_extension(std::string_view name) {
  const std::string_view ext = extension_of(name);
  return text::is_valid_utf8(ext) ? text::to_lower(ext) : std::string();
}

std::vector<std::string> lowercase_extensions(const std::vector<std::string>& extensions) {
  std::vector<std::string> out;
  out.reserve(extensions.size());
  for (const auto& e : extensions) out.push_back(text::to_lower(e));
  return out;
}

// A DirEntry: the entry's own metadata (a link describes itself); directories report size 0.
Json dir_entry(const std::string& name, const std::string& path_text, const struct stat& st) {
  const bool is_dir = S_ISDIR(st.st_mode);
  Json entry = Json::object();
  entry.get_ref<Json::object_t&>().reserve(5);
  entry["name"] = text::to_utf8_lossy(name);
  entry["path"] = path_text;
  entry["is_dir"] = is_dir;
  entry["size"] = is_dir ? uint64_t{0} : static_cast<uint64_t>(st.st_size);
  entry["modified"] = modified_json(st);
  return entry;
}

// A ContentMatch: the line cut to its first 300 characters.
Json content_match(const std::string& path_text, uint32_t line, std::string_view content) {
  Json match = Json::object();
  match.get_ref<Json::object_t&>().reserve(3);
  match["path"] = path_text;
  match["line"] = line;
  match["content"] = std::string(text::first_code_points(content, kContentChars));
  return match;
}

struct Listing {
  bool recursive;
  uint32_t max_depth;
  Json& list;
};

// Lists `dir` (OS bytes) into the listing, depth first; only a failure to open `dir` is an error.
Status collect_dir_entries(const std::string& dir, const Listing& how, uint32_t depth) {
  auto& list = how.list.get_ref<Json::array_t&>();
  if (list.size() >= kListingCap) return ok_status();
  struct Item {
    std::string name;
    struct stat st;
  };
  std::vector<Item> items;
  {
    DirPtr d(open_dir_at(AT_FDCWD, dir.c_str(), depth == 0));
    if (!d) {
      return Error{"Cannot read directory " + text::to_utf8_lossy(dir) + ": " + platform::os_error_text(errno)};
    }
    // Entries past the cap could never be listed, so they are not read.
    const size_t room = kListingCap - list.size();
    while (items.size() < room) {
      const dirent* e = ::readdir(d.get());
      if (!e) break;
      if (is_dot_entry(e->d_name)) continue;
      Item item{e->d_name, {}};
      if (::fstatat(::dirfd(d.get()), e->d_name, &item.st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      items.push_back(std::move(item));
    }
  }
  for (const Item& item : items) {
    if (list.size() >= kListingCap) break;
    const std::string path = join_path(dir, item.name);
    std::string storage;
    const std::string& path_text = path_as_text(path, storage);
    const bool is_dir = S_ISDIR(item.st.st_mode);
    list.push_back(dir_entry(item.name, path_text, item.st));
    if (how.recursive && depth < how.max_depth && is_dir && !is_system_protected(path_text)) {
      (void)collect_dir_entries(path, how, depth + 1);  // an unreadable subdirectory is listed, not its content
    }
  }
  return ok_status();
}

// The walk of the two searches: directories at depths 0 to 6, depth first,
// each entry visited before the walk descends into it, no link entered,
// protected entries skipped, and a stop as soon as the search is full.
template <class Search>
void walk_search(const Search& search, int at_fd, const char* name, const std::string& dir, uint32_t depth) {
  if (depth >= kSearchDepthEnd || search.full()) return;
  DirPtr d(open_dir_at(at_fd, name, depth == 0));
  if (!d) return;
  while (const dirent* e = ::readdir(d.get())) {
    if (search.full()) return;
    if (is_dot_entry(e->d_name)) continue;
    const std::string path = join_path(dir, e->d_name);
    std::string storage;
    const std::string& path_text = path_as_text(path, storage);
    if (is_system_protected(path_text)) continue;
    const Kind kind = kind_of(d.get(), e);
    search.visit(d.get(), e, kind, path_text);
    if (kind == Kind::Directory) walk_search(search, ::dirfd(d.get()), e->d_name, path, depth + 1);
  }
}

struct NameSearch {
  const std::string& pattern;
  Json::array_t& list;
  size_t max_results;

  bool full() const { return list.size() >= max_results; }

  void visit(DIR*, const dirent* e, Kind, const std::string& path_text) const {
    if (text::to_lower(text::to_utf8_lossy(e->d_name)).find(pattern) != std::string::npos) {
      list.emplace_back(path_text);
    }
  }
};

struct ContentSearch {
  const std::string& query;
  const std::optional<std::vector<std::string>>& filter;
  Json::array_t& list;
  size_t max_results;

  // Reused from file to file.
  mutable std::string data{};
  mutable std::string lowered{};

  bool full() const { return list.size() >= max_results; }

  bool admits(std::string_view name) const {
    if (!filter) return true;
    const std::string ext = lowered_extension(name);
    for (const auto& f : *filter) {
      if (f == ext) return true;
    }
    return false;
  }

  // The file's text when it is a regular file of at most 5 MiB in strict UTF-8.
  std::optional<std::string_view> read_candidate(DIR* dir, const char* name) const {
    // No link is followed and no FIFO waited on, even if the entry changed since it was enumerated.
    Fd fd(::openat(::dirfd(dir), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) return std::nullopt;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    if (static_cast<uint64_t>(st.st_size) > kContentFileLimit) return std::nullopt;
    auto len = read_into(fd.get(), static_cast<size_t>(st.st_size), kContentFileLimit, data);
    if (!len || *len > kContentFileLimit) return std::nullopt;
    const std::string_view text(data.data(), *len);
    if (!text::is_valid_utf8(text)) return std::nullopt;
    return text;
  }

  void search_file(const std::string& path_text, std::string_view text) const {
    for_each_matching_line(text, query, [&](uint32_t number, std::string_view line) {
      list.push_back(content_match(path_text, number, line));
      return !full();
    }, lowered);
  }

  void visit(DIR* dir, const dirent* e, Kind kind, const std::string& path_text) const {
    // Links, FIFOs, sockets and devices are never read.
    if (kind != Kind::Regular || !admits(e->d_name)) return;
    if (auto text = read_candidate(dir, e->d_name)) search_file(path_text, *text);
  }
};

void collect_name_matches(const std::string& dir, const std::string& lowered_pattern, Json::array_t& list,
                          size_t max_results) {
  walk_search(NameSearch{lowered_pattern, list, max_results}, AT_FDCWD, dir.c_str(), dir, 0);
}

void collect_content_matches(const std::string& dir, const std::string& lowered_query,
                             const std::optional<std::vector<std::string>>& filter, Json::array_t& list,
                             size_t max_results) {
  walk_search(ContentSearch{lowered_query, filter, list, max_results}, AT_FDCWD, dir.c_str(), dir, 0);
}

}  // namespace

CommandResult fs_list_directory(const std::string& path, std::optional<bool> recursive,
                                std::optional<uint32_t> max_depth) {
  if (auto refused = refuse_protected(path)) return *refused;
  const bool rec = recursive.value_or(false);
  Json list = Json::array();
  const Listing how{rec, max_depth.value_or(rec ? 5 : 1), list};
  auto listed = collect_dir_entries(path, how, 0);
  if (!listed) return fail(listed.error());
  return list;
}

CommandResult fs_search_files(const std::string& root, const std::string& pattern,
                              std::optional<uint32_t> max_results) {
  if (auto refused = refuse_protected(root)) return *refused;
  Json list = Json::array();
  const std::string lowered_pattern = text::to_lower(pattern);
  collect_name_matches(root, lowered_pattern, list.get_ref<Json::array_t&>(), max_results.value_or(200));
  return list;
}

CommandResult fs_search_content(const std::string& root, const std::string& query,
                                std::optional<uint32_t> max_results,
                                const std::optional<std::vector<std::string>>& extensions) {
  if (auto refused = refuse_protected(root)) return *refused;
  std::optional<std::vector<std::string>> filter;
  if (extensions) filter = lowercase_extensions(*extensions);
  const std::string lowered_query = text::to_lower(query);
  Json list = Json::array();
  collect_content_matches(root, lowered_query, filter, list.get_ref<Json::array_t&>(), max_results.value_or(100));
  return list;
}

}  // namespace zsw::fs
