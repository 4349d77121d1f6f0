/*
 * Serves the application's scheme from the compiled-in asset table. The handler receives the
 * GeneratedContext as raw user data, refuses any URI off the application's origin, looks up the
 * path with serve_asset, and answers with a 200 response. The response carries the asset's MIME
 * type and, when present, its Content-Security-Policy. Every failure reaches WebKit as a not-found
 * I/O error whose message is the text.
 */
#include "platform/webview/app_scheme.h"

#include <libsoup/soup.h>

#include <string>

#include "config/assets/asset_server.h"
#include "platform/webview/app_origin.h"

namespace zsw::platform {
namespace {

void finish_error(WebKitURISchemeRequest* request, const std::string& text) {
  GError* err = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, text.c_str());
  webkit_uri_scheme_request_finish_error(request, err);
  g_error_free(err);
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto* context = static_cast<const config::GeneratedContext*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!uri || !is_app_uri(uri)) {
    finish_error(request, std::string("not on the application's origin: ") + (uri ? uri : ""));
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A request with no path is served as the root "/".
  auto served = config::serve_asset(context->assets, path ? path : "/", context->configuration.content_security_policy);
  if (!served.ok()) {
    finish_error(request, served.error());
    return;
  }
  // The body is moved to the heap and handed to GBytes with a deleter, so it stays valid for as
  // long as the stream holds the bytes.
  auto* body = new std::string(std::move(served->body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, served->mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", served->mime.c_str());
  if (served->policy) soup_message_headers_append(headers, "Content-Security-Policy", served->policy->c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  // These release only the local references taken above.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

void register_app_scheme(WebKitWebContext* web_context, const config::GeneratedContext& context) {
  std::string scheme(kAppScheme);
  // No destroy notify is given, so the context stays owned by the caller.
  webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), on_request,
                                         const_cast<config::GeneratedContext*>(&context), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  // Both registrations use the same context's security manager.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace zsw::platform
