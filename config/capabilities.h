#pragma once
// The capability set: which of the framework's built-in commands
// ("plugin:<name>|<command>") a page may call. Compiled in, resolved once and
// read-only afterwards; the program's own commands are outside it.
#include <string>
#include <string_view>
#include <vector>

namespace zsw::config {

// Where the calling page came from: one of the app's own pages, or any other URL.
enum class PageOrigin { Local, Remote };

enum class Access {
  Allowed,
  NotAllowed,  // a built-in the set knows, not granted to this caller
  NotFound,    // no built-in of that name at all
};

Access check_builtin(std::string_view key, std::string_view window_label, PageOrigin origin = PageOrigin::Local);

// "Command X not allowed by ACL"
std::string not_allowed_text(std::string_view key);

// Every built-in command key the set knows, granted or not.
const std::vector<std::string>& known_builtin_keys();
// The keys granted to the app's windows.
std::vector<std::string> granted_builtin_keys();

}  // namespace zsw::config
