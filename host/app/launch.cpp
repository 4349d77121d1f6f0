/*
 * Keeps the deep link that a start-up argument carried and hands it to the front end once; also
 * reads the install locale from a file beside the executable. capture_launch_deeplink runs at
 * start-up and fills the shared slot, and take_launch_deeplink moves the value out, so a second
 * take answers null. Both go through the slot's lock, and a poisoned slot reads as null.
 */
#include "host/app/launch.h"

#include <fstream>
#include <sstream>

#include "host/app/exe_path.h"
#include "host/app/statics.h"
#include "host/text/unicode.h"

namespace zsw {

std::optional<std::string> find_deeplink_argument(const std::vector<std::string>& args) {
  for (const auto& a : args) {
    // The prefix test is case-sensitive, byte-exact and anchored at position 0, and it also covers
    // the program path at index 0.
    if (a.size() >= kDeeplinkPrefix.size() && a.compare(0, kDeeplinkPrefix.size(), kDeeplinkPrefix) == 0)
      return a;
  }
  return std::nullopt;
}

void capture_launch_deeplink(const std::vector<std::string>& args) {
  auto link = find_deeplink_argument(args);
  if (!link) return;
  // Arguments are bytes on Linux; the slot holds text.
  std::string text_link = text::to_utf8_lossy(*link);
  try {
    launch_deeplink_slot().with([&](std::optional<std::string>& slot) { slot = std::move(text_link); });
  } catch (...) {
    // The copy is dropped; the slot is now poisoned.
  }
}

CommandResult take_launch_deeplink() {
  std::optional<std::string> value;
  bool ok = launch_deeplink_slot().with([&](std::optional<std::string>& slot) {
    value = std::move(slot);
    // A moved-from optional still holds a value, so without this reset a second take would answer
    // an empty string instead of null.
    slot.reset();
  });
  // A poisoned slot (with answers false) and an empty slot both come out as JSON null.
  if (!ok || !value) return Json(nullptr);
  return Json(*value);
}

std::optional<std::string> install_locale_in(const std::string& directory) {
  std::ifstream in(directory + "/install-locale.cfg", std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  std::string content = ss.str();
  if (!text::is_valid_utf8(content)) return std::nullopt;
  // Only the whole trimmed text counts: "NB\n" gives "nb", while "nb-NO" or two lines answer
  // nullopt.
  std::string lowered = text::to_lower(text::trim_unicode(content));
  if (lowered == "nb" || lowered == "en") return lowered;
  return std::nullopt;
}

CommandResult get_install_locale() {
  auto exe = current_exe();
  if (!exe) return Json(nullptr);
  auto slash = exe->rfind('/');
  if (slash == std::string::npos) return Json(nullptr);
  // For an executable at the root, e.g. "/zsw", slash is 0 and the directory becomes "/" rather
  // than an empty string.
  auto dir = exe->substr(0, slash == 0 ? 1 : slash);
  auto loc = install_locale_in(dir);
  if (!loc) return Json(nullptr);
  return Json(*loc);
}

}  // namespace zsw
