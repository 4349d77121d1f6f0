/*
 * Works out, on first use, which of the framework's built-in commands the app's windows may call,
 * from permission manifests and one grant list compiled into the code. Each manifest adds command
 * keys "plugin:<plugin>|<command>", one "<prefix>:allow-<command>" permission per command and a
 * "<prefix>:default" set. resolve() expands the grant's permissions through those sets down to
 * command keys and aborts on any permission it cannot resolve. The result is kept in one
 * function-local static that check_builtin and the two key listings only read.
 */
#include "config/capabilities.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

namespace zsw::config {
namespace {

// The window commands are split into three lists because only the queries form the window
// manifest's default set. The actions are granted one by one in kGrantPermissions, and the rest
// stay ungranted.
const std::vector<std::string_view> kWindowQueries = {
    "get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size", "outer_size",
    "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated", "is_resizable",
    "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled", "title", "current_monitor",
    "primary_monitor", "monitor_from_point", "available_monitors", "cursor_position", "theme",
    "is_always_on_top", "internal_toggle_maximize"};

const std::vector<std::string_view> kWindowActions = {
    "center", "close", "create", "hide", "minimize", "set_focus", "set_position", "set_size", "show",
    "start_dragging", "toggle_maximize", "unminimize"};

const std::vector<std::string_view> kWindowOthers = {
    "destroy", "maximize", "unmaximize", "request_user_attention", "set_title", "set_always_on_top",
    "set_always_on_bottom", "set_decorations", "set_fullscreen", "set_resizable", "set_min_size", "set_max_size",
    "set_size_constraints", "set_icon", "set_theme", "set_skip_taskbar", "start_resize_dragging",
    "set_maximizable", "set_minimizable", "set_closable", "set_enabled", "set_content_protected",
    "set_cursor_grab", "set_cursor_visible", "set_cursor_icon", "set_cursor_position",
    "set_ignore_cursor_events", "set_progress_bar", "set_visible_on_all_workspaces", "set_title_bar_style",
    "set_shadow", "set_effects", "set_badge_count", "set_badge_label", "set_overlay_icon", "set_focusable",
    "set_background_color", "set_size_increments"};

// Joins the lists in argument order. Each pointer is dereferenced only during the call.
std::vector<std::string_view> concat(std::initializer_list<const std::vector<std::string_view>*> parts) {
  std::vector<std::string_view> out;
  for (const auto* p : parts) out.insert(out.end(), p->begin(), p->end());
  return out;
}

// Turns each underscore into a hyphen: ("allow", "set_focus") gives "allow-set-focus".
std::string permission_of(std::string_view verb, std::string_view command) {
  std::string id(verb);
  id += '-';
  for (char c : command) id += c == '_' ? '-' : c;
  return id;
}

// A default set made of the "allow-" permissions of the given commands.
std::vector<std::string> allow_all(const std::vector<std::string_view>& commands) {
  std::vector<std::string> out;
  for (auto c : commands) out.push_back(permission_of("allow", c));
  return out;
}

// One permission manifest: the commands of one plugin and its default set.
// Each command C has the permissions "allow-C" and "deny-C" (with "_" as "-").
struct ManifestData {
  // prefix qualifies permission identifiers ("core:window") and plugin names the command key
  // ("window"). The "core" manifest has an empty plugin and no commands, so it adds only its
  // default set.
  std::string_view prefix, plugin;
  std::vector<std::string_view> commands;
  std::vector<std::string> default_set;
};

// resolve() calls this once. Default sets not built by allow_all cover only some commands: sql's
// set grants close, load and select but not execute, and global-shortcut's set is empty.
std::vector<ManifestData> manifests() {
  const std::vector<std::string_view> app_granted = {
      "version", "name", "platform_version", "identifier", "bundle_type", "register_listener", "remove_listener"};
  const std::vector<std::string_view> app_other = {
      "app_hide", "app_show", "default_window_icon", "fetch_data_store_identifiers", "remove_data_store",
      "set_app_theme", "set_dock_visibility"};
  const std::vector<std::string_view> event = {"listen", "unlisten", "emit", "emit_to"};
  const std::vector<std::string_view> image = {"new", "from_bytes", "from_path", "rgba", "size"};
  const std::vector<std::string_view> menu = {
      "new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup", "create_default",
      "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled", "set_enabled", "set_accelerator",
      "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp", "is_checked", "set_checked", "set_icon"};
  const std::vector<std::string_view> path = {
      "resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute"};
  const std::vector<std::string_view> resources = {"close"};
  const std::vector<std::string_view> tray = {
      "new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title", "set_visible",
      "set_temp_dir_path", "set_icon_as_template", "set_show_menu_on_left_click"};
  const std::vector<std::string_view> webview_default = {
      "get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"};
  const std::vector<std::string_view> webview_other = {
      "create_webview_window", "clear_all_browsing_data", "create_webview", "print", "reparent",
      "set_webview_auto_resize", "set_webview_background_color", "set_webview_focus", "set_webview_position",
      "set_webview_size", "set_webview_zoom", "webview_close", "webview_hide", "webview_show"};
  const std::vector<std::string_view> dialog = {"ask", "confirm", "message", "open", "save"};
  const std::vector<std::string_view> shortcut = {
      "is_registered", "register", "register_all", "unregister", "unregister_all"};
  const std::vector<std::string_view> process = {"exit", "restart"};
  const std::vector<std::string_view> shell = {"open", "execute", "spawn", "kill", "stdin_write"};
  const std::vector<std::string_view> sql = {"close", "execute", "load", "select"};
  const std::vector<std::string_view> updater = {"check", "download", "install", "download_and_install"};

  return {
      {"core", "", {},
       {"core:path:default", "core:event:default", "core:window:default", "core:webview:default",
        "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
        "core:tray:default"}},
      {"core:app", "app", concat({&app_granted, &app_other}), allow_all(app_granted)},
      {"core:event", "event", event, allow_all(event)},
      {"core:image", "image", image, allow_all(image)},
      {"core:menu", "menu", menu, allow_all(menu)},
      {"core:path", "path", path, allow_all(path)},
      {"core:resources", "resources", resources, allow_all(resources)},
      {"core:tray", "tray", tray, allow_all(tray)},
      {"core:webview", "webview", concat({&webview_default, &webview_other}), allow_all(webview_default)},
      {"core:window", "window", concat({&kWindowQueries, &kWindowActions, &kWindowOthers}),
       allow_all(kWindowQueries)},
      {"dialog", "dialog", dialog, allow_all(dialog)},
      {"global-shortcut", "global-shortcut", shortcut, {}},
      {"process", "process", process, allow_all(process)},
      {"shell", "shell", shell, {"allow-open"}},
      {"sql", "sql", sql, {"allow-close", "allow-load", "allow-select"}},
      {"updater", "updater", updater, allow_all(updater)},
  };
}

// The one capability of the app's windows, as permission identifiers.
const std::vector<std::string_view> kGrantPermissions = {
    "core:default",
    "core:window:allow-center", "core:window:allow-close", "core:window:allow-create", "core:window:allow-hide",
    "core:window:allow-minimize", "core:window:allow-set-focus", "core:window:allow-set-position",
    "core:window:allow-set-size", "core:window:allow-show", "core:window:allow-start-dragging",
    "core:window:allow-toggle-maximize", "core:window:allow-unminimize",
    "core:webview:allow-create-webview-window",
    "dialog:default",
    "shell:allow-open",
    "sql:default", "sql:allow-execute",
    "process:allow-exit",
};
const std::vector<std::string_view> kGrantWindows = {"main", "quickchat"};

// A caller qualifies for a grant when its origin equals context and its label matches any window
// pattern or any webview pattern.
struct Grant {
  PageOrigin context;
  std::vector<std::string> window_patterns;
  std::vector<std::string> webview_patterns;
};

struct Resolved {
  std::vector<std::string> known;             // every command key
  // std::less<> makes lookups transparent, so check_builtin can find a std::string_view key
  // without building a std::string.
  std::map<std::string, std::vector<Grant>, std::less<>> allowed;
};

// Prints to stderr and aborts rather than throwing, so a broken compiled-in set stops the program
// at its first capability query.
[[noreturn]] void broken(const std::string& what) {
  std::fprintf(stderr, "capability set: %s\n", what.c_str());
  std::abort();
}

Resolved resolve() {
  Resolved r;
  const auto all = manifests();
  // permission ("prefix:identifier") -> either one command key or a set of permissions.
  std::map<std::string, std::string> command_of;
  std::map<std::string, std::vector<std::string>> set_of;
  for (const auto& m : all) {
    for (auto c : m.commands) {
      // The key uses the plugin name, not the prefix, so a "core:window" command becomes
      // "plugin:window|minimize". This is the form check_builtin is given.
      std::string key = "plugin:" + std::string(m.plugin) + "|" + std::string(c);
      r.known.push_back(key);
      // For example, maps "core:window:allow-set-focus" to "plugin:window|set_focus". Only allow
      // permissions are registered, so any other verb in the grant ends as an unknown permission.
      command_of[std::string(m.prefix) + ":" + permission_of("allow", c)] = key;
    }
    std::vector<std::string> members;
    // In the core:app set, "allow-version" becomes "core:app:allow-version". The core manifest's
    // "core:window:default" stays as it is because it already starts with "core:".
    for (const auto& p : m.default_set) {
      // Members of a default set are local to the manifest unless already qualified.
      members.push_back(p.rfind("core:", 0) == 0 ? p : std::string(m.prefix) + ":" + p);
    }
    set_of[std::string(m.prefix) + ":default"] = std::move(members);
  }

  // The single grant covers local pages in the "main" and "quickchat" windows and has no webview
  // patterns. Every resolved command gets a copy of it.
  Grant grant{PageOrigin::Local, {kGrantWindows.begin(), kGrantWindows.end()}, {}};
  std::set<std::string> seen;
  // Expands depth-first with an explicit stack, starting from the grant list. A set is pushed as
  // its members, and a command permission is recorded.
  std::vector<std::string> stack(kGrantPermissions.begin(), kGrantPermissions.end());
  while (!stack.empty()) {
    std::string p = std::move(stack.back());
    stack.pop_back();
    if (auto s = set_of.find(p); s != set_of.end()) {
      // Only sets are tracked in seen, so a set reached twice, or through a cycle, is expanded
      // once. A command reached by two routes appends the grant twice.
      if (!seen.insert(p).second) continue;
      stack.insert(stack.end(), s->second.begin(), s->second.end());
    } else if (auto c = command_of.find(p); c != command_of.end()) {
      r.allowed[c->second].push_back(grant);
    } else {
      // A misspelled entry in kGrantPermissions or in a default set ends here, on the first call
      // of resolved().
      broken("unknown permission " + p);
    }
  }
  return r;
}

const Resolved& resolved() {
  // Resolution runs once, on the first check or listing, and C++ makes this static's first
  // initialization thread-safe.
  static const Resolved r = resolve();
  return r;
}

bool matches_any(const std::vector<std::string>& patterns, std::string_view label) {
  // fnmatch needs a NUL-terminated string, hence the copy. With flags 0 and no wildcards, "main"
  // and "quickchat" match only those exact labels, so "Main", "main2" and "*" all fail.
  const std::string l(label);
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& p) { return fnmatch(p.c_str(), l.c_str(), 0) == 0; });
}

}  // namespace

Access check_builtin(std::string_view key, std::string_view window_label, PageOrigin origin) {
  const Resolved& r = resolved();
  // A granted key also needs a grant with the caller's origin and a pattern matching its label.
  // Without one the result is NotAllowed, as for "plugin:window|minimize" from "other" or from a
  // remote page.
  if (auto it = r.allowed.find(key); it != r.allowed.end()) {
    for (const Grant& g : it->second) {
      if (g.context == origin && (matches_any(g.window_patterns, window_label) ||
                                  matches_any(g.webview_patterns, window_label))) {
        return Access::Allowed;
      }
    }
    return Access::NotAllowed;
  }
  // An ungranted key is searched linearly in the known list, which separates a known built-in
  // (NotAllowed) from a name that matches none (NotFound).
  const bool known = std::find(r.known.begin(), r.known.end(), key) != r.known.end();
  return known ? Access::NotAllowed : Access::NotFound;
}

std::string not_allowed_text(std::string_view key) {
  std::string s = "Command ";
  s.append(key).append(" not allowed by ACL");
  return s;
}

const std::vector<std::string>& known_builtin_keys() { return resolved().known; }

// Returns the keys in byte order, one entry per key however many grants it has, because it walks
// the map.
std::vector<std::string> granted_builtin_keys() {
  std::vector<std::string> out;
  for (const auto& [k, _] : resolved().allowed) out.push_back(k);
  return out;
}

}  // namespace zsw::config
