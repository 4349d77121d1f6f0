/*
 * Tests the file-system commands, each in a fresh TempTree: the protected-path guard for every
 * command, then limits, exact error texts, link handling and replacement rules per command.
 * error_of flattens a result to its error text, so a single EXPECT_EQ checks both that a command
 * failed and what it said.
 */
#include "host/fs/tool_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "host/fs/testing/temp_tree.h"

namespace zsw::fs {
namespace {

using testing::TempTree;

// A success becomes "<ok …>" with its JSON, so a wrongly accepted call shows its value in the
// failure output instead of an empty string.
std::string error_of(const CommandResult& r) { return r.ok() ? "<ok " + dump_compact(r.value()) + ">" : r.error(); }

void set_mtime(const std::string& p, time_t sec, long nsec) {
  // utimensat takes the access time first and the modification time second; both are set alike,
  // and flag 0 follows links.
  timespec times[2] = {{sec, nsec}, {sec, nsec}};
  ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

TEST(FsToolGuard, EveryCommandRefusesProtectedPathsBeforeTouchingTheDisk) {
  TempTree t;
  const std::string ok = t.write("ok.txt", "keep");
  // Move and copy appear twice, with the protected path as source and then as destination, the
  // other end being the allowed file.
  const std::vector<std::pair<std::string, std::function<CommandResult(const std::string&)>>> commands = {
      {"fs_read_file", [](const std::string& p) { return fs_read_file(p); }},
      {"fs_write_file", [](const std::string& p) { return fs_write_file(p, "x"); }},
      {"fs_append_file", [](const std::string& p) { return fs_append_file(p, "x"); }},
      {"fs_edit_block", [](const std::string& p) { return fs_edit_block(p, "a", "b"); }},
      {"fs_delete_path", [](const std::string& p) { return fs_delete_path(p); }},
      {"fs_create_directory", [](const std::string& p) { return fs_create_directory(p); }},
      {"fs_move src", [&](const std::string& p) { return fs_move(p, ok); }},
      {"fs_move dst", [&](const std::string& p) { return fs_move(ok, p); }},
      {"fs_copy src", [&](const std::string& p) { return fs_copy(p, ok); }},
      {"fs_copy dst", [&](const std::string& p) { return fs_copy(ok, p); }},
      {"fs_get_info", [](const std::string& p) { return fs_get_info(p); }},
  };
  // "/boot/grub/grub.cfg" is writable by is_write_protected yet still refused here, as the
  // commands use the full list; "/ETC/passwd" checks the lower-casing.
  for (const std::string path : {"C:\\Windows\\notes.txt", "C:\\Program Files\\x", "/etc/hosts", "c:\\windows.old\\x",
                                 "/ETC/passwd", "/boot/grub/grub.cfg", "/usr/bin/env"}) {
    for (const auto& [name, run] : commands) {
      EXPECT_EQ(error_of(run(path)), "Path is in the system-protected list: " + path) << name;
    }
  }
  // The allowed file is still whole, so no move or copy reached the disk even with it as the other
  // end.
  EXPECT_EQ(TempTree::read(ok), "keep");
}

TEST(FsReadFile, SizeLimitIsInclusiveAndTestedBeforeReading) {
  TempTree t;
  // Sparse files test the limit without writing 20 MiB of data; exactly the limit is read in full.
  const std::string at = t.sparse("at.txt", 20971520);
  auto r = fs_read_file(at);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(r.value().get_ref<const std::string&>().size(), 20971520u);
  const std::string over = t.sparse("over.txt", 20971521);
  // The reported size is the one from stat, as the file is refused before reading.
  EXPECT_EQ(error_of(fs_read_file(over)), "File too large (20971521 bytes, limit 20971520)");
}

TEST(FsReadFile, TextIsStrictUtf8KeptByteForByte) {
  TempTree t;
  const std::string bom = t.write("bom.txt", "\xEF\xBB\xBFline 1\r\nline 2\n");
  // `bad` holds bytes that are not valid UTF-8.
  const std::string bad = t.write("latin1.txt", "bl\xE5");
  const std::string dir = t.mkdir("dir");
  t.symlink(bom, "link.txt");
  EXPECT_EQ(fs_read_file(bom).value(), "\xEF\xBB\xBFline 1\r\nline 2\n");
  EXPECT_EQ(fs_read_file(t.path("link.txt")).value(), "\xEF\xBB\xBFline 1\r\nline 2\n");
  EXPECT_EQ(error_of(fs_read_file(bad)), "Failed to read " + bad + ": stream did not contain valid UTF-8");
  // A directory passes stat and fails only when read, hence "Failed to read" and not "Cannot
  // stat".
  EXPECT_EQ(error_of(fs_read_file(dir)), "Failed to read " + dir + ": Is a directory (os error 21)");
  EXPECT_EQ(error_of(fs_read_file(t.path("missing"))),
            "Cannot stat " + t.path("missing") + ": No such file or directory (os error 2)");
  // A path below a regular file fails at stat with "Not a directory".
  EXPECT_EQ(error_of(fs_read_file(bom + "/x")), "Cannot stat " + bom + "/x: Not a directory (os error 20)");
}

TEST(FsReadAndWrite, NeverWaitOnAFifo) {
  TempTree t;
  const std::string fifo = t.path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Reading a FIFO with no writer returns empty text instead of blocking.
  EXPECT_EQ(fs_read_file(fifo).value(), "");  // no writer: nothing to read
  // Writing refuses with error 6 instead of waiting for a reader.
  EXPECT_EQ(error_of(fs_write_file(fifo, "x")), "Failed to write " + fifo + ": No such device or address (os error 6)");
  EXPECT_EQ(error_of(fs_copy(fifo, t.path("copy"))),
            "Failed to copy " + fifo + " → " + t.path("copy") + ": the source is not a regular file");
  // file_info calls anything that is not a directory a file, a FIFO included.
  EXPECT_EQ(fs_get_info(fifo).value()["is_file"], true);
}

TEST(FsWriteFile, LimitParentsAndInPlaceWrites) {
  TempTree t;
  const std::string big = t.path("big.txt");
  EXPECT_TRUE(fs_write_file(big, std::string(52428800, 'x')).ok());
  EXPECT_EQ(std::filesystem::file_size(big), 52428800u);
  EXPECT_EQ(error_of(fs_write_file(t.path("over.txt"), std::string(52428801, 'x'))),
            "Content too large (52428801 bytes)");
  // The refused write created no file.
  EXPECT_FALSE(TempTree::exists(t.path("over.txt")));

  const std::string deep = t.path("a/b/c.txt");
  // The missing parents a and b are made on the way.
  EXPECT_TRUE(fs_write_file(deep, "ø\r\n").ok());
  EXPECT_EQ(TempTree::read(deep), "ø\r\n");

  // Through a link, keeping the target's mode.
  const std::string target = t.write("target.txt", "old content");
  ::chmod(target.c_str(), 0640);
  const std::string link = t.symlink(target, "link.txt");
  EXPECT_TRUE(fs_write_file(link, "new").ok());
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(TempTree::read(target), "new");
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The write went through the link into the target, keeping the link and the target's mode 0640.
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  const std::string file = t.write("file", "f");
  // The parent "file" exists, as a regular file, so no parent is created and the write itself
  // fails.
  EXPECT_EQ(error_of(fs_write_file(file + "/x.txt", "x")),
            "Failed to write " + file + "/x.txt: Not a directory (os error 20)");
  // Here the parent "file/sub" is missing and creating it fails first.
  EXPECT_EQ(error_of(fs_write_file(file + "/sub/x.txt", "x")),
            "Failed to create parent dir: Not a directory (os error 20)");
  EXPECT_EQ(error_of(fs_write_file(t.root(), "x")), "Failed to write " + t.root() + ": Is a directory (os error 21)");
}

TEST(FsAppendFile, CreatesOrAppendsButMakesNoDirectories) {
  TempTree t;
  const std::string p = t.path("log.txt");
  // The first append creates the file.
  EXPECT_TRUE(fs_append_file(p, "one").ok());
  EXPECT_TRUE(fs_append_file(p, "two\n").ok());
  EXPECT_EQ(TempTree::read(p), "onetwo\n");
  const std::string missing = t.path("no/such/log.txt");
  EXPECT_EQ(error_of(fs_append_file(missing, "x")),
            "Failed to open " + missing + ": No such file or directory (os error 2)");
}

TEST(FsEditBlock, CountsNonOverlappingOccurrencesAndReplacesOnlyAUniqueOne) {
  struct Case {
    std::string content, old_text, new_text;
    std::string error;     // with {} for the path; empty when the edit succeeds
    std::string expected;  // the file afterwards
  };
  // "aaaa" with "aaa": the second search starts at offset 3 and finds nothing, so the one match
  // becomes "ba". Matching is case-sensitive. The empty old_text counts code points plus one: 5+1
  // for "abcde", 6+1 for "blåbær" although it is 8 bytes. Carriage returns match as plain bytes.
  const std::vector<Case> cases = {
      {"aaaa", "aa", "x", "old_text occurs 2 times in {} — make it more specific", "aaaa"},
      {"aaaa", "aaa", "b", "", "ba"},
      {"Hello hello", "hello", "X", "", "Hello X"},
      {"Hello", "hello", "X", "old_text not found in {}", "Hello"},
      {"", "", "new", "", "new"},
      {"abcde", "", "x", "old_text occurs 6 times in {} — make it more specific", "abcde"},
      {"blåbær", "", "x", "old_text occurs 7 times in {} — make it more specific", "blåbær"},
      {"a\r\nb\r\n", "\r\nb", "-", "", "a-\r\n"},
  };
  for (const auto& c : cases) {
    TempTree t;
    const std::string p = t.write("f.txt", c.content);
    std::string expected_error = c.error;
    // The file's path replaces "{}" in the expected message.
    if (auto at = expected_error.find("{}"); at != std::string::npos) expected_error.replace(at, 2, p);
    auto r = fs_edit_block(p, c.old_text, c.new_text);
    EXPECT_EQ(r.ok() ? "" : r.error(), expected_error) << c.content << " / " << c.old_text;
    EXPECT_EQ(TempTree::read(p), c.expected) << c.content << " / " << c.old_text;
  }
  TempTree t;
  const std::string bad = t.write("bad.txt", "\xFF" "aa");
  // Invalid UTF-8 is refused at reading, before any occurrence is counted.
  EXPECT_EQ(error_of(fs_edit_block(bad, "aa", "b")), "Failed to read " + bad + ": stream did not contain valid UTF-8");
}

TEST(FsDeletePath, RemovesTreesWithoutFollowingLinks) {
  TempTree t;
  const std::string outside = t.write("outside/keep.txt", "keep");
  t.write("tree/a/b/c.txt", "c");
  t.write("tree/top.txt", "t");
  t.symlink(t.path("outside"), "tree/a/link");
  EXPECT_TRUE(fs_delete_path(t.path("tree")).ok());
  EXPECT_FALSE(TempTree::exists(t.path("tree")));
  // The link inside the tree went with the tree; the directory it pointed to kept its file.
  EXPECT_EQ(TempTree::read(outside), "keep");

  // A link to a directory given as the path: the link goes, the directory stays.
  const std::string link = t.symlink(t.path("outside"), "dirlink");
  EXPECT_TRUE(fs_delete_path(link + "/").ok());
  EXPECT_FALSE(TempTree::exists(link));
  EXPECT_EQ(TempTree::read(outside), "keep");

  // A plain file is removed by unlink.
  EXPECT_TRUE(fs_delete_path(outside).ok());
  EXPECT_FALSE(TempTree::exists(outside));

  const std::string dangling = t.symlink(t.path("gone"), "dangling");
  // stat follows the dangling link and fails, so nothing is removed, not even the link.
  EXPECT_EQ(error_of(fs_delete_path(dangling)), "Cannot stat " + dangling + ": No such file or directory (os error 2)");
  EXPECT_TRUE(TempTree::exists(dangling));
}

TEST(FsCreateDirectory, MakesTheChainAndAcceptsAnExistingDirectory) {
  TempTree t;
  EXPECT_TRUE(fs_create_directory(t.path("x/y/z")).ok());
  EXPECT_TRUE(std::filesystem::is_directory(t.path("x/y/z")));
  // An existing directory is accepted.
  EXPECT_TRUE(fs_create_directory(t.path("x/y")).ok());
  const std::string file = t.write("file", "");
  // A regular file in the way gives "File exists"; below a file, "Not a directory".
  EXPECT_EQ(error_of(fs_create_directory(file)), "Failed to create " + file + ": File exists (os error 17)");
  EXPECT_EQ(error_of(fs_create_directory(file + "/sub")),
            "Failed to create " + file + "/sub: Not a directory (os error 20)");
}

TEST(FsMoveAndCopy, ReplaceTargetsAndReportFailures) {
  TempTree t;
  const std::string a = t.write("a.txt", "alpha");
  const std::string b = t.write("b.txt", "bravo!");
  // The move replaces the existing b.txt, whose own content is lost.
  EXPECT_TRUE(fs_move(a, b).ok());
  EXPECT_FALSE(TempTree::exists(a));
  EXPECT_EQ(TempTree::read(b), "alpha");
  t.write("dir/in.txt", "in");
  EXPECT_TRUE(fs_move(t.path("dir"), t.path("moved")).ok());
  EXPECT_EQ(TempTree::read(t.path("moved/in.txt")), "in");
  // a.txt was moved away above, so the source is now missing.
  EXPECT_EQ(error_of(fs_move(a, t.path("c.txt"))),
            "Failed to move " + a + " → " + t.path("c.txt") + ": No such file or directory (os error 2)");

  const std::string src = t.write("src.sh", "#!/bin/sh\necho hi\n");
  ::chmod(src.c_str(), 0751);
  const std::string dst = t.write("dst.sh", "a much longer previous content");
  auto copied = fs_copy(src, dst);
  ASSERT_TRUE(copied.ok()) << copied.error();
  // 18 is the byte length of the script text.
  EXPECT_EQ(copied.value(), 18);
  // The longer old content leaves no tail: the destination is replaced in full.
  EXPECT_EQ(TempTree::read(dst), "#!/bin/sh\necho hi\n");
  // The source's mode 0751 is carried over to the destination.
  EXPECT_EQ(std::filesystem::status(dst).permissions(), std::filesystem::perms(0751));
  EXPECT_EQ(error_of(fs_copy(t.path("moved"), t.path("x"))),
            "Failed to copy " + t.path("moved") + " → " + t.path("x") + ": Is a directory (os error 21)");
  // Copying a file onto itself (also through a link) leaves it whole.
  const std::string self_link = t.symlink(src, "self.sh");
  // The link resolves to the source, and the copy is refused before anything is written.
  EXPECT_EQ(error_of(fs_copy(src, self_link)), "Failed to copy " + src + " → " + self_link +
                                                   ": the source and the destination are the same file");
  EXPECT_EQ(TempTree::read(src), "#!/bin/sh\necho hi\n");
}

TEST(FsGetInfo, DescribesTheFinalTarget) {
  TempTree t;
  const std::string missing = t.path("missing");
  // A missing path answers with every flag false, size 0 and a null modified time.
  EXPECT_EQ(dump_compact(fs_get_info(missing).value()),
            R"({"path":")" + missing +
                R"(","exists":false,"is_dir":false,"is_file":false,"size":0,"modified":null,"readonly":false})");
  const std::string f = t.write("f.txt", "12345");
  set_mtime(f, 1700000000, 900000000);
  // The 0.9 s fraction is dropped: only whole seconds show after "@".
  EXPECT_EQ(dump_compact(fs_get_info(f).value()),
            R"({"path":")" + f +
                R"(","exists":true,"is_dir":false,"is_file":true,"size":5,"modified":"@1700000000","readonly":false})");
  ::chmod(f.c_str(), 0444);
  // 0444 leaves no write bit at all.
  EXPECT_EQ(fs_get_info(f).value()["readonly"], true);

  const std::string dir = t.mkdir("d");
  const std::string link = t.symlink(dir, "dlink");
  // A link to a directory is described as the directory, while "path" echoes the link as given.
  for (const auto& p : {dir, link}) {
    auto info = fs_get_info(p).value();
    EXPECT_EQ(info["path"], p);
    EXPECT_EQ(info["is_dir"], true);
    EXPECT_EQ(info["is_file"], false);
    EXPECT_EQ(info["size"], 0);
  }
  set_mtime(f, 0, 500000000);
  // Half a second past zero still gives "@0".
  EXPECT_EQ(fs_get_info(f).value()["modified"], "@0");
  set_mtime(f, -2, 500000000);  // 1969-12-31 23:59:58.5
  // A time of -1.5 seconds, before zero, gives null.
  EXPECT_EQ(fs_get_info(f).value()["modified"], nullptr);
}

}  // namespace
}  // namespace zsw::fs
