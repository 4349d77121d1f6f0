#pragma once
// The MIME type of a served asset, judged on the path the page asked for (not
// on the file a fallback served): the content's signature first (skipped for
// ".svg"), then the path's extension, "text/html" for anything unknown.
#include <string>
#include <string_view>

namespace zsw::config {

std::string mime_type_for(std::string_view requested_path, std::string_view body);

}  // namespace zsw::config
