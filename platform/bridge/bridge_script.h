#pragma once
#include <string>

namespace zsw::platform {

// The page script that defines the one internal global __ZSW_IPC__ in the top
// frame of the application's pages:
//   invoke(name, args) -> Promise, rejected with the error text (a string);
//   listen(event, handler) -> id; unlisten(id); label (the window's label);
//   receive(messages): the native side's delivery of answers and events.
std::string bridge_script(const std::string& window_label);

// The name of the script message handler the bridge posts calls to.
inline constexpr const char* kBridgeHandlerName = "zsw";

}  // namespace zsw::platform
