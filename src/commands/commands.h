#pragma once
// The page's commands. Each resolves the database path again, opens its own
// connection and closes it before it answers; the dialogs block.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.h"
#include "state/result.h"
#include "state/saved_text.h"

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
// Holds the new chunks of `plan` beside the text `saved` holds, ahead of
// the next save; writes nothing.
state::Result<void> hold_text_pieces(state::SavedText& saved, std::string_view plan, std::string payload);
// A save whose plan (state/saved_text.h) builds the document from the text
// `saved` holds and the new texts of `payload`; answers the number of the
// text stored, which `saved` then holds. A plan that does not build on it is
// refused and nothing is written; a failed write leaves `saved` holding none.
state::Result<std::uint64_t> save_planned(shell::AppHandle& app, state::SavedText& saved, std::string_view plan,
                                          std::string payload);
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
// Its copies share `saved`, the text the host last stored.
class CommandHandler {
 public:
  explicit CommandHandler(std::shared_ptr<state::SavedText> saved) : saved_(std::move(saved)) {}
  bool operator()(shell::CommandRequest& request) const;

 private:
  std::shared_ptr<state::SavedText> saved_;
};

}  // namespace commands
