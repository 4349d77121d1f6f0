/*
 * Reads an ApiRequest from JSON given either as an object with named members or as an array of
 * exactly four values in field order. Both forms go through fill, which converts one value by its
 * field index. Error texts are returned as plain reasons, and the first failing value decides the
 * message.
 */
#include "host/net/api_request.h"

#include "host/dispatch/args.h"

namespace zsw::net {
namespace {

// Requires an object and converts each value to text, stopping at the first value that does not
// convert.
Result<std::map<std::string, std::string>> read_headers(const Json& v) {
  if (!v.is_object()) return Error{invalid_type(v, "a map")};
  std::map<std::string, std::string> out;
  for (const auto& [name, value] : v.items()) {
    auto text = json_to_text(value);
    if (!text) return Error{text.error()};
    out[name] = std::move(text).value();
  }
  return out;
}

// JSON null becomes an absent body, while an empty string stays a present, empty body.
Result<std::optional<std::string>> read_body(const Json& v) {
  if (v.is_null()) return std::optional<std::string>();
  auto text = json_to_text(v);
  if (!text) return Error{text.error()};
  return std::optional<std::string>(std::move(text).value());
}

// Fills one field from its JSON value; answers the reader's reason on a mismatch.
std::optional<std::string> fill(ApiRequest& req, size_t field, const Json& v) {
  // Field indices follow kFields: 0 is url, 1 is method, 2 is headers and 3 is body.
  switch (field) {
    case 0:
    case 1: {
      auto t = json_to_text(v);
      if (!t) return t.error();
      (field == 0 ? req.url : req.method) = std::move(t).value();
      return std::nullopt;
    }
    case 2: {
      auto h = read_headers(v);
      if (!h) return h.error();
      req.headers = std::move(h).value();
      return std::nullopt;
    }
    default: {
      auto b = read_body(v);
      if (!b) return b.error();
      req.body = std::move(b).value();
      return std::nullopt;
    }
  }
}

constexpr const char* kFields[] = {"url", "method", "headers", "body"};

}  // namespace

Result<ApiRequest> read_api_request(const Json& value) {
  ApiRequest req;
  if (value.is_object()) {
    bool seen[4] = {false, false, false, false};
    // Members are checked in iteration order and unknown names are skipped. A bad value is
    // therefore reported before any missing field.
    for (const auto& [name, member] : value.items()) {
      for (size_t f = 0; f < 4; ++f) {
        if (name != kFields[f]) continue;
        if (auto reason = fill(req, f, member)) return Error{*reason};
        seen[f] = true;
      }
    }
    // Only url, method and headers are required, and body stays absent when it is missing.
    for (size_t f = 0; f < 3; ++f)
      if (!seen[f]) return Error{std::string("missing field `") + kFields[f] + "`"};
    return req;
  }
  if (value.is_array()) {
    // The length is checked before each element, so ["u","GET",{}] fills three fields and then
    // fails at index 3 with length 3.
    for (size_t f = 0; f < 4; ++f) {
      if (f >= value.size())
        return Error{"invalid length " + std::to_string(value.size()) + ", expected struct ApiRequest with 4 elements"};
      if (auto reason = fill(req, f, value[f])) return Error{*reason};
    }
    // An over-long array is reported only after all four elements have been read successfully.
    if (value.size() > 4)
      return Error{"invalid length " + std::to_string(value.size()) + ", expected fewer elements in array"};
    return req;
  }
  return Error{invalid_type(value, "struct ApiRequest")};
}

}  // namespace zsw::net
