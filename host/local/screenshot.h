#pragma once
#include "host/core/result.h"

namespace zsw::local {

// Needs a display (the caller has initialised GDK).
CommandResult take_screenshot();

}  // namespace zsw::local
