// Runs the page script in a bare JavaScriptCore context with a fake message
// handler, the way the web view runs it in the top frame of an app page.
#include "platform/bridge/bridge_script.h"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

#include <string>

namespace zsw::platform {
namespace {

// Evaluates the page script in a fresh JavaScriptCore context for each test, with just enough of
// window faked for it to install itself.
class BridgeScript : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_ = jsc_context_new();
    // window.top = window lets the top-frame guard pass; the fake postMessage records each parsed
    // message and resolves with replyWith, the way the native reply would.
    eval(R"JS(
      var window = globalThis;
      window.top = window;
      window.posted = [];
      window.replyWith = null;   // null: call taken; a string: refused
      window.console = { error: (...a) => window.posted.push("console:" + a[0]) };
      window.webkit = { messageHandlers: { zsw: { postMessage: (m) => {
        window.posted.push(JSON.parse(m));
        return Promise.resolve(window.replyWith);
      } } } };
    )JS");
    eval(bridge_script("quickchat"));
  }
  void TearDown() override { g_object_unref(ctx_); }

  // Returns the result as JSON text, or the word undefined; an exception becomes a test failure
  // and an empty string, and is cleared so later evals still run.
  std::string eval(const std::string& code) {
    g_autoptr(JSCValue) v = jsc_context_evaluate(ctx_, code.c_str(), static_cast<gssize>(code.size()));
    if (JSCException* e = jsc_context_get_exception(ctx_)) {
      ADD_FAILURE() << jsc_exception_get_message(e) << "\n" << code;
      jsc_context_clear_exception(ctx_);
      return "";
    }
    g_autofree char* s = jsc_value_is_undefined(v) ? g_strdup("undefined") : jsc_value_to_json(v, 0);
    return s ? s : "";
  }
  JSCContext* ctx_ = nullptr;
};

TEST_F(BridgeScript, DefinesOneFrozenGlobalWithTheWindowLabel) {
  EXPECT_EQ(eval("__ZSW_IPC__.label"), "\"quickchat\"");
  EXPECT_EQ(eval("Object.isFrozen(__ZSW_IPC__)"), "true");
  // Not enumerable, so it does not show up in Object.keys(window).
  EXPECT_EQ(eval("Object.keys(window).includes('__ZSW_IPC__')"), "false");
  // The assignment either throws or is ignored, and the check below shows the global still holds
  // the original object.
  eval("try { window.__ZSW_IPC__ = 1 } catch (e) {}");
  EXPECT_EQ(eval("typeof __ZSW_IPC__.invoke"), "\"function\"");
}

TEST_F(BridgeScript, CallsArePostedAsOneJsonTextAndAnsweredById) {
  eval(R"JS(
    window.out = [];
    __ZSW_IPC__.invoke("get_install_locale", {}).then(v => out.push(["ok1", v]), e => out.push(["err1", e]));
    __ZSW_IPC__.invoke("fs_move", { src: "a" }).then(v => out.push(["ok2", v]), e => out.push(["err2", e]));
    __ZSW_IPC__.invoke("no_args");
  )JS");
  // Ids start at 1 in call order, and a call with no args is posted with an empty object.
  EXPECT_EQ(eval("posted"),
            R"([{"id":1,"cmd":"get_install_locale","args":{}},{"id":2,"cmd":"fs_move","args":{"src":"a"}},)"
            R"({"id":3,"cmd":"no_args","args":{}}])");
  // The second answer for id 1 finds no pending entry and is ignored, as is the unknown id 99.
  eval(R"JS(__ZSW_IPC__.receive([{k:"a",id:2,ok:false,e:"invalid args"},{k:"a",id:1,ok:true,v:"nb"},
                                  {k:"a",id:1,ok:true,v:"again"},{k:"a",id:99,ok:true,v:0}]))JS");
  // Settlement follows the order of the answers in receive, not the order of the calls: id 2 is
  // rejected first, then id 1 resolves.
  EXPECT_EQ(eval("out"), R"([["err2","invalid args"],["ok1","nb"]])");
}

TEST_F(BridgeScript, ARefusedCallRejectsWithThePlainRefusalText) {
  eval(R"JS(
    window.replyWith = "calls are accepted only from the application's own pages";
    window.out = [];
    __ZSW_IPC__.invoke("x", {}).catch(e => out.push([typeof e, e]));
  )JS");
  // The refusal reaches the caller as a plain string, not an Error object.
  EXPECT_EQ(eval("out"), R"([["string","calls are accepted only from the application's own pages"]])");
}

// JSON.stringify throws on the cyclic object, so the call is rejected before it is stored or
// posted.
TEST_F(BridgeScript, UnserialisableArgumentsRejectWithoutPosting) {
  eval(R"JS(
    window.out = [];
    const loop = {}; loop.self = loop;
    __ZSW_IPC__.invoke("x", loop).catch(e => out.push(typeof e));
  )JS");
  EXPECT_EQ(eval("out"), R"(["string"])");
  EXPECT_EQ(eval("posted.length"), "0");
}

// b unlistens c while handling "2"; c is still in the snapshot but is skipped by the has() check,
// so there is no "c:2". The throwing "done" listener is logged once while the next one still runs,
// and after unlisten(a) only b sees "3".
TEST_F(BridgeScript, EventsReachListenersInOrderUntilTheyUnlisten) {
  eval(R"JS(
    window.got = [];
    const a = __ZSW_IPC__.listen("chat-stream-chunk", p => got.push("a:" + p));
    const b = __ZSW_IPC__.listen("chat-stream-chunk", p => { got.push("b:" + p); if (p === "2") __ZSW_IPC__.unlisten(c); });
    const c = __ZSW_IPC__.listen("chat-stream-chunk", p => got.push("c:" + p));
    __ZSW_IPC__.listen("chat-stream-done", () => { throw new Error("boom"); });
    __ZSW_IPC__.listen("chat-stream-done", p => got.push("done:" + p));
    __ZSW_IPC__.receive([{k:"e",n:"chat-stream-chunk",p:"1"},{k:"e",n:"other",p:"x"},
                         {k:"e",n:"chat-stream-chunk",p:"2"},{k:"e",n:"chat-stream-done",p:""}]);
    __ZSW_IPC__.unlisten(a);
    __ZSW_IPC__.receive([{k:"e",n:"chat-stream-chunk",p:"3"}]);
  )JS");
  EXPECT_EQ(eval("got"), R"(["a:1","b:1","c:1","a:2","b:2","done:","b:3"])");
  EXPECT_EQ(eval("posted.filter(p => typeof p === 'string' && p.startsWith('console:')).length"), "1");
}

// The quote is escaped and `</script>` stays as it is inside the JSON string.
TEST(BridgeScriptText, LabelIsInsertedAsAJsonString) {
  std::string s = bridge_script("we\"ird</script>");
  EXPECT_NE(s.find(R"(const label = "we\"ird</script>";)"), std::string::npos);
}

}  // namespace
}  // namespace zsw::platform
