#pragma once
// fetch_public_url with its limits as parameters, so that tests can use short
// ones. The command uses the defaults.
#include <chrono>
#include <cstddef>
#include <string>

#include "host/core/result.h"

namespace zsw::net {

struct PublicFetchLimits {
  std::chrono::milliseconds timeout{20000};  // the whole exchange, every hop and the body
  size_t max_body = 10485760;                // a body of exactly this length is accepted
};

CommandResult fetch_public_url_with(const std::string& url, const PublicFetchLimits& limits);

}  // namespace zsw::net
