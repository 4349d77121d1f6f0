/*
 * The command that sets the "main-tray" tooltip, answering null or the tray error's text.
 */
#include "host/app/tray_command.h"

#include "platform/tray/tray.h"

namespace zsw {

CommandResult update_tray_tooltip(const std::string& text) {
  auto r = platform::set_tray_tooltip("main-tray", text);
  if (!r) return fail(r.error());
  return Json(nullptr);
}

}  // namespace zsw
