#pragma once
// The request record of http_request and stream_chat_request.
#include <map>
#include <optional>
#include <string>

#include "host/core/json.h"
#include "host/core/result.h"

namespace zsw::net {

struct ApiRequest {
  std::string url;
  std::string method;
  std::map<std::string, std::string> headers;
  std::optional<std::string> body;
};

// Reads an ApiRequest from its JSON form; the error is the reason text of
// the invalid-arguments error.
Result<ApiRequest> read_api_request(const Json& value);

}  // namespace zsw::net
