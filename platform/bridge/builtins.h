#pragma once
// The framework's built-in commands ("plugin:<name>|<command>"), reached from
// the pages beside the program's own commands. The bridge hands every call
// whose name starts with "plugin:" here; the capability set decides whether
// the calling window may run it.
#include <string>
#include <string_view>

#include "host/core/json.h"
#include "host/dispatch/call.h"

namespace zsw::platform {

struct BuiltinCall {
  std::string key;           // the command key as sent, e.g. "plugin:window|minimize"
  Json args = Json::object();
  std::string window_label;  // label of the calling window
};

inline bool is_builtin_key(std::string_view name) { return name.substr(0, 7) == "plugin:"; }

// Answers the call through the reply: the result, "Command X not allowed by
// ACL", or "Command X not found". Runs on the main thread.
void dispatch_builtin(const BuiltinCall& call, Reply reply);

}  // namespace zsw::platform
