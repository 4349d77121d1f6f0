/*
 * Keeps a process-wide map from tray id to the icon's last tooltip and its backend, guarded by one
 * mutex. Every call takes the lock, and the backend's set_tooltip also runs while it is held.
 */
#include "platform/tray/tray.h"

#include <map>
#include <mutex>

namespace zsw::platform {
namespace {

struct Icon {
  std::string tooltip;
  std::unique_ptr<TrayBackend> backend;
};

std::mutex g_mu;
// Allocated once and never deleted, so the map stays valid during static destruction.
std::map<std::string, Icon>& icons() {
  static auto* m = new std::map<std::string, Icon>();
  return *m;
}

}  // namespace

Status create_tray(const std::string& id, const std::string& tooltip, std::unique_ptr<TrayBackend> backend) {
  if (!backend) return Error{"the tray icon could not be created"};
  std::lock_guard lk(g_mu);
  // An existing id is replaced, and its previous backend is destroyed here, under the lock.
  icons()[id] = Icon{tooltip, std::move(backend)};
  return ok_status();
}

std::optional<std::string> tray_tooltip(const std::string& id) {
  std::lock_guard lk(g_mu);
  auto it = icons().find(id);
  if (it == icons().end()) return std::nullopt;
  return it->second.tooltip;
}

Result<bool> set_tray_tooltip(const std::string& id, const std::string& text) {
  std::lock_guard lk(g_mu);
  auto it = icons().find(id);
  if (it == icons().end()) return false;
  if (auto s = it->second.backend->set_tooltip(text); !s) return Error{s.error()};
  // Stored only after the backend accepted the text, so a failure keeps the old tooltip.
  it->second.tooltip = text;
  return true;
}

}  // namespace zsw::platform
