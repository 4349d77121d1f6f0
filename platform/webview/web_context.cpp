/*
 * Creates the single process-wide WebKitWebContext and keeps it in g_context for web_context().
 * Its website data manager stores data and cache under the application's directories. The
 * application's scheme is registered on it, and notification permission is granted up front to the
 * application's origin. In the test build, automation can be enabled so a WebDriver session drives
 * the "main" window's web view; create_window refuses to run before the context exists.
 */
#include "platform/webview/web_context.h"

#include <cstdio>
#include <string>

#include "platform/app/dirs.h"
#include "platform/webview/app_origin.h"
#include "platform/webview/app_scheme.h"
#include "platform/window/registry.h"

namespace zsw::platform {
namespace {

// Set by init_web_context and never released.
WebKitWebContext* g_context = nullptr;
// Stays false in the release build, since only the test build assigns it.
bool g_automation = false;

void on_initialize_notification_permissions(WebKitWebContext* ctx, gpointer) {
  std::string origin_text = std::string(kAppOrigin);
  WebKitSecurityOrigin* origin = webkit_security_origin_new_for_uri(origin_text.c_str());
  // One allowed origin and an empty disallowed list; both the list and the origin are released
  // right after the call.
  GList* allowed = g_list_append(nullptr, origin);
  webkit_web_context_initialize_notification_permissions(ctx, allowed, nullptr);
  g_list_free(allowed);
  webkit_security_origin_unref(origin);
}

#ifdef ZSW_TEST_BUILD
// A WebDriver session drives the window "main": its web view was created
// controlled by automation.
WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer) {
  // Returns nullptr when no window labelled "main" exists.
  return find_webview("main");
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  const auto* context = static_cast<const config::GeneratedContext*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, context->configuration.product_name.c_str());
  unsigned major = 0, minor = 0, micro = 0;
  // Missing parts stay 0: a version "2.5" is reported as 2.5.0, and an unparsable one as 0.0.0.
  std::sscanf(context->configuration.version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, major, minor, micro);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), nullptr);
}
#endif

}  // namespace

Status init_web_context(const config::GeneratedContext& context, bool automation) {
  const std::string data_dir = dirs::data_dir();
  const std::string cache_dir = dirs::cache_dir();
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr);
  g_context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, nullptr));
  // The context holds its own reference to the data manager.
  g_object_unref(data);
  if (!g_context) return Error{"cannot create the web context"};

  register_app_scheme(g_context, context);
  // The handler needs no data; it builds the origin from the constant each time.
  g_signal_connect(g_context, "initialize-notification-permissions",
                   G_CALLBACK(on_initialize_notification_permissions), nullptr);

#ifdef ZSW_TEST_BUILD
  g_automation = automation;
  if (automation) {
    webkit_web_context_set_automation_allowed(g_context, TRUE);
    // The GeneratedContext is passed by address, so it must outlive the web context.
    g_signal_connect(g_context, "automation-started", G_CALLBACK(on_automation_started),
                     const_cast<config::GeneratedContext*>(&context));
  }
#else
  (void)automation;
#endif
  return ok_status();
}

WebKitWebContext* web_context() { return g_context; }

bool automation_mode() { return g_automation; }

}  // namespace zsw::platform
