#pragma once
// Path texts as the file commands see them: guards, parent, extension, joining.
// Nothing here touches the disk.
#include <optional>
#include <string>
#include <string_view>

#include "host/core/result.h"

namespace zsw::fs {

// Locations the "fs_" commands never touch: the lower-cased path text begins
// with one of ten prefixes (Windows system folders and Unix system trees),
// compared as plain text without resolving the path. A Unix system directory
// named without its final "/" ("/etc") is protected too.
bool is_system_protected(std::string_view path);

// The refusal of a protected path, which every "fs_" command answers before
// it touches the disk; nothing for an allowed path.
std::optional<CommandResult> refuse_protected(const std::string& path);

// The same list less "/boot/": where the front end may not save files.
bool is_write_protected(std::string_view path);

// The path less its last component ("" for a bare name, "/" for "/x"), or
// nothing when the path has no last component ("/", "").
std::optional<std::string> parent_of(std::string_view path);

// The text after the last dot of the last component, where a dot that is the
// name's first character does not count; empty when there is no such dot.
std::string_view extension_of(std::string_view path);

// The last component of a path (its file name).
std::string_view file_name_of(std::string_view path);

// `dir` joined with `name`, with "/" inserted unless `dir` already ends in one.
std::string join_path(std::string_view dir, std::string_view name);

}  // namespace zsw::fs
