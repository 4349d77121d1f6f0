#pragma once
#include <cstdint>
#include <string>

#include "host/core/result.h"

namespace zsw::net {

CommandResult oidc_login(const std::string& url, uint64_t timeout_secs);  // task
CommandResult oidc_cancel_callback();                                     // in place
CommandResult open_external_url(const std::string& url);                  // in place

}  // namespace zsw::net
