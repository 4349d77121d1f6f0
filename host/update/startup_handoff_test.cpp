// The program itself, started with a valid pending update: it launches the
// installer and ends with exit code 0 before it registers anything or needs
// a display.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <thread>

#include "host/testing/temp_dir.h"
#include "host/update/pending.h"
#include "host/update/update_dir.h"

namespace zsw::update {
namespace {

// Runs the built program as a child process with a valid pending update planted, then checks the
// exit status, that the fake installer ran, that the marker was removed, that nothing was
// registered and that nothing was written to stderr.
TEST(StartupHandoff, ValidMarkerStartsInstallerAndExitsZero) {
  zsw::testing::TempDir home;
  // All three XDG bases point into the temporary home, and the child process started below
  // inherits them, so it computes the same update directory that ensure_update_dir creates here.
  zsw::testing::ScopedEnv cache("XDG_CACHE_HOME", home / "cache");
  zsw::testing::ScopedEnv data("XDG_DATA_HOME", home / "data");
  zsw::testing::ScopedEnv config("XDG_CONFIG_HOME", home / "config");
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  // The display variables were cleared just above, so the run only exercises a path that needs no
  // display.
  auto dir = ensure_update_dir();
  ASSERT_TRUE(dir.ok());
  std::string installer = *dir + "/" + installer_file_name("99.0");
  std::string record = home / "ran";
  // The fake installer is a shell script despite the .exe name; it writes its first argument into
  // the record file, and that file appearing is the proof that it ran.
  std::ofstream(installer) << "#!/bin/sh\necho \"$1\" > '" << record << "'\n";
  ::chmod(installer.c_str(), 0700);
  std::ofstream(*dir + "/" + kMarkerName) << marker_content({installer, "99.0"});

  // Stderr is redirected into a file so that the final check can demand it stays empty.
  std::string cmd = std::string(ZSW_BINARY_DIR) + "/zumi-switchyard orvane-zsw://x 2>" + (home / "stderr");
  int status = std::system(cmd.c_str());
  // std::system returns a wait status; WIFEXITED rules out a death by signal before WEXITSTATUS is
  // read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  struct stat st {};
  // The installer may still be running after the program exits, so the loop polls for the record
  // file for up to 200 × 25 ms = 5 s.
  for (int i = 0; i < 200 && ::stat(record.c_str(), &st) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_EQ(::stat(record.c_str(), &st), 0) << "installer did not run";
  EXPECT_NE(::stat((*dir + "/" + kMarkerName).c_str(), &st), 0) << "marker left behind";
  // If data/applications does not exist, nothing was registered under the temporary home before
  // the handoff.
  EXPECT_NE(::stat((home / "data/applications").c_str(), &st), 0) << "registered before handing off";
  std::ifstream err(home / "stderr");
  std::string text((std::istreambuf_iterator<char>(err)), {});
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace zsw::update
