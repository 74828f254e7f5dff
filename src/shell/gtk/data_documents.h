// data: documents that the page opens in a new window (a PDF it has drawn, an
// imported file) are shown by the desktop's default application, from a
// temporary file; they never get a web view.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <string_view>

#include "shell/shell.h"

namespace shell::gtk {

// Writes the bytes of a data: address to a new temporary file whose extension
// follows the document's type (none for a type it does not know).
Result<std::filesystem::path> write_data_document(std::string_view uri);

// Every new window `view` asks for is refused; a data: one is written out and
// opened with `dialogs`, and a failure on the way is reported in a box.
// `dialogs` must outlive `view`.
void open_data_documents_outside(WebKitWebView* view, Dialogs& dialogs);

}  // namespace shell::gtk
