// What every file dialog of the application shares, the host's own
// (native_dialogs.cpp, the downloads' save dialog among them) and the page's
// file fields (file_fields.cpp): the folder it opens in and how it is made.
#pragma once

#include <gtk/gtk.h>

#include <filesystem>
#include <string>

namespace shell::gtk {

// The folder a file dialog opens in: `documents` (the user's documents
// folder, nullptr when unset) when it names a folder that exists, else `home`.
std::filesystem::path start_folder(const char* documents, const std::filesystem::path& home);

// A parentless, modal chooser with French buttons ("_Annuler" and
// `accept_label`, the default), open at the user's documents folder (XDG's,
// else the home folder). Run it with gtk_dialog_run, read its answer, then
// end it with close_file_chooser: never from within its own response, while
// the click or key that answered it is still being delivered to its widgets.
GtkWidget* new_file_chooser(const std::string& title, GtkFileChooserAction action, const char* accept_label);

// Ends a chooser whose loop has returned: hidden at once, destroyed once the
// timer GTK starts at each change of its name field (150 ms) has run. GTK
// stops that timer only when the chooser is finalized, and a chooser
// destroyed while it still reads its folder outlives its destroy: the timer
// then ran on the disposed chooser ("Gtk-CRITICAL: gtk_tree_view_get_selection:
// assertion 'GTK_IS_TREE_VIEW (tree_view)' failed").
void close_file_chooser(GtkWidget* chooser);

}  // namespace shell::gtk
