#pragma once
// Dotted version numbers of the pending-update check.
#include <compare>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zsw::update {

// Splits at every "."; each part, trimmed of Unicode white space, is an
// unsigned 64-bit decimal with an optional leading "+". A part that is empty,
// a lone sign, holds any other character or overflows counts as 0.
std::vector<uint64_t> parse_version(std::string_view text);

// Part by part from the left, a missing part counting as 0.
std::strong_ordering compare_versions(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b);

// Newer than the running version.
bool is_newer_than_running(std::string_view version);

}  // namespace zsw::update
