/*
 * Binary-searches the entry list for an exact key, so it depends on the entries being sorted by
 * key in byte order.
 */
#include "config/assets/asset_table.h"

#include <algorithm>

namespace zsw::config {

const AssetEntry* find_asset(const AssetTable& table, std::string_view key) {
  auto it = std::lower_bound(table.entries.begin(), table.entries.end(), key,
                             [](const AssetEntry& e, std::string_view k) { return e.key < k; });
  if (it == table.entries.end() || it->key != key) return nullptr;
  return &*it;
}

}  // namespace zsw::config
