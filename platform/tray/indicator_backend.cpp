// StatusNotifierItem backend. The indicator has no tooltip call: the text is
// shown as its title. It exports nothing until a menu is set, so it gets an
// empty one. Creating it succeeds without a tray host on the bus.
#include <libayatana-appindicator/app-indicator.h>

#include <gtk/gtk.h>

#include "platform/tray/tray.h"

namespace zsw::platform {
namespace {

class IndicatorBackend : public TrayBackend {
 public:
  IndicatorBackend(const std::string& id, const std::string& icon_path, const std::string& tooltip) {
    indicator_ = app_indicator_new(id.c_str(), icon_path.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    menu_ = gtk_menu_new();
    g_object_ref_sink(menu_);
    app_indicator_set_menu(indicator_, GTK_MENU(menu_));
    app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
    app_indicator_set_title(indicator_, tooltip.c_str());
  }
  ~IndicatorBackend() override {
    g_object_unref(menu_);
    g_object_unref(indicator_);
  }
  Status set_tooltip(const std::string& text) override {
    app_indicator_set_title(indicator_, text.c_str());
    return ok_status();
  }

 private:
  AppIndicator* indicator_ = nullptr;
  GtkWidget* menu_ = nullptr;
};

}  // namespace

std::unique_ptr<TrayBackend> make_indicator_backend(const std::string& id, const std::string& icon_path,
                                                    const std::string& tooltip) {
  return std::make_unique<IndicatorBackend>(id, icon_path, tooltip);
}

}  // namespace zsw::platform
