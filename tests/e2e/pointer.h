// Clicks delivered to a web view as the pointer delivers them: the toolkit
// hands the motion, the press and the release to the view, and the page sees
// a person's click at that point.
#pragma once

#include <gtk/gtk.h>

namespace e2e::pointer {

// A press and release of the first button at a point of the view, in the view's pixels.
inline void click_at(GtkWidget* view, double x, double y) {
  GdkDevice* device = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(view)));
  for (GdkEventType type : {GDK_MOTION_NOTIFY, GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    if (type == GDK_MOTION_NOTIFY) {
      event->motion.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
      event->motion.send_event = TRUE;
      event->motion.x = x;
      event->motion.y = y;
    } else {
      event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
      event->button.send_event = TRUE;
      event->button.x = x;
      event->button.y = y;
      event->button.button = 1;
      event->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
    }
    gdk_event_set_device(event, device);
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

}  // namespace e2e::pointer
