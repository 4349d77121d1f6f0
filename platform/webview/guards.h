#pragma once
// The rules every web view of the application runs under:
// - navigation lock: a frame may load only the application's origin (and
//   about:blank / about:srcdoc); anything else is refused;
// - new windows (window.open, target="_blank") never open in the
//   application: a link passing the shell's open rule goes to the system's
//   handler (the browser), any other is dropped;
// - permissions: clipboard and notifications are granted to the
//   application's origin; every other request is denied.
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

namespace zsw::platform {

void install_guards(WebKitWebView* view, const std::string& label);

// The navigation lock's rule for one URI.
bool navigation_allowed(std::string_view uri);

}  // namespace zsw::platform
