#include "host/fs/line_search.h"

#include <cstring>
#include <string>

#include "host/text/unicode.h"

namespace zsw::fs {
namespace {

constexpr size_t npos = std::string_view::npos;

size_t find_in(std::string_view hay, std::string_view needle, size_t from) {
  if (from > hay.size()) return npos;
  const void* hit = ::memmem(hay.data() + from, hay.size() - from, needle.data(), needle.size());
  return hit ? static_cast<size_t>(static_cast<const char*>(hit) - hay.data()) : npos;
}

size_t line_end(std::string_view s, size_t from) {
  const void* lf = std::memchr(s.data() + from, '\n', s.size() - from);
  return lf ? static_cast<size_t>(static_cast<const char*>(lf) - s.data()) : s.size();
}

// The end of a line's content: before the carriage return that precedes its line feed.
size_t content_end(std::string_view s, size_t start, size_t end) {
  return end < s.size() && end > start && s[end - 1] == '\r' ? end - 1 : end;
}

}  // namespace

void for_each_matching_line(std::string_view text, std::string_view lowered_query,
                            const std::function<bool(uint32_t, std::string_view)>& on_line, std::string& scratch) {
  // A line holds no line feed, so neither can a match.
  if (lowered_query.find('\n') != npos) return;
  // Lower-casing keeps every line feed and never looks across one, so the
  // lower-cased text has the same lines as the text, each lower-cased on its
  // own. The two are walked side by side, as their offsets can differ.
  std::string_view lo;
  if (text::is_ascii(lowered_query) && !text::has_non_ascii_lowering_to_ascii(text)) {
    // An ASCII query can only match ASCII, which lower-cases in place.
    text::to_lower_ascii_into(text, scratch);
    lo = std::string_view(scratch.data(), text.size());
  } else {
    scratch = text::to_lower(text);
    lo = scratch;
  }
  size_t lo_pos = 0;
  size_t text_pos = 0;
  uint32_t number = 1;
  while (lo_pos < lo.size()) {
    size_t hit = lowered_query.empty() ? lo_pos : find_in(lo, lowered_query, lo_pos);
    if (hit == npos) return;
    for (;;) {
      const size_t lo_end = line_end(lo, lo_pos);
      const size_t text_end = line_end(text, text_pos);
      if (hit > lo_end) {  // the next match lies on a later line
        lo_pos = lo_end + 1;
        text_pos = text_end + 1;
        ++number;
        continue;
      }
      if (hit + lowered_query.size() <= content_end(lo, lo_pos, lo_end)) {
        const size_t end = content_end(text, text_pos, text_end);
        if (!on_line(number, text.substr(text_pos, end - text_pos))) return;
        lo_pos = lo_end + 1;
        text_pos = text_end + 1;
        ++number;
        break;
      }
      // The match takes in the carriage return before the line feed: look further on.
      hit = find_in(lo, lowered_query, hit + 1);
      if (hit == npos) return;
    }
  }
}

}  // namespace zsw::fs
