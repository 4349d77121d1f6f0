/*
 * Declares the directory listing and the two recursive searches.
 */
#pragma once
// Directory listing and search.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/core/result.h"

namespace zsw::fs {

// Errors only for a protected path or a starting directory that cannot be opened. max_depth
// defaults to 5 when recursive, otherwise 1.
CommandResult fs_list_directory(const std::string& path, std::optional<bool> recursive,
                                std::optional<uint32_t> max_depth);
// An unreadable root gives an empty list, not an error. max_results defaults to 200.
CommandResult fs_search_files(const std::string& root, const std::string& pattern,
                              std::optional<uint32_t> max_results);
// The default cap is 100. Extensions are compared case-blind and without the dot.
CommandResult fs_search_content(const std::string& root, const std::string& query,
                                std::optional<uint32_t> max_results,
                                const std::optional<std::vector<std::string>>& extensions);

}  // namespace zsw::fs
