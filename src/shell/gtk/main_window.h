// One configured window with its web view, which shows the page of the app
// origin and carries the command bridge.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "shell/context.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/gtk/page_query.h"
#include "shell/shell.h"

namespace shell::gtk {

class App;

class MainWindow : public Window {
 public:
  // Creates the window from `config`, starts loading its page and shows it.
  MainWindow(App& app, const WindowConfig& config);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  const std::string& label() const override { return config_.label; }
  AppHandle& app() override;
  Result<void> close() override;
  void ask_page(const std::string& function, std::chrono::milliseconds silence,
                std::function<void(Result<std::string>)> done) override;

  // The session ends: the window-event handlers are told, in the queue of
  // host calls, and the window goes when none holds it.
  void session_ends();

  // Both nullptr once the window has gone.
  GtkWindow* gtk_window() const { return window_ ? GTK_WINDOW(window_) : nullptr; }
  WebKitWebView* web_view() const { return window_ ? view_ : nullptr; }

 private:
  void create_view();
  void create_window();
  void destroy_now();
  bool close_requested();
  void deferred_close_request();
  void deliver_closing(WindowEvent::Kind kind);
  void simple_event(WindowEvent::Kind kind);

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                    gpointer self);

  App& app_;
  WindowConfig config_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GObjectPtr<WebKitUserContentManager> content_manager_;
  PageQueries queries_;
};

}  // namespace shell::gtk
