// Loaded by WebKit into the web process, from the folder the host names
// (beside the program): the web process runs GDK on the same display as the
// host, and without this ended with it, the page's unsent saves with it.
// It now goes on, as the host does, until the host has taken those saves
// and closed the window.
#include <webkit2/webkit-web-extension.h>

#include "shell/gtk/display_loss.h"

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
  static shell::gtk::DisplayLossWatch watch(gdk_display_get_default(), [] {});
}
