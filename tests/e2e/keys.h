// Key presses delivered to a window as the X server delivers them: the
// toolkit hands them to the window's focused widget (a dialog's button, the
// web view and, inside it, the page's focused field).
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "shell/gtk/gobject_ptr.h"

namespace e2e::keys {

inline void press(GtkWidget* window, guint keyval) {
  GdkDisplay* display = gtk_widget_get_display(window);
  GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
  std::unique_ptr<GdkKeymapKey, shell::gtk::Releaser<g_free>> keys;
  gint count = 0;
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, shell::gtk::out(keys), &count);
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window)));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.hardware_keycode = count > 0 ? static_cast<guint16>(keys.get()[0].keycode) : 0;
    gdk_event_set_device(event, keyboard);
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

// One key per character of a UTF-8 text; a line break is the Return key.
inline void type(GtkWidget* window, const std::string& text) {
  for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    press(window, c == '\n' ? GDK_KEY_Return : gdk_unicode_to_keyval(c));
  }
}

}  // namespace e2e::keys
