#include "host/net/api_request.h"

namespace zsw::net {

Result<ApiRequest> read_api_request(const Json&) { return Error{"the request record is not available yet"}; }

}  // namespace zsw::net
