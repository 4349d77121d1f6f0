/*
 * Tests the bookmark reader from tree walking up to the full command. Helpers build folder and url
 * nodes and serialize a browser-style file holding the roots. Tables of cases then check
 * walk_bookmark_node, dedupe_bookmarks, read_bookmarks_file and bookmark_sources. Environment
 * tests set LOCALAPPDATA, XDG_CONFIG_HOME and HOME through ScopedEnv, and the last test lays out
 * files under a temporary LOCALAPPDATA to show Chrome's entries winning over Edge's duplicates.
 */
#include "host/local/bookmarks.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "host/testing/temp_dir.h"

namespace zsw::local {
namespace {

using zsw::testing::ScopedEnv;
using zsw::testing::TempDir;

// Writes the file under the directory, making its parents.
std::string write(const TempDir& dir, const std::string& rel, const std::string& bytes) {
  std::filesystem::path p = dir / rel;
  std::filesystem::create_directories(p.parent_path());
  // Binary mode writes the bytes unchanged, so the byte-order mark and non-UTF-8 cases reach the
  // reader exactly as given.
  std::ofstream(p, std::ios::binary) << bytes;
  return p.string();
}

Json folder(const char* name, Json children) {
  return Json{{"type", "folder"}, {"name", name}, {"children", std::move(children)}};
}
Json url(const char* name, const char* u) { return Json{{"type", "url"}, {"name", name}, {"url", u}}; }

// bookmark_bar is always written, while other and synced are added only when given, so a file can
// lack them. The checksum and version members only make the file look like a browser's; the reader
// ignores them.
std::string bookmarks_file(Json bar, Json other = nullptr, Json synced = nullptr) {
  Json roots = Json::object();
  roots["bookmark_bar"] = std::move(bar);
  if (!other.is_null()) roots["other"] = std::move(other);
  if (!synced.is_null()) roots["synced"] = std::move(synced);
  return Json{{"checksum", "x"}, {"roots", roots}, {"version", 1}}.dump();
}

// Walks the node as if it hung directly under the bar label, so every expected folder path starts
// with "Bookmarks bar" followed by the node's own name.
std::vector<BrowserBookmark> walk(const Json& node) {
  std::vector<BrowserBookmark> out;
  walk_bookmark_node(node, "Bookmarks bar", "Chrome", out);
  return out;
}

TEST(BookmarkWalk, BuildsFolderPathsAndKeepsOnlyHttpUrls) {
  struct Case {
    const char* what;
    Json node;
    std::vector<BrowserBookmark> expected;
  };
  // The first case repeats "Bookmarks bar" because the walked root's own name is appended after
  // the label passed in.
  const Case cases[] = {
      {"root name follows the label",
       folder("Bookmarks bar", {url("A", "https://a.example/"),
                                folder("Work", {url("B", "http://b.example/x")})}),
       {{"A", "https://a.example/", "Bookmarks bar / Bookmarks bar", "Chrome"},
        {"B", "http://b.example/x", "Bookmarks bar / Bookmarks bar / Work", "Chrome"}}},
      {"nameless folder adds an empty segment",
       folder("Bar", {Json{{"type", "folder"}, {"children", {url("C", "https://c.example/")}}}}),
       {{"C", "https://c.example/", "Bookmarks bar / Bar / ", "Chrome"}}},
      {"non-string folder name counts as empty",
       folder("Bar", {Json{{"type", "folder"}, {"name", 7}, {"children", {url("C", "https://c.example/")}}}}),
       {{"C", "https://c.example/", "Bookmarks bar / Bar / ", "Chrome"}}},
      {"empty or missing name takes the URL",
       folder("Bar", {url("", "https://e.example/"), Json{{"type", "url"}, {"url", "https://m.example/"}}}),
       {{"https://e.example/", "https://e.example/", "Bookmarks bar / Bar", "Chrome"},
        {"https://m.example/", "https://m.example/", "Bookmarks bar / Bar", "Chrome"}}},
      {"other schemes, upper case and non-string URLs are dropped",
       folder("Bar", {url("up", "HTTPS://a.example/"), url("file", "file:///etc/passwd"),
                      url("js", "javascript:alert(1)"), url("internal", "chrome://settings"),
                      Json{{"type", "url"}, {"name", "n"}, {"url", 5}}, url("ok", "https://ok.example/")}),
       {{"ok", "https://ok.example/", "Bookmarks bar / Bar", "Chrome"}}},
      {"nodes without a string type, unknown types and non-objects are ignored",
       folder("Bar", {Json{{"name", "x"}, {"url", "https://x.example/"}},
                      Json{{"type", 1}, {"url", "https://x.example/"}},
                      Json{{"type", "separator"}, {"url", "https://x.example/"}}, Json("https://x.example/"),
                      Json{{"type", "folder"}, {"name", "no children"}},
                      Json{{"type", "folder"}, {"name", "bad children"}, {"children", {{"a", 1}}}},
                      url("ok", "https://ok.example/")}),
       {{"ok", "https://ok.example/", "Bookmarks bar / Bar", "Chrome"}}},
      {"a url node as root lies directly under the label", url("R", "https://r.example/"),
       {{"R", "https://r.example/", "Bookmarks bar", "Chrome"}}},
  };
  // The message names the case that failed.
  for (const auto& c : cases) EXPECT_EQ(walk(c.node), c.expected) << c.what;
}

TEST(BookmarkDedupe, KeepsFirstOfEachExactUrlInOrder) {
  // Titles are numbered to make the kept order visible: 3 and 6 repeat earlier URLs exactly and
  // go, while 4 differs in case and 5 lacks the trailing slash, so both stay.
  std::vector<BrowserBookmark> list = {
      {"1", "https://a.example/", "f", "Chrome"}, {"2", "https://b.example/", "f", "Chrome"},
      {"3", "https://a.example/", "g", "Chrome"}, {"4", "https://A.example/", "f", "Edge"},
      {"5", "https://a.example", "f", "Edge"},    {"6", "https://b.example/", "f", "Edge"},
  };
  dedupe_bookmarks(list);
  std::vector<std::string> titles;
  for (const auto& b : list) titles.push_back(b.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"1", "2", "4", "5"}));
}

TEST(BookmarkFile, ReadsRootsInOrderAndSkipsBrokenFiles) {
  TempDir dir;
  auto good = write(dir, "good", bookmarks_file(folder("Bar", {url("A", "https://a.example/")}),
                                               folder("Other", {url("B", "https://b.example/")}),
                                               folder("Mobile", {url("C", "https://c.example/")})));
  std::vector<BrowserBookmark> out;
  // Each root's label heads its entries' paths, and the browser name is whatever the caller
  // passed.
  read_bookmarks_file(good, "Edge", out);
  EXPECT_EQ(out, (std::vector<BrowserBookmark>{{"A", "https://a.example/", "Bookmarks bar / Bar", "Edge"},
                                               {"B", "https://b.example/", "Other bookmarks / Other", "Edge"},
                                               {"C", "https://c.example/", "Mobile bookmarks / Mobile", "Edge"}}));

  // Each folder level nests two JSON values (the folder and its children).
  auto chain = [](int levels) {
    Json node = url("deep", "https://deep.example/");
    // Each pass wraps the previous node in one more folder, so the URL ends up under the given
    // number of folders.
    for (int i = 0; i < levels; ++i) node = folder("f", {node});
    return bookmarks_file(node);
  };
  std::vector<BrowserBookmark> deep_ok;
  // 60 folder levels plus the document's own nesting stay under the depth limit, so the single URL
  // comes through.
  read_bookmarks_file(write(dir, "deep-ok", chain(60)), "Chrome", deep_ok);
  EXPECT_EQ(deep_ok.size(), 1u);
  // Every broken file must append nothing. The "not UTF-8" bytes would parse as JSON syntax but
  // are refused by the UTF-8 check before parsing.
  const std::pair<const char*, std::string> broken[] = {
      {"byte-order mark", "\xEF\xBB\xBF" + bookmarks_file(folder("Bar", {url("A", "https://a.example/")}))},
      {"not JSON", "{\"roots\": "},
      {"not UTF-8", "{\"roots\":{\"bookmark_bar\":{\"type\":\"url\",\"name\":\"\xff\",\"url\":\"https://a/\"}}}"},
      {"no roots", "{\"version\": 1}"},
      {"not an object", "[1, 2]"},
      {"roots not an object", "{\"roots\": [1]}"},
      {"nested too deep", chain(100)},
  };
  for (const auto& [what, bytes] : broken) {
    std::vector<BrowserBookmark> none;
    read_bookmarks_file(write(dir, what, bytes), "Chrome", none);
    EXPECT_TRUE(none.empty()) << what;
  }
  std::vector<BrowserBookmark> none;
  // A path that does not exist is treated like a broken file.
  read_bookmarks_file(dir / "missing", "Chrome", none);
  EXPECT_TRUE(none.empty());
}

TEST(BookmarkSources, LocalAppDataThenConfigHomeThenHome) {
  struct Case {
    BookmarkDirs dirs;
    std::optional<std::pair<std::string, std::string>> expected;  // Chrome, Edge; none: error
  };
  // Each case drops one more directory. With LOCALAPPDATA set the others are ignored; without it
  // XDG_CONFIG_HOME is used as it is; then HOME gets .config appended; with none the call fails.
  const Case cases[] = {
      {{"/w/Local", "/x", "/h"},
       {{"/w/Local/Google/Chrome/User Data/Default/Bookmarks", "/w/Local/Microsoft/Edge/User Data/Default/Bookmarks"}}},
      {{std::nullopt, "/x", "/h"}, {{"/x/google-chrome/Default/Bookmarks", "/x/microsoft-edge/Default/Bookmarks"}}},
      {{std::nullopt, std::nullopt, "/h"},
       {{"/h/.config/google-chrome/Default/Bookmarks", "/h/.config/microsoft-edge/Default/Bookmarks"}}},
      {{std::nullopt, std::nullopt, std::nullopt}, std::nullopt},
  };
  for (const auto& c : cases) {
    auto s = bookmark_sources(c.dirs);
    if (!c.expected) {
      ASSERT_FALSE(s.ok());
      EXPECT_EQ(s.error(), "LOCALAPPDATA env var not set");
      continue;
    }
    ASSERT_TRUE(s.ok());
    // The same two sources, Chrome first, come back on every successful path.
    ASSERT_EQ(s->size(), 2u);
    EXPECT_EQ((*s)[0].file, c.expected->first);
    EXPECT_EQ((*s)[0].browser, "Chrome");
    EXPECT_EQ((*s)[1].file, c.expected->second);
    EXPECT_EQ((*s)[1].browser, "Edge");
  }
}

TEST(BookmarkSources, ReadsTheEnvironment) {
  ScopedEnv lad("LOCALAPPDATA", "\xff");            // not UTF-8: as if unset
  ScopedEnv xdg("XDG_CONFIG_HOME", "relative/dir");  // relative: ignored
  ScopedEnv home("HOME", "/home/someone");
  auto dirs = current_bookmark_dirs();
  EXPECT_FALSE(dirs.local_app_data);
  EXPECT_FALSE(dirs.xdg_config_home);
  EXPECT_EQ(dirs.home, "/home/someone");
  // New values set inside the same scope are taken as they are once valid.
  ScopedEnv lad2("LOCALAPPDATA", "/w");
  ScopedEnv xdg2("XDG_CONFIG_HOME", "/cfg");
  dirs = current_bookmark_dirs();
  EXPECT_EQ(dirs.local_app_data, "/w");
  EXPECT_EQ(dirs.xdg_config_home, "/cfg");
}

TEST(ReadBrowserBookmarks, ChromeBeforeEdgeWithDuplicatesDropped) {
  TempDir dir;
  // Pointing LOCALAPPDATA at an empty directory leaves both files missing, which still succeeds
  // with an empty array.
  ScopedEnv lad("LOCALAPPDATA", dir.path());
  auto empty = read_browser_bookmarks();
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, Json::array());

  // Edge's root folder is named "Favorites bar", but it lies under bookmark_bar, so its path
  // starts with the "Bookmarks bar" label.
  write(dir, "Microsoft/Edge/User Data/Default/Bookmarks",
            bookmarks_file(folder("Favorites bar", {url("Shared", "https://shared.example/"),
                                                    url("Edge only", "https://edge.example/")})));
  auto only_edge = read_browser_bookmarks();
  ASSERT_TRUE(only_edge.ok());
  ASSERT_EQ(only_edge->size(), 2u);
  // With Chrome's file absent, the Edge entries are the whole answer.
  EXPECT_EQ((*only_edge)[0]["browser"], "Edge");

  write(dir, "Google/Chrome/User Data/Default/Bookmarks",
            bookmarks_file(folder("Bookmarks bar", {url("Shared in Chrome", "https://shared.example/")})));
  auto both = read_browser_bookmarks();
  ASSERT_TRUE(both.ok());
  // Chrome is read first, so "Shared in Chrome" replaces Edge's "Shared" for the same URL and
  // comes first in the output, followed by Edge's remaining entry.
  EXPECT_EQ(dump_compact(*both),
            R"([{"title":"Shared in Chrome","url":"https://shared.example/","folder":"Bookmarks bar / Bookmarks bar","browser":"Chrome"},)"
            R"({"title":"Edge only","url":"https://edge.example/","folder":"Bookmarks bar / Favorites bar","browser":"Edge"}])");
}

}  // namespace
}  // namespace zsw::local
