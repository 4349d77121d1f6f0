#pragma once
// Registration of the "orvane-zsw" URL scheme for the current user: a desktop
// entry in $XDG_DATA_HOME/applications whose Exec line starts this
// executable with the URL, made the default handler of
// x-scheme-handler/orvane-zsw in $XDG_CONFIG_HOME/mimeapps.list.
#include <string>

#include "host/core/result.h"

namespace zsw {

struct UrlProtocolPaths {
  std::string desktop_file;   // .../applications/<app identifier>.desktop
  std::string mimeapps_list;  // .../mimeapps.list
};

// The Exec value for an executable path: the path quoted by the desktop-entry
// rules, then " %u".
std::string desktop_exec_line(const std::string& exe_path);

// Writes the entry and the default only when the entry's Exec line differs.
// Returns true when it wrote.
Result<bool> ensure_url_protocol(const std::string& exe_path, const UrlProtocolPaths& paths);

// The start-up step: "[protocol]" lines on standard error, never fails.
void register_url_protocol();

// mimeapps.list content with our default set, every other line kept.
std::string with_default_handler(const std::string& mimeapps, const std::string& mime_type,
                                 const std::string& desktop_id);

}  // namespace zsw
