#pragma once
// Delivers native events to the pages: to every window, or to one label,
// through each web view's ordered channel. Safe from any thread.
#include "host/events/emitter.h"

namespace zsw::platform {

class WebViewEventSink : public events::Sink {
 public:
  void emit(const std::string& target_label, const std::string& event, const Json& payload) override;
};

// Installs the sink for the rest of the process (the builder does this).
void install_webview_event_sink();

}  // namespace zsw::platform
