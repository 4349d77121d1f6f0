/*
 * Tests the bridge's two entry points. parse_bridge_message turns the page's JSON text into an id,
 * a command name and an argument object. route_call sends a call to the program's command handler,
 * to the built-in dispatcher, or answers that it was not found. A Captured responder records the
 * single value or error a call is answered with and counts the answers, so a test can tell that
 * each call is answered exactly once. The routing test swaps in a recording handler and puts the
 * real invoke_handler back at its end, so later tests see the program's own table.
 */
#include "platform/bridge/bridge.h"

#include <gtest/gtest.h>

#include <optional>

#include "host/dispatch/dispatcher.h"

namespace zsw::platform {
namespace {

struct Captured : Responder {
  std::optional<Json> value;
  std::optional<std::string> error;
  // Counts resolve and reject together, so a count above 1 would show a call answered twice.
  int answers = 0;
  void resolve(Json v) override { value = std::move(v); ++answers; }
  void reject(std::string e) override { error = std::move(e); ++answers; }
};

TEST(BridgeMessage, ReadsIdCommandAndArguments) {
  auto m = parse_bridge_message(R"({"id":7,"cmd":"fs_move","args":{"src":"a","dst":"b"}})");
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m->id, 7u);
  EXPECT_EQ(m->cmd, "fs_move");
  EXPECT_EQ(m->args, Json({{"src", "a"}, {"dst", "b"}}));
  auto no_args = parse_bridge_message(R"({"id":1,"cmd":"x"})");
  ASSERT_TRUE(no_args.ok());
  EXPECT_EQ(no_args->args, Json::object());
  auto null_args = parse_bridge_message(R"({"id":1,"cmd":"x","args":null})");
  ASSERT_TRUE(null_args.ok());
  EXPECT_EQ(null_args->args, Json::object());
}

TEST(BridgeMessage, RefusesAnythingElse) {
  // Each input breaks one requirement: not JSON, not an object, no id, an id that is negative,
  // fractional or a string, no cmd, or a cmd that is not a string. All of them share the one error
  // text.
  for (const char* bad : {"", "not json", "[]", "42", R"({"cmd":"x"})", R"({"id":-1,"cmd":"x"})",
                          R"({"id":1.5,"cmd":"x"})", R"({"id":"1","cmd":"x"})", R"({"id":1})",
                          R"({"id":1,"cmd":5})"}) {
    auto m = parse_bridge_message(bad);
    ASSERT_FALSE(m.ok()) << bad;
    EXPECT_EQ(m.error(), "malformed bridge message");
  }
}

TEST(RouteCall, ProgramCommandsBuiltinsAndUnknownNames) {
  std::vector<std::string> handled;
  set_command_handler([&](Call c) {
    handled.push_back(c.name + "@" + c.window_label);
    // Returning false for any name but "known" leaves route_call to answer the not-found error
    // itself, which the unknown case below expects exactly once.
    if (c.name != "known") return false;
    Reply(c.responder)(Json("done"));
    return true;
  });
  auto known = std::make_shared<Captured>();
  route_call(Call{"known", Json::object(), "main", known});
  EXPECT_EQ(known->value, Json("done"));

  auto unknown = std::make_shared<Captured>();
  route_call(Call{"no_such_command", Json::object(), "quickchat", unknown});
  EXPECT_EQ(unknown->error, "Command no_such_command not found");
  EXPECT_EQ(unknown->answers, 1);

  // Built-in keys never reach the program's handler.
  auto builtin = std::make_shared<Captured>();
  route_call(Call{"plugin:window|minimize", Json::object(), "main", builtin});
  EXPECT_EQ(builtin->answers, 1);
  // The built-in call added no entry, so the handler saw only the two program-command calls, each
  // with its window label.
  EXPECT_EQ(handled, (std::vector<std::string>{"known@main", "no_such_command@quickchat"}));
  set_command_handler(&zsw::invoke_handler);
}

TEST(RouteCall, TheProgramsOwnTableAnswersThroughTheRealHandler) {
  auto r = std::make_shared<Captured>();
  route_call(Call{"take_launch_deeplink", Json::object(), "main", r});
  EXPECT_EQ(r->answers, 1);
  EXPECT_TRUE(r->value.has_value());
}

}  // namespace
}  // namespace zsw::platform
