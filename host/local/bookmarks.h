#pragma once
#include "host/core/result.h"

namespace zsw::local {

CommandResult read_browser_bookmarks();

}  // namespace zsw::local
