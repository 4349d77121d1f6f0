#pragma once
// Test helper: a fake xdg-open first on PATH that records the URL it was
// given, so the opener can be exercised without a desktop.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "host/testing/temp_dir.h"

namespace zsw::net::testing {

// Puts a directory first on PATH for the lifetime of the object. With
// `install` false the directory holds no xdg-open and PATH is only that
// directory, so the opener cannot be found.
class FakeBrowser {
 public:
  explicit FakeBrowser(bool install = true) {
    const char* old = std::getenv("PATH");
    old_path_ = old ? std::optional<std::string>(old) : std::nullopt;
    std::string path = dir_.path();
    if (install) {
      auto script = dir_ / "xdg-open";
      std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << record_path() << ".tmp\" && mv \""
                            << record_path() << ".tmp\" \"" << record_path() << "\"\n";
      chmod(script.c_str(), 0755);
      if (old) path += ":" + *old_path_;
    }
    setenv("PATH", path.c_str(), 1);
  }
  ~FakeBrowser() {
    if (old_path_) setenv("PATH", old_path_->c_str(), 1);
    else unsetenv("PATH");
  }

  // The URL the fake browser was started with; nullopt if it has not run
  // within a generous bound.
  std::optional<std::string> wait_for_url() const {
    for (int i = 0; i < 3000; ++i) {
      std::ifstream f(record_path(), std::ios::binary);
      if (f) {
        std::ostringstream ss;
        ss << f.rdbuf();
        return ss.str();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }

  bool started() const { return std::filesystem::exists(record_path()); }

 private:
  std::string record_path() const { return dir_ / "opened-url"; }

  zsw::testing::TempDir dir_;
  std::optional<std::string> old_path_;
};

}  // namespace zsw::net::testing
