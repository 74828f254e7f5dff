// The GTK 3 + WebKitGTK 4.1 back end of the shell: the application, which owns
// the packaged context, the web context and the windows. Builder::run uses it;
// the end-to-end harness uses it directly to reach the web view.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/call_queue.h"
#include "shell/gtk/bridge.h"
#include "shell/gtk/data_documents.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/instance_lock.h"
#include "shell/gtk/session_end.h"
#include "shell/shell.h"

namespace shell::gtk {

class MainWindow;

class App : public AppHandle {
 public:
  // Checks the configuration, makes the toolkit's texts French (before GTK
  // and WebKit start), initialises GTK, takes the data folder's lock
  // when the builder asks for one instance, creates the configured windows
  // and starts loading their pages; returns at once. Fails when a window asks
  // for an option this back end cannot honour, when there is no display, or
  // (after its box) when another process holds the lock.
  static Result<std::unique_ptr<App>> start(const Builder& builder, Context context);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  const std::string& identifier() const override { return context_.config.identifier; }
  Result<std::filesystem::path> local_data_dir() const override;
  Dialogs& dialogs() override { return *dialogs_; }
  // What the files the shell writes on the user's choice must pass.
  const DestinationCheck& destination_check() const { return check_destinations_; }
  // The documents the page opens outside the app, while a window is open.
  OpenedDocuments& documents() { return *documents_; }

  // The window of that label, or nullptr once it has closed.
  GtkWindow* gtk_window(std::string_view label = "main") const;
  WebKitWebView* web_view(std::string_view label = "main") const;
  bool all_windows_closed() const;
  // The session's end has begun (a signal came, or the display went).
  bool session_ending() const { return ending_; }

  // Internal, for the back end's windows.
  const Context& context() const { return context_; }
  WebKitWebContext* web_context() const { return web_context_.get(); }
  CallQueue& calls() { return calls_; }
  void deliver_window_event(Window& window, WindowEvent& event);
  void handle_command(GObjectPtr<JSCValue> message, ScriptReplyPtr reply);
  // A page starts loading: the transfers of the one before it end there.
  void page_started() { transfers_.clear(); }
  void window_destroyed(MainWindow* window);

 private:
  // Every window is told the end of the session, and no dialog shows from then on.
  void end_session();
  App(const Builder& builder, Context context);
  Result<void> take_instance_lock(const AlreadyRunning& running);
  void create_web_context();
  const MainWindow* window(std::string_view label) const;

  Context context_;
  std::unique_ptr<FolderLock> instance_lock_;
  CommandHandler command_handler_;
  std::vector<WindowEventHandler> window_event_handlers_;
  std::shared_ptr<SessionDialogs> dialogs_;
  DestinationCheck check_destinations_;
  std::unique_ptr<SessionEndWatch> session_end_;
  bool ending_ = false;
  CallQueue calls_;
  Transfers transfers_;
  GObjectPtr<WebKitWebContext> web_context_;
  std::unique_ptr<OpenedDocuments> documents_;  // outlives the windows' views
  std::vector<std::unique_ptr<MainWindow>> windows_;
  std::vector<std::unique_ptr<MainWindow>> closed_windows_;
};

}  // namespace shell::gtk
