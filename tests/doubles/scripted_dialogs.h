// Dialogs that answer from a script instead of asking a person: for unit tests
// and the end-to-end harness. Every call is recorded; a call with no scripted
// answer left is answered as cancelled.
#pragma once

#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace doubles {

using shell::Dialogs;
using shell::FileDialogOptions;
using shell::MessageAnswer;
using shell::MessageButtons;

class ScriptedDialogs : public Dialogs {
 public:
  enum class Kind { Save, Open, Message };

  struct Call {
    Kind kind;
    FileDialogOptions options;  // file dialogs
    std::string title;          // every kind
    std::string text;           // message boxes
    MessageButtons buttons = MessageButtons::Ok;
  };

  // Answers of the next file dialogs, in order (nullopt: cancelled).
  void answer_file(std::optional<std::filesystem::path> path) {
    std::lock_guard lock(mutex_);
    file_answers_.push_back(std::move(path));
  }
  // Answers of the next message boxes, in order.
  void answer_message(MessageAnswer answer) {
    std::lock_guard lock(mutex_);
    message_answers_.push_back(answer);
  }

  std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<std::filesystem::path> opened_externally() const {
    std::lock_guard lock(mutex_);
    return opened_;
  }

  std::optional<std::filesystem::path> save_file(const FileDialogOptions& options) override {
    return file_dialog(Kind::Save, options);
  }
  std::optional<std::filesystem::path> open_file(const FileDialogOptions& options) override {
    return file_dialog(Kind::Open, options);
  }
  MessageAnswer message(const std::string& title, const std::string& text,
                        MessageButtons buttons) override {
    std::lock_guard lock(mutex_);
    calls_.push_back({Kind::Message, {}, title, text, buttons});
    if (message_answers_.empty()) return MessageAnswer::Cancel;
    MessageAnswer answer = message_answers_.front();
    message_answers_.pop_front();
    return answer;
  }
  void open_external(const std::filesystem::path& file) override {
    std::lock_guard lock(mutex_);
    opened_.push_back(file);
  }

 private:
  std::optional<std::filesystem::path> file_dialog(Kind kind, const FileDialogOptions& options) {
    std::lock_guard lock(mutex_);
    calls_.push_back({kind, options, options.title, {}, MessageButtons::Ok});
    if (file_answers_.empty()) return std::nullopt;
    auto answer = std::move(file_answers_.front());
    file_answers_.pop_front();
    return answer;
  }

  mutable std::mutex mutex_;
  std::deque<std::optional<std::filesystem::path>> file_answers_;
  std::deque<MessageAnswer> message_answers_;
  std::vector<Call> calls_;
  std::vector<std::filesystem::path> opened_;
};

}  // namespace doubles
