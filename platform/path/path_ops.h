#pragma once
// Path helpers for the pages, on POSIX paths and lexical only (nothing is
// looked up on disk).
#include <optional>
#include <string>
#include <vector>

#include "host/core/result.h"

namespace zsw::platform::path {

std::string normalize(const std::string& p);
std::string join(const std::vector<std::string>& parts);
// Joins from the right until a part is absolute, starting from the working directory.
std::string resolve(const std::vector<std::string>& parts, const std::string& cwd);
Result<std::string> dirname(const std::string& p);
Result<std::string> extname(const std::string& p);
Result<std::string> basename(const std::string& p, const std::optional<std::string>& ext);
bool is_absolute(const std::string& p);

// A named per-user directory ("appConfig", "home", "download", ...), or an error for an unknown name.
Result<std::string> base_directory(const std::string& name);

}  // namespace zsw::platform::path
