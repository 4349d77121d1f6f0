#pragma once
// The handlers behind the built-in command keys. Each module lists its own;
// the bridge looks them up after the capability check.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/dispatch/args.h"
#include "platform/bridge/builtins.h"

namespace zsw::platform {

// Runs on the main thread; answers through the reply, now or later. May throw
// ArgError (through the argument reader), which answers the call with its text.
using BuiltinHandler = std::function<void(const BuiltinCall& call, const Args& args, Reply reply)>;

struct BuiltinEntry {
  std::string key;
  BuiltinHandler run;
};
using BuiltinList = std::vector<BuiltinEntry>;

// The answer of a granted built-in this platform layer has nothing behind.
std::string unsupported_text(std::string_view key);

// Optional arguments the shared reader has no method for; absent and null
// both give nothing.
std::optional<std::string> opt_text_arg(const Args& args, const Json& object, std::string_view key);
int32_t i32_arg(const Args& args, std::string_view key);

// The modules' lists.
BuiltinList app_builtins();
BuiltinList path_builtins();
BuiltinList event_builtins();
BuiltinList shell_builtins();
BuiltinList process_builtins();
BuiltinList sql_builtins();
BuiltinList window_builtins();
BuiltinList dialog_builtins();

}  // namespace zsw::platform
