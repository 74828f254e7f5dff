// Keeps a process going when its X display's connection breaks. GDK's own
// handler ends the process there and then (_exit(1)), and Xlib's would too;
// the host and its web process must first hand the page's saves over, which
// go over their own sockets. Used by both (the web process's through
// web_extension.cpp). A display that is not X11's keeps GDK's handling.
#pragma once

#include <gdk/gdk.h>

#include <functional>

struct _XDisplay;  // Xlib's Display, whose header defines too much to be included here

namespace shell::gtk {

class DisplayLossWatch {
 public:
  // `lost` runs once, from inside Xlib, when the connection breaks: it may
  // only take note (schedule what must follow on the loop).
  DisplayLossWatch(GdkDisplay* display, std::function<void()> lost);
  ~DisplayLossWatch();  // GDK's handling again
  DisplayLossWatch(const DisplayLossWatch&) = delete;
  DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;

 private:
  static void on_exit(_XDisplay* display, void* self);

  std::function<void()> lost_;
  bool noticed_ = false;
  _XDisplay* display_ = nullptr;
  int (*former_handler_)(_XDisplay*) = nullptr;
};

}  // namespace shell::gtk
