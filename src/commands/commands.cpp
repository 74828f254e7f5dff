#include "commands/commands.h"

#include <ctime>
#include <optional>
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

namespace {

Result<state::Plan> plan_of(std::string_view plan) {
  auto read = state::read_plan(plan);
  if (!read) return fail(Failure::PlanRefused, "le plan est illisible");
  return std::move(*read);
}

}  // namespace

Result<void> hold_text_pieces(state::SavedText& saved, std::string_view plan, std::string payload) {
  const auto read = plan_of(plan);
  if (!read) return pass(read.error());
  return saved.hold(*read, std::move(payload));
}

Result<std::uint64_t> save_planned(shell::AppHandle& app, state::SavedText& saved, std::string_view plan,
                                   std::string payload) {
  const auto read = plan_of(plan);
  if (!read) return pass(read.error());
  auto built = saved.build(*read, std::move(payload));
  if (!built) return pass(built.error());
  if (auto written = save_app_state(app, *built); !written) {
    saved.forget();
    return pass(written.error());
  }
  return saved.stored();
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
// text, null, or a number (a save with a plan) or null (one without). A
// command whose result is not of its answer's kind does not compile.
template <class Value>
constexpr bool answers_as(contract::Kind kind) {
  if constexpr (std::is_void_v<Value>) return kind == contract::Kind::null || kind == contract::Kind::numberOrNull;
  else if constexpr (std::is_same_v<Value, std::uint64_t>) return kind == contract::Kind::numberOrNull;
  else return kind == contract::Kind::text;
}

template <contract::Kind kind, class Value>
void answer(shell::Responder& responder, state::Result<Value> result) {
  static_assert(answers_as<Value>(kind),
                "the command's result is not of the kind its answer has in config/host_contract.json");
  if (!result) return responder.reject(state::error_text(result.error()));
  if constexpr (std::is_void_v<Value>) responder.resolve_null();
  else if constexpr (std::is_same_v<Value, std::uint64_t>) responder.resolve_json(std::to_string(*result));
  // Moved, not copied: the document may be a hundred megabytes.
  else responder.resolve_text(std::move(*result));
}

// The texts `plan` (which a save may go without) and `payload` of a request;
// nothing, the refusal answered, when one is not a text that arrived whole.
struct PlanAndPayload {
  std::optional<std::string> plan;
  std::string payload;
};
std::optional<PlanAndPayload> plan_and_payload(shell::CommandRequest& request, bool plan_required) {
  constexpr auto plan_argument = contract::save_app_state::plan;
  constexpr auto payload_argument = contract::save_app_state::payload;
  static_assert(plan_argument.name == contract::hold_text_pieces::plan.name &&
                payload_argument.name == contract::hold_text_pieces::payload.name);
  auto plan = request.args().text(plan_argument.name);
  if (!plan && (plan_required || plan.error() != shell::ArgProblem::Missing)) {
    request.reject_argument(plan_argument.name, plan.error());
    return std::nullopt;
  }
  // The document is taken, not copied: it may be a hundred megabytes.
  auto payload = request.args().take_text(payload_argument.name);
  if (!payload) {
    request.reject_argument(payload_argument.name, payload.error());
    return std::nullopt;
  }
  return PlanAndPayload{plan ? std::optional(std::move(*plan)) : std::nullopt, std::move(*payload)};
}

// With a plan it answers the number of the text stored; without, the whole
// text as its payload, it answers null, and the next plan builds on nothing.
void save(shell::CommandRequest& request, state::SavedText& saved) {
  auto args = plan_and_payload(request, false);
  if (!args) return;
  constexpr auto kind = contract::save_app_state::answer;
  if (args->plan)
    return answer<kind>(request.responder(), save_planned(request.app(), saved, *args->plan, std::move(args->payload)));
  saved.forget();
  answer<kind>(request.responder(), save_app_state(request.app(), args->payload));
}

}  // namespace

bool CommandHandler::operator()(shell::CommandRequest& request) const {
  const std::string& name = request.name();
  shell::AppHandle& app = request.app();
  state::SavedText& saved = *saved_;
  if (name == contract::load_app_state::name) {
    // The page starts afresh: its first save carries the whole text.
    saved.forget();
    answer<contract::load_app_state::answer>(request.responder(), load_app_state(app));
  } else if (name == contract::save_app_state::name) {
    save(request, saved);
  } else if (name == contract::hold_text_pieces::name) {
    auto args = plan_and_payload(request, true);
    if (args)
      answer<contract::hold_text_pieces::answer>(request.responder(),
                                                 hold_text_pieces(saved, *args->plan, std::move(args->payload)));
  } else if (name == contract::manual_backup::name) {
    answer<contract::manual_backup::answer>(request.responder(), manual_backup(app));
  } else if (name == contract::manual_restore::name) {
    // Done or not, the row may no longer be the text held.
    saved.forget();
    answer<contract::manual_restore::answer>(request.responder(), manual_restore(app));
  } else if (name == contract::keep_unreadable_state::name) {
    saved.forget();
    answer<contract::keep_unreadable_state::answer>(request.responder(), keep_unreadable_state(app));
  } else {
    return false;
  }
  return true;
}

}  // namespace commands
