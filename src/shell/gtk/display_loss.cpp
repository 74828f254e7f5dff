#include "shell/gtk/display_loss.h"

#include <fcntl.h>
#include <gdk/gdkx.h>
#include <unistd.h>

namespace shell::gtk {
namespace {

// Xlib calls this first; it returns, and Xlib goes on to the exit handler.
int on_io_error(Display*) { return 0; }

// The dead connection's socket stays readable for good (its end is there to
// read), and GDK still polls it: the loop would spin at full speed while
// the page saves. Its number is given a pipe's end instead, which never is
// (the other end is kept open: the process ends soon anyway).
void quiet(Display* display) {
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return;
  dup3(pipe_ends[0], ConnectionNumber(display), O_CLOEXEC);
  close(pipe_ends[0]);
}

}  // namespace

DisplayLossWatch::DisplayLossWatch(GdkDisplay* display, std::function<void()> lost) : lost_(std::move(lost)) {
  if (!display || !GDK_IS_X11_DISPLAY(display)) return;
  display_ = GDK_DISPLAY_XDISPLAY(display);
  former_handler_ = XSetIOErrorHandler(on_io_error);
  // Where Xlib would end the process: the handler returns instead (libX11
  // 1.7 and later allow it), the display stays dead, and the loop goes on.
  XSetIOErrorExitHandler(display_, on_exit, this);
}

DisplayLossWatch::~DisplayLossWatch() {
  if (!display_) return;
  XSetIOErrorExitHandler(display_, nullptr, nullptr);  // Xlib's own
  XSetIOErrorHandler(former_handler_);
}

void DisplayLossWatch::on_exit(Display* display, void* self) {
  auto* watch = static_cast<DisplayLossWatch*>(self);
  if (watch->noticed_) return;
  watch->noticed_ = true;
  quiet(display);
  watch->lost_();
}

}  // namespace shell::gtk
