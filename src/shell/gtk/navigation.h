// Where a web view of the app may go: its main frame stays on the app origin;
// its frames may also show inert documents.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace shell::gtk {

// The address of a configured page inside the app origin. "index.html" is the
// page, shown at the origin's root (its router has no route for "/index.html").
std::string page_uri(const std::string& url);

// Refuses every navigation and main-frame response that would leave the app.
void keep_on_app_origin(WebKitWebView* view);

}  // namespace shell::gtk
