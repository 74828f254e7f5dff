// End-to-end harness: the real window with the real embedded UI, in this
// process, under the X server that the test run provides. Tests drive the
// page through its web view and script the native dialogs.
//
//   e2e::Harness app;                      // fresh data folders, real handlers
//   app.dialogs().answer_message(shell::MessageAnswer::Cancel);
//   app.start();                           // opens "main", waits for the page
//   app.wait_for("document.body.innerText.includes('Création de compte')");
//   auto r = app.js("return await window.__TESSAROUNE__.invoke('load_app_state', {});");
//
// Replace the handlers through builder() before start(). Every wait spins
// the GTK main loop, so commands, dialogs and window events run meanwhile.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "shell/gtk/gtk_app.h"
#include "doubles/scripted_dialogs.h"
#include "shell/shell.h"

namespace e2e {

using namespace std::chrono_literals;

class Harness {
 public:
  Harness();  // temporary XDG folders (data, cache, runtime); the builder holds the production handlers
  // Uses (and keeps) the given folder instead: for runs that share their data.
  explicit Harness(const std::filesystem::path& root);
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  shell::Builder& builder() { return builder_; }
  // Drops the production handlers (the scripted dialogs stay).
  void without_production_handlers();
  doubles::ScriptedDialogs& dialogs() { return *dialogs_; }
  std::atomic<bool>& close_approved() { return *close_approved_; }
  const std::filesystem::path& root() const { return root_; }  // temporary folder of this test
  std::filesystem::path data_dir() const;                      // the app's local data folder

  // Starts the app and waits until the page has loaded; fails the test when
  // not. `adjust` may change the packaged context first (a test's own options).
  void start(const std::function<void(shell::Context&)>& adjust = {});
  shell::gtk::App& app() { return *app_; }
  WebKitWebView* view() const { return app_ ? app_->web_view() : nullptr; }
  GtkWindow* window() const { return app_ ? app_->gtk_window() : nullptr; }

  // Runs `body` as the body of an async function in the page's main world and
  // waits for it: a string result as it is, any other value as JSON text; an
  // exception or rejection as the error.
  shell::Result<std::string> js(const std::string& body, std::chrono::milliseconds timeout = 10s);
  // Waits until the expression is truthy in the page; false on timeout.
  bool wait_for(const std::string& expression, std::chrono::milliseconds timeout = 10s);
  // Waits for the page of the main window to finish loading.
  bool wait_loaded(std::chrono::milliseconds timeout = 15s);
  // Spins the main loop for a while, or until `done` holds.
  void pump(std::chrono::milliseconds duration);
  bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  // Raises a real close request for "main", as the window manager would.
  void request_close();
  // Delivers that request at once, as the loop would once it reads it: on
  // return the window has taken it (held it, or gone).
  void deliver_close_request();
  bool wait_closed(std::chrono::milliseconds timeout = 10s);

 private:
  std::filesystem::path root_;
  bool owns_root_ = true;
  std::shared_ptr<doubles::ScriptedDialogs> dialogs_;
  std::shared_ptr<std::atomic<bool>> close_approved_;
  shell::Builder builder_;
  std::unique_ptr<shell::gtk::App> app_;
};

// The JSON string literal of a text, to put C++ texts into page scripts.
std::string js_string(const std::string& text);

}  // namespace e2e
