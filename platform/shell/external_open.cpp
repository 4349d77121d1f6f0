/*
 * Decides whether a URL may leave the application and, if so, hands it to the desktop's default
 * handler through GIO. Test builds with ZSW_TEST_OPEN_LOG set append the URL to that file instead
 * of launching anything.
 */
#include "platform/shell/external_open.h"

#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

namespace zsw::platform {

bool shell_open_allowed(std::string_view url) {
  static const std::regex rule(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  return std::regex_search(url.begin(), url.end(), rule);
}

Status open_with_system(std::string_view url) {
  std::string u(url);
  if (!shell_open_allowed(u)) return Error{"refused to open " + u + ": not a web, mail or phone link"};
#ifdef ZSW_TEST_BUILD
  // Tests record what would have been opened instead of starting a browser.
  if (const char* log = std::getenv("ZSW_TEST_OPEN_LOG")) {
    if (FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "%s\n", u.c_str());
      std::fclose(f);
      return ok_status();
    }
    return Error{std::string("cannot write ") + log};
  }
#endif
  GError* err = nullptr;
  // On failure, the GError is read and freed before the Error is built. A null err falls back to
  // "no handler".
  if (!g_app_info_launch_default_for_uri(u.c_str(), nullptr, &err)) {
    std::string text = err ? err->message : "no handler";
    if (err) g_error_free(err);
    return Error{"failed to open " + u + ": " + text};
  }
  return ok_status();
}

}  // namespace zsw::platform
