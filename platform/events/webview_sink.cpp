/*
 * Builds the channel message at once and posts its delivery to the main thread. There, an empty
 * target label broadcasts to every window and any other label sends to that window alone.
 */
#include "platform/events/webview_sink.h"

#include "platform/bridge/channel.h"
#include "platform/runtime/main_queue.h"

namespace zsw::platform {

void WebViewEventSink::emit(const std::string& target_label, const std::string& event, const Json& payload) {
  post_to_main([target = target_label, message = channel::event_message(event, payload)]() mutable {
    if (target.empty()) channel::broadcast(message);
    else channel::send(target, std::move(message));
  });
}

void install_webview_event_sink() {
  static WebViewEventSink sink;
  events::set_sink(&sink);
}

}  // namespace zsw::platform
