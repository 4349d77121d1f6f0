#include "config/assets/asset_table.h"

#include <algorithm>

namespace zsw::config {

const AssetEntry* find_asset(const AssetTable& table, std::string_view key) {
  auto it = std::lower_bound(table.entries.begin(), table.entries.end(), key,
                             [](const AssetEntry& e, std::string_view k) { return e.key < k; });
  if (it == table.entries.end() || it->key != key) return nullptr;
  return &*it;
}

std::span<const std::string_view> inline_hashes_of(const AssetTable& table, std::string_view key) {
  for (const PageHashes& p : table.inline_hashes)
    if (p.key == key) return p.hashes;
  return {};
}

}  // namespace zsw::config
