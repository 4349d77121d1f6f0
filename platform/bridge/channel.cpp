/*
 * Keeps, per window label, the web view and a queue of outgoing messages for its page. send
 * appends a message and posts at most one flush per batch to the main loop. flush joins the queued
 * messages into one receive([...]) script and evaluates it in the page, so they arrive in send
 * order. A load-changed handler bumps the page generation on each committed load and drops the
 * queue, which lets send discard answers tagged for an earlier page.
 */
#include "platform/bridge/channel.h"

#include <map>
#include <vector>

#include "platform/runtime/main_queue.h"

namespace zsw::platform::channel {
namespace {

struct Channel {
  WebKitWebView* view = nullptr;  // owned by its window
  // Starts at 1 so that 0 can mean "no channel" in page_generation and "any page" in send.
  uint64_t generation = 1;
  std::vector<std::string> pending;
  bool flush_queued = false;
  gulong load_handler = 0;
};

std::map<std::string, Channel>& channels() {
  static auto* m = new std::map<std::string, Channel>();  // main thread only; lives for the process
  return *m;
}

void flush(const std::string& label) {
  auto it = channels().find(label);
  if (it == channels().end()) return;
  Channel& ch = it->second;
  // Cleared first, so a send made after this flush queues a new one.
  ch.flush_queued = false;
  if (ch.pending.empty()) return;
  std::string script = "window.__ZSW_IPC__&&window.__ZSW_IPC__.receive([";
  for (size_t i = 0; i < ch.pending.size(); ++i) {
    if (i) script.push_back(',');
    script += ch.pending[i];
  }
  script += "]);";
  ch.pending.clear();
  webkit_web_view_evaluate_javascript(ch.view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // Only a committed load means a new document has replaced the old one; other load events leave
  // the generation alone.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto it = channels().find(*static_cast<std::string*>(data));
  if (it == channels().end()) return;
  ++it->second.generation;
  it->second.pending.clear();  // meant for the page that has gone
}

}  // namespace

void attach(const std::string& label, WebKitWebView* view) {
  Channel& ch = channels()[label];
  ch.view = view;
  // The signal connection owns the heap copy of the label, and its destroy notify deletes it when
  // the handler is disconnected.
  ch.load_handler = g_signal_connect_data(
      view, "load-changed", G_CALLBACK(on_load_changed), new std::string(label),
      [](gpointer data, GClosure*) { delete static_cast<std::string*>(data); }, GConnectFlags(0));
}

void detach(const std::string& label) {
  auto it = channels().find(label);
  if (it == channels().end()) return;
  if (it->second.view && it->second.load_handler) g_signal_handler_disconnect(it->second.view, it->second.load_handler);
  channels().erase(it);
}

uint64_t page_generation(const std::string& label) {
  auto it = channels().find(label);
  return it == channels().end() ? 0 : it->second.generation;
}

std::string answer_message(uint64_t call_id, const Json& value) {
  Json m = Json::object();
  m["k"] = "a";
  m["id"] = call_id;
  m["ok"] = true;
  m["v"] = value;
  return dump_compact(m);
}

std::string error_message(uint64_t call_id, const std::string& error) {
  Json m = Json::object();
  m["k"] = "a";
  m["id"] = call_id;
  m["ok"] = false;
  m["e"] = error;
  return dump_compact(m);
}

std::string event_message(const std::string& event, const Json& payload) {
  Json m = Json::object();
  m["k"] = "e";
  m["n"] = event;
  m["p"] = payload;
  return dump_compact(m);
}

void send(const std::string& label, std::string message, uint64_t generation) {
  auto it = channels().find(label);
  if (it == channels().end()) return;
  Channel& ch = it->second;
  // For example, an answer tagged with generation 3 is dropped once a reload has moved the channel
  // to 4; a generation of 0 skips this check.
  if (generation != 0 && generation != ch.generation) return;
  ch.pending.push_back(std::move(message));
  if (!ch.flush_queued) {
    ch.flush_queued = true;
    post_to_main([label] { flush(label); });
  }
}

void broadcast(const std::string& message) {
  std::vector<std::string> labels;
  for (const auto& [label, ch] : channels()) labels.push_back(label);
  for (const auto& label : labels) send(label, message);
}

}  // namespace zsw::platform::channel
