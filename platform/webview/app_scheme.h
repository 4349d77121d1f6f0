#pragma once
// The handler of the application's scheme: answers every request of the web
// views from the compiled-in asset table (platform side of config/assets).
#include <webkit2/webkit2.h>

#include "config/app_config.h"

namespace zsw::platform {

// Registers the scheme on the context, as secure and CORS-enabled. The
// context must outlive the context object it serves.
void register_app_scheme(WebKitWebContext* web_context, const config::GeneratedContext& context);

}  // namespace zsw::platform
