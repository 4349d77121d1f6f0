#pragma once
// The one WebKitWebContext both windows share: persistent storage in the XDG
// data directory named after the application identifier, the application's
// scheme serving the compiled-in assets, and (test build, --automation only)
// the WebDriver automation hook.
#include <webkit2/webkit2.h>

#include "config/app_config.h"
#include "host/core/result.h"

namespace zsw::platform {

// Creates the context. `automation` is honoured only in the test build.
Status init_web_context(const config::GeneratedContext& context, bool automation);

// nullptr before init_web_context.
WebKitWebContext* web_context();

// True when the web views are to be driven by WebDriver.
bool automation_mode();

}  // namespace zsw::platform
