#include "host/app/tray_command.h"

#include "host/core/unavailable.h"

namespace zsw {

CommandResult update_tray_tooltip(const std::string&) { return not_available("update_tray_tooltip"); }

}  // namespace zsw
