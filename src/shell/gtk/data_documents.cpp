#include "shell/gtk/data_documents.h"

#include <glib/gstdio.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "shell/gtk/gobject_ptr.h"

namespace shell::gtk {
namespace {

std::string_view extension_for(std::string_view type) {
  static constexpr std::pair<std::string_view, std::string_view> extensions[] = {
      {"application/pdf", ".pdf"}, {"image/png", ".png"},   {"image/jpeg", ".jpg"},       {"image/gif", ".gif"},
      {"image/webp", ".webp"},     {"text/plain", ".txt"}, {"text/html", ".html"}, {"application/json", ".json"}};
  for (const auto& [mime, extension] : extensions)
    if (type.rfind(mime, 0) == 0) return extension;  // parameters such as ";charset=" may follow
  return {};
}

GtkWidget* create_window(WebKitWebView*, WebKitNavigationAction* action, gpointer dialogs) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!uri || std::string_view(uri).rfind("data:", 0) != 0) return nullptr;
  auto& shown = *static_cast<Dialogs*>(dialogs);
  auto written = write_data_document(uri);
  if (!written) report_failure(shown, "Ouverture du document impossible", written.error());
  else shown.open_external(*written);
  return nullptr;
}

}  // namespace

Result<std::filesystem::path> write_data_document(std::string_view uri) {
  GCharPtr type;
  GBytesPtr bytes(soup_uri_decode_data_uri(std::string(uri).c_str(), out(type)));
  if (!bytes) return err("adresse data: illisible");
  std::string pattern = "tessaroune-document-XXXXXX" + std::string(extension_for(type ? type.get() : ""));
  GCharPtr path;
  GErrorPtr error;
  int fd = g_file_open_tmp(pattern.c_str(), out(path), out(error));
  if (fd < 0) return err(error ? error->message : "fichier temporaire impossible");
  close(fd);
  gsize size = 0;
  const char* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  if (!g_file_set_contents(path.get(), data ? data : "", static_cast<gssize>(size), out(error))) {
    g_unlink(path.get());
    return err(error ? error->message : "écriture impossible");
  }
  return std::filesystem::path(path.get());
}

void open_data_documents_outside(WebKitWebView* view, Dialogs& dialogs) {
  g_signal_connect(view, "create", G_CALLBACK(create_window), &dialogs);
}

}  // namespace shell::gtk
