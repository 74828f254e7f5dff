#include "shell/gtk/main_window.h"

#include <memory>
#include <utility>

#include "shell/gtk/bridge.h"
#include "shell/gtk/data_documents.h"
#include "shell/gtk/file_fields.h"
#include "shell/gtk/gtk_app.h"
#include "shell/gtk/navigation.h"
#include "shell/gtk/startup_probe.h"

namespace shell::gtk {
namespace {

void set_size_limits(GtkWindow* window, const WindowConfig& config) {
  GdkGeometry geometry{};
  int hints = 0;
  if (config.min_width || config.min_height) {
    geometry.min_width = config.min_width.value_or(0);
    geometry.min_height = config.min_height.value_or(0);
    hints |= GDK_HINT_MIN_SIZE;
  }
  if (config.max_width || config.max_height) {
    geometry.max_width = config.max_width.value_or(G_MAXINT);
    geometry.max_height = config.max_height.value_or(G_MAXINT);
    hints |= GDK_HINT_MAX_SIZE;
  }
  if (hints) gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
}

void set_icon(GtkWindow* window, const Icon& icon) {
  if (icon.width <= 0 || icon.rgba.size() != static_cast<size_t>(icon.width * icon.height * 4)) return;
  GBytesPtr pixels(g_bytes_new(icon.rgba.data(), icon.rgba.size()));
  GObjectPtr<GdkPixbuf> pixbuf(gdk_pixbuf_new_from_bytes(pixels.get(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width,
                                                         icon.height, icon.width * 4));
  gtk_window_set_icon(window, pixbuf.get());
}

// A transparent window needs a visual with alpha (a compositing screen) and
// a web view that paints no background of its own.
void make_transparent(GtkWidget* window, WebKitWebView* view) {
  if (GdkVisual* visual = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window)))
    gtk_widget_set_visual(window, visual);
  gtk_widget_set_app_paintable(window, TRUE);
  const GdkRGBA clear{0, 0, 0, 0};
  webkit_web_view_set_background_color(view, &clear);
}

// Until the page paints, the window shows its own background and then the
// web view's: both take the page's colour, so no light frame flashes.
void paint_background(GtkWidget* window, WebKitWebView* view, const std::string& color) {
  GdkRGBA rgba;
  if (!gdk_rgba_parse(&rgba, color.c_str())) return;  // refused before any window opens
  webkit_web_view_set_background_color(view, &rgba);
  GObjectPtr<GtkCssProvider> css(gtk_css_provider_new());
  const std::string rule = "window { background-color: " + color + "; }";
  gtk_css_provider_load_from_data(css.get(), rule.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(window), GTK_STYLE_PROVIDER(css.get()),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

MainWindow::MainWindow(App& app, const WindowConfig& config)
    : app_(app), config_(config), queries_([this](std::function<void()> call) { app_.calls().submit(std::move(call)); }) {
  create_view();
  create_window();
  webkit_web_view_load_uri(view_, page_uri(config_.url).c_str());
  if (config_.visible) {
    gtk_widget_show_all(window_);
    if (config_.focus) gtk_window_present(GTK_WINDOW(window_));
  }
}

MainWindow::~MainWindow() { destroy_now(); }

AppHandle& MainWindow::app() { return app_; }

Result<void> MainWindow::close() {
  if (!window_) return err("fenêtre déjà fermée");
  gtk_window_close(GTK_WINDOW(window_));  // raises a new close request from the loop
  return {};
}

void MainWindow::ask_page(const std::string& function, std::chrono::milliseconds silence,
                          std::function<void(Result<std::string>)> done) {
  if (view_ && window_) queries_.ask(view_, function, silence, std::move(done));
}

void MainWindow::create_view() {
  content_manager_.reset(webkit_user_content_manager_new());
  // The view follows a data: link itself (open_data_documents_outside, below): the page may rely on it.
  install_bridge(content_manager_.get());
  g_signal_connect(content_manager_.get(), bridge_message_signal().c_str(), G_CALLBACK(on_script_message), this);
  add_startup_probe_if_asked(content_manager_.get());

  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  webkit_settings_set_enable_javascript(settings.get(), config_.javascript_enabled);
  webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
  // The page paints on the processor: with software OpenGL (no GPU driver, a
  // virtual machine) the first frame of the sign-in screen took seconds of
  // shader compiling, and every later frame cost more than it does here.
  webkit_settings_set_hardware_acceleration_policy(settings.get(), WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app_.web_context(), "user-content-manager",
                                       content_manager_.get(), "settings", settings.get(), "is-ephemeral",
                                       config_.incognito, nullptr));
  keep_on_app_origin(view_);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  open_data_documents_outside(view_, app_.documents());
  choose_field_files_in_documents(view_, app_.calls());
}

void MainWindow::create_window() {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(window_);
  gtk_window_set_title(window, config_.title.c_str());
  gtk_window_set_default_size(window, config_.width, config_.height);
  set_size_limits(window, config_);
  gtk_window_set_resizable(window, config_.resizable);
  gtk_window_set_deletable(window, config_.closable);
  gtk_window_set_decorated(window, config_.decorations);
  gtk_window_set_skip_taskbar_hint(window, config_.skip_taskbar);
  gtk_window_set_keep_above(window, config_.always_on_top);
  gtk_window_set_keep_below(window, config_.always_on_bottom);
  if (config_.visible_on_all_workspaces) gtk_window_stick(window);
  gtk_window_set_accept_focus(window, config_.focusable);
  gtk_window_set_focus_on_map(window, config_.focus);
  if (config_.transparent) make_transparent(window_, view_);
  else if (config_.background_color) paint_background(window_, view_, *config_.background_color);
  set_icon(window, app_.context().default_window_icon);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  if (config_.maximized) gtk_window_maximize(window);
  if (config_.fullscreen) gtk_window_fullscreen(window);
}

void MainWindow::destroy_now() {
  queries_.drop_all();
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
bool MainWindow::close_requested() {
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

void MainWindow::deferred_close_request() { deliver_closing(WindowEvent::Kind::CloseRequested); }

void MainWindow::session_ends() {
  app_.calls().submit([this] { deliver_closing(WindowEvent::Kind::EndOfSession); });
}

// A close request or an end of session, in the queue of host calls: the
// window goes unless a handler holds it.
void MainWindow::deliver_closing(WindowEvent::Kind kind) {
  if (!window_) return;
  WindowEvent event(kind);
  app_.deliver_window_event(*this, event);
  if (!event.close_prevented() && window_) gtk_widget_destroy(window_);
}

void MainWindow::simple_event(WindowEvent::Kind kind) {
  app_.calls().submit([this, kind] {
    WindowEvent event(kind);
    app_.deliver_window_event(*this, event);
  });
}

gboolean MainWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  return static_cast<MainWindow*>(self)->close_requested();
}

void MainWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  self->queries_.drop_all();
  g_signal_handlers_disconnect_by_data(self->content_manager_.get(), self);
  g_signal_handlers_disconnect_by_data(self->view_, self);
  self->window_ = nullptr;
  self->view_ = nullptr;
  self->simple_event(WindowEvent::Kind::Destroyed);
  self->app_.window_destroyed(self);
}

void MainWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event == WEBKIT_LOAD_STARTED) static_cast<MainWindow*>(self)->app_.page_started();
}

gboolean MainWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<MainWindow*>(self)->simple_event(WindowEvent::Kind::Focused);
  return FALSE;
}

gboolean MainWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<MainWindow*>(self)->simple_event(WindowEvent::Kind::Unfocused);
  return FALSE;
}

// The call runs through the app's queue, after any host call still running;
// it holds the app, not this window, which may have gone by then.
gboolean MainWindow::on_script_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                       gpointer self) {
  App* app = &static_cast<MainWindow*>(self)->app_;
  auto call = std::make_shared<std::pair<GObjectPtr<JSCValue>, ScriptReplyPtr>>(
      JSC_VALUE(g_object_ref(message)), webkit_script_message_reply_ref(reply));
  app->calls().submit([app, call] { app->handle_command(std::move(call->first), std::move(call->second)); });
  return TRUE;
}

}  // namespace shell::gtk
