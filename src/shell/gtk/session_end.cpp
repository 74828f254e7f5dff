#include "shell/gtk/session_end.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>

namespace shell::gtk {
namespace {

gboolean on_signal(gpointer watch) {
  static_cast<SessionEndWatch*>(watch)->request_end();
  return G_SOURCE_CONTINUE;  // a second signal changes nothing: the end runs
}

}  // namespace

SessionEndWatch::SessionEndWatch(GdkDisplay* display, std::function<void()> end)
    : end_(std::move(end)), display_(display, [this] { request_end(); }) {
  // GLib's signal sources: the handler only notes the signal, the source
  // runs on the loop (nothing of this may run in the handler itself).
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) signal_sources_.push_back(g_unix_signal_add(signal, on_signal, this));
}

SessionEndWatch::~SessionEndWatch() {
  for (guint source : signal_sources_) g_source_remove(source);  // the signals' default action again
  if (pending_end_) g_source_remove(pending_end_);
}

void SessionEndWatch::request_end() {
  if (ended_) return;
  ended_ = true;
  // Called from inside Xlib (or a signal's source): the end itself runs
  // from the loop, outside whatever was under way.
  pending_end_ = g_idle_add(
      [](gpointer watch) {
        auto* self = static_cast<SessionEndWatch*>(watch);
        self->pending_end_ = 0;
        self->end_();
        return G_SOURCE_REMOVE;
      },
      this);
}

void SessionDialogs::end() {
  ended_ = true;
  // Every open dialog runs its own loop (gtk_dialog_run): answered as closed,
  // it returns, and with it the command or the guard that asked.
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next)
    if (GTK_IS_DIALOG(item->data)) gtk_dialog_response(GTK_DIALOG(item->data), GTK_RESPONSE_DELETE_EVENT);
  g_list_free(windows);
}

std::optional<std::filesystem::path> SessionDialogs::save_file(const FileDialogOptions& options) {
  if (ended_) return std::nullopt;
  return shown_->save_file(options);
}

std::optional<std::filesystem::path> SessionDialogs::open_file(const FileDialogOptions& options) {
  if (ended_) return std::nullopt;
  return shown_->open_file(options);
}

MessageAnswer SessionDialogs::message(const std::string& title, const std::string& text, MessageButtons buttons) {
  if (ended_) return MessageAnswer::Cancel;
  return shown_->message(title, text, buttons);
}

void SessionDialogs::open_external(const std::filesystem::path& file) {
  if (!ended_) shown_->open_external(file);
}

}  // namespace shell::gtk
