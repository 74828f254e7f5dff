/*
 * Checks a window's configuration before it is applied. A background colour must parse as a GDK
 * colour. Each option in the single unsupported list must keep the value a default-constructed
 * WindowConfig gives it. The first mismatch becomes an error that names the window, the option,
 * the value it must take and why.
 */
#include "shell/gtk/window_options.h"

#include <gtk/gtk.h>

#include <string>

namespace shell::gtk {

const std::vector<UnsupportedOption>& unsupported_window_options() {
  // Built once, on first use. Each entry pairs a configuration key with its WindowConfig field
  // through a member pointer.
  static const std::vector<UnsupportedOption> options{
      {"maximizable", &WindowConfig::maximizable, "GTK 3 ne sait pas retirer le bouton d'agrandissement"},
      {"minimizable", &WindowConfig::minimizable, "GTK 3 ne sait pas retirer le bouton de réduction"},
      {"shadow", &WindowConfig::shadow, "le cadre et son ombre sont ceux du gestionnaire de fenêtres"},
      {"contentProtected", &WindowConfig::content_protected, "X11 ne sait pas cacher une fenêtre aux captures d'écran"},
      {"dragDropEnabled", &WindowConfig::drag_drop_enabled,
       "le shell ne traite pas lui-même les fichiers déposés : ils vont à la page, qu'ils ne remplacent jamais"},
      {"zoomHotkeysEnabled", &WindowConfig::zoom_hotkeys_enabled, "WebKitGTK n'a pas de raccourcis de zoom"},
      {"browserExtensionsEnabled", &WindowConfig::browser_extensions_enabled, "WebKitGTK n'a pas d'extensions de navigateur"},
      {"useHttpsScheme", &WindowConfig::use_https_scheme, "la page n'est servie que sous app://localhost"},
      {"autofillEnabled", &WindowConfig::autofill_enabled, "WebKitGTK n'a pas de remplissage automatique à couper"},
  };
  return options;
}

Result<void> check_window_options(const WindowConfig& window) {
  GdkRGBA color;
  if (window.background_color && !gdk_rgba_parse(&color, window.background_color->c_str()))
    return err("option de fenêtre illisible: « backgroundColor » de la fenêtre « " + window.label + " » vaut « " +
               *window.background_color + " », une couleur comme « #2C2C2C » est attendue");
  // One default-constructed WindowConfig serves as the reference for every check.
  static const WindowConfig defaults;
  for (const auto& option : unsupported_window_options()) {
    // For example, when the default maximizable is true and a window sets it to false, the check
    // fails and the error says it must be true.
    if (window.*option.member == defaults.*option.member) continue;
    return err("option de fenêtre non prise en charge: « " + std::string(option.key) + " » de la fenêtre « " +
               window.label + " » doit valoir " + (defaults.*option.member ? "true" : "false") + " (" +
               std::string(option.why) + ")");
  }
  return {};
}

}  // namespace shell::gtk
