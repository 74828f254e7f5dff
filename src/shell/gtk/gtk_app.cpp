/*
 * Starts the GTK application and owns its parts. App::start checks the configuration, opens the
 * display and takes the single-instance lock, then makes the documents, the web context and the
 * windows in that order, and watches for the session's end. The windows report back through
 * window_destroyed; when the last one goes, the opened documents are removed and the main loop
 * ends, which lets Builder::run return. Commands from the page reach answer_command with the
 * shared transfers_.
 */
#include "shell/gtk/gtk_app.h"

#include <cstdlib>

#include "shell/gtk/downloads.h"
#include "shell/gtk/main_window.h"
#include "shell/gtk/message_language.h"
#include "shell/gtk/scheme.h"
#include "shell/gtk/script_heap.h"
#include "shell/gtk/session_end.h"
#include "shell/gtk/window_options.h"

namespace shell::gtk {

// The builder's dialogs are used when it has some, else the native ones, both wrapped in
// SessionDialogs.
App::App(const Builder& builder, Context context)
    : context_(std::move(context)),
      command_handler_(builder.command_handler()),
      window_event_handlers_(builder.window_event_handlers()),
      dialogs_(std::make_shared<SessionDialogs>(builder.dialogs() ? builder.dialogs() : native_dialogs())),
      check_destinations_(builder.check_destinations()) {}

Result<std::unique_ptr<App>> App::start(const Builder& builder, Context context) {
  // The configuration is checked in full before the display is opened, so a bad one fails without
  // touching GTK.
  if (context.config.windows.empty()) return err("aucune fenêtre dans la configuration");
  for (const auto& window : context.config.windows)
    if (auto checked = check_window_options(window); !checked) return err(checked.error());
  speak_french();
  limit_script_heap_growth();
  // The error names the DISPLAY that was tried, or says it is unset.
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    return err(std::string("impossible d'ouvrir l'affichage graphique") +
               (display && *display ? std::string(" « ") + display + " »" : std::string(" (DISPLAY non défini)")));
  }
  std::unique_ptr<App> app(new App(builder, std::move(context)));
  // The lock is taken before any window or web context exists, so a second instance stops here
  // after its message.
  if (const auto& running = builder.single_instance())
    if (auto taken = app->take_instance_lock(*running); !taken) return err(taken.error());
  // This is called only when the lock was actually taken.
  if (app->instance_lock_ && builder.on_folder_locked()) builder.on_folder_locked()(*app);
  app->documents_ = std::make_unique<OpenedDocuments>(
      documents_base(std::getenv("XDG_RUNTIME_DIR"), std::getenv("XDG_CACHE_HOME"), g_get_home_dir()),
      app->identifier(), *app->dialogs_);
  app->create_web_context();
  for (const auto& config : app->context_.config.windows)
    app->windows_.push_back(std::make_unique<MainWindow>(*app, config));
  // The watch holds a raw App pointer, and the destructor drops it first.
  app->session_end_ = std::make_unique<SessionEndWatch>(gdk_display_get_default(), [app = app.get()] { app->end_session(); });
  return app;
}

App::~App() {
  // The session watch goes first, so its callback cannot reach a half-destroyed App. The handlers
  // that carry `this` (download-started) are disconnected last.
  session_end_.reset();
  windows_.clear();
  if (web_context_) g_signal_handlers_disconnect_by_data(web_context_.get(), this);
}

Result<void> App::take_instance_lock(const AlreadyRunning& running) {
  auto folder = local_data_dir();
  // Without a folder there is nothing to share; the commands report it.
  if (!folder) return {};
  auto lock = FolderLock::take(*folder);
  if (lock) {
    instance_lock_ = std::move(lock).value();
    return {};
  }
  // Unavailable lets the app run unlocked; any other problem is shown as the running-instance
  // message and stops the start.
  if (lock.error() == FolderLock::Problem::Unavailable) return {};
  dialogs_->message(running.title, running.text, MessageButtons::Ok);
  return err(running.text);
}

Result<std::filesystem::path> App::local_data_dir() const {
  return resolve_local_data_dir(identifier(), std::getenv("XDG_DATA_HOME"), g_get_home_dir());
}

void App::create_web_context() {
  // The web view keeps its storage (the page's local storage among it) in the
  // application's data folder, so it outlives a run.
  GObjectPtr<WebKitWebsiteDataManager> manager;
  // Storage goes under <data>/webview, and the cache under <user cache>/<identifier>/webview.
  if (auto data = local_data_dir()) {
    std::string base = (*data / "webview").string();
    std::string cache = (std::filesystem::path(g_get_user_cache_dir()) / identifier() / "webview").string();
    manager.reset(WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory",
                                                           base.c_str(), "base-cache-directory", cache.c_str(),
                                                           nullptr)));
  } else {
    // With no data folder, WebKit's default folders are used.
    manager.reset(WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, nullptr)));
  }
  web_context_.reset(webkit_web_context_new_with_website_data_manager(manager.get()));
  webkit_web_context_set_cache_model(web_context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // The web process keeps going when the display goes (web_extension.cpp).
  std::error_code unknown;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", unknown);
  // When /proc/self/exe cannot be read, no extensions folder is set.
  if (!unknown)
    webkit_web_context_set_web_extensions_directory(web_context_.get(),
                                                    (program.parent_path() / WEB_EXTENSIONS_FOLDER).c_str());
  register_app_scheme(web_context_.get(), context_);
  save_downloads_through_dialog(web_context_.get(), *this);
}

const MainWindow* App::window(std::string_view label) const {
  // Returns the first window with that label, or nullptr.
  for (const auto& window : windows_)
    if (window->label() == label) return window.get();
  return nullptr;
}

GtkWindow* App::gtk_window(std::string_view label) const {
  const MainWindow* found = window(label);
  return found ? found->gtk_window() : nullptr;
}

WebKitWebView* App::web_view(std::string_view label) const {
  const MainWindow* found = window(label);
  return found ? found->web_view() : nullptr;
}

bool App::all_windows_closed() const { return windows_.empty(); }

void App::end_session() {
  ending_ = true;
  dialogs_->end();
  // Copied: a window that nobody holds goes at once, and leaves the list.
  std::vector<MainWindow*> open;
  for (const auto& window : windows_) open.push_back(window.get());
  for (MainWindow* window : open) window->session_ends();
}

void App::deliver_window_event(Window& window, WindowEvent& event) {
  // Every handler sees each event, in the order the builder gave them.
  for (const auto& handler : window_event_handlers_) handler(window, event);
}

void App::handle_command(GObjectPtr<JSCValue> message, ScriptReplyPtr reply) {
  answer_command(message.get(), std::move(reply), command_handler_, *this, transfers_);
}

void App::window_destroyed(MainWindow* window) {
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (it->get() != window) continue;
    // The window is moved to closed_windows_ rather than freed, so the window that reports its own
    // destruction stays allocated after this returns.
    closed_windows_.push_back(std::move(*it));
    windows_.erase(it);
    break;
  }
  if (!windows_.empty()) return;
  // The documents were opened from the window: they go with it.
  documents_->remove_all();
  // gtk_main_quit is called only when a main loop is running.
  if (gtk_main_level() > 0) gtk_main_quit();
}

}  // namespace shell::gtk

namespace shell {

Result<void> Builder::run(Context context) {
  auto app = gtk::App::start(*this, std::move(context));
  if (!app) return err(app.error());
  // This returns once the last window has closed and gtk_main_quit has run.
  gtk_main();
  return {};
}

}  // namespace shell
