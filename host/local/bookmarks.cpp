#include "host/local/bookmarks.h"

#include "host/core/unavailable.h"

namespace zsw::local {

CommandResult read_browser_bookmarks() { return not_available("read_browser_bookmarks"); }

}  // namespace zsw::local
