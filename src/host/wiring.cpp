#include "host/wiring.h"

#include "close_guard/close_guard.h"
#include "commands/commands.h"

namespace host {

void register_handlers(shell::Builder& builder, std::shared_ptr<std::atomic<bool>> close_approved) {
  // Two windows on one data folder would each save their whole document over
  // the other's.
  builder.single_instance({"MESSAGE IMPORTANT", already_running_text});
  builder.on_folder_locked(commands::tidy_data_folder);
  builder.check_destinations(commands::refused_destination);
  // The text last stored, kept between saves so that a save carries what changed.
  builder.command_handler(commands::CommandHandler(std::make_shared<state::SavedText>()));
  builder.on_window_event(close_guard::CloseGuard(std::move(close_approved)));
}

}  // namespace host
