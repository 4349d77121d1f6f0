/*
 * Google Test cases for the front-end file commands on temporary trees from TempTree: the
 * extension allow-list applied to resolved names, resolution errors, relative paths, inclusive
 * size limits, strict UTF-8 and byte order, and the writers' parent creation, size limit and
 * system-path refusal.
 */
#include "host/fs/frontend_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "host/fs/testing/temp_tree.h"

namespace zsw::fs {
namespace {

using testing::TempTree;

// Turns a success into "<ok>" so a comparison with an expected error message shows what happened.
std::string error_of(const CommandResult& r) { return r.ok() ? "<ok>" : r.error(); }

TEST(FrontendReaders, ExtensionAllowListIsCheckedOnTheResolvedName) {
  TempTree t;
  struct Case {
    std::string name;
    std::string refused_ext;  // empty: the file is read
    bool refused;
  };
  // An empty refused_ext with refused set marks names that count as having no extension.
  const std::vector<Case> cases = {
      {"REPORT.MD", "", false}, {"notes.Json", "", false}, {"a.b.toml", "", false}, {"run.ps1", "", false},
      {"Makefile", "", true},   {".gitignore", "", true},  {"data.jsonl", "jsonl", true},
      {"notes.markdown", "markdown", true}, {"page.htm", "htm", true}, {"trailing.", "", true},
      {"BLÅBÆR.ÆØÅ", "æøå", true},
  };
  for (const auto& c : cases) {
    const std::string p = t.write(c.name, "text");
    // Both text readers share the validation, so each case runs through both.
    for (auto* read : {&read_file_content, &read_text_file_for_chat}) {
      auto r = (*read)(p);
      if (c.refused) {
        EXPECT_EQ(error_of(r), "File extension '" + c.refused_ext + "' is not in the allowlist") << c.name;
      } else {
        // A failure is wrapped as Json so it shows up in the mismatch.
        EXPECT_EQ(r.ok() ? r.value() : Json(r.error()), "text") << c.name;
      }
    }
  }
  // A link named like a Markdown file that leads to an executable is judged by its target.
  const std::string exe = t.write("run.exe", "MZ");
  const std::string link = t.symlink(exe, "notes.md");
  // read_file_bytes uses the same validation on the resolved target.
  EXPECT_EQ(error_of(read_file_bytes(link)), "File extension 'exe' is not in the allowlist");
  // And the other way round: a link without an extension to a readable file is read.
  t.symlink(t.path("REPORT.MD"), "plain");
  EXPECT_EQ(read_file_content(t.path("plain")).value(), "text");

  const std::string missing = t.path("missing.md");
  EXPECT_EQ(error_of(read_file_content(missing)),
            "Cannot resolve path " + missing + ": No such file or directory (os error 2)");
  const std::string under_file = t.path("REPORT.MD/x.md");
  // A path that passes through a regular file fails resolution with ENOTDIR.
  EXPECT_EQ(error_of(read_file_bytes(under_file)),
            "Cannot resolve path " + under_file + ": Not a directory (os error 20)");
}

TEST(FrontendReaders, RelativePathsResolveFromTheCurrentDirectory) {
  TempTree t;
  t.write("rel.txt", "relative");
  // chdir changes process-wide state, so the old directory is restored before the result is
  // checked.
  char* old = ::getcwd(nullptr, 0);
  ASSERT_EQ(::chdir(t.root().c_str()), 0);
  auto r = read_file_content("rel.txt");
  ASSERT_EQ(::chdir(old), 0);
  std::free(old);
  EXPECT_EQ(r.value(), "relative");
}

TEST(FrontendReaders, SizeLimitsAreInclusive) {
  TempTree t;
  // Sparse files exactly at the limit and one byte over it.
  const std::string chat_at = t.sparse("chat.txt", 5242880);
  const std::string chat_over = t.sparse("chat-over.txt", 5242881);
  EXPECT_EQ(read_text_file_for_chat(chat_at).value().get_ref<const std::string&>().size(), 5242880u);
  EXPECT_EQ(error_of(read_text_file_for_chat(chat_over)), "File too large (5242881 bytes, limit 5242880)");

  const std::string bytes_at = t.sparse("doc.pdf", 20971520);
  const std::string bytes_over = t.sparse("big.pdf", 20971521);
  auto bytes = read_file_bytes(bytes_at);
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  EXPECT_EQ(bytes.value().size(), 20971520u);
  EXPECT_EQ(error_of(read_file_bytes(bytes_over)), "File too large (20971521 bytes, limit 20971520)");
  // read_file_content has no limit.
  const std::string huge_text = t.sparse("huge.txt", 20971521 + 4096);
  // Only the platform's default cap bounds read_file_content.
  EXPECT_EQ(read_file_content(huge_text).value().get_ref<const std::string&>().size(), 20971521u + 4096);
}

TEST(FrontendReaders, TextIsStrictUtf8AndBytesComeBackInOrder) {
  TempTree t;
  // The UTF-8 byte-order mark and CRLF come back unchanged.
  const std::string bom = t.write("bom.md", "\xEF\xBB\xBF# Tittel\r\nlinje\n");
  // A UTF-16 byte-order mark and text are not valid UTF-8.
  const std::string utf16 = t.write("utf16.txt", std::string("\xFF\xFE" "h\0i\0", 6));
  const std::string empty = t.write("empty.txt", "");
  const std::string bin = t.write("scan.pdf", std::string("%PDF\0\xFF\x80", 7));
  for (auto* read : {&read_file_content, &read_text_file_for_chat}) {
    EXPECT_EQ((*read)(bom).value(), "\xEF\xBB\xBF# Tittel\r\nlinje\n");
    EXPECT_EQ(error_of((*read)(utf16)), "Failed to read file " + utf16 + ": stream did not contain valid UTF-8");
    EXPECT_EQ((*read)(empty).value(), "");
  }
  // NUL and high bytes keep their place and value.
  EXPECT_EQ(dump_compact(read_file_bytes(bin).value()), "[37,80,68,70,0,255,128]");
  EXPECT_EQ(dump_compact(read_file_bytes(empty).value()), "[]");
  const std::string dir = t.mkdir("folder.md");
  // A directory with an allowed extension passes validation and fails only at the read with
  // EISDIR.
  EXPECT_EQ(error_of(read_file_content(dir)), "Failed to read file " + dir + ": Is a directory (os error 21)");
}

TEST(FrontendWriters, WriteWholeFilesAndOnlyTheDirsVariantMakesParents) {
  TempTree t;
  const std::string nested = t.path("exports/2026/report.csv");
  EXPECT_EQ(error_of(write_text_file(nested, "a;b\r\n")),
            "Failed to write " + nested + ": No such file or directory (os error 2)");
  EXPECT_EQ(error_of(write_binary_file(nested, {1, 2})),
            "Failed to write " + nested + ": No such file or directory (os error 2)");
  EXPECT_TRUE(write_text_file_with_dirs(nested, "a;b\r\n").ok());
  EXPECT_EQ(TempTree::read(nested), "a;b\r\n");
  // An existing file is truncated before the new content is written.
  EXPECT_TRUE(write_text_file(nested, "c").ok());
  EXPECT_EQ(TempTree::read(nested), "c");
  EXPECT_TRUE(write_binary_file(nested, {0, 255, 10}).ok());
  EXPECT_EQ(TempTree::read(nested), std::string("\0\xFF\n", 3));
  EXPECT_TRUE(write_binary_file(nested, {}).ok());
  EXPECT_EQ(TempTree::read(nested), "");

  const std::string file = t.write("plain", "x");
  // The failure names the first directory that could not be made, not the final parent.
  EXPECT_EQ(error_of(write_text_file_with_dirs(file + "/a/b.md", "x")),
            "Failed to create parent directory " + file + "/a: Not a directory (os error 20)");
  // The parent exists as a file, so nothing is created and the write itself fails.
  EXPECT_EQ(error_of(write_text_file_with_dirs(file + "/b.md", "x")),
            "Failed to write " + file + "/b.md: Not a directory (os error 20)");

  // A bare name is written in the current directory and makes no directory.
  char* old = ::getcwd(nullptr, 0);
  ASSERT_EQ(::chdir(t.root().c_str()), 0);
  // A bare name has no parent to create.
  auto bare = write_text_file_with_dirs("answer.md", "svar");
  ASSERT_EQ(::chdir(old), 0);
  std::free(old);
  EXPECT_TRUE(bare.ok());
  EXPECT_EQ(TempTree::read(t.path("answer.md")), "svar");
}

TEST(FrontendWriters, SizeLimitComesFirstThenTheSystemPathRefusal) {
  TempTree t;
  const std::string at = t.path("at.txt");
  // Content exactly at the limit is accepted by both writers.
  EXPECT_TRUE(write_text_file(at, std::string(52428800, 'x')).ok());
  EXPECT_TRUE(write_binary_file(at, std::vector<uint8_t>(52428800, 7)).ok());
  EXPECT_EQ(std::filesystem::file_size(at), 52428800u);
  const std::string over(52428801, 'x');
  const std::string too_large = "File too large (52428801 bytes, limit 52428800)";
  EXPECT_EQ(error_of(write_text_file(t.path("o.txt"), over)), too_large);
  EXPECT_EQ(error_of(write_binary_file(t.path("o.bin"), std::vector<uint8_t>(52428801))), too_large);
  // Over the limit, even a protected path gets the size error.
  EXPECT_EQ(error_of(write_text_file_with_dirs("C:\\Windows\\x.md", over)), too_large);
  // Nothing is created for refused content.
  EXPECT_FALSE(TempTree::exists(t.path("o.txt")));

  // Windows drive paths in any case and Unix system directories are both refused.
  for (const std::string refused : {"C:\\Windows\\x.md", "c:\\windows.old\\x.md", "C:\\PROGRAMDATA\\Microsoft\\a",
                                    "/etc/zsw.conf", "/usr/bin/zsw", "/sbin/x", "/bin/x", "/system/x"}) {
    EXPECT_EQ(error_of(write_text_file_with_dirs(refused, "x")), "Refusing to write into system path: " + refused);
  }
}

}  // namespace
}  // namespace zsw::fs
