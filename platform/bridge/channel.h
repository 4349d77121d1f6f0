#pragma once
// One ordered channel per web view from the native side to its page: answers
// to the page's calls and events, delivered in the order they were sent, in
// batches of one script per turn of the main loop. Main thread only; other
// threads go through post_to_main (platform/runtime/main_queue.h), which keeps
// their order.
#include <cstdint>
#include <string>

#include <webkit2/webkit2.h>

#include "host/core/json.h"

namespace zsw::platform::channel {

// A window's web view joins and leaves the channel set with the window.
void attach(const std::string& label, WebKitWebView* view);
void detach(const std::string& label);

// The page now shown in the window (counts loads): an answer meant for an
// earlier page is dropped instead of reaching the new one.
uint64_t page_generation(const std::string& label);

// The message of an answer and of an event, as the bridge script reads them.
std::string answer_message(uint64_t call_id, const Json& value);
std::string error_message(uint64_t call_id, const std::string& error);
std::string event_message(const std::string& event, const Json& payload);

// Queues a message for one window's page (dropped when the window is gone or
// shows another page than `generation`, when given).
void send(const std::string& label, std::string message, uint64_t generation = 0);
// Queues a message for the page of every window.
void broadcast(const std::string& message);

}  // namespace zsw::platform::channel
