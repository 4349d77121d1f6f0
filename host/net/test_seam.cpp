/*
 * Reads the test build's environment seam for the HTTP layer. test_connect_to splits
 * ZSW_TEST_CONNECT_TO on commas and keeps the non-empty pieces. test_ca_file returns
 * ZSW_TEST_CA_FILE only when it is set and non-empty. test_seam_redirects checks whether any
 * entry's HOST:PORT prefix matches a URL's host and effective port. Outside ZSW_TEST_BUILD all
 * three return nothing or false.
 */
#include "host/net/test_seam.h"

#include <cstdlib>

namespace zsw::net {

#ifdef ZSW_TEST_BUILD

std::vector<std::string> test_connect_to() {
  std::vector<std::string> out;
  const char* env = std::getenv("ZSW_TEST_CONNECT_TO");
  if (!env) return out;
  std::string all(env);
  size_t start = 0;
  while (start <= all.size()) {
    size_t comma = all.find(',', start);
    // For "a,,b," the empty pieces between and after the commas are dropped, giving {"a","b"}.
    std::string entry = all.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!entry.empty()) out.push_back(entry);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

std::optional<std::string> test_ca_file() {
  const char* env = std::getenv("ZSW_TEST_CA_FILE");
  if (!env || !*env) return std::nullopt;
  return std::string(env);
}

bool test_seam_redirects(const Url& url) {
  const std::string port = std::to_string(url.effective_port());
  for (const auto& entry : test_connect_to()) {
    // HOST may be a bracketed IPv6 literal; either of HOST and PORT may be empty (any).
    size_t host_end = entry.find(':');
    if (entry[0] == '[') {
      size_t close = entry.find(']');
      if (close == std::string::npos) continue;
      host_end = close + 1;
    }
    if (host_end == std::string::npos || host_end >= entry.size() || entry[host_end] != ':') continue;
    std::string host = entry.substr(0, host_end);
    size_t port_end = entry.find(':', host_end + 1);
    std::string entry_port = entry.substr(host_end + 1, port_end - host_end - 1);
    if ((host.empty() || host == url.host) && (entry_port.empty() || entry_port == port)) return true;
  }
  return false;
}

#else

std::vector<std::string> test_connect_to() { return {}; }
std::optional<std::string> test_ca_file() { return std::nullopt; }
bool test_seam_redirects(const Url&) { return false; }

#endif

}  // namespace zsw::net
