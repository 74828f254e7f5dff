// Parentless GTK dialogs; each runs its own loop until answered.
#include "shell/gtk/native_dialogs.h"

#include <system_error>

#include "shell/gtk/gobject_ptr.h"
#include "shell/shell.h"

namespace shell {

namespace gtk {

// Picks the documents folder only when it is named, not empty and is a directory (the error_code
// keeps a failed check from throwing and counts it as no directory); otherwise the home folder,
// e.g. with no documents folder set.
std::filesystem::path start_folder(const char* documents, const std::filesystem::path& home) {
  std::error_code error;
  if (documents && *documents && std::filesystem::is_directory(documents, error)) return documents;
  return home;
}

// Parentless chooser with French Cancel and accept buttons, where Enter answers accept.
GtkWidget* new_file_chooser(const std::string& title, GtkFileChooserAction action, const char* accept_label) {
  GtkWidget* dialog = gtk_file_chooser_dialog_new(title.c_str(), nullptr, action, "_Annuler", GTK_RESPONSE_CANCEL,
                                                  accept_label, GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  // Left to itself, GTK opens a save dialog in the program's working folder
  // and an open dialog on the recent files.
  const auto folder = start_folder(g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS), g_get_home_dir());
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder.c_str());
  return dialog;
}

void close_file_chooser(GtkWidget* chooser) {
  // Longer than GTK's LOCATION_CHANGED_TIMEOUT, and started after it: it runs after it.
  constexpr guint after_name_timer_ms = 200;
  // Hidden at once so it leaves the screen, but the widget stays alive until the timer below
  // destroys it.
  gtk_widget_hide(chooser);
  g_timeout_add(after_name_timer_ms, [](gpointer widget) -> gboolean {
    gtk_widget_destroy(GTK_WIDGET(widget));
    return G_SOURCE_REMOVE;
  }, chooser);
}

}  // namespace gtk

namespace {

using gtk::GCharPtr;
using gtk::GErrorPtr;
using gtk::out;

// Modal box run in its own loop; the text goes through "%s", so a percent sign in it is shown as
// written.
MessageAnswer message_box(const std::string& title, const std::string& text, MessageButtons buttons) {
  GtkWidget* box =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s", text.c_str());
  // Labels of our own, in GTK's order: the stock ones are French only where
  // the application has set the messages' language (message_language.h).
  if (buttons == MessageButtons::OkCancel) gtk_dialog_add_button(GTK_DIALOG(box), "_Annuler", GTK_RESPONSE_CANCEL);
  // OK is always added; with OkCancel, Cancel comes before it.
  gtk_dialog_add_button(GTK_DIALOG(box), "_OK", GTK_RESPONSE_OK);
  gtk_window_set_title(GTK_WINDOW(box), title.c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  // Focus on OK, so that Enter answers OK whichever button comes first.
  if (GtkWidget* ok = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_OK)) gtk_widget_grab_focus(ok);
  // Escape and the window's close answer GTK_RESPONSE_DELETE_EVENT: Cancel.
  const int response = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  // Any answer but OK, including closing the box, counts as Cancel.
  return response == GTK_RESPONSE_OK ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

// Adds the filter's first extension only when the file name has none: "rapport" with {"pdf",
// "txt"} becomes "rapport.pdf", while "rapport.txt" and "a.b" stay as they are; an empty filter
// changes nothing.
std::filesystem::path with_default_extension(std::filesystem::path path, const FileFilter& filter) {
  if (!filter.extensions.empty() && !path.filename().has_extension())
    path += "." + filter.extensions.front();
  return path;
}

// Runs one chooser with a single filter, set as the current one; returns no path when the user
// cancels or GTK gives no file name.
std::optional<std::filesystem::path> run_file_chooser(const FileDialogOptions& options,
                                                      GtkFileChooserAction action,
                                                      const char* accept_label) {
  GtkWidget* dialog = gtk::new_file_chooser(options.title, action, accept_label);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, options.filter.name.c_str());
  // With no extensions the filter matches every file, so the list is not empty.
  if (options.filter.extensions.empty()) gtk_file_filter_add_pattern(filter, "*");
  for (const auto& extension : options.filter.extensions)
    gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
  gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  gtk_file_chooser_set_filter(chooser, filter);
  if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    // Asked in our own box: GTK's reads "_Cancel" / "_Replace" under another
    // messages' language than French.
    g_signal_connect(chooser, "confirm-overwrite", G_CALLBACK(+[](GtkFileChooser* self, gpointer) {
      GCharPtr file(gtk_file_chooser_get_filename(self));
      GCharPtr name(g_path_get_basename(file ? file.get() : ""));
      const std::string question = std::string("Le fichier « ") + name.get() + " » existe déjà. Le remplacer ?";
      return message_box("MESSAGE IMPORTANT", question, MessageButtons::OkCancel) == MessageAnswer::Ok
                 ? GTK_FILE_CHOOSER_CONFIRMATION_ACCEPT_FILENAME
                 : GTK_FILE_CHOOSER_CONFIRMATION_SELECT_AGAIN;
    }), nullptr);
    // The proposed name is set only for a save; an open dialog starts with none.
    if (options.default_name) gtk_file_chooser_set_current_name(chooser, options.default_name->c_str());
  }
  std::optional<std::filesystem::path> chosen;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    GCharPtr file(gtk_file_chooser_get_filename(chooser));
    if (file) chosen = std::filesystem::path(file.get());
  }
  gtk::close_file_chooser(dialog);
  // Only a saved path gets the default extension; an opened file is returned as chosen.
  if (chosen && action == GTK_FILE_CHOOSER_ACTION_SAVE)
    chosen = with_default_extension(*chosen, options.filter);
  return chosen;
}

// Forwards each request to the helpers above, with the French label of the accept button for each
// kind of chooser.
class NativeDialogs : public Dialogs {
 public:
  std::optional<std::filesystem::path> save_file(const FileDialogOptions& options) override {
    return run_file_chooser(options, GTK_FILE_CHOOSER_ACTION_SAVE, "_Enregistrer");
  }
  std::optional<std::filesystem::path> open_file(const FileDialogOptions& options) override {
    return run_file_chooser(options, GTK_FILE_CHOOSER_ACTION_OPEN, "_Ouvrir");
  }
  MessageAnswer message(const std::string& title, const std::string& text,
                        MessageButtons buttons) override {
    return message_box(title, text, buttons);
  }
  // Turns the path into a file URI and opens it with the system's default application; if either
  // step fails, the failure is reported, with GLib's message when one was set and "chemin
  // invalide" otherwise.
  void open_external(const std::filesystem::path& file) override {
    GErrorPtr error;
    GCharPtr uri(g_filename_to_uri(file.c_str(), nullptr, out(error)));
    if (!uri || !g_app_info_launch_default_for_uri(uri.get(), nullptr, out(error)))
      report_failure(*this, "Ouverture du document impossible", error ? error->message : "chemin invalide");
  }
};

}  // namespace

// Each call makes a new, separate set of dialogs.
std::shared_ptr<Dialogs> native_dialogs() { return std::make_shared<NativeDialogs>(); }

}  // namespace shell
