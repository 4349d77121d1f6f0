#pragma once
// The application's own origin: the custom scheme the web views load the
// compiled-in front end from. It is registered as secure (Web Crypto, the
// clipboard and module scripts need a secure context) and CORS-enabled.
#include <string>
#include <string_view>

namespace zsw::platform {

inline constexpr std::string_view kAppScheme = "zsw";
inline constexpr std::string_view kAppOrigin = "zsw://app";

// True for a URI on the application's origin ("zsw://app" followed by the end,
// "/", "?" or "#").
inline bool is_app_uri(std::string_view uri) {
  if (uri.substr(0, kAppOrigin.size()) != kAppOrigin) return false;
  if (uri.size() == kAppOrigin.size()) return true;
  char next = uri[kAppOrigin.size()];
  return next == '/' || next == '?' || next == '#';
}

// The URI a window loads: absolute URLs stay as they are; a path ("index.html",
// "/quickchat") is taken from the root of the application's origin.
inline std::string app_url(std::string_view url_or_path) {
  if (url_or_path.find("://") != std::string_view::npos || url_or_path.substr(0, 5) == "data:" ||
      url_or_path.substr(0, 6) == "about:")
    return std::string(url_or_path);
  std::string s(kAppOrigin);
  if (url_or_path.empty() || url_or_path.front() != '/') s.push_back('/');
  s.append(url_or_path);
  return s;
}

}  // namespace zsw::platform
