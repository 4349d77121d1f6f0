#include "host/fs/tool_commands.h"

#include "host/core/unavailable.h"

namespace zsw::fs {

CommandResult fs_read_file(const std::string&) { return not_available("fs_read_file"); }
CommandResult fs_write_file(const std::string&, const std::string&) { return not_available("fs_write_file"); }
CommandResult fs_append_file(const std::string&, const std::string&) { return not_available("fs_append_file"); }
CommandResult fs_edit_block(const std::string&, const std::string&, const std::string&) {
  return not_available("fs_edit_block");
}
CommandResult fs_delete_path(const std::string&) { return not_available("fs_delete_path"); }
CommandResult fs_create_directory(const std::string&) { return not_available("fs_create_directory"); }
CommandResult fs_move(const std::string&, const std::string&) { return not_available("fs_move"); }
CommandResult fs_copy(const std::string&, const std::string&) { return not_available("fs_copy"); }
CommandResult fs_get_info(const std::string&) { return not_available("fs_get_info"); }

}  // namespace zsw::fs
