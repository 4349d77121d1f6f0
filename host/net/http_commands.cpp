#include "host/net/http_commands.h"

#include "host/core/unavailable.h"

namespace zsw::net {

CommandResult http_request(const ApiRequest&) { return not_available("http_request"); }
CommandResult upload_attachment(const std::string&, const std::string&, const std::string&,
                                const std::vector<uint8_t>&) {
  return not_available("upload_attachment");
}
CommandResult fetch_public_url(const std::string&) { return not_available("fetch_public_url"); }

}  // namespace zsw::net
