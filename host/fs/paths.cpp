/*
 * Checks path text against a fixed list of system prefixes and splits or joins path text, all
 * without touching the disk. Both guards share one matcher, starts_with_any, which tries only the
 * first `count` entries of kProtectedPrefixes, so the write guard drops "/boot/" just by passing
 * one less. parent_of and file_name_of both strip trailing slashes first, and extension_of works
 * on what file_name_of returns.
 */
#include "host/fs/paths.h"

#include <array>

#include "host/text/unicode.h"

namespace zsw::fs {
namespace {

// "/boot/" last, so the write guard can take the list less that one entry.
constexpr std::array<std::string_view, 10> kProtectedPrefixes = {
    "c:\\windows", "c:\\program files", "c:\\program files (x86)", "c:\\programdata\\microsoft",
    "/etc/",       "/usr/bin",          "/bin/",                   "/sbin/",
    "/system/",    "/boot/",
};

// The Unix prefixes end in "/": they name the inside of a system directory. The
// directory itself ("/etc") counts too, so that it can be neither removed nor
// entered, which is what the Windows prefixes (without a separator) give.
bool starts_with_any(std::string_view path, size_t count) {
  // `path` may end up viewing `lowered`, so the string is declared here to outlive every
  // comparison below; an ASCII path is compared without any copy.
  std::string lowered;
  if (!text::is_ascii(path)) {
    lowered = text::to_lower(path);
    path = lowered;
  }
  // `lower` is already lower-case ASCII, so only A–Z in `a` need folding; `a` is never longer than
  // `lower` at either call.
  auto ascii_iequal = [](std::string_view a, std::string_view lower) {
    for (size_t i = 0; i < a.size(); ++i) {
      char c = a[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != lower[i]) return false;
    }
    return true;
  };
  for (size_t i = 0; i < count; ++i) {
    const std::string_view prefix = kProtectedPrefixes[i];
    if (path.size() >= prefix.size() && ascii_iequal(path.substr(0, prefix.size()), prefix)) return true;
    // The directory itself: "/etc" is one byte shorter than "/etc/" and equals it less the final
    // "/". "/etcetera" fails both tests, since its fifth byte is "e", not "/".
    if (prefix.back() == '/' && path.size() + 1 == prefix.size() && ascii_iequal(path, prefix)) return true;
  }
  return false;
}

// A lone "/" is kept, so "/" and "///" both stay "/"; "a/b//" becomes "a/b".
std::string_view strip_trailing_slashes(std::string_view p) {
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  return p;
}

}  // namespace

// All ten prefixes.
bool is_system_protected(std::string_view path) { return starts_with_any(path, kProtectedPrefixes.size()); }

std::optional<CommandResult> refuse_protected(const std::string& path) {
  if (is_system_protected(path)) return fail("Path is in the system-protected list: " + path);
  return std::nullopt;
}

// Nine prefixes: "/boot/" sits last in the list and is left out.
bool is_write_protected(std::string_view path) { return starts_with_any(path, kProtectedPrefixes.size() - 1); }

// "a//b": the last slash is at 2, the parent "a/" loses its slash and gives "a"; "/x" leaves an
// empty parent, which becomes "/".
std::optional<std::string> parent_of(std::string_view path) {
  const std::string_view p = strip_trailing_slashes(path);
  if (p.empty() || p == "/") return std::nullopt;
  const size_t slash = p.rfind('/');
  if (slash == std::string_view::npos) return std::string();
  std::string_view parent = p.substr(0, slash);
  while (!parent.empty() && parent.back() == '/') parent.remove_suffix(1);
  if (parent.empty()) return std::string("/");
  return std::string(parent);
}

std::string_view file_name_of(std::string_view path) {
  const std::string_view p = strip_trailing_slashes(path);
  const size_t slash = p.rfind('/');
  return slash == std::string_view::npos ? p : p.substr(slash + 1);
}

std::string_view extension_of(std::string_view path) {
  const std::string_view name = file_name_of(path);
  if (name == "..") return {};
  const size_t dot = name.rfind('.');
  // A dot at 0 is a hidden name (".gitignore" has none); "trailing." passes and yields the empty
  // text after its dot.
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

std::string join_path(std::string_view dir, std::string_view name) {
  std::string out;
  out.reserve(dir.size() + 1 + name.size());
  out.append(dir);
  // An empty `dir` gives `name` alone, with no leading slash.
  if (!out.empty() && out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

}  // namespace zsw::fs
