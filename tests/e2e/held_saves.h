// Saves held back on their way, for the tests of what waits for them: the
// host's command handler, with chosen saves kept from the database until
// the test lets them go. A held save runs its test's steps first, the loop
// going on meanwhile (as under a dialog): the page goes on, and its later
// calls wait behind the held one, as behind any command still running.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "shell/shell.h"

namespace e2e {

class HeldSaves {
 public:
  // The first save whose text holds `mark` runs `meanwhile`, then is stored.
  void hold(std::string mark, std::function<void()> meanwhile) { holds_.push_back({std::move(mark), std::move(meanwhile)}); }

  // The production command handler, with the saves held.
  bool operator()(shell::CommandRequest& request) {
    if (request.name() == "save_app_state")
      if (auto payload = request.args().text("payload"))
        for (auto& hold : holds_)
          if (!hold.done && payload->find(hold.mark) != std::string::npos) {
            hold.done = true;
            hold.meanwhile();
            break;
          }
    return handler_(request);
  }

 private:
  struct Hold {
    std::string mark;
    std::function<void()> meanwhile;
    bool done = false;
  };
  std::vector<Hold> holds_;
  commands::CommandHandler handler_{std::make_shared<state::SavedText>()};
};

}  // namespace e2e
