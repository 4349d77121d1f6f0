#pragma once
// The framework's plugins, registered by the builder in this order: single
// instance, SQL, shell, global shortcut, dialog, updater, process. Each lives
// in its own file here; a plugin whose work is not built yet is an empty slot
// (it starts and does nothing). Their page commands ("plugin:<name>|...") are
// answered by the built-ins (platform/bridge/builtins.h).
#include <functional>
#include <string>
#include <vector>

#include "platform/app/app.h"

namespace zsw::platform::plugins {

// Gets a second start's arguments (program path first) and its working
// directory, on the main thread of the running instance.
using SecondInstanceCallback = std::function<void(const std::vector<std::string>& args, const std::string& cwd)>;

Plugin single_instance(SecondInstanceCallback on_second_instance);
Plugin sql();
Plugin shell();
Plugin global_shortcut();
Plugin dialog();
Plugin updater();
Plugin process();

}  // namespace zsw::platform::plugins
