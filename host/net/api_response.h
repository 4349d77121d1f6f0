#pragma once
// The response record of http_request, upload_attachment and fetch_public_url,
// and the rule by which a response head becomes its header map.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/core/json.h"

namespace zsw::net {

// A response head's fields in arrival order, names and values as received.
using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// Names in lower case. A value is kept only when every byte is TAB or visible
// ASCII (0x20-0x7E); a repeated field keeps its last kept value; values are not
// joined, trimmed or decoded; an empty value stays "".
std::map<std::string, std::string> collect_response_headers(const HeaderFields& fields);

struct ApiResponse {
  uint16_t status = 0;
  std::string body;  // UTF-8 text
  std::map<std::string, std::string> headers;
};

// {"status": n, "body": "...", "headers": {...}}, in this order.
Json to_json(const ApiResponse& response);

}  // namespace zsw::net
