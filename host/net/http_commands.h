#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/core/result.h"
#include "host/net/api_request.h"

namespace zsw::net {

// Task commands: they run on a worker thread of the runtime.
CommandResult http_request(const ApiRequest& req);
CommandResult upload_attachment(const std::string& url, const std::string& token, const std::string& filename,
                                const std::vector<uint8_t>& data);
CommandResult fetch_public_url(const std::string& url);

}  // namespace zsw::net
