/*
 * Two update commands return command results: one downloads and verifies an installer for a given
 * version, and the other applies the pending update at once. The pending update is read first,
 * then its marker is removed, then its installer is launched.
 */
#include "host/update/update_commands.h"

#include "host/update/download.h"
#include "host/update/launcher.h"
#include "host/update/pending.h"

namespace zsw::update {

CommandResult download_update(const std::string& url, const std::string& expected_sha256,
                              const std::string& version) {
  auto s = download_update_into(url, expected_sha256, version);
  if (!s) return fail(s.error());
  return Json(nullptr);
}

CommandResult apply_pending_update_now() {
  auto pending = read_pending_update();
  if (!pending) return fail("no pending update");
  // The marker is removed before the launch, so a launch that fails still returns its error after
  // the removal has already happened.
  delete_marker();
  auto launched = launch_installer(pending->installer);
  if (!launched) return fail(launched.error());
  return Json(nullptr);
}

}  // namespace zsw::update
