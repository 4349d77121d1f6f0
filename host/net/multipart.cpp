/*
 * Builds a one-file multipart body. A random boundary is drawn again until it does not occur in
 * the data; then the opening delimiter, a Content-Disposition line with the escaped name and file
 * name, the raw bytes and the closing delimiter are appended in that order.
 */
#include "host/net/multipart.h"

#include <openssl/rand.h>

#include <random>

namespace zsw::net {
namespace {

std::string random_boundary() {
  unsigned char raw[16];
  // Falls back to std::random_device when OpenSSL fails. The 16 bytes become 32 hex digits after
  // the prefix.
  if (RAND_bytes(raw, sizeof raw) != 1) {
    std::random_device rd;
    for (auto& b : raw) b = static_cast<unsigned char>(rd());
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "zsw-form-";
  for (unsigned char b : raw) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

}  // namespace

std::string quote_form_filename(std::string_view filename) {
  std::string out;
  out.reserve(filename.size());
  for (char c : filename) {
    if (c == '"')
      out += "%22";
    else if (c == '\r')
      out += "%0D";
    else if (c == '\n')
      out += "%0A";
    else
      out.push_back(c);
  }
  return out;
}

MultipartBody build_file_form(std::string_view field_name, std::string_view filename,
                              const std::vector<uint8_t>& data) {
  const std::string_view content(reinterpret_cast<const char*>(data.data()), data.size());
  std::string boundary;
  // A clash with 128 random bits is very unlikely, but the loop keeps the boundary out of the data
  // whatever the bytes are.
  do {
    boundary = random_boundary();
  } while (content.find(boundary) != std::string_view::npos);

  MultipartBody body;
  body.content_type = "multipart/form-data; boundary=" + boundary;
  std::string& b = body.bytes;
  b.reserve(data.size() + 256 + filename.size());
  b.append("--").append(boundary).append("\r\n");
  // The field name gets the same escaping as the file name.
  b.append("Content-Disposition: form-data; name=\"").append(quote_form_filename(field_name));
  b.append("\"; filename=\"").append(quote_form_filename(filename)).append("\"\r\n\r\n");
  b.append(content);
  b.append("\r\n--").append(boundary).append("--\r\n");
  return body;
}

}  // namespace zsw::net
