// The bridge and the page channel in real web views: a page of our own (only
// the bridge script in it), a command handler that keeps its calls open until
// the test answers them, and events sent from worker threads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "config/app_config.h"
#include "config/assetgen/pack.h"
#include "host/events/emitter.h"
#include "platform/app/app.h"
#include "platform/bridge/bridge.h"
#include "platform/window/registry.h"

namespace zsw::platform {
namespace {

namespace fs = std::filesystem;

// Served brotli-compressed as /index.html; the tests rely only on the bridge object the page gets,
// not on this markup.
const std::string kPage = "<!doctype html><title>channel test</title><p>test page</p>";

// Calls the handler took and has not answered yet, by command name.
std::vector<Call>& open_calls() {
  // Filled by the command handler installed in SetUp and emptied by TearDown, so calls do not
  // carry over between tests.
  static std::vector<Call> calls;
  return calls;
}

bool wait_until(const std::function<bool()>& done, const char* what) {
  bool expired = false;
  // A 60-second timeout sets the flag, so a condition that never comes true fails the test instead
  // of spinning forever.
  guint timer = g_timeout_add_seconds(
      60,
      [](gpointer p) -> gboolean {
        *static_cast<bool*>(p) = true;
        return G_SOURCE_REMOVE;
      },
      &expired);
  while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
  // Removing the unfired timer stops its callback from writing later to this stack flag.
  if (!expired) g_source_remove(timer);
  EXPECT_FALSE(expired) << "never happened: " << what;
  return !expired;
}

// Runs a script in the window's page and returns its value as JSON text.
std::string eval(const char* label, const std::string& code) {
  struct Out {
    bool done = false;
    std::string json;
  } out;
  webkit_web_view_evaluate_javascript(
      find_webview(label), code.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* res, gpointer p) {
        auto* o = static_cast<Out*>(p);
        GError* err = nullptr;
        JSCValue* v = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), res, &err);
        if (v) {
          char* s = jsc_value_is_undefined(v) ? g_strdup("undefined") : jsc_value_to_json(v, 0);
          o->json = s ? s : "";
          g_free(s);
          g_object_unref(v);
        } else {
          // A failed script yields "error: " plus the message, which never equals an expected JSON
          // text, so eventually_eq keeps retrying.
          o->json = std::string("error: ") + (err ? err->message : "?");
          if (err) g_error_free(err);
        }
        o->done = true;
      },
      &out);
  wait_until([&] { return out.done; }, code.c_str());
  return out.json;
}

void eventually_eq(const char* label, const std::string& code, const std::string& expected) {
  std::string last;
  wait_until(
      [&] {
        // Each try runs the script again, spinning the main loop inside eval, until the page state
        // matches or the timeout fires.
        last = eval(label, code);
        return last == expected;
      },
      code.c_str());
  EXPECT_EQ(last, expected) << code;
}

class Channel : public ::testing::Test {
 protected:
  // Built once per process, inside a test so that a failure fails it.
  void SetUp() override {
    // The App is built once per process and never freed; later tests reuse it and only open fresh
    // windows.
    if (app_) return;
    fs::path dir = fs::temp_directory_path() / ("zsw-channel-" + std::to_string(getpid()));
    fs::create_directories(dir);
    // Per-process data and cache directories keep the web views' storage apart from the user's.
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);

    // Static so the bytes the asset entry points into stay alive after SetUp returns.
    static std::string compressed = assetgen::brotli_compress(kPage);
    static const config::AssetEntry entries[] = {
        {"/index.html", reinterpret_cast<const uint8_t*>(compressed.data()), compressed.size()}};
    config::AssetTable table{entries, {}, {}};

    Builder builder;
    // The handler claims every call and keeps it open, so each test decides when, and from which
    // thread, to answer.
    builder.invoke_handler([](Call call) {
      open_calls().push_back(std::move(call));
      return true;
    });
    auto app = builder.build(config::build_generated_context(table), {"zsw_channel_tests"});
    ASSERT_TRUE(app.ok()) << app.error();
    app_ = std::move(app).value().release();
  }

  void TearDown() override {
    for (const std::string& label : window_labels()) gtk_widget_destroy(GTK_WIDGET(find_window(label)->gtk_window()));
    open_calls().clear();
  }

  void open(const char* label) {
    config::WindowConfig w;
    w.label = label;
    w.url = "index.html";
    ASSERT_TRUE(create_window(w).ok());
    // Waiting for the bridge object makes sure the page has loaded before a test runs scripts in
    // it.
    eventually_eq(label, "typeof window.__ZSW_IPC__", "\"object\"");
  }

  static App* app_;
};
App* Channel::app_ = nullptr;

TEST_F(Channel, ATasksEventsReachThePageBeforeItsAnswer) {
  open("main");
  eval("main", R"JS(
    window.got = [];
    __ZSW_IPC__.listen("seq", (p) => got.push(p));
    __ZSW_IPC__.invoke("work", {}).then((v) => got.push("answer:" + v));
    true)JS");
  wait_until([] { return !open_calls().empty(); }, "the call reaches the handler");
  Call call = open_calls().back();
  open_calls().clear();
  EXPECT_EQ(call.window_label, "main");
  std::thread worker([call] {
    // The worker emits 200 events and then answers from the same thread; the page must see every
    // event before the answer, showing that events and answers share one ordered channel.
    for (int i = 0; i < 200; ++i) events::emit_all("seq", i);
    Reply(call.responder)(Json("done"));
  });
  worker.join();
  std::string expected = "[";
  for (int i = 0; i < 200; ++i) expected += std::to_string(i) + ",";
  expected += "\"answer:done\"]";
  eventually_eq("main", "got.length === 201 ? got : null", expected);
}

TEST_F(Channel, EventsForOneLabelReachOnlyThatWindow) {
  open("main");
  open("quickchat");
  for (const char* w : {"main", "quickchat"})
    eval(w, "window.got = []; __ZSW_IPC__.listen('ping', (p) => got.push(p)); true");
  std::thread([] {
    events::emit_to("quickchat", "ping", "to-quickchat");
    // A label with no window is dropped, so neither page receives it.
    events::emit_to("elsewhere", "ping", "to-nobody");
    events::emit_all("ping", "to-all");
  }).join();
  eventually_eq("quickchat", "got.length === 2 ? got : null", R"(["to-quickchat","to-all"])");
  eventually_eq("main", "got.length === 1 ? got : null", R"(["to-all"])");
}

TEST_F(Channel, AnAnswerForAPageThatHasGoneNeverReachesTheNextOne) {
  open("main");
  eval("main", "__ZSW_IPC__.invoke('slow', {}); true");
  wait_until([] { return open_calls().size() == 1; }, "first call");
  Call old_call = open_calls().back();

  eval("main", "window.__old = true; location.reload(); true");
  eventually_eq("main", "typeof window.__ZSW_IPC__ === 'object' && !window.__old", "true");
  // The new page's first call has the same id as the old page's.
  eval("main", "window.got = []; __ZSW_IPC__.invoke('slow', {}).then((v) => got.push(v)); true");
  wait_until([] { return open_calls().size() == 2; }, "second call");
  Call new_call = open_calls().back();
  open_calls().clear();

  // The old page's answer goes first and must be dropped by the generation check, leaving only the
  // new answer in got, though both calls share an id.
  Reply(old_call.responder)(Json("for the old page"));
  Reply(new_call.responder)(Json("for this page"));
  eventually_eq("main", "got.length ? got : null", R"(["for this page"])");
}

}  // namespace
}  // namespace zsw::platform
