#pragma once
#include "host/core/result.h"
#include "platform/app/app.h"

namespace zsw {

// The builder's setup hook: runs on the main thread once the event loop is
// ready and the window "main" exists. An error ends the process with exit
// code 101.
Status setup_app(platform::App& app);

}  // namespace zsw
