// The application queries: answered from the compiled-in identity.
#include <webkit2/webkit2.h>

#include "config/deployment.h"
#include "platform/bridge/builtin_table.h"

namespace zsw::platform {
namespace {

BuiltinEntry constant(std::string key, Json value) {
  return {std::move(key), [value = std::move(value)](const BuiltinCall&, const Args&, Reply r) { r(value); }};
}

std::string webkit_version() {
  return std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "." +
         std::to_string(webkit_get_micro_version());
}

}  // namespace

BuiltinList app_builtins() {
  return {
      constant("plugin:app|version", std::string(deployment::kVersion)),
      constant("plugin:app|name", std::string(deployment::kProductName)),
      constant("plugin:app|identifier", std::string(deployment::kAppIdentifier)),
      constant("plugin:app|platform_version", "WebKitGTK " + webkit_version()),
      // Installed from a plain build, not from a bundle format.
      constant("plugin:app|bundle_type", nullptr),
  };
}

}  // namespace zsw::platform
