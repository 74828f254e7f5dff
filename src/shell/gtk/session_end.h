// The end of the session: SIGTERM, SIGHUP or SIGINT (a logout, a shutdown,
// Ctrl+C in a terminal) and the loss of the display ask the application to
// end the way a close does, the page's saves written first; without this a
// signal ended the process at once, and GDK ends it at once when the display
// goes, before the page's last save is in. A kill (SIGKILL) or a power cut
// cannot be told, and still loses the save on its way.
#pragma once

#include <gdk/gdk.h>

#include <functional>
#include <memory>
#include <vector>

#include "shell/gtk/display_loss.h"
#include "shell/shell.h"

namespace shell::gtk {

// Watches the signals and the display from the construction on: `end` runs
// once, on the main loop, at the first of them. The signals' former
// handling and the display's are put back on destruction.
class SessionEndWatch {
 public:
  SessionEndWatch(GdkDisplay* display, std::function<void()> end);
  ~SessionEndWatch();
  SessionEndWatch(const SessionEndWatch&) = delete;
  SessionEndWatch& operator=(const SessionEndWatch&) = delete;

  // Internal, for the handlers: a signal came, or the display's connection broke.
  void request_end();

 private:
  std::function<void()> end_;
  bool ended_ = false;
  std::vector<guint> signal_sources_;
  guint pending_end_ = 0;
  DisplayLossWatch display_;
};

// The application's dialogs, which stop asking once the session ends: a
// dialog asked for from then on answers as cancelled without showing, and
// the open ones are answered so (an open box would hold the end for as long
// as nobody answers it, and none can show without a display).
class SessionDialogs : public Dialogs {
 public:
  explicit SessionDialogs(std::shared_ptr<Dialogs> shown) : shown_(std::move(shown)) {}

  void end();

  std::optional<std::filesystem::path> save_file(const FileDialogOptions& options) override;
  std::optional<std::filesystem::path> open_file(const FileDialogOptions& options) override;
  MessageAnswer message(const std::string& title, const std::string& text, MessageButtons buttons) override;
  void open_external(const std::filesystem::path& file) override;

 private:
  std::shared_ptr<Dialogs> shown_;
  bool ended_ = false;
};

}  // namespace shell::gtk
