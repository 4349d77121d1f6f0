#pragma once
// Case-insensitive line search over a whole text, as the content search uses it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zsw::fs {

// Calls `on_line(number, line)` for each line of the valid UTF-8 `text` whose
// lower-cased form contains `lowered_query`, in file order, until it returns
// false. Lines end at a line feed; one carriage return right before it is not
// part of the line; a final line feed does not start another line. Lines are
// numbered from 1 and passed unchanged (their own letter case). An empty query
// matches every line.
// `scratch` holds the lower-cased text; passing the same one from file to file
// saves an allocation per file.
void for_each_matching_line(std::string_view text, std::string_view lowered_query,
                            const std::function<bool(uint32_t, std::string_view)>& on_line, std::string& scratch);

inline void for_each_matching_line(std::string_view text, std::string_view lowered_query,
                                   const std::function<bool(uint32_t, std::string_view)>& on_line) {
  std::string scratch;
  for_each_matching_line(text, lowered_query, on_line, scratch);
}

}  // namespace zsw::fs
