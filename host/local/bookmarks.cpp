/*
 * Reads the bookmark files of the default Chrome and Edge profiles and returns them as one JSON
 * array of title, URL, folder path and browser. read_browser_bookmarks takes the directories from
 * the environment and turns them into a Chrome path, then an Edge path. It has read_bookmarks_file
 * append each file's entries in that order, parsing under a depth guard and walking the three
 * roots recursively. dedupe_bookmarks then keeps the first entry of each exact URL, so Chrome's
 * copy wins over Edge's. A file that cannot be read or parsed adds nothing and does not fail the
 * command.
 */
#include "host/local/bookmarks.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unordered_set>

#include "host/text/unicode.h"
#include "platform/os/files.h"
#include "platform/os/xdg.h"

namespace zsw::local {
namespace {

// Deeper documents count as malformed: the walk recurses once per folder
// level, and no browser writes trees anywhere near this deep.
constexpr int kMaxJsonDepth = 128;

// Thrown from the parse callback to abandon parsing. It is a type of its own so it is never
// mistaken for the JSON library's exceptions, and only parse_document catches it.
struct TooDeep {};

// An unset variable and one that is not UTF-8 both give nullopt, so callers treat them alike as
// unknown.
std::optional<std::string> env_text(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !text::is_valid_utf8(v)) return std::nullopt;
  return std::string(v);
}

// The home directory as text; one that is not UTF-8 counts as unknown.
std::optional<std::string> home_dir() {
  auto h = platform::home_dir();
  if (!h || !text::is_valid_utf8(*h)) return std::nullopt;
  return *h;
}

std::optional<Json> parse_document(const std::string& text) {
  // The JSON reader would skip a byte-order mark; the files never carry one,
  // so a file with one is as broken as any other that is not plain JSON.
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  // The callback sees each opening of an object or array at its nesting depth and throws once that
  // reaches kMaxJsonDepth. Each folder level costs two depths, the folder object and its children
  // array, so 60 levels (about 120 depths) pass and 100 levels fail.
  auto depth_guard = [](int depth, Json::parse_event_t event, Json&) {
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= kMaxJsonDepth) {
      throw TooDeep{};
    }
    // Returning true keeps every parsed value; the callback only guards depth.
    return true;
  };
  try {
    return Json::parse(text, depth_guard);
  } catch (const Json::exception&) {
    return std::nullopt;
  } catch (const TooDeep&) {
    return std::nullopt;
  }
}

// A missing or non-string member reads as empty, so a folder named 7 adds an empty path segment.
std::string string_member(const Json& node, const char* name) {
  auto it = node.find(name);
  if (it == node.end() || !it->is_string()) return "";
  return it->get<std::string>();
}

}  // namespace

Json to_json(const BrowserBookmark& b) {
  return Json{{"title", b.title}, {"url", b.url}, {"folder", b.folder}, {"browser", b.browser}};
}

BookmarkDirs current_bookmark_dirs() {
  BookmarkDirs dirs;
  dirs.local_app_data = env_text("LOCALAPPDATA");
  // A relative XDG_CONFIG_HOME is dropped, which makes bookmark_sources fall back to HOME/.config.
  if (auto x = env_text("XDG_CONFIG_HOME"); x && x->starts_with('/')) dirs.xdg_config_home = x;
  dirs.home = home_dir();
  return dirs;
}

Result<std::vector<BookmarkSource>> bookmark_sources(const BookmarkDirs& dirs) {
  namespace fs = std::filesystem;
  // Whenever LOCALAPPDATA is set it decides alone, giving the Windows layout under User
  // Data/Default.
  if (dirs.local_app_data) {
    fs::path base(*dirs.local_app_data);
    return std::vector<BookmarkSource>{{base / "Google/Chrome/User Data/Default/Bookmarks", "Chrome"},
                                       {base / "Microsoft/Edge/User Data/Default/Bookmarks", "Edge"}};
  }
  fs::path config;
  if (dirs.xdg_config_home) config = *dirs.xdg_config_home;
  else if (dirs.home) config = fs::path(*dirs.home) / ".config";
  else return Error{"LOCALAPPDATA env var not set"};
  return std::vector<BookmarkSource>{{config / "google-chrome/Default/Bookmarks", "Chrome"},
                                     {config / "microsoft-edge/Default/Bookmarks", "Edge"}};
}

void walk_bookmark_node(const Json& node, const std::string& folder, std::string_view browser,
                        std::vector<BrowserBookmark>& out) {
  // Non-objects, nodes without a string type and types other than folder and url (such as
  // separator) add nothing.
  if (!node.is_object()) return;
  auto type = node.find("type");
  if (type == node.end() || !type->is_string()) return;
  const std::string& t = type->get_ref<const std::string&>();
  if (t == "folder") {
    // The folder's own path extends its parent's: "Bookmarks bar" plus a folder named Bar gives
    // "Bookmarks bar / Bar", and a missing name gives "Bookmarks bar / ".
    std::string path = folder + " / " + string_member(node, "name");
    auto children = node.find("children");
    // A folder whose children are missing or not an array adds nothing.
    if (children == node.end() || !children->is_array()) return;
    for (const Json& child : *children) walk_bookmark_node(child, path, browser, out);
  } else if (t == "url") {
    std::string url = string_member(node, "url");
    if (!url.starts_with("http://") && !url.starts_with("https://")) return;
    std::string name = string_member(node, "name");
    // An empty or missing name falls back to the URL as the title; the entry's folder is the
    // parent's path.
    out.push_back({name.empty() ? url : std::move(name), url, folder, std::string(browser)});
  }
}

void read_bookmarks_file(const std::filesystem::path& file, std::string_view browser,
                         std::vector<BrowserBookmark>& out) {
  // Roots are visited in this fixed order, and each label becomes the first path segment of
  // everything under that root.
  static constexpr std::array<std::pair<const char*, const char*>, 3> kRoots = {{
      {"bookmark_bar", "Bookmarks bar"},
      {"other", "Other bookmarks"},
      {"synced", "Mobile bookmarks"},
  }};
  auto text = platform::read_whole_file(file.string());
  // A missing file and a file that is not UTF-8 both return with nothing appended.
  if (!text || !text::is_valid_utf8(*text)) return;
  auto doc = parse_document(*text);
  if (!doc || !doc->is_object()) return;
  auto roots = doc->find("roots");
  if (roots == doc->end() || !roots->is_object()) return;
  for (const auto& [member, label] : kRoots) {
    auto root = roots->find(member);
    if (root != roots->end()) walk_bookmark_node(*root, label, browser, out);
  }
}

// Compacts in place: the first entry of each URL moves down to index kept, later repeats are
// skipped, and the tail is cut off. Matching is exact, so URLs that differ in case or in a
// trailing slash both stay.
void dedupe_bookmarks(std::vector<BrowserBookmark>& list) {
  std::unordered_set<std::string> seen;
  size_t kept = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!seen.insert(list[i].url).second) continue;
    if (kept != i) list[kept] = std::move(list[i]);
    ++kept;
  }
  list.resize(kept);
}

CommandResult read_browser_bookmarks() {
  auto sources = bookmark_sources(current_bookmark_dirs());
  if (!sources) return fail(sources.error());
  std::vector<BrowserBookmark> list;
  // Sources come in Chrome-then-Edge order, so dedupe keeps Chrome's title and folder for a URL
  // found in both.
  for (const auto& s : *sources) read_bookmarks_file(s.file, s.browser, list);
  dedupe_bookmarks(list);
  Json result = Json::array();
  for (const auto& b : list) result.push_back(to_json(b));
  return result;
}

}  // namespace zsw::local
