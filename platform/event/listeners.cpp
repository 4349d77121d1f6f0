/*
 * Records, under one mutex, which event each handler id in each window waits for. add and remove
 * edit single handlers, forget_window drops a whole window, and listening scans one window's
 * handlers. listeners() returns one shared instance.
 */
#include "platform/event/listeners.h"

namespace zsw::platform::events {

void Listeners::add(const std::string& window, const std::string& event, uint64_t id) {
  std::lock_guard lk(mu_);
  // Adding an id again in the same window replaces its event name.
  by_window_[window][id] = event;
}

void Listeners::remove(const std::string& window, uint64_t id) {
  std::lock_guard lk(mu_);
  auto w = by_window_.find(window);
  if (w == by_window_.end()) return;
  w->second.erase(id);
  if (w->second.empty()) by_window_.erase(w);
}

void Listeners::forget_window(const std::string& window) {
  std::lock_guard lk(mu_);
  by_window_.erase(window);
}

bool Listeners::listening(const std::string& window, const std::string& event) const {
  std::lock_guard lk(mu_);
  auto w = by_window_.find(window);
  if (w == by_window_.end()) return false;
  for (const auto& [_, e] : w->second) {
    if (e == event) return true;
  }
  return false;
}

Listeners& listeners() {
  static Listeners l;
  return l;
}

}  // namespace zsw::platform::events
