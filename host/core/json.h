#pragma once
// JSON values as the command layer speaks them. ordered_json keeps members in
// insertion order, so records come out with their fields in declaration order.
#include <nlohmann/json.hpp>
#include <string>

namespace zsw {

using Json = nlohmann::ordered_json;

// Compact text of a value. Invalid UTF-8 inside strings is replaced with
// U+FFFD instead of throwing.
inline std::string dump_compact(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace zsw
