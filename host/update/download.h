#pragma once
#include <string>

#include "host/core/result.h"

namespace zsw::update {

// Lower-case hex SHA-256 of the bytes.
std::string sha256_hex(std::string_view bytes);

// Trimmed, ASCII letters compared without regard to case.
bool digest_matches(std::string_view expected, const std::string& actual_lower_hex);

// A version that cannot be part of a plain file name: slash, backslash, colon, control character.
bool version_usable_in_file_name(std::string_view version);

// Downloads the installer, checks its digest and writes installer and marker into dir.
Status download_update_into(const std::string& url, const std::string& expected_sha256,
                            const std::string& version);

}  // namespace zsw::update
