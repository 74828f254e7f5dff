// The packaged application context: everything the shell needs to start the
// application, fixed at build time and only read once the shell owns it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/assets.h"

namespace shell {

struct Version {
  int major = 0;
  int minor = 0;
  int patch = 0;
  std::string text() const;  // "1.4.0"
};

// One window of the configuration, created when the application starts.
struct WindowConfig {
  std::string label;
  std::string url;  // page address inside the app origin, e.g. "index.html"
  std::string title;
  int width = 800;
  int height = 600;
  std::optional<int> min_width, min_height;
  std::optional<int> max_width, max_height;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool maximized = false;
  bool fullscreen = false;
  bool visible = true;
  bool focus = true;
  bool focusable = true;
  bool decorations = true;
  bool shadow = true;
  bool transparent = false;
  // "#RRGGBB": the window's and the web view's colour until the page paints.
  std::optional<std::string> background_color;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool skip_taskbar = false;
  bool content_protected = false;
  bool drag_drop_enabled = true;
  bool zoom_hotkeys_enabled = false;
  bool incognito = false;
  bool browser_extensions_enabled = false;
  bool use_https_scheme = false;
  bool javascript_enabled = true;
  bool autofill_enabled = true;
};

// The page's grant of the shell's own page commands ("shell:..." names).
struct Grant {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
  bool empty() const { return allow.empty() && deny.empty(); }
};

struct PackageInfo {
  std::string name;
  Version version;
  std::string authors;
  std::string description;
};

struct AppConfig {
  std::string product_name;
  Version version;
  std::string identifier;  // reverse-domain; also names the data folder
  std::vector<WindowConfig> windows;
  std::optional<std::string> content_security_policy;  // none: nothing added
  std::string frontend_dist;  // built UI folder, relative to the config folder
};

// RGBA pixels, row by row from the top.
struct Icon {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

struct Context {
  AppConfig config;
  EmbeddedAssets assets;
  Icon default_window_icon;
  PackageInfo package;
  Grant grant;
  // The shell's own page commands that a grant may allow (this shell has none).
  std::vector<std::string> shell_commands;
};

}  // namespace shell
