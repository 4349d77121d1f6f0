// The yardstick of bench/startup_memory.py: a bare WebKitGTK window that
// loads the same built front end (web/dist) from a custom scheme of the same
// kind, with nothing else: no bridge, no policy, no plugins. Prints
// "zsw-bench: ready" when the page raises its ready mark.
//
//   bare_window DIST-DIR
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

namespace {

// Directory that every bare: request is served from. It is set once in main before any request can
// arrive, and on_request reads it.
std::string g_dist;

// Picks the Content-Type from the file extension alone. Anything unmatched, including .html and
// unknown types such as .png, falls back to text/html. Example: "/assets/x.woff2" matches ".woff2"
// and gives application/font-woff.
std::string mime_of(const std::string& path) {
  auto ends = [&](const char* s) {
    std::string x(s);
    return path.size() >= x.size() && path.compare(path.size() - x.size(), x.size(), x) == 0;
  };
  if (ends(".js") || ends(".mjs")) return "text/javascript";
  if (ends(".css")) return "text/css";
  if (ends(".woff") || ends(".woff2")) return "application/font-woff";
  if (ends(".ttf")) return "application/font-sfnt";
  if (ends(".svg")) return "image/svg+xml";
  return "text/html";
}

// Serves a bare: request by appending the URI path to the dist directory. The root path and any
// unreadable file fall back to index.html, so client-side routes such as "/chat" still load the
// page.
void on_request(WebKitURISchemeRequest* request, gpointer) {
  std::string path = webkit_uri_scheme_request_get_path(request);
  std::string file = g_dist + path;
  gchar* contents = nullptr;
  gsize size = 0;
  if (path == "/" || !g_file_get_contents(file.c_str(), &contents, &size, nullptr)) {
    file = g_dist + "/index.html";
    // The MIME type is judged on the path actually served, so a fallback goes out as text/html.
    path = "/index.html";
    if (!g_file_get_contents(file.c_str(), &contents, &size, nullptr)) {
      // Neither the requested file nor index.html could be read, so the request fails with
      // not-found and no body.
      GError* e = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "missing");
      webkit_uri_scheme_request_finish_error(request, e);
      g_error_free(e);
      return;
    }
  }
  // The memory stream takes the file contents and frees them with g_free, so they are not freed
  // here.
  GInputStream* stream = g_memory_input_stream_new_from_data(contents, static_cast<gssize>(size), g_free);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(size), mime_of(path).c_str());
  g_object_unref(stream);
}

// Runs once per "ready" message. The injected listener is added with once: true, so one page load
// prints one line. The flush pushes the line out at once, even when stdout is a pipe.
void on_ready(WebKitUserContentManager*, JSCValue*, gpointer) {
  std::printf("zsw-bench: ready\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bare_window DIST-DIR\n");
    return 2;
  }
  g_dist = argv[1];
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_new();
  // The scheme is registered on the context before the view is created and loads from it. Secure
  // and CORS-enabled status give the page the same standing as the custom scheme it is measured
  // against.
  webkit_web_context_register_uri_scheme(context, "bare", on_request, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");

  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  // Injected into the top frame at document start, so the listener exists before the front end can
  // dispatch its ready event. The handler name must equal the one registered with the manager
  // below.
  WebKitUserScript* script = webkit_user_script_new(
      "window.addEventListener('zsw:front-end-ready', () => "
      "window.webkit.messageHandlers.zswBench.postMessage('ready'), { once: true });",
      WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler(manager, "zswBench");
  g_signal_connect(manager, "script-message-received::zswBench", G_CALLBACK(on_ready), nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  gtk_window_maximize(GTK_WINDOW(window));
  GtkWidget* view = GTK_WIDGET(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", manager, nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // The host "app" plays no part in serving: on_request uses only the path.
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://app/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
