/*
 * Checks the path helpers against fixed expectations. normalize, join and resolve are compared
 * directly, and dirname, extname and basename are driven by a table of cases. base_directory is
 * checked by setting XDG_CONFIG_HOME and HOME in this process's environment.
 */
#include "platform/path/path_ops.h"

#include <gtest/gtest.h>

namespace zsw::platform::path {
namespace {

TEST(PathOps, WorksLexicallyOnPosixPaths) {
  EXPECT_EQ(normalize("/a/./b/../c/"), "/a/c");
  EXPECT_EQ(normalize(""), ".");
  EXPECT_EQ(normalize("a/.."), ".");
  EXPECT_EQ(join({"/home/u", "", "docs/", "../x.md"}), "/home/u/x.md");
  EXPECT_EQ(join({}), ".");
  // resolve stops at "/etc", so "a" is never used and "b/../c" normalizes to "c".
  EXPECT_EQ(resolve({"a", "/etc", "b/../c"}, "/cwd"), "/etc/c");
  EXPECT_EQ(resolve({"a", "b"}, "/cwd"), "/cwd/a/b");
  EXPECT_EQ(resolve({}, "/cwd"), "/cwd");

  struct Case {
    std::string path;
    std::string dir, ext, base;  // "!" marks an error
  };
  const Case cases[] = {
      {"/home/u/report.tar.gz", "/home/u", "gz", "report.tar.gz"},
      {"/home/u/dir/", "/home/u", "!", "dir"},
      {"/file", "/", "!", "file"},
      {"/", "!", "!", "!"},
      {"name", "!", "!", "name"},
      {".bashrc", "!", "!", ".bashrc"},
  };
  for (const Case& c : cases) {
    auto d = dirname(c.path);
    EXPECT_EQ(d.ok() ? *d : "!", c.dir) << c.path;
    auto e = extname(c.path);
    EXPECT_EQ(e.ok() ? *e : "!", c.ext) << c.path;
    auto b = basename(c.path, std::nullopt);
    EXPECT_EQ(b.ok() ? *b : "!", c.base) << c.path;
  }
  EXPECT_EQ(*basename("/x/report.pdf", std::string("pdf")), "report");
  EXPECT_EQ(*basename("/x/report.pdf", std::string(".pdf")), "report");
  // The name equals the suffix rather than being longer, so nothing is stripped.
  EXPECT_EQ(*basename("/x/.pdf", std::string(".pdf")), ".pdf");
  EXPECT_TRUE(is_absolute("/x"));
  EXPECT_FALSE(is_absolute("x/y"));
  EXPECT_FALSE(is_absolute(""));
}

TEST(PathOps, NamesTheAppDirectoriesAfterTheIdentifier) {
  setenv("XDG_CONFIG_HOME", "/tmp/zsw-cfg", 1);
  auto cfg = base_directory("appConfig");
  ASSERT_TRUE(cfg.ok());
  // rfind from position 0 can only match at the start, so this checks that the path begins with
  // the configured value.
  EXPECT_EQ(cfg->rfind("/tmp/zsw-cfg/", 0), 0u) << *cfg;
  // A relative XDG value is ignored, so config falls back to HOME plus ".config".
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  setenv("HOME", "/tmp/zsw-home", 1);
  EXPECT_EQ(base_directory("config").value(), "/tmp/zsw-home/.config");
  EXPECT_EQ(base_directory("nowhere").error(), "unknown base directory nowhere");
}

}  // namespace
}  // namespace zsw::platform::path
