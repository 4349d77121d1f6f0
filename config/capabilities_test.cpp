/*
 * Pins down the resolved capability set: the number of known and granted keys, grant counts per
 * plugin, decisions for chosen key and label pairs, and the origin check.
 */
#include "config/capabilities.h"

#include <gtest/gtest.h>

#include <set>

namespace zsw::config {
namespace {

TEST(CapabilitySet, KnowsTheManifestCommandsAndGrantsTheAppWindowsTheirSet) {
  const auto& known = known_builtin_keys();
  // 184 is the sum of the manifests' command lists: app 14, event 4, image 5, menu 22, path 8,
  // resources 1, tray 11, webview 18, window 76, dialog 5, global-shortcut 5, process 2, shell 5,
  // sql 4, updater 4. The set comparison below shows that no key repeats.
  EXPECT_EQ(known.size(), 184u);
  EXPECT_EQ(std::set<std::string>(known.begin(), known.end()).size(), 184u);
  const auto granted = granted_builtin_keys();
  // The 112 granted keys are the sum of the per-plugin counts below. Window's 38 are the 26
  // queries of its default set plus the 12 actions granted singly. Sql's 4 are its three-member
  // default set plus allow-execute.
  EXPECT_EQ(granted.size(), 112u);

  std::map<std::string, int> per_plugin;
  // Skips the 7 characters of "plugin:" and keeps the text up to "|", so "plugin:window|minimize"
  // counts for "window".
  for (const auto& k : granted) per_plugin[k.substr(7, k.find('|') - 7)]++;
  const std::map<std::string, int> expected = {
      {"app", 7},   {"event", 4},   {"image", 5}, {"menu", 22},  {"path", 8},   {"resources", 1}, {"tray", 11},
      {"webview", 5}, {"window", 38}, {"dialog", 5}, {"shell", 1}, {"sql", 4}, {"process", 1}};
  EXPECT_EQ(per_plugin, expected);
}

TEST(CapabilitySet, DecidesByKeyAndWindowLabel) {
  struct Case {
    const char* key;
    const char* label;
    Access want;
  };
  // Keys and labels must match exactly. A changed case in the command, a trailing space, a missing
  // command or "core:window" in place of the plugin name gives NotFound. A label of any other
  // spelling gives NotAllowed.
  const Case cases[] = {
      // What the pages rely on, from both windows alike.
      {"plugin:window|minimize", "main", Access::Allowed},
      {"plugin:window|toggle_maximize", "quickchat", Access::Allowed},
      {"plugin:window|internal_toggle_maximize", "main", Access::Allowed},
      {"plugin:window|start_dragging", "quickchat", Access::Allowed},
      {"plugin:window|set_focus", "quickchat", Access::Allowed},
      {"plugin:window|unminimize", "main", Access::Allowed},
      {"plugin:window|get_all_windows", "main", Access::Allowed},
      {"plugin:event|listen", "quickchat", Access::Allowed},
      {"plugin:event|emit_to", "main", Access::Allowed},
      {"plugin:dialog|save", "main", Access::Allowed},
      {"plugin:shell|open", "quickchat", Access::Allowed},
      {"plugin:sql|load", "main", Access::Allowed},
      {"plugin:sql|execute", "quickchat", Access::Allowed},
      {"plugin:sql|close", "main", Access::Allowed},
      {"plugin:app|version", "main", Access::Allowed},
      {"plugin:process|exit", "quickchat", Access::Allowed},
      {"plugin:webview|create_webview_window", "main", Access::Allowed},
      {"plugin:path|join", "main", Access::Allowed},
      {"plugin:menu|set_as_help_menu_for_nsapp", "main", Access::Allowed},
      // Known built-ins outside the grant.
      {"plugin:window|maximize", "main", Access::NotAllowed},
      {"plugin:window|maximize", "quickchat", Access::NotAllowed},
      {"plugin:window|set_title", "main", Access::NotAllowed},
      {"plugin:window|set_always_on_top", "quickchat", Access::NotAllowed},
      {"plugin:window|destroy", "main", Access::NotAllowed},
      {"plugin:window|start_resize_dragging", "main", Access::NotAllowed},
      {"plugin:global-shortcut|register", "main", Access::NotAllowed},
      {"plugin:process|restart", "main", Access::NotAllowed},
      {"plugin:updater|check", "quickchat", Access::NotAllowed},
      {"plugin:updater|download_and_install", "main", Access::NotAllowed},
      {"plugin:shell|execute", "main", Access::NotAllowed},
      {"plugin:shell|spawn", "quickchat", Access::NotAllowed},
      {"plugin:app|set_app_theme", "main", Access::NotAllowed},
      {"plugin:webview|print", "main", Access::NotAllowed},
      // Any other label gets none of them.
      {"plugin:window|minimize", "other", Access::NotAllowed},
      {"plugin:sql|select", "Main", Access::NotAllowed},
      {"plugin:app|version", "", Access::NotAllowed},
      {"plugin:event|emit", "main2", Access::NotAllowed},
      {"plugin:event|emit", "*", Access::NotAllowed},
      // Names of no built-in at all, whoever asks.
      {"plugin:nothing|here", "main", Access::NotFound},
      {"plugin:window|Minimize", "main", Access::NotFound},
      {"plugin:window|", "main", Access::NotFound},
      {"plugin:window", "main", Access::NotFound},
      {"plugin:core:window|minimize", "main", Access::NotFound},
      {"plugin:sql|load ", "quickchat", Access::NotFound},
      {"plugin:nothing|here", "other", Access::NotFound},
      // The program's own commands are not built-ins.
      {"get_install_locale", "main", Access::NotFound},
  };
  for (const Case& c : cases) {
    // Uses the default PageOrigin::Local, so among granted keys only the label decides.
    EXPECT_EQ(check_builtin(c.key, c.label), c.want) << c.key << " from " << c.label;
  }
}

TEST(CapabilitySet, GrantsOnlyTheAppsOwnPages) {
  // A remote page gets NotAllowed rather than NotFound for granted keys, because the only grant is
  // for PageOrigin::Local.
  EXPECT_EQ(check_builtin("plugin:window|minimize", "main", PageOrigin::Remote), Access::NotAllowed);
  EXPECT_EQ(check_builtin("plugin:sql|select", "quickchat", PageOrigin::Remote), Access::NotAllowed);
}

TEST(CapabilitySet, EveryGrantedKeyIsGrantedToBothWindowsAndNoOther) {
  for (const auto& k : granted_builtin_keys()) {
    EXPECT_EQ(check_builtin(k, "main"), Access::Allowed) << k;
    EXPECT_EQ(check_builtin(k, "quickchat"), Access::Allowed) << k;
    // "quick" is a prefix of "quickchat" yet fails, because a pattern without wildcards matches
    // only the whole label.
    EXPECT_EQ(check_builtin(k, "quick"), Access::NotAllowed) << k;
  }
  EXPECT_EQ(not_allowed_text("plugin:window|maximize"), "Command plugin:window|maximize not allowed by ACL");
}

}  // namespace
}  // namespace zsw::config
