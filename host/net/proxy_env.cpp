/*
 * Picks the proxy for a URL from the usual environment variables, treating an empty value as
 * unset. A match in no_proxy or NO_PROXY wins first and means no proxy. Otherwise the variable for
 * the URL's scheme is tried, then all_proxy, and where both spellings are read the lower-case one
 * is used.
 */
#include "host/net/proxy_env.h"

#include <cstdlib>
#include <string_view>

namespace zsw::net {
namespace {

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  return std::string(v);
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The host as no_proxy entries name it: IPv6 without brackets, no trailing dot.
std::string bare_host(const Url& url) {
  std::string h = url.host;
  // Strips the brackets of an IPv6 literal, so '[::1]' becomes '::1'.
  if (h.size() > 2 && h.front() == '[') h = h.substr(1, h.size() - 2);
  if (!h.empty() && h.back() == '.') h.pop_back();
  return h;
}

bool no_proxy_matches(std::string_view list, const std::string& host) {
  size_t start = 0;
  // Using <= lets an empty entry after a trailing comma be visited; empty entries match nothing.
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    std::string entry = lower(trim(list.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                                          : comma - start)));
    if (entry == "*") return true;
    // A leading dot is dropped, so '.example.com' matches example.com itself as well as its
    // subdomains.
    if (!entry.empty() && entry.front() == '.') entry.erase(0, 1);
    if (entry.size() > 2 && entry.front() == '[' && entry.back() == ']') entry = entry.substr(1, entry.size() - 2);
    if (!entry.empty() && entry.back() == '.') entry.pop_back();
    if (!entry.empty()) {
      if (host == entry) return true;
      // A suffix matches only at a label boundary: with the entry example.com, a.example.com
      // matches but badexample.com does not.
      if (host.size() > entry.size() && host.compare(host.size() - entry.size(), entry.size(), entry) == 0 &&
          host[host.size() - entry.size() - 1] == '.')
        return true;
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return false;
}

}  // namespace

std::optional<std::string> proxy_for(const Url& url) {
  // NO_PROXY is read only when no_proxy is unset or empty.
  if (auto list = env("no_proxy") ? env("no_proxy") : env("NO_PROXY"))
    if (no_proxy_matches(*list, bare_host(url))) return std::nullopt;
  std::optional<std::string> proxy;
  if (url.scheme == "https")
    proxy = env("https_proxy") ? env("https_proxy") : env("HTTPS_PROXY");
  else if (url.scheme == "http")
    proxy = env("http_proxy");
  // all_proxy is the fallback for every scheme, including ones other than http and https.
  if (!proxy) proxy = env("all_proxy") ? env("all_proxy") : env("ALL_PROXY");
  return proxy;
}

}  // namespace zsw::net
