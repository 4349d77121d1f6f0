#include "host/net/oidc_commands.h"

#include "host/app/statics.h"
#include "host/core/unavailable.h"

namespace zsw::net {

CommandResult oidc_login(const std::string&, uint64_t) { return not_available("oidc_login"); }

CommandResult oidc_cancel_callback() {
  oidc_cancel_flag.exchange(true);
  return Json(nullptr);
}

CommandResult open_external_url(const std::string&) { return not_available("open_external_url"); }

}  // namespace zsw::net
