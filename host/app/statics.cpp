/*
 * Defines the shared deep-link slot, created on first use and never destroyed, and two flags that
 * start false.
 */
#include "host/app/statics.h"

namespace zsw {

PoisonableLock<std::optional<std::string>>& launch_deeplink_slot() {
  static auto* slot = new PoisonableLock<std::optional<std::string>>();  // never freed
  return *slot;
}

std::atomic<bool> chat_stream_abort_flag{false};
std::atomic<bool> oidc_cancel_flag{false};

}  // namespace zsw
