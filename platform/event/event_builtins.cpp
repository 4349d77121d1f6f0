// The event built-ins: pages emit events to every window or to one. A page's
// listeners live in its bridge script, which gets every event sent to its
// window; listen and unlisten check the name and acknowledge the handler.
#include "host/events/emitter.h"
#include "platform/bridge/builtin_table.h"

namespace zsw::platform {
namespace {

// Event names are made of letters, digits and "-", "/", ":" and "_".
std::string event_arg(const Args& a) {
  return a.record<std::string>("event", [](const Json& v) -> Result<std::string> {
    Result<std::string> s = json_to_text(v);
    if (!s.ok()) return s;
    bool valid = !s->empty();
    for (char ch : *s) {
      valid = valid && ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                        ch == '-' || ch == '/' || ch == ':' || ch == '_');
    }
    if (!valid) return Error{"invalid event name " + dump_compact(v) + ": use letters, digits, -, /, : and _"};
    return s;
  });
}

// The target of emit_to: a window label, or an object carrying one.
std::string target_arg(const Args& a) {
  return a.record<std::string>("target", [](const Json& v) -> Result<std::string> {
    if (v.is_object() && v.contains("label")) return json_to_text(v["label"]);
    return json_to_text(v);
  });
}

Json payload_arg(const Json& args) {
  auto it = args.find("payload");
  return it == args.end() ? Json() : *it;
}

}  // namespace

BuiltinList event_builtins() {
  return {
      {"plugin:event|listen",
       [](const BuiltinCall& c, const Args& a, Reply r) {
         event_arg(a);
         r(Json(a.u64("handler")));
       }},
      {"plugin:event|unlisten",
       [](const BuiltinCall& c, const Args& a, Reply r) {
         a.u64("eventId");
         r(Json());
       }},
      {"plugin:event|emit",
       [](const BuiltinCall& c, const Args& a, Reply r) {
         zsw::events::emit_all(event_arg(a), payload_arg(c.args));
         r(Json());
       }},
      {"plugin:event|emit_to",
       [](const BuiltinCall& c, const Args& a, Reply r) {
         zsw::events::emit_to(target_arg(a), event_arg(a), payload_arg(c.args));
         r(Json());
       }},
  };
}

}  // namespace zsw::platform
