// Window and dialog built-ins come with the window layer.
#include "platform/bridge/builtin_table.h"

namespace zsw::platform {
BuiltinList window_builtins() { return {}; }
BuiltinList dialog_builtins() { return {}; }
}  // namespace zsw::platform
