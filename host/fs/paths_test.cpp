/*
 * Table tests for the protected-path guards, parent_of, extension_of and join_path. Each case
 * carries its expected answer for both guards, since they differ only in "/boot/".
 */
#include "host/fs/paths.h"

#include <gtest/gtest.h>

namespace zsw::fs {
namespace {

TEST(FsPaths, ProtectedPrefixesArePlainLowerCasedText) {
  struct Case {
    std::string path;
    bool system, write;
  };
  // "c:\windows.old" and "/usr/binary" match because those prefixes end without a separator;
  // "/etcetera" does not, as "/etc/" has one. "//etc/hosts" shows the text is compared as given,
  // with no normalizing.
  const std::vector<Case> cases = {
      {"C:\\Windows\\notes.txt", true, true},
      {"c:\\windows.old\\x", true, true},
      {"C:\\Program Files (x86)\\a", true, true},
      {"C:\\ProgramData\\Microsoft\\Crypto", true, true},
      {"C:\\ProgramData\\Other", false, false},
      {"/etc/hosts", true, true},
      {"/ETC/hosts", true, true},
      {"/etc", true, true},  // the directory itself, not only its inside
      {"/etcetera/x", false, false},
      {"/usr/bin", true, true},
      {"/usr/binary", true, true},
      {"/usr/lib/x", false, false},
      {"/bin/sh", true, true},
      {"/sbin", true, true},
      {"/system/x", true, true},
      {"/boot/vmlinuz", true, false},
      {"/boot", true, false},
      {"/bootstrap/x", false, false},
      {"etc/hosts", false, false},
      {"/home/u/etc/hosts", false, false},
      {"//etc/hosts", false, false},  // not rewritten first
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_system_protected(c.path), c.system) << c.path;
    EXPECT_EQ(is_write_protected(c.path), c.write) << c.path;
  }
}

TEST(FsPaths, ParentExtensionAndJoin) {
  // "a//b" and "a/b/" show repeated and trailing slashes dropped; "./x" keeps "." as a real
  // component.
  const std::vector<std::pair<std::string, std::optional<std::string>>> parents = {
      {"/a/b/c.txt", "/a/b"}, {"a/b", "a"}, {"a//b", "a"}, {"a/b/", "a"}, {"/x", "/"},
      {"answer.md", ""},      {"/", std::nullopt}, {"", std::nullopt}, {"./x", "."},
  };
  for (const auto& [path, parent] : parents) EXPECT_EQ(parent_of(path), parent) << path;

  // The case of the extension is kept ("MD"); a dot in a directory name ("/d.ir/file") does not
  // count, only the last component's.
  const std::vector<std::pair<std::string, std::string>> extensions = {
      {"REPORT.MD", "MD"}, {"a.tar.gz", "gz"}, {".gitignore", ""}, {"Makefile", ""}, {"trailing.", ""},
      {"..", ""},          {"..x", "x"},       {"/d.ir/file", ""}, {"/d/.env.local", "local"},
  };
  for (const auto& [path, ext] : extensions) EXPECT_EQ(extension_of(path), ext) << path;

  EXPECT_EQ(join_path("/a", "b"), "/a/b");
  EXPECT_EQ(join_path("/a/", "b"), "/a/b");
  // The root already ends in "/", so no second one is added.
  EXPECT_EQ(join_path("/", "b"), "/b");
}

}  // namespace
}  // namespace zsw::fs
