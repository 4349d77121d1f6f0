#include "host/net/stream_commands.h"

#include "host/app/statics.h"
#include "host/core/unavailable.h"

namespace zsw::net {

CommandResult stream_chat_request(const ApiRequest&) { return not_available("stream_chat_request"); }

CommandResult abort_chat_stream() {
  chat_stream_abort_flag.store(true);
  return Json(nullptr);
}

}  // namespace zsw::net
