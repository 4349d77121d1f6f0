#pragma once
// Answers a request of a web view to the application's origin from the asset
// table: path to key with the root-page fallback, Brotli decompression, MIME
// type and, for pages, the policy header.
#include <optional>
#include <string>
#include <string_view>

#include "config/assets/asset_table.h"
#include "host/core/result.h"

namespace zsw::config {

// The key a request path is answered with: "/" + path, then path + ".html",
// path + "/index.html" and finally the root page. Empty when none is in the table.
// `path` is the request's path as sent (percent-encoded).
struct ResolvedPath {
  std::string requested;  // decoded path without its one leading and trailing "/"
  std::string key;        // the table key that answers it, or empty
};
ResolvedPath resolve_asset_path(const AssetTable& table, std::string_view path);

// Decompresses one Brotli stream. An error when the stream is broken.
Result<std::string> brotli_decompress(const uint8_t* data, size_t size);

struct ServedAsset {
  std::string key;
  std::string mime;
  std::string body;
  std::optional<std::string> policy;  // the Content-Security-Policy header, pages only
};

// `policy` empty: no header. A fresh nonce is drawn for every page served.
Result<ServedAsset> serve_asset(const AssetTable& table, std::string_view path, std::string_view policy);

}  // namespace zsw::config
