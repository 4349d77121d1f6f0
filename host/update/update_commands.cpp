#include "host/update/update_commands.h"

#include "host/core/unavailable.h"

namespace zsw::update {

CommandResult download_update(const std::string&, const std::string&, const std::string&) {
  return not_available("download_update");
}
CommandResult apply_pending_update_now() { return not_available("apply_pending_update_now"); }

}  // namespace zsw::update
