// Stand-ins for the shell's runtime objects, so host logic can be tested
// without a window: arguments from a table, a responder that records its
// answer, an app handle with a chosen data folder, a window that records
// close calls.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "doubles/scripted_dialogs.h"
#include "shell/shell.h"

namespace doubles {

using shell::AppHandle;
using shell::ArgProblem;
using shell::CommandArgs;
using shell::Dialogs;
using shell::err;
using shell::Responder;
using shell::Result;
using shell::Window;

// An argument that is not a text, kept as its JSON text (e.g. "42", "null").
struct NotText {
  std::string json;
};

class MapArgs : public CommandArgs {
 public:
  using Value = std::variant<std::string, NotText>;
  MapArgs() = default;
  MapArgs(std::initializer_list<std::pair<const std::string, Value>> values) : values_(values) {}

  Result<std::string, ArgProblem> text(std::string_view key) const override {
    auto it = values_.find(std::string(key));
    if (it == values_.end()) return err(ArgProblem::Missing);
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return err(ArgProblem::NotText);
  }

 private:
  std::map<std::string, Value> values_;
};

class RecordingResponder : public Responder {
 public:
  enum class Outcome { None, Json, Text, Error };
  void resolve_json(std::string json) override { answer(Outcome::Json, std::move(json)); }
  void resolve_text(std::string text) override { answer(Outcome::Text, std::move(text)); }
  void reject(std::string error_text) override { answer(Outcome::Error, std::move(error_text)); }
  bool answered() const override { return outcome != Outcome::None; }

  Outcome outcome = Outcome::None;
  std::string value;  // JSON text, text, or error text
  int answers = 0;    // how many times an answer was attempted

 private:
  void answer(Outcome o, std::string v) {
    ++answers;
    if (answered()) return;
    outcome = o;
    value = std::move(v);
  }
};

class FakeApp : public AppHandle {
 public:
  FakeApp(std::string identifier, Result<std::filesystem::path> data_dir,
          std::shared_ptr<Dialogs> dialogs = std::make_shared<ScriptedDialogs>())
      : identifier_(std::move(identifier)), data_dir_(std::move(data_dir)), dialogs_(std::move(dialogs)) {}

  const std::string& identifier() const override { return identifier_; }
  Result<std::filesystem::path> local_data_dir() const override { return data_dir_; }
  Dialogs& dialogs() override { return *dialogs_; }

 private:
  std::string identifier_;
  Result<std::filesystem::path> data_dir_;
  std::shared_ptr<Dialogs> dialogs_;
};

// A window whose page answers every question at once with `page_answer`,
// or, with `hold_questions`, keeps them for the test to answer.
class FakeWindow : public Window {
 public:
  using Answer = std::function<void(Result<std::string>)>;
  FakeWindow(AppHandle& app, std::string label = "main") : app_(app), label_(std::move(label)) {}
  const std::string& label() const override { return label_; }
  Result<void> close() override {
    ++close_calls;
    return {};
  }
  AppHandle& app() override { return app_; }
  void ask_page(const std::string& function, std::chrono::milliseconds limit, Answer done) override {
    questions.push_back({function, limit});
    if (hold_questions) held.push_back(std::move(done));
    else done(page_answer);
  }

  int close_calls = 0;
  struct Question {
    std::string function;
    std::chrono::milliseconds limit;
  };
  std::vector<Question> questions;
  Result<std::string> page_answer = std::string();
  bool hold_questions = false;
  std::vector<Answer> held;

 private:
  AppHandle& app_;
  std::string label_;
};

}  // namespace doubles
