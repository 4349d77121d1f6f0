/*
 * Gives each test its own temporary directory and helpers that lay out files, directories, sparse
 * files and links in it. Every helper takes a path relative to the root and returns the full path,
 * so a test can create an entry and use its path in the same line. read and exists are static and
 * take full paths.
 */
#pragma once
// A fresh temporary directory per test and small helpers to lay out files in it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "host/testing/temp_dir.h"

namespace zsw::fs::testing {

class TempTree {
 public:
  const std::string& root() const { return dir_.path(); }
  std::string path(const std::string& rel) const { return dir_ / rel; }

  // Writes `bytes` to `rel`, creating missing directories.
  std::string write(const std::string& rel, const std::string& bytes) const {
    const std::string p = path(rel);
    // Parents first: an ofstream in a missing directory fails to open and the write is silently
    // lost.
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    // Binary and truncating, so the file holds exactly `bytes` even over an older, longer file.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    return p;
  }

  // A sparse file of exactly `size` bytes.
  std::string sparse(const std::string& rel, off_t size) const {
    const std::string p = write(rel, "");
    // Extending an empty file by truncate gives `size` bytes with no data written; failure throws
    // so the test stops.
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
    // lstat, not stat, so a dangling link still counts as existing.
    return ::lstat(p.c_str(), &st) == 0;
  }

 private:
  zsw::testing::TempDir dir_;
};

}  // namespace zsw::fs::testing
