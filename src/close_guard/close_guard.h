#pragma once
// Offers a copy of the state database before the window goes: the first close
// request is held, the page is asked to settle its saves (and says whether
// the last changes are stored) and waited for as long as it answers, the
// user is told when they are not, then asked, and whatever the answer or
// outcome the window is closed for good. At the end of the session (a
// signal, the display gone) the saves are settled the same way, and the
// window closed without a question.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "shell/shell.h"

namespace close_guard {

// The save dialog of the copy made at close.
shell::FileDialogOptions close_backup_dialog();

// The page's function asked before anything is offered. Its answer is
// awaited however long the saves take (ten years of records take seconds,
// more on a slow processor), unless the page stops answering the shell's
// checks for that long: a page stuck in a script, or a web process gone.
inline constexpr const char* settle_saves = "settleSaves";
inline constexpr std::chrono::seconds page_silence_limit{20};

// What the user is told before the copy is offered, when the page says the
// last changes are not stored (its text), or does not say (the reason): the
// copy may then lack them.
std::string unsaved_text(const std::string& page_text);
std::string unknown_text(const std::string& reason);

// The window-event handler. `close_approved` starts false and is set once,
// when the guard has run; from then on close requests pass. Copies share
// their state: a close request that comes while the page is asked is held
// and changes nothing; an end of session that comes meanwhile drops the
// questions that were to follow.
class CloseGuard {
 public:
  explicit CloseGuard(std::shared_ptr<std::atomic<bool>> close_approved)
      : state_(std::make_shared<State>(State{std::move(close_approved)})) {}

  void operator()(shell::Window& window, shell::WindowEvent& event) const;

 private:
  struct State {
    std::shared_ptr<std::atomic<bool>> close_approved;
    bool asking_page = false;
    bool session_ending = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace close_guard
