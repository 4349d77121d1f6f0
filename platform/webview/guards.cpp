/*
 * Connects three signal handlers to each web view to enforce its navigation, window-opening and
 * permission rules. Navigations are judged by navigation_allowed. New windows are never created;
 * their URI goes to open_with_system, whose errors are only logged. Only clipboard and
 * notification permissions are granted, and only while the view shows an application URI.
 */
#include "platform/webview/guards.h"

#include <cstdio>
#include <string>

#include "platform/shell/external_open.h"
#include "platform/webview/app_origin.h"

namespace zsw::platform {
namespace {

// Returns nullptr when the action carries no request.
const char* request_uri(WebKitPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  return request ? webkit_uri_request_get_uri(request) : nullptr;
}

void open_outside(const char* uri) {
  if (!uri) return;
  Status opened = open_with_system(uri);
  if (!opened.ok()) std::fprintf(stderr, "[webview] %s\n", opened.error().c_str());
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {  // target="_blank" links
    const char* uri = request_uri(decision);
    // The URI is copied before the decision is answered, so the text no longer depends on the
    // decision's request.
    std::string target = uri ? uri : "";
    webkit_policy_decision_ignore(decision);
    open_outside(target.c_str());
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    const char* uri = request_uri(decision);
    // FALSE leaves the decision to WebKit's default handling.
    if (uri && navigation_allowed(uri)) return FALSE;  // the default: load it
    std::fprintf(stderr, "[webview] navigation refused: %s\n", uri ? uri : "(none)");
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Other decision types, such as responses, get the default handling.
  return FALSE;
}

gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request, gpointer) {
  const char* uri = webkit_web_view_get_uri(view);
  // Judged by the URI the view currently shows, not by the request's own origin.
  bool app_page = uri && is_app_uri(uri);
  if (app_page && (WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request) || WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)))
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
  // Returns TRUE in both cases, so no other handler sees the request.
  return TRUE;
}

// window.open(): no web view is made; the link goes outside.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  open_outside(request ? webkit_uri_request_get_uri(request) : nullptr);
  // Returning nullptr means WebKit creates no new view.
  return nullptr;
}

}  // namespace

bool navigation_allowed(std::string_view uri) {
  // Only exact matches pass, so "about:config" and "about:blank#x" are refused.
  return is_app_uri(uri) || uri == "about:blank" || uri == "about:srcdoc";
}

// The label is not used here.
void install_guards(WebKitWebView* view, const std::string&) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(view, "create", G_CALLBACK(on_create), nullptr);
}

}  // namespace zsw::platform
