#pragma once
// The page's commands. Each resolves the database path again, opens its own
// connection and closes it before it answers; the dialogs block.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.h"
#include "state/result.h"

namespace commands {

// The single file type of every database dialog.
shell::FileFilter database_filter();
shell::FileDialogOptions backup_dialog();
shell::FileDialogOptions restore_dialog();

// Why a file the user chose must not be written there: it is the live
// database or one of the files SQLite keeps beside it (state::check_destination).
std::optional<std::string> refused_destination(shell::AppHandle& app, const std::filesystem::path& chosen);

state::Result<std::string> load_app_state(shell::AppHandle& app);
state::Result<void> save_app_state(shell::AppHandle& app, std::string_view payload);
// Answers the path of the copy just written.
state::Result<std::string> manual_backup(shell::AppHandle& app);
// Answers the document of the restored database.
state::Result<std::string> manual_restore(shell::AppHandle& app);
// Keeps a copy of the database beside it before the page starts afresh on a
// stored document it cannot read; answers the copy's path.
state::Result<std::string> keep_unreadable_state(shell::AppHandle& app);

// Tidies the data folder at a start that holds its lock: what a copy or a
// restore cut short left there (state::remove_staging_leftovers).
void tidy_data_folder(shell::AppHandle& app);

// The shell's command handler: takes the commands above, answers the page
// through the request's responder and leaves any other name to the shell.
bool command_handler(shell::CommandRequest& request);

}  // namespace commands
