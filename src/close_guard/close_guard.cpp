#include "close_guard/close_guard.h"

#include <optional>
#include <string>

#include "commands/commands.h"
#include "state/copies.h"
#include "state/error_text.h"
#include "state/state_database.h"

namespace close_guard {
namespace {

constexpr const char* box_title = "MESSAGE IMPORTANT";

// What went wrong on the way, if anything; nothing for a cancel or a copy made.
std::optional<state::Error> offer_copy(shell::AppHandle& app) {
  auto live = state::database_path(app);
  if (!live) return live.error();
  // Creates the folder, the file and the table, so that there is a database
  // to copy even on a first run; no connection stays open across the boxes.
  if (auto db = state::open_database(app); !db) return db.error();

  shell::Dialogs& dialogs = app.dialogs();
  if (dialogs.message(box_title, "sauvegarde des modifications avant fermeture",
                      shell::MessageButtons::OkCancel) != shell::MessageAnswer::Ok)
    return std::nullopt;
  auto chosen = shell::choose_destination(app, close_backup_dialog(), commands::refused_destination);
  if (!chosen) return std::nullopt;
  if (auto copied = state::copy_database(*live, *chosen, state::Failure::CloseCopy); !copied)
    return copied.error();
  return std::nullopt;
}

void close_for_good(std::atomic<bool>& close_approved, shell::Window& window) {
  // Set before the close is asked for, so that the new close request passes.
  close_approved.store(true);
  (void)window.close();
}

// Once the page has answered (or not): what is unsaved, the copy, and the close for good.
void finish(std::atomic<bool>& close_approved, shell::Window& window, const shell::Result<std::string>& page) {
  shell::AppHandle& app = window.app();
  if (!page) app.dialogs().message(box_title, unknown_text(page.error()), shell::MessageButtons::Ok);
  else if (!page->empty()) app.dialogs().message(box_title, unsaved_text(*page), shell::MessageButtons::Ok);

  if (auto failure = offer_copy(app))
    app.dialogs().message(box_title, "La sauvegarde avant fermeture a échoué : " + state::error_text(*failure),
                          shell::MessageButtons::Ok);
  close_for_good(close_approved, window);
}

}  // namespace

shell::FileDialogOptions close_backup_dialog() {
  return {"Choisir l'emplacement de sauvegarde avant fermeture", commands::database_filter(),
          "tessaroune_sauvegarde_fermeture.sqlite3"};
}

std::string unsaved_text(const std::string& page_text) {
  return "Les dernières modifications ne sont pas enregistrées : " + page_text;
}

std::string unknown_text(const std::string& reason) {
  return "Les dernières modifications n'ont peut-être pas été enregistrées : " + reason +
         ". La copie de la base peut ne pas les contenir.";
}

void CloseGuard::operator()(shell::Window& window, shell::WindowEvent& event) const {
  if (!event.is_close_request() && !event.is_end_of_session()) return;
  if (state_->close_approved->load()) return;  // the guard has run: let the window go
  event.prevent_close();
  if (event.is_end_of_session()) state_->session_ending = true;
  if (state_->asking_page) return;  // the same close, still waiting for the page
  state_->asking_page = true;
  // The page sends what is unsaved and answers once it is stored, or failed;
  // its saves reach the host meanwhile, since nothing here blocks.
  window.ask_page(settle_saves, page_silence_limit, [state = state_, &window](shell::Result<std::string> page) {
    state->asking_page = false;
    if (state->session_ending) close_for_good(*state->close_approved, window);
    else finish(*state->close_approved, window, page);
  });
}

}  // namespace close_guard
