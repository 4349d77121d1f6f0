#pragma once
// The pending-update marker: written after a verified download, read at
// start-up and by "Restart now".
#include <optional>
#include <string>

#include "host/core/result.h"

namespace zsw::update {

struct PendingUpdate {
  std::string installer;  // full path
  std::string version;
};

// Compact JSON, `installer` then `version`.
std::string marker_content(const PendingUpdate& update);

// Never fails: every problem ends in nothing, after cleaning up stale or
// broken markers. Only an installer inside the update directory, named for
// the marker's version, is trusted; an untrusted path is neither kept nor
// deleted: only the marker goes.
std::optional<PendingUpdate> read_pending_update();
std::optional<PendingUpdate> read_pending_update_in(const std::string& dir);

// Deletes the marker; failures are ignored.
void delete_marker();

}  // namespace zsw::update
