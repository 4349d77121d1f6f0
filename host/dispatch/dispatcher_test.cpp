/*
 * Tests the command table and the dispatcher: the table's size, name lengths, uniqueness and exact
 * lookup; unknown names left unanswered; the exact text of argument errors; and in-place commands
 * answering before invoke_handler returns.
 */
#include "host/dispatch/dispatcher.h"

#include <gtest/gtest.h>

#include <optional>

#include "host/dispatch/command_table.h"
#include "host/dispatch/testing/captured_responder.h"

namespace zsw {
namespace {

using Captured = zsw::testing::CapturedResponder;

// Calls from the "main" window with a CapturedResponder. The optional out-parameter receives
// invoke_handler's result, and the returned responder lets a test inspect the answer and count
// answers.
std::shared_ptr<Captured> call(const std::string& name, Json args, bool* handled = nullptr) {
  auto r = std::make_shared<Captured>();
  bool h = invoke_handler(Call{name, std::move(args), "main", r});
  if (handled) *handled = h;
  return r;
}

TEST(CommandTable, HoldsThirtySixUniqueNamesOfSevenToTwentyFiveBytes) {
  auto table = command_table();
  ASSERT_EQ(table.size(), 36u);
  int tasks = 0;
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_GE(table[i].name.size(), 7u);
    EXPECT_LE(table[i].name.size(), 25u);
    for (size_t j = i + 1; j < table.size(); ++j) EXPECT_NE(table[i].name, table[j].name);
    EXPECT_EQ(find_command(table[i].name), &table[i]) << table[i].name;
    if (table[i].mode == Mode::Task) ++tasks;
  }
  // The six task rows are http_request, upload_attachment, fetch_public_url, stream_chat_request,
  // oidc_login and download_update.
  EXPECT_EQ(tasks, 6);
}

TEST(CommandTable, MatchesNamesExactly) {
  // Each name misses "fs_move" or another name in a different way: case, a leading or trailing
  // space, one byte short, lengths 6 and 26 outside the length window, empty, an embedded NUL, and
  // one byte too many. The NUL case is built with an explicit length of 9 because a literal would
  // stop at the NUL.
  const std::string unknown[] = {"FS_MOVE", "Fs_move", "fs_move ", " fs_move", "fs_mov", "abcdef",
                                 "abcdefghijklmnopqrstuvwxyz", "", std::string("fs_move\0x", 9),
                                 "read_file_content_"};
  for (const std::string& n : unknown) {
    EXPECT_EQ(find_command(n), nullptr) << n;
    bool handled = true;
    auto r = call(n, Json::object(), &handled);
    EXPECT_FALSE(handled) << n;
    // An unknown name gets no answer at all; the framework answers it with command_not_found_text.
    EXPECT_EQ(r->answers, 0);
  }
  EXPECT_EQ(command_not_found_text("FS_MOVE"), "Command FS_MOVE not found");
}

TEST(Dispatcher, MissingArgumentNamesKeyAndCommandAndRunsNothing) {
  // Only "src" is given, so the first read succeeds and "dst" throws. The error names both the key
  // and the command.
  auto r = call("fs_move", {{"src", "a"}});
  ASSERT_TRUE(r->error);
  EXPECT_EQ(*r->error,
            "invalid args `dst` for command `fs_move`: command fs_move missing required key dst");
}

TEST(Dispatcher, ArgumentsAreReadInTableOrder) {
  auto r = call("fs_move", Json::object());
  ASSERT_TRUE(r->error);
  EXPECT_EQ(*r->error, "invalid args `src` for command `fs_move`: command fs_move missing required key src");
}

struct TypeCase {
  const char* command;
  const char* args;
  const char* error;
};

TEST(Dispatcher, IllTypedArguments) {
  // The cases cover null, wrong JSON types, a negative value, a fraction, 4294967296 (one past the
  // u32 maximum), a byte of 256, a string where bytes are expected, and one bad element inside a
  // list.
  const TypeCase cases[] = {
      {"fs_read_file", R"({"path":null})",
       "invalid args `path` for command `fs_read_file`: invalid type: null, expected a string"},
      {"fs_read_file", R"({"path":5})",
       "invalid args `path` for command `fs_read_file`: invalid type: integer `5`, expected a string"},
      {"fs_list_directory", R"({"path":"x","maxDepth":-1})",
       "invalid args `maxDepth` for command `fs_list_directory`: invalid value: integer `-1`, expected u32"},
      {"fs_list_directory", R"({"path":"x","maxDepth":2.5})",
       "invalid args `maxDepth` for command `fs_list_directory`: invalid type: floating point `2.5`, expected u32"},
      {"fs_list_directory", R"({"path":"x","maxDepth":4294967296})",
       "invalid args `maxDepth` for command `fs_list_directory`: invalid value: integer `4294967296`, expected u32"},
      {"fs_list_directory", R"({"path":"x","recursive":"yes"})",
       "invalid args `recursive` for command `fs_list_directory`: invalid type: string \"yes\", expected a boolean"},
      {"write_binary_file", R"({"path":"x","contents":[1,256]})",
       "invalid args `contents` for command `write_binary_file`: invalid value: integer `256`, expected u8"},
      {"write_binary_file", R"({"path":"x","contents":"abc"})",
       "invalid args `contents` for command `write_binary_file`: invalid type: string \"abc\", expected a sequence"},
      {"fs_search_content", R"({"root":"x","query":"q","extensions":[".md",1]})",
       "invalid args `extensions` for command `fs_search_content`: invalid type: integer `1`, expected a string"},
  };
  for (const auto& c : cases) {
    auto r = call(c.command, Json::parse(c.args));
    ASSERT_TRUE(r->error) << c.args;
    EXPECT_EQ(*r->error, c.error);
  }
}

TEST(Args, OptionalNullIsAbsentAndUnsignedTakesWholeRange) {
  // 18446744073709551615 is the largest u64 value. The "extra" key is never read and does no harm.
  Json obj = {{"maxDepth", nullptr}, {"t", 18446744073709551615ull}, {"extra", {1, 2}}};
  Args a("cmd_name", obj);
  EXPECT_FALSE(a.opt_u32("maxDepth").has_value());
  EXPECT_FALSE(a.opt_bool("missing").has_value());
  EXPECT_EQ(a.u64("t"), 18446744073709551615ull);
  Json neg = {{"t", -1}};
  EXPECT_THROW(Args("cmd_name", neg).u64("t"), ArgError);
}

TEST(Dispatcher, ExtraKeysAreIgnoredAndInPlaceAnswersBeforeReturning) {
  // abort_chat_stream is an in-place row, so exactly one answer, a JSON null, is recorded by the
  // time invoke_handler returns. The unexpected key is ignored.
  auto r = call("abort_chat_stream", {{"unexpected", true}});
  EXPECT_EQ(r->answers, 1);
  ASSERT_TRUE(r->value);
  EXPECT_TRUE(r->value->is_null());
}

}  // namespace
}  // namespace zsw
