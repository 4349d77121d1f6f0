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

namespace zsw::net::testing {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zsw-net-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Puts a directory first on PATH for the lifetime of the object. With
// `install` false the directory holds no xdg-open and PATH is only that
// directory, so the opener cannot be found.
class FakeBrowser {
 public:
  explicit FakeBrowser(bool install = true) {
    const char* old = std::getenv("PATH");
    old_path_ = old ? std::optional<std::string>(old) : std::nullopt;
    std::string path = dir_.path().string();
    if (install) {
      auto script = dir_.path() / "xdg-open";
      std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << record_path().string()
                            << ".tmp\" && mv \"" << record_path().string() << ".tmp\" \""
                            << record_path().string() << "\"\n";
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
  std::filesystem::path record_path() const { return dir_.path() / "opened-url"; }

  TempDir dir_;
  std::optional<std::string> old_path_;
};

}  // namespace zsw::net::testing
