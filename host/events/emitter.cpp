/*
 * Keeps the one process-wide sink in an atomic pointer. emit_all sends with an empty label,
 * meaning every window, and events are dropped while no sink is set.
 */
#include "host/events/emitter.h"

#include <atomic>

namespace zsw::events {
namespace {
std::atomic<Sink*> g_sink{nullptr};
}

void set_sink(Sink* sink) { g_sink.store(sink); }

void emit_all(const std::string& event, const Json& payload) {
  if (Sink* s = g_sink.load()) s->emit("", event, payload);
}

void emit_to(const std::string& label, const std::string& event, const Json& payload) {
  if (Sink* s = g_sink.load()) s->emit(label, event, payload);
}

}  // namespace zsw::events
