// The dialog built-ins: file choosers (GtkFileChooserNative, so a desktop
// portal is used where there is one) and message boxes, modal to the calling
// window. A cancelled chooser answers null.
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/bridge/builtin_table.h"
#include "platform/window/registry.h"

namespace zsw::platform {
namespace {

namespace fs = std::filesystem;

struct Filter {
  std::string name;
  std::vector<std::string> extensions;
};

struct ChooserOptions {
  std::string title;
  std::vector<Filter> filters;
  std::string default_path;
  bool multiple = false;
  bool directory = false;
};

// Parses the options object. Null gives all defaults and any other non-object fails. title and
// defaultPath must be strings when present and not null. Each filter needs a string name and an
// array of string extensions. The first error found is returned, prefixed with the field it
// concerns.
Result<ChooserOptions> chooser_options(const Json& o) {
  ChooserOptions out;
  if (o.is_null()) return out;
  if (!o.is_object()) return Error{invalid_type(o, "dialog options")};
  auto text = [&](const char* key, std::string& dst) -> Status {
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return ok_status();
    if (!it->is_string()) return Error{std::string(key) + ": " + invalid_type(*it, "a string")};
    dst = it->get<std::string>();
    return ok_status();
  };
  if (Status s = text("title", out.title); !s.ok()) return Error{s.error()};
  if (Status s = text("defaultPath", out.default_path); !s.ok()) return Error{s.error()};
  // A missing multiple or directory key reads as false.
  out.multiple = o.value("multiple", false);
  out.directory = o.value("directory", false);
  if (auto it = o.find("filters"); it != o.end() && !it->is_null()) {
    if (!it->is_array()) return Error{"filters: " + invalid_type(*it, "a sequence")};
    for (const Json& f : *it) {
      // value with a null default yields null for a missing key, so one check covers fields that
      // are missing or mistyped.
      if (!f.is_object() || !f.value("name", Json()).is_string() || !f.value("extensions", Json()).is_array()) {
        return Error{"filters: each filter needs a name and a list of extensions"};
      }
      Filter filter{f["name"].get<std::string>(), {}};
      for (const Json& e : f["extensions"]) {
        if (!e.is_string()) return Error{"filters: extensions are texts"};
        filter.extensions.push_back(e.get<std::string>());
      }
      out.filters.push_back(std::move(filter));
    }
  }
  return out;
}

// Null when the label has no window, which leaves the dialog without a parent.
GtkWindow* parent_of(const BuiltinCall& call) {
  AppWindow* w = find_window(call.window_label);
  return w ? w->gtk_window() : nullptr;
}

void apply(GtkFileChooser* chooser, const ChooserOptions& o, bool saving) {
  for (const Filter& f : o.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const std::string& e : f.extensions) gtk_file_filter_add_pattern(filter, ("*." + e).c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
  if (!o.default_path.empty()) {
    std::error_code ec;
    const fs::path p(o.default_path);
    // A directory default opens the chooser in it. Otherwise the parent folder is opened if it
    // exists; a save dialog suggests the file name, and an open dialog preselects the file only if
    // it exists. For example, "/tmp/r.pdf" in a save dialog opens /tmp with r.pdf filled in.
    if (fs::is_directory(p, ec)) {
      gtk_file_chooser_set_current_folder(chooser, p.c_str());
    } else {
      if (p.has_parent_path() && fs::is_directory(p.parent_path(), ec)) {
        gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
      }
      if (saving) gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
      else if (fs::exists(p, ec)) gtk_file_chooser_set_filename(chooser, p.c_str());
    }
  }
  // A save dialog picks one file, whatever the options ask.
  gtk_file_chooser_set_select_multiple(chooser, o.multiple && !saving);
  if (saving) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
}

// Single mode answers one path, or null when none is set; multiple mode answers an array of paths.
Json chosen(GtkFileChooser* chooser, bool multiple) {
  if (!multiple) {
    gchar* name = gtk_file_chooser_get_filename(chooser);
    Json out = name ? Json(name) : Json();
    g_free(name);
    return out;
  }
  Json out = Json::array();
  GSList* names = gtk_file_chooser_get_filenames(chooser);
  for (GSList* n = names; n; n = n->next) out.push_back(static_cast<const char*>(n->data));
  g_slist_free_full(names, g_free);
  return out;
}

// Heap state for a chooser in flight, owned and freed by the response handler.
struct Pending {
  GtkFileChooserNative* native;
  bool multiple;
  Reply reply;
  std::optional<Json> seam_answer;  // test build: the answer given in place of the user's
};

void on_chooser_response(GtkNativeDialog* d, gint response, gpointer p) {
  // Taking ownership here frees the pending state on every response, accepted or not.
  std::unique_ptr<Pending> pd(static_cast<Pending*>(p));
  gtk_native_dialog_hide(d);
  // A configured answer wins over the chooser; otherwise any response but accept, such as cancel,
  // answers null.
  if (pd->seam_answer) pd->reply(*pd->seam_answer);
  else pd->reply(response == GTK_RESPONSE_ACCEPT ? chosen(GTK_FILE_CHOOSER(d), pd->multiple) : Json());
  // Drops the reference gtk_file_chooser_native_new returned, after the answer has been read from
  // the chooser.
  g_object_unref(pd->native);
}

// The test build answers dialogs from ZSW_TEST_DIALOG_ANSWER once they are
// shown: its JSON is the answer (null cancels a chooser, false a message box).
std::optional<Json> seam_answer() {
#ifdef ZSW_TEST_BUILD
  if (const char* answer = std::getenv("ZSW_TEST_DIALOG_ANSWER")) {
    // Parsed without exceptions; text that is not valid JSON is answered as a plain string.
    Json v = Json::parse(answer, nullptr, false);
    return v.is_discarded() ? Json(answer) : v;
  }
#endif
  return std::nullopt;
}

void run_chooser(const BuiltinCall& call, const ChooserOptions& o, GtkFileChooserAction action, Reply reply) {
  const bool saving = action == GTK_FILE_CHOOSER_ACTION_SAVE;
  const char* title = !o.title.empty() ? o.title.c_str() : saving ? "Save File" : "Open File";
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(title, parent_of(call), action, saving ? "_Save" : "_Open", "_Cancel");
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  apply(GTK_FILE_CHOOSER(native), o, saving);
  // The multiple flag is stored with saving already folded in, so chosen reads a single path for
  // save dialogs.
  auto* pending = new Pending{native, o.multiple && !saving, std::move(reply), seam_answer()};
  g_signal_connect(native, "response", G_CALLBACK(on_chooser_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
  // In the test build, an accept response is emitted from an idle callback once the dialog is
  // shown; on_chooser_response then answers the configured value instead of reading the chooser.
  if (pending->seam_answer) {
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer n) -> gboolean {
          g_signal_emit_by_name(n, "response", GTK_RESPONSE_ACCEPT);
          return G_SOURCE_REMOVE;
        },
        native, nullptr);
  }
}

BuiltinEntry chooser(std::string key, GtkFileChooserAction base_action) {
  return {std::move(key), [base_action](const BuiltinCall& c, const Args& a, Reply r) {
            ChooserOptions o = a.record<ChooserOptions>("options", chooser_options);
            // directory only matters for open: an open with directory true becomes a folder
            // picker, and save ignores the flag.
            GtkFileChooserAction action =
                base_action == GTK_FILE_CHOOSER_ACTION_OPEN && o.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                                           : base_action;
            run_chooser(c, o, action, std::move(r));
          }};
}

enum class Buttons { Ok, YesNo, OkCancel };

BuiltinEntry message_box(std::string key, Buttons buttons) {
  return {std::move(key), [buttons](const BuiltinCall& c, const Args& a, Reply r) {
            const std::string text = a.text("message");
            const std::string title = opt_text_arg(a, c.args, "title").value_or("");
            const std::string kind = opt_text_arg(a, c.args, "kind").value_or("info");
            // The error and warning kinds pick their own message type; any other kind gives info
            // for the single-button box and question for the two-button ones.
            const GtkMessageType type = kind == "error"     ? GTK_MESSAGE_ERROR
                                        : kind == "warning" ? GTK_MESSAGE_WARNING
                                        : buttons == Buttons::Ok ? GTK_MESSAGE_INFO
                                                                 : GTK_MESSAGE_QUESTION;
            GtkWidget* dialog = gtk_message_dialog_new(parent_of(c), GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s",
                                                       text.c_str());
            if (!title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
            const std::string ok = opt_text_arg(a, c.args, "okLabel")
                                       .value_or(buttons == Buttons::YesNo ? "_Yes" : "_OK");
            const std::string cancel = opt_text_arg(a, c.args, "cancelLabel")
                                           .value_or(buttons == Buttons::YesNo ? "_No" : "_Cancel");
            // Only the two-button kinds get a cancel button, added ahead of OK.
            if (buttons != Buttons::Ok) gtk_dialog_add_button(GTK_DIALOG(dialog), cancel.c_str(), GTK_RESPONSE_CANCEL);
            gtk_dialog_add_button(GTK_DIALOG(dialog), ok.c_str(), GTK_RESPONSE_OK);
            gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
            // The reply moves to the heap so it outlives this handler; the response callback takes
            // it back and frees it.
            auto* reply = new Reply(std::move(r));
            const bool boolean = buttons != Buttons::Ok;
            // The button mode is stored on the dialog so the captureless callback can read it:
            // two-button boxes answer true or false, and the plain message box answers null.
            g_object_set_data(G_OBJECT(dialog), "zsw-boolean", GINT_TO_POINTER(boolean));
            // The unary plus turns the captureless lambda into a plain function pointer for
            // G_CALLBACK.
            g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer p) {
                               std::unique_ptr<Reply> rp(static_cast<Reply*>(p));
                               const bool yes = response == GTK_RESPONSE_OK;
                               (*rp)(g_object_get_data(G_OBJECT(d), "zsw-boolean") ? Json(yes) : Json());
                               gtk_widget_destroy(GTK_WIDGET(d));
                             }),
                             reply);
            gtk_widget_show(dialog);
            if (std::optional<Json> answer = seam_answer()) {
              // Any configured value but null or false counts as yes; for example, true or "x"
              // gives OK, and gtk_dialog_response emits the response signal at once.
              const bool yes = !answer->is_null() && *answer != Json(false);
              gtk_dialog_response(GTK_DIALOG(dialog), yes ? GTK_RESPONSE_OK : GTK_RESPONSE_CANCEL);
            }
          }};
}

}  // namespace

// Open and save share the chooser factory and differ only in their action; message, ask and
// confirm differ only in their buttons.
BuiltinList dialog_builtins() {
  return {
      chooser("plugin:dialog|open", GTK_FILE_CHOOSER_ACTION_OPEN),
      chooser("plugin:dialog|save", GTK_FILE_CHOOSER_ACTION_SAVE),
      message_box("plugin:dialog|message", Buttons::Ok),
      message_box("plugin:dialog|ask", Buttons::YesNo),
      message_box("plugin:dialog|confirm", Buttons::OkCancel),
  };
}

}  // namespace zsw::platform
