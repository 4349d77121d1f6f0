#include "host/fs/frontend_commands.h"

#include "host/core/unavailable.h"

namespace zsw::fs {

CommandResult read_file_content(const std::string&) { return not_available("read_file_content"); }
CommandResult read_file_bytes(const std::string&) { return not_available("read_file_bytes"); }
CommandResult read_text_file_for_chat(const std::string&) { return not_available("read_text_file_for_chat"); }
CommandResult write_text_file(const std::string&, const std::string&) { return not_available("write_text_file"); }
CommandResult write_text_file_with_dirs(const std::string&, const std::string&) {
  return not_available("write_text_file_with_dirs");
}
CommandResult write_binary_file(const std::string&, const std::vector<uint8_t>&) {
  return not_available("write_binary_file");
}

}  // namespace zsw::fs
