#pragma once
// Offers a copy of the state database before the window goes: the first close
// request is held, the user is asked, and whatever the answer or outcome the
// window is then closed for good.

#include <atomic>

#include "shell/shell.h"

namespace close_guard {

// The save dialog of the copy made at close.
shell::FileDialogOptions close_backup_dialog();

// The window-event handler. `close_approved` starts false and is set once,
// when the guard has run; from then on close requests pass.
void close_guard(std::atomic<bool>& close_approved, shell::Window& window, shell::WindowEvent& event);

}  // namespace close_guard
