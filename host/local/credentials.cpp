#include "host/local/credentials.h"

#include "host/core/unavailable.h"

namespace zsw::local {

void store_credential(const std::string&, const std::string&, Reply reply) { reply(not_available("store_credential")); }
void get_credential(const std::string&, Reply reply) { reply(not_available("get_credential")); }
void delete_credential(const std::string&, Reply reply) { reply(not_available("delete_credential")); }

}  // namespace zsw::local
