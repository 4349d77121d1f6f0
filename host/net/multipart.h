#pragma once
// A multipart/form-data body (RFC 7578) with one file part, built by hand so
// that nothing is added to it: the part carries only its Content-Disposition
// (name and file name), no Content-Type of its own, and the bytes unchanged.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zsw::net {

struct MultipartBody {
  std::string content_type;  // "multipart/form-data; boundary=..."
  std::string bytes;
};

// The boundary is random for every body and never occurs in the data.
MultipartBody build_file_form(std::string_view field_name, std::string_view filename,
                              const std::vector<uint8_t>& data);

// The file name as it goes inside the quotes of the part header: '"', CR and LF
// percent-encoded, as browsers do; every other byte (UTF-8 included) unchanged.
std::string quote_form_filename(std::string_view filename);

}  // namespace zsw::net
