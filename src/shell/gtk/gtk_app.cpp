#include "shell/gtk/gtk_app.h"

#include <libsoup/soup.h>

#include <unistd.h>

#include <cstdlib>

#include "shell/json.h"
#include "shell/page_scripts.h"

namespace shell::gtk {
namespace {

bool is_app_uri(std::string_view uri) {
  return uri == kOrigin || uri.substr(0, kOrigin.size() + 1) == std::string(kOrigin) + "/";
}

// Documents the page may show in its own frames without leaving the app.
// Navigation decisions do not tell the main frame from a subframe: the main
// frame's data: loads are refused at their response, and about:srcdoc only
// ever names a subframe (about:blank is refused: an iframe starts blank anyway).
bool is_inert_frame_uri(std::string_view uri) {
  return uri.rfind("data:", 0) == 0 || uri == "about:srcdoc" ||
         uri.rfind("blob:" + std::string(kOrigin) + "/", 0) == 0;
}

// "index.html" is the page, shown at the origin's root (its router has no
// route for "/index.html").
std::string page_uri(const std::string& url) {
  if (url.empty() || url == "index.html" || url == "/index.html") return std::string(kOrigin) + "/";
  return std::string(kOrigin) + (url.front() == '/' ? "" : "/") + url;
}

// ---------------------------------------------------------------------------
// The command bridge's runtime objects over JavaScriptCore values.

class JscArgs : public CommandArgs {
 public:
  explicit JscArgs(JSCValue* object) : object_(object) {}

  Result<std::string, ArgProblem> text(std::string_view key) const override {
    std::string name(key);
    if (!jsc_value_object_has_property(object_, name.c_str())) return err(ArgProblem::Missing);
    GObjectPtr<JSCValue> value(jsc_value_object_get_property(object_, name.c_str()));
    if (!value || jsc_value_is_undefined(value.get())) return err(ArgProblem::Missing);
    if (!jsc_value_is_string(value.get())) return err(ArgProblem::NotText);
    GBytesPtr bytes(jsc_value_to_string_as_bytes(value.get()));
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    return std::string(data ? data : "", size);
  }

  std::string json() const override {
    GCharPtr text(jsc_value_to_json(object_, 0));
    return text ? text.get() : "{}";
  }

 private:
  JSCValue* object_;
};

class ReplyResponder : public Responder {
 public:
  ReplyResponder(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~ReplyResponder() override {
    if (!answered_) send(error_envelope("Aucune réponse de l'hôte"));
    webkit_script_message_reply_unref(reply_);
  }
  ReplyResponder(const ReplyResponder&) = delete;
  ReplyResponder& operator=(const ReplyResponder&) = delete;

  void resolve_json(std::string json) override { send(success_envelope(json)); }
  void resolve_text(std::string text) override { send(success_envelope(json_quote(text))); }
  void reject(std::string error_text) override { send(error_envelope(error_text)); }
  bool answered() const override { return answered_; }

 private:
  void send(const std::string& envelope) {
    if (answered_) return;
    answered_ = true;
    GObjectPtr<JSCValue> value(jsc_value_new_from_json(context_.get(), envelope.c_str()));
    if (!value || jsc_context_get_exception(context_.get())) {
      jsc_context_clear_exception(context_.get());
      value.reset(jsc_value_new_from_json(context_.get(),
                                          error_envelope("Réponse de l'hôte illisible").c_str()));
    }
    webkit_script_message_reply_return_value(reply_, value.get());
  }

  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
  bool answered_ = false;
};

std::string js_string_property(JSCValue* object, const char* name) {
  GObjectPtr<JSCValue> value(jsc_value_object_get_property(object, name));
  if (!value || !jsc_value_is_string(value.get())) return {};
  GCharPtr text(jsc_value_to_string(value.get()));
  return text ? text.get() : "";
}

// ---------------------------------------------------------------------------
// Serving the embedded files.

void finish_not_found(WebKitURISchemeRequest* request, const std::string& why) {
  GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, why.c_str()));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

void serve_app_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<App*>(data);
  GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED_PATH, nullptr);
  const char* host = uri ? g_uri_get_host(uri) : nullptr;
  if (!host || std::string_view(host) != "localhost") {
    if (uri) g_uri_unref(uri);
    finish_not_found(request, "origine inconnue");
    return;
  }
  GCharPtr path(g_uri_unescape_string(g_uri_get_path(uri), nullptr));
  g_uri_unref(uri);
  const EmbeddedFile* file = app->context().assets.lookup(path ? path.get() : "/");
  Result<std::string> body = file ? decompress(*file) : Result<std::string>(err("fichier introuvable"));
  if (!body) {
    finish_not_found(request, body.error());
    return;
  }
  auto* owned = new std::string(std::move(body).value());
  GBytesPtr bytes(g_bytes_new_with_free_func(owned->data(), owned->size(),
                                             [](gpointer p) { delete static_cast<std::string*>(p); },
                                             owned));
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
  std::string type(content_type(file->path));
  webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// ---------------------------------------------------------------------------
// Downloads (the page's <a download> of blobs) go through the save dialog.

std::string extension_of(const std::string& name) {
  auto dot = name.rfind('.');
  return dot == std::string::npos || dot + 1 == name.size() ? std::string() : name.substr(dot + 1);
}

gboolean decide_download_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* app = static_cast<App*>(data);
  std::string name = suggested && *suggested ? suggested : "document";
  std::string extension = extension_of(name);
  std::string upper;
  for (char c : extension) upper += static_cast<char>(g_ascii_toupper(c));
  FileDialogOptions options{
      "Enregistrer le fichier",
      extension.empty() ? FileFilter{"Tous les fichiers", {}} : FileFilter{"Fichier " + upper, {extension}},
      name};
  auto chosen = app->dialogs().save_file(options);
  if (!chosen) {
    webkit_download_cancel(download);
    return TRUE;
  }
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, chosen->c_str());
  return TRUE;
}

void download_failed(WebKitDownload*, GError* error, gpointer data) {
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
  static_cast<App*>(data)->dialogs().message(
      "MESSAGE IMPORTANT", std::string("Enregistrement du fichier impossible: ") + error->message,
      MessageButtons::Ok);
}

void download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(decide_download_destination), data);
  g_signal_connect(download, "failed", G_CALLBACK(download_failed), data);
}

// A data: document the page opens in a new window is shown by the desktop's
// default application, from a temporary file; it never gets a web view.
void open_data_document(App& app, const char* uri) {
  GCharPtr raw_type;
  char* type_out = nullptr;
  GBytesPtr bytes(soup_uri_decode_data_uri(uri, &type_out));
  raw_type.reset(type_out);
  if (!bytes) return;
  std::string type = raw_type ? raw_type.get() : "";
  static const std::pair<const char*, const char*> extensions[] = {
      {"application/pdf", ".pdf"}, {"image/png", ".png"},  {"image/jpeg", ".jpg"},
      {"image/gif", ".gif"},       {"image/webp", ".webp"}, {"text/plain", ".txt"},
      {"text/html", ".html"},      {"application/json", ".json"}};
  std::string suffix;
  for (const auto& [mime, extension] : extensions)
    if (type.rfind(mime, 0) == 0) suffix = extension;
  GError* raw = nullptr;
  gchar* path = nullptr;
  std::string pattern = "tessaroune-document-XXXXXX" + suffix;
  int fd = g_file_open_tmp(pattern.c_str(), &path, &raw);
  GErrorPtr error(raw);
  GCharPtr owned_path(path);
  if (fd < 0) return;
  close(fd);
  gsize size = 0;
  const char* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
  if (!g_file_set_contents(owned_path.get(), data ? data : "", static_cast<gssize>(size), nullptr)) return;
  app.dialogs().open_external(owned_path.get());
}

// Start-up probe of the benchmarks: with TESSAROUNE_STARTUP_PROBE set to a
// text, prints "probe first-script NS" when the page's scripts have run,
// "probe text NS" when that text is in the page and "probe drawn NS" once it
// is on screen (realtime nanoseconds, on standard error).
void probe_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  GCharPtr event(jsc_value_to_string(webkit_javascript_result_get_js_value(result)));
  g_printerr("probe %s %lld\n", event.get(), static_cast<long long>(g_get_real_time()) * 1000);
}

void add_startup_probe(WebKitUserContentManager* manager, const char* text, const char* const* allow) {
  std::string source = R"JS((() => {
    const say = (event) => window.webkit.messageHandlers.tessaroune_probe.postMessage(event);
    const text = )JS" + json_quote(text) + R"JS(;
    document.addEventListener("DOMContentLoaded", () => say("first-script"));
    const observer = new MutationObserver(() => {
      if (!document.body || !document.body.textContent.includes(text)) return;
      observer.disconnect();
      say("text");
      requestAnimationFrame(() => requestAnimationFrame(() => say("drawn")));
    });
    observer.observe(document, { subtree: true, childList: true, characterData: true });
  })();)JS";
  std::string world(kBridgeWorldName);
  WebKitUserScript* script = webkit_user_script_new_for_world(
      source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      world.c_str(), allow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  webkit_user_content_manager_register_script_message_handler_in_world(manager, "tessaroune_probe", world.c_str());
  g_signal_connect(manager, "script-message-received::tessaroune_probe", G_CALLBACK(probe_message), nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------
// One window with its web view.

class MainWindow : public Window {
 public:
  MainWindow(App& app, const WindowConfig& config) : app_(app), config_(config) { create(); }
  ~MainWindow() override { destroy_now(); }

  const std::string& label() const override { return config_.label; }
  AppHandle& app() override { return app_; }
  Result<void> close() override {
    if (!window_) return err("fenêtre déjà fermée");
    gtk_window_close(GTK_WINDOW(window_));  // raises a new close request from the loop
    return {};
  }

  GtkWindow* gtk_window() const { return window_ ? GTK_WINDOW(window_) : nullptr; }
  WebKitWebView* web_view() const { return window_ ? view_ : nullptr; }

 private:
  void create();
  void destroy_now() {
    if (!window_) return;
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(content_manager_.get(), this);
    GtkWidget* window = window_;
    window_ = nullptr;
    gtk_widget_destroy(window);
  }

  // Delivers a close request now, or after the running host call when busy;
  // true when the window must stay open for now.
  bool close_requested() {
    if (app_.calls().busy()) {
      app_.calls().submit([this] { deferred_close_request(); });
      return true;
    }
    bool prevented = false;
    app_.calls().submit([this, &prevented] {
      WindowEvent event(WindowEvent::Kind::CloseRequested);
      app_.deliver_window_event(*this, event);
      prevented = event.close_prevented();
    });
    return prevented;
  }
  void deferred_close_request() {
    if (!window_) return;
    WindowEvent event(WindowEvent::Kind::CloseRequested);
    app_.deliver_window_event(*this, event);
    if (!event.close_prevented() && window_) gtk_widget_destroy(window_);
  }
  void simple_event(WindowEvent::Kind kind) {
    app_.calls().submit([this, kind] {
      WindowEvent event(kind);
      app_.deliver_window_event(*this, event);
    });
  }

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    return static_cast<MainWindow*>(self)->close_requested();
  }
  static void on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<MainWindow*>(data);
    g_signal_handlers_disconnect_by_data(self->view_, self);
    g_signal_handlers_disconnect_by_data(self->content_manager_.get(), self);
    self->window_ = nullptr;
    self->view_ = nullptr;
    self->simple_event(WindowEvent::Kind::Destroyed);
    self->app_.window_destroyed(self);
  }
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<MainWindow*>(self)->simple_event(WindowEvent::Kind::Focused);
    return FALSE;
  }
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<MainWindow*>(self)->simple_event(WindowEvent::Kind::Unfocused);
    return FALSE;
  }
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* message,
                                    WebKitScriptMessageReply* reply, gpointer self) {
    auto* window = static_cast<MainWindow*>(self);
    GObjectPtr<JSCValue> kept(JSC_VALUE(g_object_ref(message)));
    webkit_script_message_reply_ref(reply);
    window->app_.calls().submit([app = &window->app_, value = std::make_shared<GObjectPtr<JSCValue>>(std::move(kept)), reply] {
      app->handle_command(std::move(*value), reply);
      webkit_script_message_reply_unref(reply);
    });
    return TRUE;
  }
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      auto* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (!uri || !(is_app_uri(uri) || is_inert_frame_uri(uri))) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
    } else if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
      auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response_decision));
      // The main frame shows the app origin only (a dropped file, for one,
      // would replace the page otherwise).
      if (webkit_response_policy_decision_is_main_frame_main_resource(response_decision) &&
          (!uri || !is_app_uri(uri))) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
    }
    return FALSE;
  }
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (uri && std::string_view(uri).rfind("data:", 0) == 0)
      open_data_document(static_cast<MainWindow*>(self)->app_, uri);
    return nullptr;
  }

  App& app_;
  WindowConfig config_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  GObjectPtr<WebKitUserContentManager> content_manager_;
};

void MainWindow::create() {
  content_manager_.reset(webkit_user_content_manager_new());
  std::string app_pattern = std::string(kOrigin) + "/*";
  const char* allow[] = {app_pattern.c_str(), nullptr};
  std::string relay(bridge_relay());
  std::string world(kBridgeWorldName);
  WebKitUserScript* relay_script = webkit_user_script_new_for_world(
      relay.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      world.c_str(), allow, nullptr);
  webkit_user_content_manager_add_script(content_manager_.get(), relay_script);
  webkit_user_script_unref(relay_script);
  const std::string& library = app_.context().page_library;
  WebKitUserScript* library_script = webkit_user_script_new(
      library.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      allow, nullptr);
  webkit_user_content_manager_add_script(content_manager_.get(), library_script);
  webkit_user_script_unref(library_script);
  std::string handler(kBridgeHandlerName);
  webkit_user_content_manager_register_script_message_handler_with_reply(content_manager_.get(),
                                                                         handler.c_str(), world.c_str());
  std::string signal = "script-message-with-reply-received::" + handler;
  g_signal_connect(content_manager_.get(), signal.c_str(), G_CALLBACK(on_script_message), this);

  if (const char* probe = std::getenv("TESSAROUNE_STARTUP_PROBE"))
    add_startup_probe(content_manager_.get(), probe, allow);

  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_javascript(settings.get(), config_.javascript_enabled);
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app_.web_context(),
                                       "user-content-manager", content_manager_.get(), "settings",
                                       settings.get(), nullptr));
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create), this);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, config_.title.c_str());
  gtk_window_set_default_size(window, config_.width, config_.height);
  GdkGeometry geometry{};
  int hints = 0;
  if (config_.min_width || config_.min_height) {
    geometry.min_width = config_.min_width.value_or(0);
    geometry.min_height = config_.min_height.value_or(0);
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (config_.max_width || config_.max_height) {
    geometry.max_width = config_.max_width.value_or(G_MAXINT);
    geometry.max_height = config_.max_height.value_or(G_MAXINT);
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints) gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
  gtk_window_set_resizable(window, config_.resizable);
  gtk_window_set_deletable(window, config_.closable);
  gtk_window_set_decorated(window, config_.decorations);
  gtk_window_set_skip_taskbar_hint(window, config_.skip_taskbar);
  gtk_window_set_keep_above(window, config_.always_on_top);
  gtk_window_set_keep_below(window, config_.always_on_bottom);
  if (config_.visible_on_all_workspaces) gtk_window_stick(window);
  gtk_window_set_accept_focus(window, config_.focusable);
  gtk_window_set_focus_on_map(window, config_.focus);
  const Icon& icon = app_.context().default_window_icon;
  if (icon.width > 0 && icon.rgba.size() == static_cast<size_t>(icon.width * icon.height * 4)) {
    GBytesPtr pixels(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
    GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_bytes(pixels.get(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                           icon.width, icon.height, icon.width * 4));
    gtk_window_set_icon(window, pixbuf.get());
  }
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  if (config_.maximized) gtk_window_maximize(window);
  if (config_.fullscreen) gtk_window_fullscreen(window);

  webkit_web_view_load_uri(view_, page_uri(config_.url).c_str());
  if (config_.visible) {
    gtk_widget_show_all(window_);
    if (config_.focus) gtk_window_present(window);
  }
}

// ---------------------------------------------------------------------------

App::App(const Builder& builder, Context context)
    : context_(std::move(context)),
      command_handler_(builder.command_handler()),
      window_event_handlers_(builder.window_event_handlers()),
      dialogs_(builder.dialogs() ? builder.dialogs() : native_dialogs()) {}

Result<std::unique_ptr<App>> App::start(const Builder& builder, Context context) {
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    return err(std::string("impossible d'ouvrir l'affichage graphique") +
               (display && *display ? std::string(" « ") + display + " »" : std::string(" (DISPLAY non défini)")));
  }
  if (context.config.windows.empty()) return err("aucune fenêtre dans la configuration");
  std::unique_ptr<App> app(new App(builder, std::move(context)));
  app->create_web_context();
  for (const auto& config : app->context_.config.windows)
    app->windows_.push_back(std::make_unique<MainWindow>(*app, config));
  return app;
}

App::~App() {
  windows_.clear();
  if (web_context_) g_signal_handlers_disconnect_by_data(web_context_.get(), this);
}

Result<std::filesystem::path> App::local_data_dir() const {
  return resolve_local_data_dir(identifier(), std::getenv("XDG_DATA_HOME"), g_get_home_dir());
}

void App::create_web_context() {
  // The web view keeps its storage (the page's local storage among it) in the
  // application's data folder, so it outlives a run.
  GObjectPtr<WebKitWebsiteDataManager> manager;
  if (auto data = local_data_dir()) {
    std::string base = (*data / "webview").string();
    std::string cache = (std::filesystem::path(g_get_user_cache_dir()) / identifier() / "webview").string();
    manager.reset(WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER,
                                                           "base-data-directory", base.c_str(),
                                                           "base-cache-directory", cache.c_str(), nullptr)));
  } else {
    manager.reset(WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, nullptr)));
  }
  web_context_.reset(webkit_web_context_new_with_website_data_manager(manager.get()));
  webkit_web_context_set_cache_model(web_context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  std::string scheme(kScheme);
  webkit_web_context_register_uri_scheme(web_context_.get(), scheme.c_str(), serve_app_request, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  g_signal_connect(web_context_.get(), "download-started", G_CALLBACK(download_started), this);
}

GtkWindow* App::gtk_window(std::string_view label) const {
  for (const auto& window : windows_)
    if (window->label() == label) return window->gtk_window();
  return nullptr;
}

WebKitWebView* App::web_view(std::string_view label) const {
  for (const auto& window : windows_)
    if (window->label() == label) return window->web_view();
  return nullptr;
}

bool App::all_windows_closed() const { return windows_.empty(); }

void App::deliver_window_event(Window& window, WindowEvent& event) {
  for (const auto& handler : window_event_handlers_) handler(window, event);
}

void App::handle_command(GObjectPtr<JSCValue> message, WebKitScriptMessageReply* reply) {
  ReplyResponder responder(reply, jsc_value_get_context(message.get()));
  std::string command = js_string_property(message.get(), "command");
  GObjectPtr<JSCValue> args(jsc_value_object_get_property(message.get(), "args"));
  if (!args || !jsc_value_is_object(args.get()) || jsc_value_is_array(args.get()) ||
      jsc_value_is_null(args.get())) {
    responder.reject(arguments_not_object_error(command));
    return;
  }
  if (command.rfind("shell:", 0) == 0) {
    // The shell's own page commands need a grant; this shell defines none.
    responder.reject(shell_command_denied_error(command));
    return;
  }
  JscArgs arguments(args.get());
  CommandRequest request(command, arguments, responder, *this);
  bool handled = command_handler_ && command_handler_(request);
  if (!handled)
    responder.reject(not_found_error(command));
  else if (!responder.answered())
    responder.resolve_null();
}

void App::window_destroyed(MainWindow* window) {
  for (auto it = windows_.begin(); it != windows_.end(); ++it) {
    if (it->get() != window) continue;
    closed_windows_.push_back(std::move(*it));
    windows_.erase(it);
    break;
  }
  if (windows_.empty() && gtk_main_level() > 0) gtk_main_quit();
}

}  // namespace shell::gtk

namespace shell {

Result<void> Builder::run(Context context) {
  auto app = gtk::App::start(*this, std::move(context));
  if (!app) return err(app.error());
  gtk_main();
  return {};
}

}  // namespace shell
