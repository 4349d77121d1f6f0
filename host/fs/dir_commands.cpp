#include "host/fs/dir_commands.h"

#include "host/core/unavailable.h"

namespace zsw::fs {

CommandResult fs_list_directory(const std::string&, std::optional<bool>, std::optional<uint32_t>) {
  return not_available("fs_list_directory");
}
CommandResult fs_search_files(const std::string&, const std::string&, std::optional<uint32_t>) {
  return not_available("fs_search_files");
}
CommandResult fs_search_content(const std::string&, const std::string&, std::optional<uint32_t>,
                                const std::optional<std::vector<std::string>>&) {
  return not_available("fs_search_content");
}

}  // namespace zsw::fs
