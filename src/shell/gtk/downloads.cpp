/*
 * Sends each download of the web context through the app's save dialog. started hooks every new
 * download, and decide_destination asks where it goes and either sets that path or cancels it.
 * failed reports every error except a cancellation.
 */
#include "shell/gtk/downloads.h"

#include <string>

#include "shell/gtk/gtk_app.h"

namespace shell::gtk {
namespace {

std::string extension_of(const std::string& name) {
  auto dot = name.rfind('.');
  // "a.pdf" gives "pdf"; "a." and "readme" give none; "x.tar.gz" gives "gz".
  return dot == std::string::npos || dot + 1 == name.size() ? std::string() : name.substr(dot + 1);
}

// The dialog offers the suggested name and one file type, named after its extension.
FileDialogOptions save_options(const char* suggested) {
  std::string name = suggested && *suggested ? suggested : "document";
  std::string extension = extension_of(name);
  std::string upper;
  for (char c : extension) upper += static_cast<char>(g_ascii_toupper(c));
  return {"Enregistrer le fichier",
          extension.empty() ? FileFilter{"Tous les fichiers", {}} : FileFilter{"Fichier " + upper, {extension}}, name};
}

gboolean decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto& app = *static_cast<App*>(data);
  auto chosen = choose_destination(app, save_options(suggested), app.destination_check());
  if (!chosen) {
    webkit_download_cancel(download);
    // The answer is TRUE in both cases: the destination has been dealt with here.
    return TRUE;
  }
  // Otherwise WebKit refuses to replace an existing file, and the dialog has already chosen this
  // path.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, chosen->c_str());
  return TRUE;
}

void failed(WebKitDownload*, GError* error, gpointer app) {
  // This also covers the cancel above, so a dismissed dialog shows no box.
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
  report_failure(static_cast<App*>(app)->dialogs(), "Enregistrement du fichier impossible", error->message);
}

void started(WebKitWebContext*, WebKitDownload* download, gpointer app) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(decide_destination), app);
  g_signal_connect(download, "failed", G_CALLBACK(failed), app);
}

}  // namespace

void save_downloads_through_dialog(WebKitWebContext* web_context, App& app) {
  g_signal_connect(web_context, "download-started", G_CALLBACK(started), &app);
}

}  // namespace shell::gtk
