#pragma once
// Process-wide state shared between commands. These live for the whole process.
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace zsw {

// A lock around a value that counts as poisoned once a holder left it by an
// exception; a poisoned lock still locks, but its value is not trusted.
template <class T>
class PoisonableLock {
 public:
  // Runs fn(value) under the lock. Returns false (fn not run) when poisoned.
  bool with(const std::function<void(T&)>& fn) {
    std::lock_guard lk(mu_);
    if (poisoned_) return false;
    try {
      fn(value_);
    } catch (...) {
      poisoned_ = true;
      throw;
    }
    return true;
  }
  bool poisoned() {
    std::lock_guard lk(mu_);
    return poisoned_;
  }

 private:
  std::mutex mu_;
  bool poisoned_ = false;
  T value_{};
};

PoisonableLock<std::optional<std::string>>& launch_deeplink_slot();
extern std::atomic<bool> chat_stream_abort_flag;
extern std::atomic<bool> oidc_cancel_flag;

}  // namespace zsw
