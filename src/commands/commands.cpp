#include "commands/commands.h"

#include <ctime>

#include "state/copies.h"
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

Result<std::string> load_app_state(shell::AppHandle& app) { return state::read_state(app); }

Result<void> save_app_state(shell::AppHandle& app, std::string_view payload) {
  auto db = state::open_database(app);
  if (!db) return pass(db.error());
  return state::write_value(db->get(), payload);
}

Result<std::uint64_t> save_planned(shell::AppHandle& app, state::SavedText& saved, std::string_view plan,
                                   std::string payload) {
  const auto read = state::read_plan(plan);
  if (!read) return fail(Failure::PlanRefused, "le plan est illisible");
  auto built = saved.build(*read, std::move(payload));
  if (!built) return pass(built.error());
  // The text held has served: let go before the write, it adds nothing to the write's memory.
  saved.forget();
  if (auto stored = save_app_state(app, built->text); !stored) return pass(stored.error());
  return saved.keep(std::move(*built));
}

Result<std::string> manual_backup(shell::AppHandle& app) {
  auto live = state::database_path(app);
  if (!live) return pass(live.error());
  // Only makes sure that there is a database with its table to copy; no
  // connection stays open across the dialog.
  if (auto db = state::open_database(app); !db) return pass(db.error());

  auto chosen = app.dialogs().save_file(backup_dialog());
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

namespace {

void answer(shell::Responder& responder, const state::Result<std::string>& result) {
  if (result) responder.resolve_text(*result);
  else responder.reject(state::error_text(result.error()));
}

void answer(shell::Responder& responder, const state::Result<void>& result) {
  if (result) responder.resolve_null();
  else responder.reject(state::error_text(result.error()));
}

void answer(shell::Responder& responder, const state::Result<std::uint64_t>& result) {
  if (result) responder.resolve_json(std::to_string(*result));
  else responder.reject(state::error_text(result.error()));
}

// A save with a plan answers the number of the text stored; one without, the
// whole text as its payload, answers null, and the next plan builds on nothing.
void save(shell::CommandRequest& request, state::SavedText& saved) {
  const auto plan = request.args().text("plan");
  if (!plan && plan.error() != shell::ArgProblem::Missing) return request.reject_argument("plan", plan.error());
  // The document is taken, not copied: it may be a hundred megabytes.
  auto payload = request.args().take_text("payload");
  if (!payload) return request.reject_argument("payload", payload.error());
  if (!plan) {
    saved.forget();
    return answer(request.responder(), save_app_state(request.app(), *payload));
  }
  answer(request.responder(), save_planned(request.app(), saved, *plan, std::move(*payload)));
}

}  // namespace

bool CommandHandler::operator()(shell::CommandRequest& request) const {
  const std::string& name = request.name();
  shell::AppHandle& app = request.app();
  state::SavedText& saved = *saved_;
  if (name == "load_app_state") {
    // The page starts afresh: its first save carries the whole text.
    saved.forget();
    answer(request.responder(), load_app_state(app));
  } else if (name == "save_app_state") {
    save(request, saved);
  } else if (name == "manual_backup") {
    answer(request.responder(), manual_backup(app));
  } else if (name == "manual_restore") {
    // Done or not, the row may no longer be the text held.
    saved.forget();
    answer(request.responder(), manual_restore(app));
  } else if (name == "keep_unreadable_state") {
    saved.forget();
    answer(request.responder(), keep_unreadable_state(app));
  } else {
    return false;
  }
  return true;
}

}  // namespace commands
