#pragma once
// The operating system's description of an error number, as the commands show it:
// the system message followed by the number, e.g. "No such file or directory (os error 2)".
#include <cstring>
#include <string>

namespace zsw {

inline std::string os_error_text(int error_number) {
  return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

}  // namespace zsw
