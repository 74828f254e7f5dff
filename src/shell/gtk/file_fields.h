// The page's file fields (<input type="file">) choose their files in our
// chooser rather than WebKit's: it opens in the documents folder like every
// file dialog of the application, runs as a host call (a close request waits
// for it), and is destroyed once its own loop has returned, not from within
// its response as WebKit's is.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/call_queue.h"

namespace shell::gtk {

// Answers every file field of `view` through the chooser, run in `calls`;
// `calls` must outlive `view`.
void choose_field_files_in_documents(WebKitWebView* view, CallQueue& calls);

}  // namespace shell::gtk
