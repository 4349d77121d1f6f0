#pragma once
#include "host/core/result.h"
#include "host/net/api_request.h"

namespace zsw::net {

CommandResult stream_chat_request(const ApiRequest& req);  // task
CommandResult abort_chat_stream();                         // in place

}  // namespace zsw::net
