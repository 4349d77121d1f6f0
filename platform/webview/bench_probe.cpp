/*
 * In the test build, adds a page script that posts "ready" through a zswBench message handler on
 * the front-end-ready event, and prints one line when that message arrives. The release build's
 * function is empty.
 */
#include "platform/webview/bench_probe.h"

#include <cstdio>
#include <cstdlib>

#include "platform/bridge/bridge.h"

namespace zsw::platform {

#ifdef ZSW_TEST_BUILD
namespace {

// once: true makes the page post at most one message per load.
constexpr const char* kProbeScript =
    "window.addEventListener('zsw:front-end-ready', () => "
    "window.webkit.messageHandlers.zswBench.postMessage('ready'), { once: true });";

void on_ready(WebKitUserContentManager*, JSCValue*, gpointer) {
  std::printf("zsw-bench: ready\n");
  // Flushed so a reader on a pipe sees the line at once.
  std::fflush(stdout);
}

}  // namespace

void install_bench_probe(WebKitUserContentManager* manager) {
  // Without the variable nothing is installed.
  if (!std::getenv("ZSW_BENCH_READY")) return;
  add_app_page_script(manager, kProbeScript);
  webkit_user_content_manager_register_script_message_handler(manager, "zswBench");
  g_signal_connect(manager, "script-message-received::zswBench", G_CALLBACK(on_ready), nullptr);
}
#else
void install_bench_probe(WebKitUserContentManager*) {}
#endif

}  // namespace zsw::platform
