#pragma once
// Credential commands over the desktop's secret store. They answer through
// the reply once the store has answered (it may prompt to unlock).
#include <string>

#include "host/dispatch/call.h"

namespace zsw::local {

void store_credential(const std::string& key, const std::string& value, Reply reply);
void get_credential(const std::string& key, Reply reply);
void delete_credential(const std::string& key, Reply reply);

}  // namespace zsw::local
