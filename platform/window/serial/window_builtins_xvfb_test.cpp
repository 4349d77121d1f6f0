// The window, dialog and process built-ins on real GTK windows under the test
// display's window manager.
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "config/app_config.h"
#include "config/assets/asset_table.h"
#include "platform/app/app.h"
#include "platform/bridge/builtins.h"
#include "platform/window/registry.h"

namespace zsw::platform {
namespace {

namespace fs = std::filesystem;

// Whichever of resolve or reject the built-in calls lands here, so the waiting loop can tell that
// an answer came; an answer of JSON null still fills `value`, since the optional then holds a null
// Json.
struct Captured : Responder {
  std::optional<Json> value;
  std::optional<std::string> error;
  void resolve(Json v) override { value = std::move(v); }
  void reject(std::string e) override { error = std::move(e); }
};

// Runs the main loop until `done` holds; fails the test when it never does.
bool wait_until(const std::function<bool()>& done, const char* what) {
  bool expired = false;
  // A one-shot 60-second timer sets `expired` through the pointer, and the blocking
  // g_main_context_iteration calls keep dispatching replies, window-manager events and that timer
  // while the test waits.
  guint timer = g_timeout_add_seconds(60, [](gpointer p) -> gboolean {
    *static_cast<bool*>(p) = true;
    return G_SOURCE_REMOVE;
  }, &expired);
  while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
  // Removing the timer once `done` holds keeps it from writing later to `expired`, a local that is
  // gone by then.
  if (!expired) g_source_remove(timer);
  EXPECT_FALSE(expired) << "never happened: " << what;
  return !expired;
}

// Dispatches a built-in as if the window `from` sent it (the window that targets default to and
// whose rights are checked), then spins the main loop until the responder answers; a reject
// becomes a failed CommandResult with its text, and a timeout gives an empty Json.
CommandResult call(const std::string& key, Json args = Json::object(), const std::string& from = "main") {
  auto c = std::make_shared<Captured>();
  dispatch_builtin(BuiltinCall{key, std::move(args), from}, Reply(c));
  wait_until([&] { return c->value || c->error; }, key.c_str());
  if (c->error) return fail(*c->error);
  return c->value ? *c->value : Json();
}

// Like call, but success is expected: a failure records a test error with the key and message,
// then gives an empty Json so the assertion that follows fails instead of dereferencing an error.
Json value(const std::string& key, Json args = Json::object(), const std::string& from = "main") {
  CommandResult r = call(key, std::move(args), from);
  EXPECT_TRUE(r.ok()) << key << ": " << (r.ok() ? "" : r.error());
  return r.ok() ? *r : Json();
}

// No flags when the label is unknown or the window has no GdkWindow yet, so a poll on a flag keeps
// waiting instead of crashing.
GdkWindowState state(const char* label) {
  AppWindow* w = find_window(label);
  GdkWindow* g = w ? gtk_widget_get_window(GTK_WIDGET(w->gtk_window())) : nullptr;
  return g ? gdk_window_get_state(g) : GdkWindowState(0);
}

// The heap copy outlives this call; returning G_SOURCE_REMOVE runs it once, after which GLib calls
// the destroy notify that deletes it.
void post_script(std::function<void()> script) {
  auto* heap = new std::function<void()>(std::move(script));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()>*>(p))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer p) { delete static_cast<std::function<void()>*>(p); });
}

// Runs an async function body in a window's page and answers what it returns
// (a JSON text), once its promise settles.
std::string run_in_page(const char* label, const std::string& body) {
  WebKitWebView* view = find_webview(label);
  EXPECT_NE(view, nullptr) << label;
  if (!view) return "";
  // The script runs only once the view has stopped loading and has a URI, so it meets the page and
  // its injected bridge rather than an empty view.
  wait_until([view] { return !webkit_web_view_is_loading(view) && webkit_web_view_get_uri(view); }, "page loaded");
  struct Outcome {
    bool done = false;
    std::string text;
  } outcome;
  // `body` is the body of an async function, so it may await; the callback writes into `outcome`
  // on this stack frame, which stays alive because this function blocks until `done` is set.
  webkit_web_view_call_async_javascript_function(
      view, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* o = static_cast<Outcome*>(data);
        GError* error = nullptr;
        JSCValue* v = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        // A settled promise gives its value as text (here the JSON the script returns); an error
        // gives a text beginning "script failed:" with GLib's message, which will not equal any
        // expected result.
        if (v) {
          char* t = jsc_value_to_string(v);
          o->text = t ? t : "";
          g_free(t);
          g_object_unref(v);
        } else {
          o->text = std::string("script failed: ") + (error ? error->message : "?");
          g_clear_error(&error);
        }
        o->done = true;
      },
      &outcome);
  wait_until([&] { return outcome.done; }, "page script");
  return outcome.text;
}

// Builds the application as start-up does (the window "main" from the
// configuration), runs `script` once the loop is ready and answers run()'s code.
int run_app(std::function<void()> script) {
  // A directory of this process's own, used as the XDG data, config and cache homes, so whatever
  // the app stores lands there and is removed after run() returns.
  auto dir = fs::temp_directory_path() / ("zsw-window-tests-" + std::to_string(getpid()));
  fs::create_directories(dir / "cache");
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  Builder builder;
  // The setup hook runs while the app is built, before its loop; the posted script runs on the
  // first idle turn of run()'s loop.
  builder.setup([script = std::move(script)](App&) {
    // Let setup return first; the script drives the loop itself.
    post_script(script);
    return ok_status();
  });
  auto app = builder.build(config::build_generated_context(config::embedded_assets()), {"zsw_window_tests"});
  EXPECT_TRUE(app.ok()) << (app.ok() ? "" : app.error());
  // run() blocks in the main loop until exit_app or the last window closes; a failed build answers
  // -1 so the test's code check fails.
  int code = app.ok() ? (*app)->run() : -1;
  fs::remove_all(dir);
  return code;
}

TEST(WindowBuiltins, MinimizeUnminimizeToggleMaximizeAndClose) {
  const int code = run_app([] {
    AppWindow* main = find_window("main");
    ASSERT_NE(main, nullptr);
    // The configuration opens "main" maximized; state flags change only when the window manager's
    // event arrives, so each change is polled for instead of checked right after the call.
    wait_until([] { return (state("main") & GDK_WINDOW_STATE_MAXIMIZED) != 0; }, "main opens maximized");
    EXPECT_EQ(value("plugin:window|is_maximized"), true);

    value("plugin:window|toggle_maximize");
    wait_until([] { return (state("main") & GDK_WINDOW_STATE_MAXIMIZED) == 0; }, "restored");
    EXPECT_EQ(value("plugin:window|is_maximized"), false);
    // This acts here only because main's configuration is resizable and maximizable; otherwise the
    // wait below would time out.
    value("plugin:window|internal_toggle_maximize");
    wait_until([] { return (state("main") & GDK_WINDOW_STATE_MAXIMIZED) != 0; }, "maximized again");

    value("plugin:window|minimize");
    wait_until([] { return (state("main") & GDK_WINDOW_STATE_ICONIFIED) != 0; }, "minimized");
    EXPECT_EQ(value("plugin:window|is_minimized"), true);

    // The quick-chat page brings "main" back and hides itself.
    Json options = {{"label", "quickchat"}, {"url", "/quickchat"}, {"title", "QuickChat"},
                    {"width", 400},         {"height", 280},       {"decorations", false}};
    EXPECT_EQ(value("plugin:window|create", {{"options", options}}), "quickchat");
    wait_until([] { return gtk_widget_get_mapped(GTK_WIDGET(find_window("quickchat")->gtk_window())); },
               "quickchat shown");
    // Sent from "quickchat": the labels come back in creation order.
    EXPECT_EQ(value("plugin:window|get_all_windows", Json::object(), "quickchat"), Json::array({"main", "quickchat"}));
    // Calls from "quickchat" naming "main" act on main, so quickchat's rights reach other windows.
    value("plugin:window|show", {{"label", "main"}}, "quickchat");
    value("plugin:window|unminimize", {{"label", "main"}}, "quickchat");
    value("plugin:window|set_focus", {{"label", "main"}}, "quickchat");
    wait_until([] { return (state("main") & GDK_WINDOW_STATE_ICONIFIED) == 0; }, "unminimized");
    EXPECT_EQ(value("plugin:window|is_minimized", {{"label", "main"}}, "quickchat"), false);
    // No label, so hide targets the caller, quickchat; visibility changes at once, so the next
    // line needs no wait.
    value("plugin:window|hide", Json::object(), "quickchat");
    EXPECT_EQ(value("plugin:window|is_visible", {{"label", "quickchat"}}), false);
    EXPECT_EQ(value("plugin:window|title", {{"label", "quickchat"}}), "QuickChat");
    // Sizes come in physical pixels, the logical size times the scale factor.
    EXPECT_GT(value("plugin:webview|webview_size")["width"].get<int>(), 0);
    EXPECT_GT(value("plugin:window|inner_size")["height"].get<int>(), 0);

    // A window of any other label gets no built-in.
    value("plugin:window|create", {{"options", {{"label", "other"}, {"width", 300}, {"height", 200}}}});
    // A call from "other" is refused by the rights check before any window is looked up.
    EXPECT_EQ(call("plugin:window|minimize", Json::object(), "other").error(),
              "Command plugin:window|minimize not allowed by ACL");
    // Even "main" is refused maximize: its rights have toggle_maximize but not maximize.
    EXPECT_EQ(call("plugin:window|maximize").error(), "Command plugin:window|maximize not allowed by ACL");
    EXPECT_EQ(call("plugin:window|show", {{"label", "nowhere"}}).error(), "window nowhere not found");
    EXPECT_EQ(call("plugin:window|create", {{"options", {{"label", "web"}, {"url", "https://orvane.example/"}}}}).error(),
              "invalid args `options` for command `plugin:window|create`: url: https://orvane.example/ is not one of "
              "the application's pages");

    // Closing goes through gtk_window_close; the registry drops a window only when its GTK window
    // is destroyed, hence the wait below.
    value("plugin:window|close", {{"label", "quickchat"}});
    value("plugin:window|close", {{"label", "other"}});
    wait_until([] { return find_window("quickchat") == nullptr && find_window("other") == nullptr; }, "closed");
    EXPECT_EQ(value("plugin:window|get_all_windows"), Json::array({"main"}));
    // exit_app(0) ends run() with 0; without it the loop would keep going after the script.
    exit_app(0);
  });
  EXPECT_EQ(code, 0);
}

TEST(WindowBuiltins, PagesReachTheBuiltInsThroughTheBridgeByTheirWindowsRights) {
  const int code = run_app([] {
    // `refusal` turns a rejection into its message and a success into "answered"; the listener is
    // set up before the emit, so the promise resolves with the payload.
    const std::string script = R"js(
      const ipc = window.__ZSW_IPC__;
      const out = { label: ipc.label };
      const refusal = (p) => p.then(() => "answered", (e) => e);
      out.version = await ipc.invoke("plugin:app|version", {});
      out.maximize = await refusal(ipc.invoke("plugin:window|maximize", {}));
      out.unknown = await refusal(ipc.invoke("plugin:nothing|here", {}));
      const db = "sqlite:zsw.db";
      await ipc.invoke("plugin:sql|load", { db });
      await ipc.invoke("plugin:sql|execute", { db, query: "CREATE TABLE IF NOT EXISTS t (a, b)", values: [] });
      out.insert = await ipc.invoke("plugin:sql|execute", { db, query: "INSERT INTO t VALUES ($2, $1)", values: ["x", 2] });
      out.rows = await ipc.invoke("plugin:sql|select", { db, query: "SELECT a AS two, b FROM t", values: [] });
      out.constraint = await refusal(ipc.invoke("plugin:sql|execute", { db, query: "INSERT INTO nowhere VALUES (1)", values: [] }));
      const got = new Promise((resolve) => ipc.listen("zsw:test", resolve));
      await ipc.invoke("plugin:event|emit", { event: "zsw:test", payload: { n: 1 } });
      out.event = await got;
      return JSON.stringify(out);
    )js";
    // The expected row shows $2 bound to column a (2) and $1 to b ("x"); a failed statement
    // rejects with the database's own message.
    EXPECT_EQ(Json::parse(run_in_page("main", script)),
              Json::parse(R"({"label":"main","version":"1.53.136",
                "maximize":"Command plugin:window|maximize not allowed by ACL",
                "unknown":"Command plugin:nothing|here not found",
                "insert":[1,1],"rows":[{"two":2,"b":"x"}],"constraint":"no such table: nowhere",
                "event":{"n":1}})"));

    // A window of another label: no built-in, but the program's own commands.
    value("plugin:window|create", {{"options", {{"label", "other"}, {"url", "index.html"}}}});
    // "other" gets no built-in but may still call the program's own command get_install_locale.
    EXPECT_EQ(Json::parse(run_in_page("other", R"js(
      const ipc = window.__ZSW_IPC__;
      const version = await ipc.invoke("plugin:app|version", {}).then(() => "answered", (e) => e);
      const locale = await ipc.invoke("get_install_locale", {}).then(() => "answered", (e) => e);
      return JSON.stringify({ version, locale });
    )js")),
              Json::parse(R"({"version":"Command plugin:app|version not allowed by ACL","locale":"answered"})"));
    exit_app(0);
  });
  EXPECT_EQ(code, 0);
}

TEST(WindowBuiltins, ProcessExitEndsTheProgramWithTheCode) {
  const int code = run_app([] {
    // The built-in answers null before the loop stops, and run() then returns the given code; the
    // sender label is only used for the rights check.
    EXPECT_EQ(value("plugin:process|exit", {{"code", 7}}, "quickchat"), Json());
  });
  EXPECT_EQ(code, 7);
}

TEST(WindowBuiltins, FileDialogsAnswerThePathOrNullWhenCancelled) {
  const int code = run_app([] {
    const Json options = {{"title", "Save the report"},
                          {"defaultPath", "/tmp/fra-zsw-report.md"},
                          {"filters", {{{"name", "Markdown"}, {"extensions", {"md"}}}}}};
    // Each dialog call is expected to answer the JSON set in ZSW_TEST_DIALOG_ANSWER just before
    // it.
    setenv("ZSW_TEST_DIALOG_ANSWER", "\"/tmp/chosen/report.md\"", 1);
    EXPECT_EQ(value("plugin:dialog|save", {{"options", options}}), "/tmp/chosen/report.md");
    setenv("ZSW_TEST_DIALOG_ANSWER", "null", 1);
    EXPECT_EQ(value("plugin:dialog|save", {{"options", options}}), Json());
    setenv("ZSW_TEST_DIALOG_ANSWER", R"(["/tmp/a.txt","/tmp/b.txt"])", 1);
    EXPECT_EQ(value("plugin:dialog|open", {{"options", {{"multiple", true}}}}), Json::array({"/tmp/a.txt", "/tmp/b.txt"}));
    setenv("ZSW_TEST_DIALOG_ANSWER", "false", 1);
    EXPECT_EQ(value("plugin:dialog|ask", {{"message", "Delete?"}}), false);
    setenv("ZSW_TEST_DIALOG_ANSWER", "true", 1);
    EXPECT_EQ(value("plugin:dialog|confirm", {{"message", "Sure?"}, {"kind", "warning"}}), true);
    // Argument types are checked before any answer is read: filters must be a sequence.
    EXPECT_EQ(call("plugin:dialog|save", {{"options", {{"filters", "md"}}}}).error(),
              "invalid args `options` for command `plugin:dialog|save`: filters: invalid type: string \"md\", "
              "expected a sequence");
    // Unset so no later test sees a leftover answer.
    unsetenv("ZSW_TEST_DIALOG_ANSWER");
    exit_app(0);
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace zsw::platform
