#pragma once
// File commands of the front end (reading attachments, saving exports).
#include <cstdint>
#include <string>
#include <vector>

#include "host/core/result.h"

namespace zsw::fs {

CommandResult read_file_content(const std::string& path);
CommandResult read_file_bytes(const std::string& path);
CommandResult read_text_file_for_chat(const std::string& path);
CommandResult write_text_file(const std::string& path, const std::string& contents);
CommandResult write_text_file_with_dirs(const std::string& path, const std::string& contents);
CommandResult write_binary_file(const std::string& path, const std::vector<uint8_t>& contents);

}  // namespace zsw::fs
