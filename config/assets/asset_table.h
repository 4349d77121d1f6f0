#pragma once
// The compiled-in front end: every file of the front end's build output as one
// Brotli stream, keyed by "/" + its path, plus the hashes of its script files
// for the page's policy. The table is generated at build time
// (config/assetgen) and is read-only; nothing is unpacked until served.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zsw::config {

struct AssetEntry {
  std::string_view key;  // "/index.html", "/assets/index-1a2b3c4d.js", ...
  const uint8_t* data;   // the compressed content
  size_t size;
};

struct AssetTable {
  std::span<const AssetEntry> entries;           // sorted by key, byte order
  std::span<const std::string_view> script_hashes;  // "'sha256-...'" per script file
};

// The table compiled into this program.
const AssetTable& embedded_assets();

// Exact lookup; nullptr when the key is not in the table.
const AssetEntry* find_asset(const AssetTable& table, std::string_view key);

}  // namespace zsw::config
