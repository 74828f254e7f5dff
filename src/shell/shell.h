// The desktop application shell: one window with an embedded web view, the
// embedded UI files, the page-to-host command bridge, close requests, the
// per-user data folder and the native dialogs. The host's logic sees only this
// header (and the small ones it includes); the toolkit stays in a back end
// (src/shell/gtk/). Everything here runs on the main thread.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/context.h"
#include "shell/result.h"

namespace shell {

// ---------------------------------------------------------------------------
// Native dialogs and message boxes. All are parentless and block until answered.

// One named file type, e.g. {"Base SQLite Tessaroune", {"sqlite3", "db"}}.
// The first extension is the default one: a name chosen without any extension
// receives it. The filter is the only one offered (no "all files" entry).
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct FileDialogOptions {
  std::string title;
  FileFilter filter;
  std::optional<std::string> default_name;  // save dialogs only
};

enum class MessageButtons { Ok, OkCancel };
enum class MessageAnswer { Ok, Cancel };  // closing the box counts as Cancel

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The chosen path, or nothing when cancelled.
  virtual std::optional<std::filesystem::path> save_file(const FileDialogOptions& options) = 0;
  virtual std::optional<std::filesystem::path> open_file(const FileDialogOptions& options) = 0;
  // A box with an information icon; OK is the default button (Enter answers
  // OK, Escape Cancel).
  virtual MessageAnswer message(const std::string& title, const std::string& text,
                                MessageButtons buttons) = 0;
  // Shows a document outside the app window, with the desktop's default application.
  virtual void open_external(const std::filesystem::path& file) = 0;
};

// The toolkit's native dialogs (defined by the back end).
std::shared_ptr<Dialogs> native_dialogs();

// Tells the user that something the shell did for the page failed: a box
// "MESSAGE IMPORTANT" reading `what`, ": " and the underlying description.
void report_failure(Dialogs& dialogs, std::string_view what, std::string_view description);

// ---------------------------------------------------------------------------
// The application handle, given to every command and window-event call.

class AppHandle {
 public:
  virtual ~AppHandle() = default;
  virtual const std::string& identifier() const = 0;
  // The per-user local data folder of the application ($XDG_DATA_HOME, else
  // ~/.local/share, joined with the identifier). Not created here. Fails with
  // the description "unknown path" when no base folder can be found.
  virtual Result<std::filesystem::path> local_data_dir() const = 0;
  virtual Dialogs& dialogs() = 0;
};

// The resolution behind AppHandle::local_data_dir, from the two variables
// (nullptr when unset). Relative or empty values are ignored, as XDG says.
Result<std::filesystem::path> resolve_local_data_dir(const std::string& identifier,
                                                     const char* xdg_data_home,
                                                     const char* home);

// Why a file the user chose must not be written there: a text for the user,
// or nothing when it may be.
using DestinationCheck = std::function<std::optional<std::string>(AppHandle& app, const std::filesystem::path& chosen)>;

// Asks with the save dialog of `options` until the chosen path passes
// `check`: a refused choice is told in a box "MESSAGE IMPORTANT" and the
// dialog comes back. Nothing when the user cancels.
std::optional<std::filesystem::path> choose_destination(AppHandle& app, const FileDialogOptions& options,
                                                        const DestinationCheck& check);

// ---------------------------------------------------------------------------
// Page commands: invoke(name, args) in the page becomes one CommandRequest.

// Altered: a text that did not arrive as the page sent it (characters lost
// or changed on the way).
enum class ArgProblem { Missing, NotText, Altered };

// The named arguments the page sent (always a JSON object by the time the
// handler sees it; the shell refuses anything else with its argument error).
class CommandArgs {
 public:
  virtual ~CommandArgs() = default;
  // The argument `key` (an own key of the page's object) when it is a JSON
  // string that arrived whole, as UTF-8; else whether it is missing (absent
  // or undefined), not a text (null, number, object, ...) or altered.
  virtual Result<std::string, ArgProblem> text(std::string_view key) const = 0;
  // The same, for a command that keeps the text: a long text that came in
  // parts is handed over, not copied (it may be a hundred megabytes), and is
  // missing for any later ask.
  virtual Result<std::string, ArgProblem> take_text(std::string_view key) const { return text(key); }
};

// Answers the page's call once; later answers are ignored.
class Responder {
 public:
  virtual ~Responder() = default;
  // Resolves with a JSON value given as JSON text (e.g. "null", "[1,2]").
  virtual void resolve_json(std::string json) = 0;
  // Resolves with a JSON string holding `text` exactly.
  virtual void resolve_text(std::string text) = 0;
  void resolve_null() { resolve_json("null"); }
  // Rejects with the error text itself (a string, not an Error object).
  virtual void reject(std::string error_text) = 0;
  virtual bool answered() const = 0;
};

// The shell's own error texts.
std::string not_found_error(std::string_view command);
std::string argument_error(std::string_view command, std::string_view key, ArgProblem problem);
std::string arguments_not_object_error(std::string_view command);
std::string shell_command_denied_error(std::string_view command);

class CommandRequest {
 public:
  CommandRequest(std::string name, const CommandArgs& args, Responder& responder, AppHandle& app)
      : name_(std::move(name)), args_(args), responder_(responder), app_(app) {}

  const std::string& name() const { return name_; }
  const CommandArgs& args() const { return args_; }
  Responder& responder() { return responder_; }
  AppHandle& app() { return app_; }

  // Rejects the call with the shell's argument error for `key`.
  void reject_argument(std::string_view key, ArgProblem problem) {
    responder_.reject(argument_error(name_, key, problem));
  }

 private:
  std::string name_;
  const CommandArgs& args_;
  Responder& responder_;
  AppHandle& app_;
};

// Called for every page command that is not one of the shell's own. Returns
// whether it handled the request; for false the shell answers the page with
// not_found_error. A handled request should be answered before returning (the
// shell resolves with null otherwise). Requests are delivered one at a time,
// in the order the page sent them, never re-entrantly.
using CommandHandler = std::function<bool(CommandRequest&)>;

// ---------------------------------------------------------------------------
// Windows and their events.

class Window {
 public:
  virtual ~Window() = default;
  virtual const std::string& label() const = 0;  // "main"
  // Closes the window: raises a new close request (delivered to the
  // window-event handler, after the current call returns) before it goes.
  virtual Result<void> close() = 0;
  virtual AppHandle& app() = 0;
  // Asks the page: calls window.__TESSAROUNE_PAGE__[function]() in the
  // page's own script world and waits, without blocking the loop (commands
  // go on meanwhile), for the text its promise resolves with ("" when the
  // page offers no such function). The wait has no limit of its own, for a
  // page may work for long (a save of ten years of records); meanwhile the
  // shell checks every second that the page's script still runs. `done` is
  // called once, later, in the queue of host calls: with that text, or with
  // an error when the call failed or the page left the checks unanswered
  // for `silence` (time the host's own loop was held elsewhere not counted).
  // Never called once the window has gone.
  virtual void ask_page(const std::string& function, std::chrono::milliseconds silence,
                        std::function<void(Result<std::string>)> done) = 0;
};

class WindowEvent {
 public:
  // EndOfSession: the process is asked to end (SIGTERM, SIGHUP or SIGINT: a
  // logout, a shutdown, Ctrl+C), or the display has gone. From then on no
  // dialog shows: each answers as cancelled at once, and one that is open
  // is answered so. The handler that holds it saves what it must, asks
  // nothing, and closes the window; when no handler holds it, the shell
  // closes the window at once. Once the last window has gone, the run ends
  // as after a close.
  enum class Kind { CloseRequested, EndOfSession, Focused, Unfocused, Destroyed };

  explicit WindowEvent(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }
  bool is_close_request() const { return kind_ == Kind::CloseRequested; }
  bool is_end_of_session() const { return kind_ == Kind::EndOfSession; }
  // Holds a close request or an end of session: the window stays open (the
  // handler closes it later). No effect on other events.
  void prevent_close() {
    if (is_close_request() || is_end_of_session()) prevented_ = true;
  }
  bool close_prevented() const { return prevented_; }

 private:
  Kind kind_;
  bool prevented_ = false;
};

// Called for every event of every window, never re-entrantly: a close request
// or an end of session that comes while a handler call (or a command) is
// still running is held and delivered once that call has returned.
using WindowEventHandler = std::function<void(Window&, WindowEvent&)>;

// ---------------------------------------------------------------------------
// The application.

// The box a start shows, before it ends, when another process already runs
// the application on the same per-user data folder.
struct AlreadyRunning {
  std::string title;
  std::string text;
};

class Builder {
 public:
  Builder() = default;  // the shell's defaults: native dialogs, no handlers

  Builder& command_handler(CommandHandler handler) {
    command_handler_ = std::move(handler);
    return *this;
  }
  Builder& on_window_event(WindowEventHandler handler) {
    window_event_handlers_.push_back(std::move(handler));
    return *this;
  }
  // One running application per data folder: the run holds a lock on the
  // folder for as long as it lasts (the system drops it when the process
  // ends, however it ends). A start that finds the lock held shows the box,
  // opens no window, touches nothing in the folder, and fails with its text.
  Builder& single_instance(AlreadyRunning message) {
    single_instance_ = std::move(message);
    return *this;
  }
  // The run holds the data folder's lock (single_instance) and no window is
  // open yet: the host tidies its folder. Not called when the lock is not held.
  Builder& on_folder_locked(std::function<void(AppHandle&)> tidy) {
    on_folder_locked_ = std::move(tidy);
    return *this;
  }
  // Every file the shell writes where the user chose (a download of the
  // page) is first passed to `check`, through choose_destination.
  Builder& check_destinations(DestinationCheck check) {
    check_destinations_ = std::move(check);
    return *this;
  }
  // Replaces the native dialogs (tests plug scripted ones).
  Builder& dialogs(std::shared_ptr<Dialogs> dialogs) {
    dialogs_ = std::move(dialogs);
    return *this;
  }

  // Opens the configured windows and runs the event loop on the calling
  // thread until the last window has closed, after a close or at the end of
  // the session (WindowEvent::Kind::EndOfSession). Fails, with the shell's
  // own description, when the shell cannot start (no display, for instance).
  Result<void> run(Context context);

  const CommandHandler& command_handler() const { return command_handler_; }
  const std::vector<WindowEventHandler>& window_event_handlers() const {
    return window_event_handlers_;
  }
  std::shared_ptr<Dialogs> dialogs() const { return dialogs_; }
  const std::optional<AlreadyRunning>& single_instance() const { return single_instance_; }
  const std::function<void(AppHandle&)>& on_folder_locked() const { return on_folder_locked_; }
  const DestinationCheck& check_destinations() const { return check_destinations_; }

 private:
  CommandHandler command_handler_;
  std::vector<WindowEventHandler> window_event_handlers_;
  std::shared_ptr<Dialogs> dialogs_;
  std::optional<AlreadyRunning> single_instance_;
  std::function<void(AppHandle&)> on_folder_locked_;
  DestinationCheck check_destinations_;
};

}  // namespace shell
