#pragma once
// Test helper: a fake xdg-open first on PATH that records the URL it was
// given, so the opener can be exercised without a desktop.
#include <signal.h>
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

// Puts a directory first on PATH for the lifetime of the object, holding a
// fake xdg-open that records the URL it was given.
class FakeBrowser {
 public:
  enum class Kind {
    Quick,    // records the URL and exits
    Staying,  // records the URL and its process id, then stays (as a browser does) until killed
    Missing,  // no xdg-open at all, and nothing else on PATH
  };

  explicit FakeBrowser(Kind kind = Kind::Quick) {
    const char* old = std::getenv("PATH");
    old_path_ = old ? std::optional<std::string>(old) : std::nullopt;
    std::string path = dir_.path();
    if (kind != Kind::Missing) {
      auto script = dir_ / "xdg-open";
      std::ofstream out(script);
      out << "#!/bin/sh\n";
      if (kind == Kind::Staying) out << "echo $$ > \"" << pid_path() << "\"\n";
      out << "printf '%s' \"$1\" > \"" << record_path() << ".tmp\" && mv \"" << record_path() << ".tmp\" \""
          << record_path() << "\"\n";
      if (kind == Kind::Staying) out << "exec sleep 600 </dev/null >/dev/null 2>&1\n";
      out.close();
      chmod(script.c_str(), 0755);
      if (old) path += ":" + *old_path_;
    }
    setenv("PATH", path.c_str(), 1);
  }
  ~FakeBrowser() {
    std::ifstream pid_file(pid_path());
    if (pid_t pid = 0; pid_file >> pid && pid > 0) ::kill(pid, SIGKILL);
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
  std::string pid_path() const { return dir_ / "browser-pid"; }

  zsw::testing::TempDir dir_;
  std::optional<std::string> old_path_;
};

}  // namespace zsw::net::testing
