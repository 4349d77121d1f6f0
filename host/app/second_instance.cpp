/*
 * The handler called when the program is started a second time.
 */
#include "host/app/second_instance.h"

namespace zsw {

void on_second_instance(const std::vector<std::string>&, const std::string&) {}

}  // namespace zsw
