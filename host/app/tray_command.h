/*
 * Declares the command that sets the tray icon's tooltip text.
 */
#pragma once
#include <string>

#include "host/core/result.h"

namespace zsw {

CommandResult update_tray_tooltip(const std::string& text);

}  // namespace zsw
