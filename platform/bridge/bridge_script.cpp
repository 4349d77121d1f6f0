/*
 * Produces the page script, with the window label inserted as a JSON string literal. In the page,
 * the script does nothing in subframes or when __ZSW_IPC__ already exists. invoke keeps each call
 * in a map by id until receive delivers an answer, or until postMessage resolves with a refusal
 * string. Each answer id is removed on first use, so duplicate or unknown answers are ignored.
 * receive iterates over a snapshot of the listeners but skips any removed during dispatch, and a
 * listener's exception is logged without stopping the others. The global is frozen, non-writable,
 * non-configurable and non-enumerable.
 */
#include "platform/bridge/bridge_script.h"

#include "host/core/json.h"

namespace zsw::platform {
namespace {

// Calls go out as one JSON text {id, cmd, args} through the message handler;
// its reply is null when the call was taken, or the refusal text. Answers and
// events come back through receive() in the order the native side sent them.
constexpr const char* kScript = R"JS((() => {
  "use strict";
  if (window !== window.top || window.__ZSW_IPC__) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.zsw;
  if (!handler) return;
  const label = __ZSW_LABEL__;
  const pending = new Map();
  const listeners = new Map();
  let nextCall = 1;
  let nextListener = 1;
  const errorText = (e) => (typeof e === "string" ? e : e && e.message ? String(e.message) : String(e));

  function invoke(name, args) {
    return new Promise((resolve, reject) => {
      const id = nextCall++;
      let message;
      try {
        message = JSON.stringify({ id, cmd: String(name), args: args === undefined ? {} : args });
      } catch (e) {
        reject(errorText(e));
        return;
      }
      pending.set(id, { resolve, reject });
      handler.postMessage(message).then(
        (refusal) => {
          if (typeof refusal === "string" && pending.delete(id)) reject(refusal);
        },
        (e) => {
          if (pending.delete(id)) reject(errorText(e));
        });
    });
  }

  function listen(event, fn) {
    const id = nextListener++;
    listeners.set(id, { event: String(event), fn });
    return id;
  }

  function unlisten(id) {
    listeners.delete(id);
  }

  function receive(messages) {
    for (const m of messages) {
      if (m.k === "a") {
        const p = pending.get(m.id);
        if (!p) continue;
        pending.delete(m.id);
        if (m.ok) p.resolve(m.v);
        else p.reject(m.e);
      } else if (m.k === "e") {
        for (const [id, l] of [...listeners]) {
          if (l.event !== m.n || !listeners.has(id)) continue;
          try {
            l.fn(m.p);
          } catch (e) {
            console.error("[ipc] listener of " + m.n + " failed:", e);
          }
        }
      }
    }
  }

  Object.defineProperty(window, "__ZSW_IPC__", {
    value: Object.freeze({ label, invoke, listen, unlisten, receive }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
)JS";

}  // namespace

std::string bridge_script(const std::string& window_label) {
  std::string s = kScript;
  const std::string placeholder = "__ZSW_LABEL__";
  // dump_compact makes a quoted, escaped JSON string, so a label such as `we"ird` cannot break out
  // of the literal; only the first placeholder is replaced.
  s.replace(s.find(placeholder), placeholder.size(), dump_compact(Json(window_label)));
  return s;
}

}  // namespace zsw::platform
