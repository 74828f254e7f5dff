// The host's part of the shell's builder, shared by main and the end-to-end
// harness, so that both run the same handlers.
#pragma once

#include <atomic>
#include <memory>

#include "shell/shell.h"

namespace host {

// What a second start on the same data folder says before it ends.
inline constexpr const char* already_running_text =
    "Tessaroune Offline est déjà ouvert sur cet ordinateur. Utilisez la fenêtre déjà ouverte.";

// Asks for one instance per data folder, tidies the folder once its lock is
// held (commands::tidy_data_folder), keeps the shell's downloads off the
// live database (commands::refused_destination), and registers
// commands::CommandHandler, which keeps the text last stored between saves,
// and close_guard::CloseGuard, which keeps the second reference to
// `close_approved` for the life of the builder's application.
void register_handlers(shell::Builder& builder, std::shared_ptr<std::atomic<bool>> close_approved);

}  // namespace host
