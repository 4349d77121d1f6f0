/*
 * Registers this executable as the current user's handler for the deep-link scheme.
 * ensure_url_protocol compares the Exec line it would write with the one in the existing desktop
 * entry. Only when they differ does it rewrite the entry and then set the default in mimeapps.list
 * through with_default_handler, which edits that file line by line and keeps every line it does
 * not own. register_url_protocol takes the paths from the XDG directories and reports on standard
 * error instead of failing.
 */
#include "host/app/url_protocol.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "config/deployment.h"
#include "host/app/exe_path.h"
#include "host/text/unicode.h"
#include "platform/os/files.h"
#include "platform/os/xdg.h"

namespace zsw {
namespace {

const std::string kMimeType = "x-scheme-handler/" + std::string(deployment::kDeeplinkScheme);

Status write_with_dirs(const std::string& path, const std::string& content) {
  // The parent directories are made first (mode 0755) because the applications or config directory
  // may not exist yet.
  if (auto d = platform::make_dirs(path.substr(0, path.rfind('/')), 0755); !d) return d;
  return platform::write_file_atomically(path, content, 0644);
}

// The Exec= value of the [Desktop Entry] group, as written in the file.
std::optional<std::string> existing_exec(const std::string& desktop) {
  std::istringstream in(desktop);
  std::string line;
  bool in_entry = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      // Any group header switches the state, so an Exec= key in a later group is ignored.
      in_entry = line == "[Desktop Entry]";
      continue;
    }
    // The value is answered raw, with its escapes intact, so it can be compared directly with
    // desktop_exec_line's output.
    if (in_entry && line.rfind("Exec=", 0) == 0) return line.substr(5);
  }
  return std::nullopt;
}

std::string desktop_entry(const std::string& exec) {
  std::string s = "[Desktop Entry]\n";
  s += "Type=Application\n";
  s += "Name=" + std::string(deployment::kProductName) + "\n";
  s += "Comment=URL:" + std::string(deployment::kProductName) + " Protocol\n";
  s += "Exec=" + exec + "\n";
  s += "Terminal=false\n";
  s += "NoDisplay=true\n";
  s += "MimeType=" + kMimeType + ";\n";
  return s;
}

}  // namespace

std::string desktop_exec_line(const std::string& exe_path) {
  // Inside a quoted argument `"`, `` ` ``, `$` and `\` take a backslash; the
  // value's own string escaping then doubles every backslash; "%" is a field
  // code character and is written "%%".
  std::string quoted = "\"";
  for (char c : text::to_utf8_lossy(exe_path)) {
    switch (c) {
      // These characters are escaped twice: for x"y the file holds "x\\"y", string unescaping
      // turns that into x\"y, and argument unquoting gives x"y.
      case '"': quoted += "\\\\\""; break;
      case '`': quoted += "\\\\`"; break;
      case '$': quoted += "\\\\$"; break;
      // A backslash becomes four in the file: two remain after string unescaping and one after
      // argument unquoting.
      case '\\': quoted += "\\\\\\\\"; break;
      case '%': quoted += "%%"; break;
      case '\n': quoted += "\\n"; break;
      case '\t': quoted += "\\t"; break;
      case '\r': quoted += "\\r"; break;
      default: quoted += c;
    }
  }
  // %u is the field code that the launcher replaces with the URL being opened.
  quoted += "\" %u";
  return quoted;
}

std::string with_default_handler(const std::string& mimeapps, const std::string& mime_type,
                                 const std::string& desktop_id) {
  const std::string entry = mime_type + "=" + desktop_id + ";";
  std::istringstream in(mimeapps);
  std::string out, line;
  bool in_defaults = false, written = false, saw_defaults = false;
  while (std::getline(in, line)) {
    std::string bare = line;
    if (!bare.empty() && bare.back() == '\r') bare.pop_back();
    if (!bare.empty() && bare.front() == '[') {
      // When a header ends [Default Applications] and our key was not met, the entry goes at the
      // end of that group, just before the next header.
      if (in_defaults && !written) {
        out += entry + "\n";
        written = true;
      }
      in_defaults = bare == "[Default Applications]";
      saw_defaults = saw_defaults || in_defaults;
      out += line + "\n";
      continue;
    }
    if (in_defaults) {
      auto eq = bare.find('=');
      // Spaces before = are trimmed, so "mime =x" still matches.
      std::string key = bare.substr(0, eq);
      while (!key.empty() && key.back() == ' ') key.pop_back();
      if (eq != std::string::npos && key == mime_type) {
        // Every line with our key is dropped, and the entry takes the first one's place, so
        // duplicates collapse into one.
        if (!written) out += entry + "\n";
        written = true;
        continue;
      }
    }
    out += line + "\n";
  }
  if (!written) {
    if (!saw_defaults) {
      // A blank line separates the new group from earlier content unless the text already ends in
      // one, e.g. "[A]\nk=v\n" gains a "\n" before the header.
      if (!out.empty() && out.substr(out.size() - 2) != "\n\n") out += "\n";
      out += "[Default Applications]\n";
    }
    out += entry + "\n";
  }
  return out;
}

Result<bool> ensure_url_protocol(const std::string& exe_path, const UrlProtocolPaths& paths) {
  const std::string exec = desktop_exec_line(exe_path);
  if (auto current = platform::read_whole_file(paths.desktop_file)) {
    auto e = existing_exec(*current);
    // Only Exec is compared, so other lines of a hand-edited entry are left untouched.
    if (e && *e == exec) return false;
  }
  if (auto w = write_with_dirs(paths.desktop_file, desktop_entry(exec)); !w) return Error{w.error()};
  std::string id = paths.desktop_file.substr(paths.desktop_file.rfind('/') + 1);
  // A missing mimeapps.list reads as empty and gets a new [Default Applications] group.
  std::string mimeapps = platform::read_whole_file(paths.mimeapps_list).value_or("");
  if (auto w = write_with_dirs(paths.mimeapps_list, with_default_handler(mimeapps, kMimeType, id)); !w)
    return Error{w.error()};
  return true;
}

void register_url_protocol() {
  auto exe = current_exe();
  if (!exe) {
    std::fprintf(stderr, "[protocol] current_exe failed, skipping registration: %s\n", exe.error().c_str());
    return;
  }
  auto data = platform::xdg_data_home();
  auto config = platform::xdg_config_home();
  if (!data || !config) {
    std::fprintf(stderr, "[protocol] failed to register orvane-zsw handler: %s\n",
                 (!data ? data.error() : config.error()).c_str());
    return;
  }
  UrlProtocolPaths paths{*data + "/applications/" + std::string(deployment::kAppIdentifier) + ".desktop",
                         *config + "/mimeapps.list"};
  auto r = ensure_url_protocol(*exe, paths);
  if (!r) {
    std::fprintf(stderr, "[protocol] failed to register orvane-zsw handler: %s\n", r.error().c_str());
    return;
  }
  // A line is printed only when the files were written; an unchanged entry stays silent.
  if (*r) std::fprintf(stderr, "[protocol] orvane-zsw handler ensured -> %s\n", text::to_utf8_lossy(*exe).c_str());
}

}  // namespace zsw
