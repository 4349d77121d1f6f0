#pragma once
// Tray icons, found again by their id. The registry holds each icon's
// tooltip text; a backend shows it on the desktop's status-notifier host.
#include <memory>
#include <optional>
#include <string>

#include "host/core/result.h"

namespace zsw::platform {

class TrayBackend {
 public:
  virtual ~TrayBackend() = default;
  virtual Status set_tooltip(const std::string& text) = 0;
};

// Keeps the icon with its tooltip for the rest of the process.
Status create_tray(const std::string& id, const std::string& tooltip, std::unique_ptr<TrayBackend> backend);

// nullopt when no icon has that id.
std::optional<std::string> tray_tooltip(const std::string& id);

// false when no icon has that id; the error is the backend's.
Result<bool> set_tray_tooltip(const std::string& id, const std::string& text);

// The desktop backend: a StatusNotifierItem through libayatana-appindicator.
// Needs GTK. icon_path: a PNG file, or empty for none.
std::unique_ptr<TrayBackend> make_indicator_backend(const std::string& id, const std::string& icon_path,
                                                    const std::string& tooltip);

}  // namespace zsw::platform
