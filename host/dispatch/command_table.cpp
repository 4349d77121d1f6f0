/*
 * Builds the fixed table of the program's commands. Each row pairs a name with a mode, a display
 * flag and a captureless lambda that reads its arguments through Args and then answers through the
 * Reply. Rows marked T are run by the dispatcher inside a spawned task, and rows marked P are run
 * on the caller's thread. Every argument is read before the body runs, so the first missing or
 * ill-typed key throws ArgError and nothing is done. find_command is the only lookup: it rejects a
 * name by length first, then scans the rows in order.
 */
#include "host/dispatch/command_table.h"

#include <array>

#include "host/app/launch.h"
#include "host/app/tray_command.h"
#include "host/fs/dir_commands.h"
#include "host/fs/frontend_commands.h"
#include "host/fs/tool_commands.h"
#include "host/local/bookmarks.h"
#include "host/local/credentials.h"
#include "host/local/screenshot.h"
#include "host/net/http_commands.h"
#include "host/net/oidc_commands.h"
#include "host/net/stream_commands.h"
#include "host/update/update_commands.h"

namespace zsw {
namespace {

using R = Reply;
using A = Args;
// Short aliases keep each row readable. P rows run and answer before invoke_handler returns; T
// rows run later in a task from runtime::spawn_task.
constexpr Mode P = Mode::InPlace;
constexpr Mode T = Mode::Task;

// The same reader serves http_request and stream_chat_request, so both take their request under
// the key "req" in one shape.
net::ApiRequest read_req(const A& a) {
  return a.record<net::ApiRequest>("req", net::read_api_request);
}

// Arguments are read in the order of the table; the first that fails ends the call.
constexpr std::array kTable = {
    CommandEntry{"read_file_content", P, false, [](const A& a, R r) { r(fs::read_file_content(a.text("path"))); }},
    CommandEntry{"read_file_bytes", P, false, [](const A& a, R r) { r(fs::read_file_bytes(a.text("path"))); }},
    CommandEntry{"read_text_file_for_chat", P, false,
                 [](const A& a, R r) { r(fs::read_text_file_for_chat(a.text("path"))); }},
    CommandEntry{"write_text_file", P, false,
                 [](const A& a, R r) {
                   // Each argument goes into a local before the call because C++ leaves the
                   // evaluation order of function arguments unspecified. With locals, "path" is
                   // always checked before "contents", and the reported key stays the same on
                   // every compiler.
                   auto path = a.text("path");
                   auto contents = a.text("contents");
                   r(fs::write_text_file(path, contents));
                 }},
    CommandEntry{"write_text_file_with_dirs", P, false,
                 [](const A& a, R r) {
                   auto path = a.text("path");
                   auto contents = a.text("contents");
                   r(fs::write_text_file_with_dirs(path, contents));
                 }},
    CommandEntry{"write_binary_file", P, false,
                 [](const A& a, R r) {
                   auto path = a.text("path");
                   auto contents = a.bytes("contents");
                   r(fs::write_binary_file(path, contents));
                 }},
    CommandEntry{"fs_read_file", P, false, [](const A& a, R r) { r(fs::fs_read_file(a.text("path"))); }},
    CommandEntry{"fs_write_file", P, false,
                 [](const A& a, R r) {
                   auto path = a.text("path");
                   auto contents = a.text("contents");
                   r(fs::fs_write_file(path, contents));
                 }},
    CommandEntry{"fs_append_file", P, false,
                 [](const A& a, R r) {
                   auto path = a.text("path");
                   auto contents = a.text("contents");
                   r(fs::fs_append_file(path, contents));
                 }},
    CommandEntry{"fs_edit_block", P, false,
                 [](const A& a, R r) {
                   auto path = a.text("path");
                   auto old_text = a.text("oldText");
                   auto new_text = a.text("newText");
                   r(fs::fs_edit_block(path, old_text, new_text));
                 }},
    CommandEntry{"fs_delete_path", P, false, [](const A& a, R r) { r(fs::fs_delete_path(a.text("path"))); }},
    CommandEntry{"fs_create_directory", P, false,
                 [](const A& a, R r) { r(fs::fs_create_directory(a.text("path"))); }},
    CommandEntry{"fs_move", P, false,
                 [](const A& a, R r) {
                   // The dispatcher tests rely on this order. With no arguments at all, fs_move
                   // reports `src` and not `dst`.
                   auto src = a.text("src");
                   auto dst = a.text("dst");
                   r(fs::fs_move(src, dst));
                 }},
    CommandEntry{"fs_copy", P, false,
                 [](const A& a, R r) {
                   auto src = a.text("src");
                   auto dst = a.text("dst");
                   r(fs::fs_copy(src, dst));
                 }},
    CommandEntry{"fs_get_info", P, false, [](const A& a, R r) { r(fs::fs_get_info(a.text("path"))); }},
    CommandEntry{"fs_list_directory", P, false,
                 [](const A& a, R r) {
                   auto path = a.text("path");
                   // The opt_ readers give an empty optional for a missing key or a JSON null.
                   // fs_list_directory then picks its own defaults.
                   auto recursive = a.opt_bool("recursive");
                   auto max_depth = a.opt_u32("maxDepth");
                   r(fs::fs_list_directory(path, recursive, max_depth));
                 }},
    CommandEntry{"fs_search_files", P, false,
                 [](const A& a, R r) {
                   auto root = a.text("root");
                   auto pattern = a.text("pattern");
                   auto max_results = a.opt_u32("maxResults");
                   r(fs::fs_search_files(root, pattern, max_results));
                 }},
    CommandEntry{"fs_search_content", P, false,
                 [](const A& a, R r) {
                   auto root = a.text("root");
                   auto query = a.text("query");
                   auto max_results = a.opt_u32("maxResults");
                   // A present "extensions" must be an array of strings. A non-string element
                   // fails the whole call, as the dispatcher test with `[".md",1]` shows.
                   auto extensions = a.opt_texts("extensions");
                   r(fs::fs_search_content(root, query, max_results, extensions));
                 }},
    CommandEntry{"store_credential", P, false,
                 [](const A& a, R r) {
                   // The credential commands receive the Reply itself instead of a result, so
                   // their functions answer it themselves, possibly later. The Reply still lets
                   // only the first answer through.
                   auto key = a.text("key");
                   auto value = a.text("value");
                   local::store_credential(key, value, r);
                 }},
    CommandEntry{"get_credential", P, false, [](const A& a, R r) { local::get_credential(a.text("key"), r); }},
    CommandEntry{"delete_credential", P, false, [](const A& a, R r) { local::delete_credential(a.text("key"), r); }},
    CommandEntry{"read_browser_bookmarks", P, false, [](const A&, R r) { r(local::read_browser_bookmarks()); }},
    CommandEntry{"take_screenshot", P, true, [](const A&, R r) { r(local::take_screenshot()); }},
    CommandEntry{"update_tray_tooltip", P, false, [](const A& a, R r) { r(update_tray_tooltip(a.text("text"))); }},
    CommandEntry{"take_launch_deeplink", P, false, [](const A&, R r) { r(take_launch_deeplink()); }},
    CommandEntry{"get_install_locale", P, false, [](const A&, R r) { r(get_install_locale()); }},
    CommandEntry{"apply_pending_update_now", P, false, [](const A&, R r) { r(update::apply_pending_update_now()); }},
    CommandEntry{"abort_chat_stream", P, false, [](const A&, R r) { r(net::abort_chat_stream()); }},
    CommandEntry{"oidc_cancel_callback", P, false, [](const A&, R r) { r(net::oidc_cancel_callback()); }},
    CommandEntry{"open_external_url", P, false, [](const A& a, R r) { r(net::open_external_url(a.text("url"))); }},
    CommandEntry{"http_request", T, false, [](const A& a, R r) { r(net::http_request(read_req(a))); }},
    CommandEntry{"upload_attachment", T, false,
                 [](const A& a, R r) {
                   auto url = a.text("url");
                   auto token = a.text("token");
                   auto filename = a.text("filename");
                   // Byte arguments are read as a JSON sequence of integers 0..255. A string or an
                   // element of 256 is an ArgError.
                   auto data = a.bytes("data");
                   r(net::upload_attachment(url, token, filename, data));
                 }},
    CommandEntry{"fetch_public_url", T, false, [](const A& a, R r) { r(net::fetch_public_url(a.text("url"))); }},
    CommandEntry{"stream_chat_request", T, false, [](const A& a, R r) { r(net::stream_chat_request(read_req(a))); }},
    CommandEntry{"oidc_login", T, false,
                 [](const A& a, R r) {
                   auto url = a.text("url");
                   // u64 accepts the whole unsigned 64-bit range and rejects negatives, as the
                   // Args test checks.
                   auto timeout = a.u64("timeoutSecs");
                   r(net::oidc_login(url, timeout));
                 }},
    CommandEntry{"download_update", T, false,
                 [](const A& a, R r) {
                   auto url = a.text("url");
                   auto sha = a.text("expectedSha256");
                   auto version = a.text("version");
                   r(update::download_update(url, sha, version));
                 }},
};

// Pins the row count to the 36 in the header and the test. A new command must change all three,
// and its name must stay within find_command's 7..25-byte window.
static_assert(kTable.size() == 36);

}  // namespace

// The span views the static array, so pointers into it stay valid for the whole process. The
// dispatcher's task lambda depends on this.
std::span<const CommandEntry> command_table() { return kTable; }

// Returns a pointer into the static table, or nullptr. On nullptr, invoke_handler returns false
// and leaves the call unanswered.
const CommandEntry* find_command(std::string_view name) {
  // The shortest names, fs_move and fs_copy, have 7 bytes and the longest,
  // write_text_file_with_dirs, has 25. For example, "abcdef" (6) and a 26-letter name fail here
  // without any scan.
  if (name.size() < 7 || name.size() > 25) return nullptr;
  for (const auto& e : kTable) {
    // Comparison is byte for byte with explicit lengths, so case variants, padded names and
    // "fs_move\0x" (9 bytes, with an embedded NUL) never match "fs_move".
    if (e.name.size() == name.size() && e.name == name) return &e;
  }
  return nullptr;
}

}  // namespace zsw
