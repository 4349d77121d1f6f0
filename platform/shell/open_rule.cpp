#include "platform/shell/open_rule.h"

#include <array>

namespace zsw::platform::shell {
namespace {

bool is_word_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

bool is_openable_target(std::string_view target) {
  static constexpr std::array<std::string_view, 4> kPrefixes = {"mailto:", "tel:", "http://", "https://"};
  for (std::string_view prefix : kPrefixes) {
    if (target.substr(0, prefix.size()) != prefix) continue;
    std::string_view rest = target.substr(prefix.size());
    // One word character, then anything but a line break: a longer run of
    // word characters only moves that second character further right.
    return rest.size() >= 2 && is_word_char(rest[0]) && rest[1] != '\n';
  }
  return false;
}

}  // namespace zsw::platform::shell
