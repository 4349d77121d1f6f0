#pragma once
// The bookmarks of the user's default Chrome and Edge profiles, flattened into
// one list with a folder path each, read straight from the browsers' files.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/json.h"
#include "host/core/result.h"

namespace zsw::local {

CommandResult read_browser_bookmarks();

struct BrowserBookmark {
  std::string title;
  std::string url;
  std::string folder;
  std::string browser;  // "Chrome" or "Edge"
  bool operator==(const BrowserBookmark&) const = default;
};

Json to_json(const BrowserBookmark& b);

// The directories the bookmark files are found under; unset members are
// unknown. `local_app_data` wins when set (the browsers' Windows layout);
// otherwise the Linux profiles under the configuration directory.
struct BookmarkDirs {
  std::optional<std::string> local_app_data;   // LOCALAPPDATA, when valid UTF-8
  std::optional<std::string> xdg_config_home;  // XDG_CONFIG_HOME, when absolute
  std::optional<std::string> home;
};
BookmarkDirs current_bookmark_dirs();

struct BookmarkSource {
  std::filesystem::path file;
  std::string browser;
};
// Chrome's file, then Edge's; an error when no directory is known.
Result<std::vector<BookmarkSource>> bookmark_sources(const BookmarkDirs& dirs);

// Appends the bookmarks of one file; a missing, unreadable or malformed file
// appends nothing and is no error.
void read_bookmarks_file(const std::filesystem::path& file, std::string_view browser,
                         std::vector<BrowserBookmark>& out);
// Appends the bookmarks of a node and its descendants; `folder` is the path
// of the node's parent.
void walk_bookmark_node(const Json& node, const std::string& folder, std::string_view browser,
                        std::vector<BrowserBookmark>& out);
// Keeps the first bookmark of each URL (exact text), in order.
void dedupe_bookmarks(std::vector<BrowserBookmark>& list);

}  // namespace zsw::local
