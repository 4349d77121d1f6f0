/*
 * Connects each window's web view to native command handling. install_bridge injects the page
 * script into app-origin top frames and hooks the script-message-with-reply signal to on_message.
 * on_message checks that the view's current URI is on the app origin, parses the message and
 * replies at once with null or a refusal text. It then routes the call to test commands, built-ins
 * or the command handler. The real answer is delivered later by ChannelResponder through the
 * main-thread queue into the window's channel, at most once per call.
 */
#include "platform/bridge/bridge.h"

#include <atomic>

#include "host/dispatch/dispatcher.h"
#include "platform/bridge/bridge_script.h"
#include "platform/bridge/builtins.h"
#include "platform/bridge/channel.h"
#include "platform/bridge/test_commands.h"
#include "platform/runtime/main_queue.h"
#include "platform/webview/app_origin.h"

namespace zsw::platform {
namespace {

CommandHandler& command_handler() {
  // Starts as zsw::invoke_handler; set_command_handler replaces the object in place.
  static auto* h = new CommandHandler(&zsw::invoke_handler);  // lives for the process
  return *h;
}

// Answers travel through the main-thread FIFO into the window's channel, the
// same road as events, so whatever a task emitted before answering arrives first.
class ChannelResponder : public Responder {
 public:
  ChannelResponder(std::string label, uint64_t generation, uint64_t id)
      : label_(std::move(label)), generation_(generation), id_(id) {}
  void resolve(Json value) override { deliver(channel::answer_message(id_, value)); }
  void reject(std::string error) override { deliver(channel::error_message(id_, error)); }

 private:
  void deliver(std::string message) {
    // exchange makes the first resolve or reject win; any later answer, from any thread, is
    // dropped.
    if (answered_.exchange(true)) return;  // one answer per call, whoever holds a Reply
    // The lambda captures copies, so delivery does not depend on this responder still being alive
    // on the main thread.
    post_to_main([label = label_, gen = generation_, m = std::move(message)]() mutable {
      channel::send(label, std::move(m), gen);
    });
  }
  std::string label_;
  uint64_t generation_;
  uint64_t id_;
  std::atomic<bool> answered_{false};
};

// Owned by the signal connection, whose destroy notify deletes it.
struct BridgeBinding {
  WebKitWebView* view;
  std::string label;
};

JSCValue* reply_value(JSCValue* message, const char* refusal) {
  JSCContext* ctx = jsc_value_get_context(message);
  return refusal ? jsc_value_new_string(ctx, refusal) : jsc_value_new_null(ctx);
}

// The immediate reply only tells the page whether the call was taken; the result comes later
// through the channel.
gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* binding = static_cast<BridgeBinding*>(data);
  const char* uri = webkit_web_view_get_uri(binding->view);
  // A script message carries no origin, so the view's current URI stands in for the caller;
  // non-string payloads get the same refusal.
  if (!uri || !is_app_uri(uri) || !jsc_value_is_string(value)) {
    g_autoptr(JSCValue) r = reply_value(value, kForeignPageRefusal);
    webkit_script_message_reply_return_value(reply, r);
    return TRUE;
  }
  g_autofree char* text = jsc_value_to_string(value);
  // A null conversion becomes an empty text, which then fails to parse and gets the "malformed
  // bridge message" refusal.
  auto parsed = parse_bridge_message(text ? text : "");
  if (!parsed.ok()) {
    g_autoptr(JSCValue) r = reply_value(value, parsed.error().c_str());
    webkit_script_message_reply_return_value(reply, r);
    return TRUE;
  }
  // A null reply lets the page keep the call pending until the channel answer with the matching id
  // arrives.
  g_autoptr(JSCValue) accepted = reply_value(value, nullptr);
  webkit_script_message_reply_return_value(reply, accepted);

  // The page generation is captured on arrival and travels with the answer to channel::send.
  auto responder =
      std::make_shared<ChannelResponder>(binding->label, channel::page_generation(binding->label), parsed->id);
  Reply last_resort(responder);  // answers only if nothing else did
  try {
    route_call(Call{std::move(parsed->cmd), std::move(parsed->args), binding->label, responder});
  } catch (const std::exception& e) {
    // Because of the answered_ flag, this failure reaches the page only if nothing answered before
    // the exception.
    last_resort(fail(std::string("internal error: ") + e.what()));
  } catch (...) {
    last_resort(fail("internal error"));
  }
  return TRUE;
}

}  // namespace

void set_command_handler(CommandHandler handler) { command_handler() = std::move(handler); }

Result<BridgeMessage> parse_bridge_message(const std::string& text) {
  Json j = Json::parse(text, nullptr, false);
  // With exceptions disabled, a parse failure returns a discarded value, so bad JSON and
  // non-objects give the same error.
  if (j.is_discarded() || !j.is_object()) return Error{"malformed bridge message"};
  auto id = j.find("id");
  auto cmd = j.find("cmd");
  // The id must be an unsigned JSON integer, so -1 or 1.5 is rejected.
  if (id == j.end() || !id->is_number_unsigned() || cmd == j.end() || !cmd->is_string())
    return Error{"malformed bridge message"};
  BridgeMessage m;
  m.id = id->get<uint64_t>();
  m.cmd = cmd->get<std::string>();
  auto args = j.find("args");
  // A missing or null args field becomes an empty object, so handlers always receive an object.
  m.args = (args == j.end() || args->is_null()) ? Json::object() : std::move(*args);
  return m;
}

void route_call(Call call) {
  // Test commands are tried before anything else, so they take precedence over built-ins and the
  // handler.
  if (route_test_command(call)) return;
  if (is_builtin_key(call.name)) {
    dispatch_builtin(BuiltinCall{call.name, std::move(call.args), call.window_label}, Reply(call.responder));
    return;
  }
  // The name is copied first because call is moved into the handler.
  std::string name = call.name;
  Reply reply(call.responder);
  if (!command_handler()(std::move(call))) reply(fail(command_not_found_text(name)));
}

void add_app_page_script(WebKitUserContentManager* manager, const std::string& source) {
  std::string origin_pattern = std::string(kAppOrigin) + "/*";
  const char* allow[] = {origin_pattern.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

void install_bridge(WebKitUserContentManager* manager, WebKitWebView* view, const std::string& label) {
  add_app_page_script(manager, bridge_script(label));

  // Passing nullptr for the world name registers the handler in the default script world, where
  // the injected page script runs.
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeHandlerName, nullptr);
  // The detailed signal name limits the connection to messages for this handler name only.
  g_signal_connect_data(
      manager, (std::string("script-message-with-reply-received::") + kBridgeHandlerName).c_str(),
      G_CALLBACK(on_message), new BridgeBinding{view, label},
      [](gpointer data, GClosure*) { delete static_cast<BridgeBinding*>(data); }, GConnectFlags(0));
}

}  // namespace zsw::platform
