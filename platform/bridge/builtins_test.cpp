/*
 * Tests dispatch_builtin end to end: the capability check per window label, argument errors that
 * name the command key, and the app, path, event, shell, process and sql handlers. Every call goes
 * through the helper call. It hands a Captured responder to dispatch_builtin and spins the GLib
 * main context until an answer arrives, since some handlers answer later from the main loop.
 * error_of turns the outcome into one comparable string. Tests that touch shared state (the event
 * sink, XDG_CONFIG_HOME, a temporary database directory) set it up and remove it within the test.
 */
#include "platform/bridge/builtins.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "config/deployment.h"
#include "host/dispatch/dispatcher.h"
#include "host/events/emitter.h"

namespace zsw::platform {
namespace {

struct Captured : Responder {
  std::optional<Json> value;
  std::optional<std::string> error;
  void resolve(Json v) override { value = std::move(v); }
  void reject(std::string e) override { error = std::move(e); }
  bool answered() const { return value || error; }
};

// Calls a built-in as the bridge does and runs the main loop until it answers.
std::shared_ptr<Captured> call(const std::string& key, Json args, const std::string& label = "main") {
  auto c = std::make_shared<Captured>();
  dispatch_builtin(BuiltinCall{key, std::move(args), label}, Reply(c));
  while (!c->answered()) g_main_context_iteration(nullptr, TRUE);
  return c;
}

std::string error_of(const std::string& key, Json args, const std::string& label = "main") {
  auto c = call(key, std::move(args), label);
  // A call that succeeded comes back as "answered" plus its compact JSON, so a failed expectation
  // prints what was actually returned.
  return c->error ? *c->error : "answered " + dump_compact(*c->value);
}

TEST(Builtins, RefuseWhatTheCapabilitySetDoesNotGrant) {
  EXPECT_EQ(error_of("plugin:window|maximize", Json::object()), "Command plugin:window|maximize not allowed by ACL");
  EXPECT_EQ(error_of("plugin:shell|execute", {{"program", "sh"}}, "quickchat"),
            "Command plugin:shell|execute not allowed by ACL");
  EXPECT_EQ(error_of("plugin:app|version", Json::object(), "other"), "Command plugin:app|version not allowed by ACL");
  // An unknown key is reported as not found for every window label, granted or not.
  EXPECT_EQ(error_of("plugin:nothing|here", Json::object()), "Command plugin:nothing|here not found");
  EXPECT_EQ(error_of("plugin:nothing|here", Json::object(), "other"), "Command plugin:nothing|here not found");
  // Granted, but nothing on this platform stands behind it.
  EXPECT_EQ(error_of("plugin:menu|new", Json::object()), "Command plugin:menu|new is not supported on this platform");
  // The program's own commands stay callable from any window: they never come here.
  bool handled = invoke_handler(Call{"get_install_locale", Json::object(), "other", std::make_shared<Captured>()});
  EXPECT_TRUE(handled);
}

TEST(Builtins, AnswerTheApplicationsIdentityFromBothWindows) {
  for (const char* label : {"main", "quickchat"}) {
    EXPECT_EQ(*call("plugin:app|version", Json::object(), label)->value, "1.53.136");
    EXPECT_EQ(*call("plugin:app|name", Json::object(), label)->value, std::string(deployment::kProductName));
    EXPECT_EQ(*call("plugin:app|identifier", Json::object(), label)->value,
              std::string(deployment::kAppIdentifier));
  }
}

TEST(Builtins, ReadArgumentsWithTheCommandKeyInTheirErrors) {
  EXPECT_EQ(error_of("plugin:path|join", {{"paths", 3}}),
            "invalid args `paths` for command `plugin:path|join`: invalid type: integer `3`, expected a sequence");
  EXPECT_EQ(error_of("plugin:process|exit", {{"code", "0"}}),
            "invalid args `code` for command `plugin:process|exit`: invalid type: string \"0\", expected i32");
  EXPECT_EQ(error_of("plugin:event|emit", {{"event", "bad name"}}),
            "invalid args `event` for command `plugin:event|emit`: invalid event name \"bad name\": use letters, "
            "digits, -, /, : and _");
  // Joining resolves the ".." segment: "/a" plus "b/../c" gives "/a/c".
  EXPECT_EQ(*call("plugin:path|join", {{"paths", {"/a", "b/../c"}}})->value, "/a/c");
  // A null ext counts as absent, so the basename keeps its extension.
  EXPECT_EQ(*call("plugin:path|basename", {{"path", "/x/r.pdf"}, {"ext", nullptr}})->value, "r.pdf");
}

TEST(Builtins, ShellOpenRefusesTargetsOutsideItsRule) {
  for (const char* t : {"file:///etc/passwd", "javascript:alert(1)", "tel:+4712345678"}) {
    EXPECT_EQ(error_of("plugin:shell|open", {{"path", t}}),
              std::string("refused to open ") + t + ": not a web, mail or phone link");
  }
}

struct RecordingSink : events::Sink {
  std::vector<std::string> seen;
  void emit(const std::string& target, const std::string& event, const Json& payload) override {
    seen.push_back(target + "|" + event + "|" + dump_compact(payload));
  }
};

TEST(Builtins, EmitReachesEveryWindowOrOne) {
  RecordingSink sink;
  // Emits go to this recording sink; it is unset before the assertion so nothing writes into the
  // stack object after the test.
  events::set_sink(&sink);
  EXPECT_TRUE(call("plugin:event|emit", {{"event", "quickchat:open-in-main"}, {"payload", {{"convId", "c1"}}}},
                   "quickchat")->value);
  EXPECT_TRUE(call("plugin:event|emit_to", {{"target", "main"}, {"event", "x"}, {"payload", 1}})->value);
  EXPECT_TRUE(call("plugin:event|emit_to", {{"target", {{"kind", "Window"}, {"label", "quickchat"}}},
                                            {"event", "y"}})->value);
  events::set_sink(nullptr);
  // A broadcast from emit records an empty target. emit_to accepts a plain label or a {kind,
  // label} object, and a missing payload arrives as null.
  EXPECT_EQ(sink.seen, (std::vector<std::string>{"|quickchat:open-in-main|{\"convId\":\"c1\"}", "main|x|1",
                                                 "quickchat|y|null"}));
}

TEST(Builtins, SqlRoundTripThroughTheBridgeAnswersOnTheMainLoop) {
  auto dir = std::filesystem::temp_directory_path() / ("zsw-builtins-sql-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  // A per-process XDG_CONFIG_HOME keeps the database out of the user's config; the test later
  // checks the file lands under the app identifier.
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  const Json db = "sqlite:zsw.db";
  EXPECT_EQ(*call("plugin:sql|load", {{"db", db}})->value, db);
  EXPECT_EQ(*call("plugin:sql|execute", {{"db", db}, {"query", "CREATE TABLE t (a, b)"}})->value, Json::array({0, 0}));
  // Using $1 twice binds the one value to both columns, as the select below shows.
  EXPECT_EQ(*call("plugin:sql|execute", {{"db", db}, {"query", "INSERT INTO t VALUES ($1, $1)"}, {"values", {"x"}}})
                 ->value,
            Json::array({1, 1}));
  EXPECT_EQ(*call("plugin:sql|select", {{"db", db}, {"query", "SELECT a AS first, b FROM t"}, {"values", nullptr}})
                 ->value,
            Json::parse(R"([{"first":"x","b":"x"}])"));
  // The same db name called from "quickchat" is reported as not loaded, though "main" loaded it.
  EXPECT_EQ(error_of("plugin:sql|select", {{"db", db}, {"query", "SELECT 1"}}, "quickchat"),
            "database sqlite:zsw.db is not loaded");
  EXPECT_TRUE(std::filesystem::exists(dir / std::string(deployment::kAppIdentifier) / "zsw.db"));
  EXPECT_EQ(*call("plugin:sql|close", {{"db", db}})->value, true);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zsw::platform
