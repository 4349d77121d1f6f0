/*
 * Creates easy handles after one-time global libcurl setup, and prefers libcurl's detailed error
 * text when there is one.
 */
#include "host/net/curl_handles.h"

#include <mutex>

namespace zsw::net {

CurlEasy make_curl_easy() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  return CurlEasy(curl_easy_init());
}

std::string curl_error_text(CURLcode code, const char* error_buffer) {
  if (error_buffer && *error_buffer) return error_buffer;
  return curl_easy_strerror(code);
}

}  // namespace zsw::net
