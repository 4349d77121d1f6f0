/*
 * Runs the listing and both searches over temporary trees. The tests check depth rules, each
 * entry's own metadata, the 5000-entry cap, which failures become errors, protected paths,
 * case-blind name matching, the depth limit of the searches, extension filtering, how lines are
 * reported, which files content search skips, result caps, and the camelCase argument names
 * through the dispatcher.
 */
#include "host/fs/dir_commands.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <set>

#include "host/dispatch/dispatcher.h"
#include "host/fs/testing/temp_tree.h"

namespace zsw::fs {
namespace {

using testing::TempTree;

// fs_search_files returns bare path strings while the other two return objects with a "path", so
// this helper takes either. A set ignores order and collapses duplicates, which is why some tests
// also compare sizes.
std::set<std::string> paths_of(const Json& list) {
  std::set<std::string> out;
  for (const auto& e : list) out.insert(e.is_string() ? e.get<std::string>() : e["path"].get<std::string>());
  return out;
}

// A successful result maps to "<ok>", so comparing it with an expected error text fails with
// readable output instead of calling error() on a success.
std::string error_of(const CommandResult& r) { return r.ok() ? "<ok>" : r.error(); }

// root/f1 f2 f3 d1/(g d2/(h d3/(i)))
struct SmallTree : TempTree {
  // Gives four top-level entries (three files and d1) and three nested directory levels for the
  // depth cases.
  SmallTree() {
    write("f1.txt", "1");
    write("f2.txt", "22");
    write("f3.txt", "333");
    write("d1/g.txt", "g");
    write("d1/d2/h.txt", "h");
    write("d1/d2/d3/i.txt", "i");
  }
};

// A chain root/d1/d2/.../d9, each directory holding a file "hit-N" (N its depth).
struct DeepTree : TempTree {
  // For example, depth 0 writes "hit-0" at the root and sets rel to "d1/"; depth 1 writes
  // "d1/hit-1"; depth 9 writes "d1/.../d9/hit-9". The last rel, ending in "d10/", is never used.
  DeepTree() {
    std::string rel;
    for (int depth = 0; depth <= 9; ++depth) {
      write(rel + "hit-" + std::to_string(depth), "hit\n");
      rel += "d" + std::to_string(depth + 1) + "/";
    }
  }
};

TEST(FsListDirectory, DepthFollowsRecursiveAndMaxDepth) {
  SmallTree t;
  const auto top = std::set<std::string>{t.path("f1.txt"), t.path("f2.txt"), t.path("f3.txt"), t.path("d1")};
  auto with = [&](std::initializer_list<std::string> rels) {
    auto s = top;
    for (const auto& r : rels) s.insert(t.path(r));
    return s;
  };
  struct Case {
    std::optional<bool> recursive;
    std::optional<uint32_t> max_depth;
    std::set<std::string> expected;
  };
  // Without recursive, max_depth has no effect. With recursive and 0, only the top is listed. With
  // 1, depth 0 < 1 enters d1, but d2 at depth 1 is listed and not entered. The default of 5
  // reaches every level here.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, top},
      {std::nullopt, 9, top},
      {false, 3, top},
      {true, 0, top},
      {true, 1, with({"d1/g.txt", "d1/d2"})},
      {true, std::nullopt, with({"d1/g.txt", "d1/d2", "d1/d2/h.txt", "d1/d2/d3", "d1/d2/d3/i.txt"})},
  };
  for (const auto& c : cases) {
    auto r = fs_list_directory(t.root(), c.recursive, c.max_depth);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(paths_of(r.value()), c.expected) << c.recursive.value_or(false) << " " << c.max_depth.value_or(99);
    // The size is checked too because the set would hide a path that is listed twice.
    EXPECT_EQ(r.value().size(), c.expected.size());
  }
}

TEST(FsListDirectory, EntriesCarryTheirOwnMetadataAndComeBeforeTheirContent) {
  TempTree t;
  const std::string file = t.write("sub/data.bin", "12345");
  // The nanoseconds sit just below a full second, so the expected "@1700000000" shows that the
  // fraction is dropped and not rounded up.
  timespec times[2] = {{1700000000, 999999999}, {1700000000, 999999999}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  const std::string link = t.symlink(t.path("sub"), "link");
  ::mkfifo(t.path("pipe").c_str(), 0600);
  // The byte 0xE5 alone is not valid UTF-8. The name and path come back with U+FFFD (EF BF BD) in
  // its place.
  t.write(std::string("bl\xE5.txt"), "latin-1 name");

  // The trailing slash on the root must not produce a doubled separator: data.bin's path must
  // equal the one that write returned.
  auto r = fs_list_directory(t.root() + "/", true, std::nullopt);
  ASSERT_TRUE(r.ok()) << r.error();
  std::map<std::string, Json> by_name;
  std::vector<std::string> order;
  for (const auto& e : r.value()) {
    by_name[e["name"].get<std::string>()] = e;
    order.push_back(e["name"].get<std::string>());
  }
  // Five entries: sub, data.bin, link, pipe and the Latin-1 file. sub's content appears only once
  // because the link is not entered.
  ASSERT_EQ(by_name.size(), 5u) << dump_compact(r.value());
  EXPECT_EQ(dump_compact(by_name["data.bin"]),
            R"({"name":"data.bin","path":")" + file + R"(","is_dir":false,"size":5,"modified":"@1700000000"})");
  EXPECT_EQ(by_name["sub"]["is_dir"], true);
  EXPECT_EQ(by_name["sub"]["size"], 0);
  // A directory is pushed before the walk descends into it, so sub precedes its own file.
  EXPECT_LT(std::find(order.begin(), order.end(), "sub"), std::find(order.begin(), order.end(), "data.bin"));
  // The link is listed with its own metadata and not entered.
  EXPECT_EQ(by_name["link"]["is_dir"], false);
  // The link is described by lstat-style metadata, so its size is the length of the target path
  // text and not the size of the directory.
  EXPECT_EQ(by_name["link"]["size"], t.path("sub").size());
  EXPECT_EQ(by_name["link"]["path"], link);
  EXPECT_EQ(by_name["pipe"]["is_dir"], false);
  EXPECT_EQ(by_name["bl\xEF\xBF\xBD.txt"]["path"], t.path("bl\xEF\xBF\xBD.txt"));
}

TEST(FsListDirectory, StopsAtFiveThousandEntries) {
  TempTree t;
  // 40 directories of 130 files give 5240 entries, more than the 5000 cap.
  for (int i = 0; i < 40; ++i) {
    const std::string dir = t.mkdir("d" + std::to_string(i));
    for (int j = 0; j < 130; ++j) {
      const std::string p = dir + "/f" + std::to_string(j);
      ::close(::open(p.c_str(), O_CREAT | O_WRONLY, 0644));
    }
  }
  auto r = fs_list_directory(t.root(), true, std::nullopt);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value().size(), 5000u);
  EXPECT_EQ(paths_of(r.value()).size(), 5000u);
}

TEST(FsListDirectory, OnlyTheStartingDirectoryCanFail) {
  TempTree t;
  const std::string missing = t.path("missing");
  const std::string file = t.write("file.txt", "x");
  // The error carries the path and the OS error text with its number. A file as the root gives
  // "Not a directory".
  EXPECT_EQ(error_of(fs_list_directory(missing, std::nullopt, std::nullopt)),
            "Cannot read directory " + missing + ": No such file or directory (os error 2)");
  EXPECT_EQ(error_of(fs_list_directory(file, true, std::nullopt)),
            "Cannot read directory " + file + ": Not a directory (os error 20)");
  // A protected path is refused before anything is opened, and the reported path keeps the
  // trailing slash as given.
  EXPECT_EQ(error_of(fs_list_directory("/etc/", std::nullopt, std::nullopt)),
            "Path is in the system-protected list: /etc/");
  // The searches swallow a failure to open the root and answer an empty list.
  for (const auto& r : {fs_search_files(missing, "", std::nullopt), fs_search_content(missing, "", std::nullopt, {})}) {
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), Json::array());
  }
}

TEST(FsListDirectory, ProtectedSubdirectoriesAreListedButNotEntered) {
  // Lists the real root one level deep: /etc is listed as an entry but its content is never read.
  auto r = fs_list_directory("/", true, 1);
  ASSERT_TRUE(r.ok()) << r.error();
  const auto paths = paths_of(r.value());
  EXPECT_TRUE(paths.count("/etc"));
  for (const auto& p : paths) {
    EXPECT_FALSE(p.starts_with("/etc/") || p.starts_with("/boot/") || p.starts_with("/sbin/")) << p;
  }
}

TEST(FsSearchFiles, MatchesNamesAsPlainLowerCasedText) {
  TempTree t;
  // "a*.md" shows the pattern is plain text and not a glob. The upper-case non-ASCII name and
  // "x.MD" test case folding.
  for (const char* name : {"report.md", "sub/Q3-Report.pdf", "repo.md", "a*.md", "ÆREFRYKT.txt", "x.MD"}) {
    t.write(name, "");
  }
  // The link's own name can match, even though the link is never entered.
  t.symlink(t.path("sub"), "report-link");
  struct Case {
    std::string pattern;
    std::set<std::string> expected;
  };
  // "REPORT" is lowered to "report" and found in report.md, Q3-Report.pdf and report-link, but not
  // in repo.md. ".md" matches x.MD because names are lowered too.
  const std::vector<Case> cases = {
      {"REPORT", {t.path("report.md"), t.path("sub/Q3-Report.pdf"), t.path("report-link")}},
      {"*.md", {t.path("a*.md")}},
      {"ærefrykt", {t.path("ÆREFRYKT.txt")}},
      {".md", {t.path("report.md"), t.path("repo.md"), t.path("a*.md"), t.path("x.MD")}},
      {"sub", {t.path("sub")}},
  };
  for (const auto& c : cases) {
    auto r = fs_search_files(t.root(), c.pattern, std::nullopt);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(paths_of(r.value()), c.expected) << c.pattern;
  }
  // An empty pattern matches every name. A cap of 0 gives nothing, and the tree holds 8 entries in
  // all: six files, sub and the link.
  EXPECT_EQ(fs_search_files(t.root(), "", 0).value(), Json::array());
  EXPECT_EQ(fs_search_files(t.root(), "", 3).value().size(), 3u);
  EXPECT_EQ(fs_search_files(t.root(), "", std::nullopt).value().size(), 8u);
}

TEST(FsSearchFiles, DefaultCapIsTwoHundred) {
  TempTree t;
  // With 250 files the default stops at 200, and an explicit 1000 returns all 250.
  for (int i = 0; i < 250; ++i) t.write("f" + std::to_string(i), "");
  EXPECT_EQ(fs_search_files(t.root(), "", std::nullopt).value().size(), 200u);
  EXPECT_EQ(fs_search_files(t.root(), "", 1000).value().size(), 250u);
}

TEST(FsSearches, ReadDirectoriesAtDepthsZeroToSix) {
  DeepTree t;
  std::set<std::string> names;
  for (const auto& p : paths_of(fs_search_files(t.root(), "hit-", std::nullopt).value())) {
    names.insert(p.substr(p.rfind('/') + 1));
  }
  // Directories at depths 0..6 are read, so hit-0 to hit-6 are found. hit-7 lies in d7's content
  // at depth 7, which is never read.
  EXPECT_EQ(names, (std::set<std::string>{"hit-0", "hit-1", "hit-2", "hit-3", "hit-4", "hit-5", "hit-6"}));
  // The directory d7 is an entry of the depth-6 directory, so its name is examined.
  EXPECT_EQ(fs_search_files(t.root(), "d7", std::nullopt).value().size(), 1u);
  // d8 is an entry of the depth-7 directory, which is never opened.
  EXPECT_EQ(fs_search_files(t.root(), "d8", std::nullopt).value().size(), 0u);
  // Content search uses the same walk: seven files, each with one matching line.
  EXPECT_EQ(fs_search_content(t.root(), "HIT", std::nullopt, std::nullopt).value().size(), 7u);
}

TEST(FsSearchContent, ExtensionFilter) {
  TempTree t;
  for (const char* name : {"notes.md", "README.Md", "notes.txt", "notes", ".hidden", "ARKIV.ÆØÅ"}) t.write(name, "hit\n");
  struct Case {
    std::optional<std::vector<std::string>> filter;
    std::set<std::string> expected;
  };
  // The filter "MD" matches .md and .Md. ".md" matches nothing because the dot is not part of an
  // extension. An empty vector admits no file, unlike no filter at all. "" admits files with no
  // extension, including ".hidden".
  const std::vector<Case> cases = {
      {std::nullopt,
       {"notes.md", "README.Md", "notes.txt", "notes", ".hidden", "ARKIV.ÆØÅ"}},
      {std::vector<std::string>{"MD"}, {"notes.md", "README.Md"}},
      {std::vector<std::string>{"md", "TXT"}, {"notes.md", "README.Md", "notes.txt"}},
      {std::vector<std::string>{".md"}, {}},
      {std::vector<std::string>{}, {}},
      {std::vector<std::string>{""}, {"notes", ".hidden"}},
      {std::vector<std::string>{"æøå"}, {"ARKIV.ÆØÅ"}},
  };
  for (const auto& c : cases) {
    std::set<std::string> expected;
    for (const auto& n : c.expected) expected.insert(t.path(n));
    EXPECT_EQ(paths_of(fs_search_content(t.root(), "HIT", std::nullopt, c.filter).value()), expected)
        << (c.filter ? dump_compact(Json(*c.filter)) : "none");
  }
}

TEST(FsSearchContent, LinesComeBackAsInTheFile) {
  TempTree t;
  // The CR of each CRLF is left out of the content, lines are numbered from 1, and the query
  // "Hello" also matches "say hello".
  const std::string crlf = t.write("crlf.txt", "Hello World\r\nnothing\r\nsay hello\r\n");
  const std::string long_line = t.write("long.txt", "x\n" + [] {
    std::string s;
    for (int i = 0; i < 1000; ++i) s += "é";
    return s;
  }() + "\n");
  auto r = fs_search_content(t.root(), "Hello", std::nullopt, std::nullopt);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(dump_compact(r.value()), R"([{"path":")" + crlf + R"(","line":1,"content":"Hello World"},{"path":")" + crlf +
                                         R"(","line":3,"content":"say hello"}])");
  auto cut = fs_search_content(t.root(), "É", std::nullopt, std::nullopt);
  ASSERT_EQ(cut.value().size(), 1u);
  EXPECT_EQ(cut.value()[0]["line"], 2);
  std::string expected;
  for (int i = 0; i < 300; ++i) expected += "é";
  EXPECT_EQ(cut.value()[0]["content"], expected);
}

TEST(FsSearchContent, SkipsWhatIsNotASmallUtf8RegularFile) {
  TempTree t;
  const std::string at = t.write("at-limit.txt", "needle\n");
  // A file of exactly 5242880 bytes is still read, while one byte more is skipped. The zero
  // padding from truncate is valid UTF-8.
  ASSERT_EQ(::truncate(at.c_str(), 5242880), 0);
  const std::string over = t.write("over-limit.txt", "needle\n");
  ASSERT_EQ(::truncate(over.c_str(), 5242881), 0);
  // A UTF-16 text with its byte-order mark and a Latin-1 byte are not valid UTF-8, so both files
  // are skipped.
  t.write("utf16.txt", std::string("\xFF\xFEn\0e\0e\0d\0l\0e\0", 14));
  t.write("latin1.txt", "needle \xE5\n");
  const std::string outside = t.write("outside/target.txt", "needle\n");
  // The link is not followed, so target.txt is found only once, under its own path in "outside".
  t.symlink(outside, "link.txt");
  ASSERT_EQ(::mkfifo(t.path("pipe.txt").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const std::string sock_path = t.path("s.txt");
  // The socket is bound only when the path fits in sun_path; otherwise that case is silently left
  // out.
  if (sock_path.size() < sizeof(addr.sun_path)) {
    std::memcpy(addr.sun_path, sock_path.c_str(), sock_path.size() + 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  }
  // Only the name is invalid UTF-8. The content is searched and the path is reported with U+FFFD.
  const std::string named = t.write(std::string("n\xE5me.txt"), "needle\n");
  auto r = fs_search_content(t.root(), "needle", std::nullopt, std::nullopt);
  ::close(sock);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(paths_of(r.value()), (std::set<std::string>{at, outside, t.path("n\xEF\xBF\xBDme.txt")}));
}

TEST(FsSearchContent, StopsAtMaxResults) {
  TempTree t;
  std::string many;
  for (int i = 0; i < 150; ++i) many += "match " + std::to_string(i) + "\n";
  t.write("a.txt", many);
  t.write("b.txt", many);
  auto r = fs_search_content(t.root(), "MATCH", std::nullopt, std::nullopt);
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(r.value().size(), 100u);
  EXPECT_EQ(paths_of(r.value()).size(), 1u);
  EXPECT_EQ(r.value()[99]["line"], 100);
  // A cap of 0 returns at once. An empty query matches every line, so 1000 returns 2 × 150 = 300.
  EXPECT_EQ(fs_search_content(t.root(), "", 0, std::nullopt).value(), Json::array());
  EXPECT_EQ(fs_search_content(t.root(), "", 1000, std::nullopt).value().size(), 300u);
}

// Like CapturedResponder but without an answer count; only the last answer is kept.
struct Answer : Responder {
  std::optional<Json> value;
  std::optional<std::string> error;
  void resolve(Json v) override { value = std::move(v); }
  void reject(std::string e) override { error = std::move(e); }
};

// A rejected call comes back as the string "error: ..." so a failed assertion shows the error
// text.
Json invoke(const std::string& name, Json args) {
  auto answer = std::make_shared<Answer>();
  invoke_handler(Call{name, std::move(args), "main", answer});
  return answer->value ? *answer->value : Json("error: " + answer->error.value_or("none"));
}

TEST(FsCommandsThroughTheDispatcher, TakeTheirCamelCaseArguments) {
  SmallTree t;
  // A depth-1 listing gives the four top entries plus d1/g.txt and d1/d2, 6 in all. Nulls for both
  // options act as if absent, giving 4.
  EXPECT_EQ(invoke("fs_list_directory", {{"path", t.root()}, {"recursive", true}, {"maxDepth", 1}}).size(), 6u);
  EXPECT_EQ(invoke("fs_list_directory", {{"path", t.root()}, {"recursive", nullptr}, {"maxDepth", nullptr}}).size(), 4u);
  // "TXT" matches all six files, and the cap of 2 keeps two.
  EXPECT_EQ(invoke("fs_search_files", {{"root", t.root()}, {"pattern", "TXT"}, {"maxResults", 2}}).size(), 2u);
  // Only f2.txt contains "2", and the filter "TXT" is lowered before it is compared.
  EXPECT_EQ(invoke("fs_search_content",
                   {{"root", t.root()}, {"query", "2"}, {"maxResults", 5}, {"extensions", Json::array({"TXT"})}}),
            Json::parse(R"([{"path":")" + t.path("f2.txt") + R"(","line":1,"content":"22"}])"));
  EXPECT_EQ(invoke("fs_edit_block", {{"path", t.path("f3.txt")}, {"oldText", "33"}, {"newText", "x"}}), nullptr);
  EXPECT_EQ(TempTree::read(t.path("f3.txt")), "x3");  // "333" holds "33" once: matches never overlap
}

}  // namespace
}  // namespace zsw::fs
