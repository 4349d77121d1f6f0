#pragma once
// Small whole-file helpers over the POSIX file interface.
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "host/core/result.h"

namespace zsw::platform {

// "<strerror> (os error N)"
std::string os_error_text(int err);

std::optional<std::string> read_whole_file(const std::string& path);

// Creates every missing directory of the path with the given mode.
Status make_dirs(const std::string& path, mode_t mode);

// Creates or truncates the file (never through a symbolic link) and sets its mode.
Status write_whole_file(const std::string& path, std::string_view bytes, mode_t mode);

// Writes a temporary file beside the target, then renames it over the target.
Status write_file_atomically(const std::string& path, std::string_view bytes, mode_t mode);

// A real directory (not a link) owned by this user, with no group or other access.
Status check_private_dir(const std::string& path);

}  // namespace zsw::platform
