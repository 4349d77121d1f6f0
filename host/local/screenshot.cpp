#include "host/local/screenshot.h"

#include "host/core/unavailable.h"

namespace zsw::local {

CommandResult take_screenshot() { return not_available("take_screenshot"); }

}  // namespace zsw::local
