#pragma once
// The command bridge between a window's page and the native side. A call
// arrives as one JSON text {id, cmd, args} through the web view's script
// message handler; it is answered exactly once through the window's ordered
// channel (platform/bridge/channel.h).
//
// Only the application's own pages may call: the page script is injected into
// the top frame of app-origin pages only, and each call is checked against the
// receiving web view's current URI (a script message carries no frame or
// origin of its own). The navigation lock keeps windows on the app origin.
#include <functional>
#include <string>

#include <webkit2/webkit2.h>

#include "host/core/result.h"
#include "host/dispatch/call.h"

namespace zsw::platform {

// The program's command entry (zsw::invoke_handler); installed by the builder.
using CommandHandler = std::function<bool(Call)>;
void set_command_handler(CommandHandler handler);

// Adds the page script and the message handler for the window `label` to the
// web view's own content manager.
void install_bridge(WebKitUserContentManager* manager, WebKitWebView* view, const std::string& label);

// Adds a script run at document start in the top frame of application pages only.
void add_app_page_script(WebKitUserContentManager* manager, const std::string& source);

struct BridgeMessage {
  uint64_t id = 0;
  std::string cmd;
  Json args;
};
// Reads a call message; an error for anything but {id: unsigned, cmd: string, args?}.
Result<BridgeMessage> parse_bridge_message(const std::string& text);

// Routes one call: "plugin:..." names to the built-ins, the others to the
// command handler; a name nobody handles is answered "Command X not found".
void route_call(Call call);

inline constexpr const char* kForeignPageRefusal = "calls are accepted only from the application's own pages";

}  // namespace zsw::platform
