/*
 * Drives read_pending_update_in through a table of marker contents and checks, for each, whether
 * an update is reported and which of marker and installer survive. Further tests cover the
 * marker's exact form and the update directory's location and permissions.
 */
#include "host/update/pending.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "host/testing/temp_dir.h"
#include "host/update/update_dir.h"
#include "platform/os/files.h"

namespace zsw::update {
namespace {

using zsw::testing::TempDir;

bool exists(const std::string& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}
void write(const std::string& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

struct MarkerCase {
  const char* name;
  std::string marker;            // "%I" stands for the installer path
  // Also picks the installer file name; when empty, no file is created but the path is still named
  // for version 2.0.
  std::string version_of_file;   // installer created for this version ("" none)
  bool pending;
  // installer_left is checked only for rows that created an installer file.
  bool marker_left;
  bool installer_left;
};

TEST(PendingUpdate, MarkerTable) {
  const MarkerCase cases[] = {
      {"newer with installer", R"({"installer":"%I","version":"1.53.136.1"})", "1.53.136.1", true, true, true},
      {"same version", R"({"installer":"%I","version":"1.53.136"})", "1.53.136", false, false, false},
      {"same version with zero part", R"({"installer":"%I","version":"1.53.136.0"})", "1.53.136.0", false, false, false},
      {"installer missing", R"({"installer":"%I","version":"2.0"})", "", false, false, false},
      {"broken JSON", R"({"installer":)", "2.0", false, false, true},
      {"empty object", "{}", "2.0", false, false, true},
      {"array", "[1,2]", "2.0", false, false, true},
      {"byte-order mark", "\xEF\xBB\xBF" R"({"installer":"%I","version":"2.0"})", "2.0", false, false, true},
      {"not UTF-8", "{\"installer\":\"\xff\"}", "2.0", false, true, true},
      {"installer outside the directory", R"({"installer":"/bin/true","version":"2.0"})", "2.0", false, false, true},
      {"wrong file name", R"({"installer":"%D/other.exe","version":"2.0"})", "2.0", false, false, true},
      {"name of another version", R"({"installer":"%I","version":"3.0"})", "2.0", false, false, true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    std::string installer = dir / installer_file_name(c.version_of_file.empty() ? "2.0" : c.version_of_file);
    if (!c.version_of_file.empty()) write(installer, "MZ");
    std::string m = c.marker;
    for (auto pos = m.find("%I"); pos != std::string::npos; pos = m.find("%I")) m.replace(pos, 2, installer);
    for (auto pos = m.find("%D"); pos != std::string::npos; pos = m.find("%D")) m.replace(pos, 2, dir.path());
    write(dir / kMarkerName, m);
    auto got = read_pending_update_in(dir.path());
    EXPECT_EQ(got.has_value(), c.pending) << c.name;
    if (got) {
      EXPECT_EQ(got->installer, installer) << c.name;
    }
    EXPECT_EQ(exists(dir / kMarkerName), c.marker_left) << c.name;
    if (!c.version_of_file.empty()) {
      EXPECT_EQ(exists(installer), c.installer_left) << c.name;
    }
  }
}

TEST(PendingUpdate, NoMarkerIsNothing) {
  TempDir dir;
  EXPECT_FALSE(read_pending_update_in(dir.path()));
}

TEST(PendingUpdate, MarkerIsCompactWithInstallerFirst) {
  EXPECT_EQ(marker_content({"/a/\"b\"", "2.0"}), R"({"installer":"/a/\"b\"","version":"2.0"})");
}

TEST(UpdateDir, RefusesDirectoryOpenToOthers) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0700);
  // check_private_dir accepts mode 0700 and rejects 0755, naming the mode in its error.
  EXPECT_TRUE(platform::check_private_dir(dir.path()).ok());
  ::chmod(dir.path().c_str(), 0755);
  auto r = platform::check_private_dir(dir.path());
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("0755"), std::string::npos);
}

TEST(UpdateDir, CreatedPrivatelyUnderXdgCache) {
  TempDir dir;
  zsw::testing::ScopedEnv env("XDG_CACHE_HOME", dir / "cache");
  auto made = ensure_update_dir();
  ASSERT_TRUE(made.ok()) << made.error();
  EXPECT_EQ(*made, dir / "cache/example.orvane.switchyard/update");
  struct stat st {};
  ASSERT_EQ(::stat(made->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  zsw::testing::ScopedEnv relative("XDG_CACHE_HOME", "relative/dir");
  // A relative XDG_CACHE_HOME is not used; the path falls back under a .cache directory.
  EXPECT_NE(update_dir_path()->find("/.cache/"), std::string::npos);
}

}  // namespace
}  // namespace zsw::update
