#pragma once
// The host's commands run as the shell runs them, on a fake app whose data
// folder is a fresh temporary one and whose dialogs answer from a script.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "doubles/fakes.h"
#include "host_test_support.h"

namespace test_support {

using Outcome = doubles::RecordingResponder::Outcome;

struct Answer {
  bool handled;
  Outcome outcome;
  std::string value;
};

inline commands::CommandHandler fresh_handler() { return commands::CommandHandler(std::make_shared<state::SavedText>()); }

// One command, handled as the shell hands it over (by a handler that holds no
// text stored before, unless one is given).
inline Answer run_command(shell::AppHandle& app, const std::string& name, const doubles::MapArgs& args = {},
                          const commands::CommandHandler& handler = fresh_handler()) {
  doubles::RecordingResponder responder;
  shell::CommandRequest request(name, args, responder, app);
  const bool handled = handler(request);
  EXPECT_LE(responder.answers, 1);
  return {handled, responder.outcome, responder.value};
}

class CommandsFixture : public ::testing::Test {
 protected:
  CommandsFixture() : app_("app.tessaroune.test", folder(), dialogs_) {}

  fs::path folder() const { return dir_ / "share/app.tessaroune.test"; }
  fs::path live() const { return folder() / "tessaroune.sqlite3"; }

  // Through the fixture's one handler, which keeps the text stored between saves.
  Answer run(const std::string& name, const doubles::MapArgs& args = {}) { return run_command(app_, name, args, handler_); }
  static Answer run_on(shell::AppHandle& app, const std::string& name, const doubles::MapArgs& args = {}) {
    return run_command(app, name, args);
  }
  void save(const std::string& document) {
    auto answer = run("save_app_state", {{"payload", document}});
    ASSERT_EQ(answer.outcome, Outcome::Json) << answer.value;
    ASSERT_EQ(answer.value, "null");
  }
  std::string load() {
    auto answer = run("load_app_state");
    EXPECT_EQ(answer.outcome, Outcome::Text) << answer.value;
    return answer.value;
  }
  // The files in the folder that a copy must not leave behind.
  static std::vector<std::string> leftovers(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& name : names_in(folder))
      if (name.find(".tmp-") != std::string::npos) out.push_back(name);
    return out;
  }

  TempDir dir_;
  std::shared_ptr<state::SavedText> saved_ = std::make_shared<state::SavedText>();
  commands::CommandHandler handler_{saved_};
  std::shared_ptr<doubles::ScriptedDialogs> dialogs_ = std::make_shared<doubles::ScriptedDialogs>();
  doubles::FakeApp app_;
};

}  // namespace test_support
