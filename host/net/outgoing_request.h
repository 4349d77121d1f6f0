#pragma once
// One HTTP request as the HTTP layer sends it: a parsed URL (the layer is
// handed its serialization, never the caller's text), a method, the header
// fields in order and an optional body.
#include <optional>
#include <string>
#include <string_view>

#include "host/net/api_response.h"
#include "host/net/url.h"

namespace zsw::net {

struct OutgoingRequest {
  Url url;
  std::string method = "GET";  // upper case
  HeaderFields headers;        // added as given; names differing in case all go out
  std::optional<std::string> body;  // absent: no body; "" an empty body
};

// The method actually sent for a method name in any letter case: GET, POST,
// PUT, PATCH and DELETE as such, anything else (the empty text included) GET.
std::string map_method(std::string_view method);

// Why a header field cannot be sent: a name that is not an RFC 9110 token, or a
// value holding a control byte other than TAB (bytes from 0x80 up are sent).
// The value itself never appears in the text, as it may be a secret.
std::optional<std::string> header_field_problem(std::string_view name, std::string_view value);

bool ascii_iequals(std::string_view a, std::string_view b);

}  // namespace zsw::net
