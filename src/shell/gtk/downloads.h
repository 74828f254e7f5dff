// Downloads of the page (an <a download> of a blob, for one) go through the
// save dialog.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/shell.h"

namespace shell::gtk {

// Asks `dialogs` where each download of `web_context` goes; a cancelled dialog
// cancels it, a failed one is reported in a box. `dialogs` must outlive the
// web context's downloads; the signals carry it as their data.
void save_downloads_through_dialog(WebKitWebContext* web_context, Dialogs& dialogs);

}  // namespace shell::gtk
