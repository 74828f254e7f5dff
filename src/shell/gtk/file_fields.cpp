/*
 * Answers the page's file fields with the application's chooser. run_file_chooser takes a
 * reference to WebKit's request and submits choose to the call queue. choose runs the modal
 * dialog, closes it, and then either selects the chosen files or cancels the request.
 */
#include "shell/gtk/file_fields.h"

#include <memory>
#include <vector>

#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/native_dialogs.h"

namespace shell::gtk {
namespace {

using RequestPtr = GObjectPtr<WebKitFileChooserRequest>;

void choose(WebKitFileChooserRequest* request) {
  const bool multiple = webkit_file_chooser_request_get_select_multiple(request);
  GtkWidget* dialog = new_file_chooser(multiple ? "Sélectionner les fichiers" : "Sélectionner le fichier",
                                       GTK_FILE_CHOOSER_ACTION_OPEN, "_Ouvrir");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  // The field's types (accept="image/*"), as WebKit's own chooser shows them.
  if (GtkFileFilter* types = webkit_file_chooser_request_get_mime_types_filter(request))
    gtk_file_chooser_set_filter(chooser, types);
  std::vector<GCharPtr> chosen;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    // Each name is moved into a GCharPtr, which frees it.
    for (GSList* file = files; file; file = file->next) chosen.emplace_back(static_cast<gchar*>(file->data));
    g_slist_free(files);  // the names are owned by `chosen`
  }
  close_file_chooser(dialog);
  // A dismissed dialog and an empty choice both cancel the request.
  if (chosen.empty()) {
    webkit_file_chooser_request_cancel(request);
    return;
  }
  std::vector<const gchar*> names;
  for (const auto& name : chosen) names.push_back(name.get());
  // select_files reads a null-terminated array.
  names.push_back(nullptr);
  webkit_file_chooser_request_select_files(request, names.data());
}

gboolean run_file_chooser(WebKitWebView*, WebKitFileChooserRequest* request, gpointer calls) {
  // Answered later when a host call is running: the request is kept until then.
  auto held = std::make_shared<RequestPtr>(WEBKIT_FILE_CHOOSER_REQUEST(g_object_ref(request)));
  static_cast<CallQueue*>(calls)->submit([held] { choose(held->get()); });
  // TRUE tells WebKit the request is handled, so its own chooser does not open.
  return TRUE;
}

}  // namespace

void choose_field_files_in_documents(WebKitWebView* view, CallQueue& calls) {
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(run_file_chooser), &calls);
}

}  // namespace shell::gtk
