/*
 * Turns response header fields into a map with lower-case names and serialises an ApiResponse as a
 * JSON object with status, body and headers.
 */
#include "host/net/api_response.h"

namespace zsw::net {
namespace {

// Keeps values made only of printable ASCII and tabs, so any other control byte or any non-ASCII
// byte drops the field.
bool is_copyable_value(const std::string& v) {
  for (char ch : v) {
    auto c = static_cast<unsigned char>(ch);
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
  }
  return true;
}

std::string ascii_lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

// Names that differ only in case collapse into one key, and the last field copied wins.
std::map<std::string, std::string> collect_response_headers(const HeaderFields& fields) {
  std::map<std::string, std::string> out;
  for (const auto& [name, value] : fields)
    if (is_copyable_value(value)) out[ascii_lower(name)] = value;
  return out;
}

Json to_json(const ApiResponse& r) {
  Json headers = Json::object();
  for (const auto& [k, v] : r.headers) headers[k] = v;
  return Json{{"status", r.status}, {"body", r.body}, {"headers", std::move(headers)}};
}

}  // namespace zsw::net
