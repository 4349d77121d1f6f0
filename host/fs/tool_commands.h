/*
 * Declares the nine file-system tool commands; each takes paths as given and returns a
 * CommandResult holding either a JSON value or an error message.
 */
#pragma once
// File-system tool commands.
#include <string>

#include "host/core/result.h"

namespace zsw::fs {

CommandResult fs_read_file(const std::string& path);
CommandResult fs_write_file(const std::string& path, const std::string& contents);
CommandResult fs_append_file(const std::string& path, const std::string& contents);
CommandResult fs_edit_block(const std::string& path, const std::string& old_text, const std::string& new_text);
CommandResult fs_delete_path(const std::string& path);
CommandResult fs_create_directory(const std::string& path);
// Both paths are checked against the protected list.
CommandResult fs_move(const std::string& src, const std::string& dst);
CommandResult fs_copy(const std::string& src, const std::string& dst);
CommandResult fs_get_info(const std::string& path);

}  // namespace zsw::fs
