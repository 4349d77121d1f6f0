#pragma once
#include <cstdint>
#include <string_view>

namespace zsw::net {

// The standard reason phrase of an HTTP status number, or "<unknown status code>".
std::string_view status_reason(uint16_t status);

}  // namespace zsw::net
