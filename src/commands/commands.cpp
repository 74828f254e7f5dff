#include "commands/commands.h"

#include <ctime>
#include <type_traits>

#include "host_contract.h"
#include "state/copies.h"
#include "state/destinations.h"
#include "state/error_text.h"
#include "state/state_database.h"

namespace commands {

using state::Failure;
using state::fail;
using state::pass;
using state::Result;

shell::FileFilter database_filter() { return {"Base SQLite Tessaroune", {"sqlite3", "db"}}; }

shell::FileDialogOptions backup_dialog() {
  return {"Choisir l'emplacement de sauvegarde Tessaroune", database_filter(),
          "tessaroune_sauvegarde.sqlite3"};
}

shell::FileDialogOptions restore_dialog() {
  return {"Choisir une sauvegarde Tessaroune à restaurer", database_filter(), std::nullopt};
}

std::optional<std::string> refused_destination(shell::AppHandle& app, const std::filesystem::path& chosen) {
  auto folder = app.local_data_dir();
  if (!folder) return std::nullopt;  // then there is no live database to spoil
  auto checked = state::check_destination(*folder / state::database_file_name, chosen);
  if (checked) return std::nullopt;
  return state::error_text(checked.error());
}

Result<std::string> load_app_state(shell::AppHandle& app) { return state::read_state(app); }

Result<void> save_app_state(shell::AppHandle& app, std::string_view payload) {
  auto db = state::open_database(app);
  if (!db) return pass(db.error());
  return state::write_value(db->get(), payload);
}

Result<std::string> manual_backup(shell::AppHandle& app) {
  auto live = state::database_path(app);
  if (!live) return pass(live.error());
  // Only makes sure that there is a database with its table to copy; no
  // connection stays open across the dialog.
  if (auto db = state::open_database(app); !db) return pass(db.error());

  auto chosen = shell::choose_destination(app, backup_dialog(), refused_destination);
  if (!chosen) return fail(Failure::BackupCancelled, "");
  if (auto copied = state::copy_database(*live, *chosen, Failure::BackupCopy); !copied)
    return pass(copied.error());
  return chosen->string();
}

Result<std::string> manual_restore(shell::AppHandle& app) {
  auto live = state::database_path(app);
  if (!live) return pass(live.error());

  auto chosen = app.dialogs().open_file(restore_dialog());
  if (!chosen) return fail(Failure::RestoreCancelled, "");
  return state::restore_backup(*chosen, *live);
}

Result<std::string> keep_unreadable_state(shell::AppHandle& app) {
  auto live = state::database_path(app);
  if (!live) return pass(live.error());
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  auto copy = state::copy_beside(*live, local, Failure::UnreadableCopy);
  if (!copy) return pass(copy.error());
  return copy->string();
}

void tidy_data_folder(shell::AppHandle& app) {
  if (auto folder = app.local_data_dir()) state::remove_staging_leftovers(*folder);
}

namespace {

// Answers a command's result as the contract says the command answers: a
// text, or null. A command whose result is not of its answer's kind does
// not compile.
template <contract::Kind kind, class Value>
void answer(shell::Responder& responder, const state::Result<Value>& result) {
  static_assert(kind == (std::is_void_v<Value> ? contract::Kind::null : contract::Kind::text),
                "the command's result is not of the kind its answer has in config/host_contract.json");
  if (!result) return responder.reject(state::error_text(result.error()));
  if constexpr (std::is_void_v<Value>) responder.resolve_null();
  else responder.resolve_text(*result);
}

}  // namespace

bool command_handler(shell::CommandRequest& request) {
  const std::string& name = request.name();
  shell::AppHandle& app = request.app();
  shell::Responder& responder = request.responder();
  if (name == contract::load_app_state::name) {
    answer<contract::load_app_state::answer>(responder, load_app_state(app));
  } else if (name == contract::save_app_state::name) {
    constexpr auto argument = contract::save_app_state::payload;
    static_assert(argument.kind == contract::Kind::text);
    // The document is taken, not copied: it may be a hundred megabytes.
    auto payload = request.args().take_text(argument.name);
    if (!payload) {
      request.reject_argument(argument.name, payload.error());
      return true;
    }
    answer<contract::save_app_state::answer>(responder, save_app_state(app, *payload));
  } else if (name == contract::manual_backup::name) {
    answer<contract::manual_backup::answer>(responder, manual_backup(app));
  } else if (name == contract::manual_restore::name) {
    answer<contract::manual_restore::answer>(responder, manual_restore(app));
  } else if (name == contract::keep_unreadable_state::name) {
    answer<contract::keep_unreadable_state::answer>(responder, keep_unreadable_state(app));
  } else {
    return false;
  }
  return true;
}

}  // namespace commands
