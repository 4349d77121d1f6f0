/*
 * Implements the path operations on plain strings, using std::filesystem only to normalize and to
 * build paths in resolve. It maps directory names to the app directory helpers and to GLib's user
 * directories. join and resolve both end in normalize.
 */
#include "platform/path/path_ops.h"

#include <glib.h>

#include <filesystem>
#include <map>

#include "platform/app/dirs.h"

namespace zsw::platform::path {

namespace fs = std::filesystem;

namespace {
// The last component, ignoring trailing slashes; empty for "/" and "".
std::string last_component(const std::string& p) {
  // Trailing slashes are stripped first, so "/home/u/dir/" gives "dir", and a path of only slashes
  // reduces to "/" and gives empty.
  std::string s = p;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  if (s == "/") return "";
  auto slash = s.rfind('/');
  return slash == std::string::npos ? s : s.substr(slash + 1);
}
}  // namespace

std::string normalize(const std::string& p) {
  // An empty input would normalize to an empty path, so "." is returned directly.
  if (p.empty()) return ".";
  std::string n = fs::path(p).lexically_normal().string();
  // lexically_normal keeps a trailing separator ("/a/c/" for "/a/./b/../c/"). It is dropped here,
  // except when the whole result is "/".
  if (n.size() > 1 && n.back() == '/') n.pop_back();
  return n.empty() ? "." : n;
}

std::string join(const std::vector<std::string>& parts) {
  std::string s;
  for (const auto& part : parts) {
    if (part.empty()) continue;
    if (!s.empty()) s += '/';
    s += part;
  }
  return normalize(s);
}

std::string resolve(const std::vector<std::string>& parts, const std::string& cwd) {
  fs::path out;
  // Prepends parts from the right and stops at the first absolute result: {"a", "/etc", "b/../c"}
  // builds "b/../c", then "/etc/b/../c", and never reaches "a".
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (it->empty()) continue;
    out = out.empty() ? fs::path(*it) : fs::path(*it) / out;
    if (out.is_absolute()) break;
  }
  if (!out.is_absolute()) out = fs::path(cwd) / out;
  return normalize(out.string());
}

Result<std::string> dirname(const std::string& p) {
  std::string s = p;
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  auto slash = s.rfind('/');
  // A bare name or the root has no parent. "/file" has its slash at index 0 and so gives "/".
  if (slash == std::string::npos || s == "/") return Error{"Path " + p + " has no parent"};
  return slash == 0 ? std::string("/") : s.substr(0, slash);
}

Result<std::string> extname(const std::string& p) {
  std::string name = last_component(p);
  auto dot = name.rfind('.');
  // A dot at index 0 marks a hidden file, so ".bashrc" fails. Only the text after the last dot is
  // returned: "gz" for "report.tar.gz".
  if (dot == std::string::npos || dot == 0) return Error{"Path " + p + " has no extension"};
  return name.substr(dot + 1);
}

Result<std::string> basename(const std::string& p, const std::optional<std::string>& ext) {
  std::string name = last_component(p);
  if (name.empty()) return Error{"Path " + p + " has no file name"};
  if (ext && !ext->empty()) {
    // The extension is accepted with or without its dot.
    std::string suffix = (*ext)[0] == '.' ? *ext : "." + *ext;
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      name.resize(name.size() - suffix.size());
    }
  }
  return name;
}

bool is_absolute(const std::string& p) { return !p.empty() && p[0] == '/'; }

Result<std::string> base_directory(const std::string& name) {
  // GLib gives null for a special directory that is not configured, and that becomes an error
  // naming the requested directory.
  auto special = [&name](GUserDirectory d) -> Result<std::string> {
    const char* s = g_get_user_special_dir(d);
    if (!s) return Error{"no " + name + " directory is configured for this user"};
    return std::string(s);
  };
  if (name == "appConfig") return dirs::config_dir();
  if (name == "appData" || name == "appLocalData") return dirs::data_dir();
  if (name == "appCache") return dirs::cache_dir();
  if (name == "config") return dirs::config_base();
  if (name == "data" || name == "localData") return dirs::data_base();
  if (name == "cache") return dirs::cache_base();
  if (name == "home") return std::string(g_get_home_dir());
  if (name == "temp") return std::string(g_get_tmp_dir());
  if (name == "desktop") return special(G_USER_DIRECTORY_DESKTOP);
  if (name == "document") return special(G_USER_DIRECTORY_DOCUMENTS);
  if (name == "download") return special(G_USER_DIRECTORY_DOWNLOAD);
  if (name == "picture") return special(G_USER_DIRECTORY_PICTURES);
  if (name == "audio") return special(G_USER_DIRECTORY_MUSIC);
  if (name == "video") return special(G_USER_DIRECTORY_VIDEOS);
  return Error{"unknown base directory " + name};
}

}  // namespace zsw::platform::path
