/*
 * Finds the running executable's path by reading the /proc/self/exe link, doubling the buffer
 * until the whole target fits.
 */
#include "host/app/exe_path.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace zsw {

Result<std::string> current_exe() {
  std::vector<char> buf(4096);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) {
      int e = errno;
      return Error{std::string(std::strerror(e)) + " (os error " + std::to_string(e) + ")"};
    }
    // readlink neither terminates nor reports truncation, so only a result shorter than the buffer
    // is known to be complete.
    if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

}  // namespace zsw
