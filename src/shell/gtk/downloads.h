// Downloads of the page (an <a download> of a blob, for one) go through the
// save dialog.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/shell.h"

namespace shell::gtk {

class App;

// Asks with the save dialog of `app` where each download of `web_context`
// goes, again when the app's destination check refuses the choice; a
// cancelled dialog cancels it, a failed one is reported in a box. `app` must
// outlive the web context's downloads; the signals carry it as their data.
void save_downloads_through_dialog(WebKitWebContext* web_context, App& app);

}  // namespace shell::gtk
