#pragma once
// A fresh temporary directory per test, removed with its content afterwards,
// and small helpers to lay out files in it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace zsw::fs::testing {

class TempTree {
 public:
  TempTree() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zsw-fs-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    root_ = tmpl;
  }
  ~TempTree() {
    std::error_code ec;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(root_, ec);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  std::string path(const std::string& rel) const { return root_ + "/" + rel; }

  // Writes `bytes` to `rel`, creating missing directories.
  std::string write(const std::string& rel, const std::string& bytes) const {
    const std::string p = path(rel);
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    return p;
  }

  // A sparse file of exactly `size` bytes.
  std::string sparse(const std::string& rel, off_t size) const {
    const std::string p = write(rel, "");
    if (::truncate(p.c_str(), size) != 0) throw std::runtime_error("truncate failed");
    return p;
  }

  std::string mkdir(const std::string& rel) const {
    const std::string p = path(rel);
    std::filesystem::create_directories(p);
    return p;
  }

  std::string symlink(const std::string& target, const std::string& rel) const {
    const std::string p = path(rel);
    std::filesystem::create_symlink(target, p);
    return p;
  }

  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  static bool exists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
  }

 private:
  std::string root_;
};

}  // namespace zsw::fs::testing
