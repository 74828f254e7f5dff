// The window options that the GTK back end cannot honour: a configuration
// that changes one of them is refused before any window opens.
#include "shell/gtk/window_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "config/app_config.h"
#include "config/embedded_files.h"
#include "config/packaged_config.h"
#include "shell/gtk/gtk_app.h"

namespace {

using shell::WindowConfig;

WindowConfig main_window() {
  WindowConfig window;
  window.label = "main";
  return window;
}

TEST(WindowOptions, EachOptionTheBackEndCannotHonourIsRefusedUnlessDefault) {
  struct Case {
    const char* change;
    std::function<void(WindowConfig&)> apply;
    const char* refusal;  // start of the error; nullptr: accepted
  } cases[] = {
      {"nothing", [](WindowConfig&) {}, nullptr},
      {"maximizable", [](WindowConfig& w) { w.maximizable = false; },
       "option de fenêtre non prise en charge: « maximizable » de la fenêtre « main » doit valoir true ("},
      {"minimizable", [](WindowConfig& w) { w.minimizable = false; },
       "option de fenêtre non prise en charge: « minimizable » de la fenêtre « main » doit valoir true ("},
      {"shadow", [](WindowConfig& w) { w.shadow = false; },
       "option de fenêtre non prise en charge: « shadow » de la fenêtre « main » doit valoir true ("},
      {"contentProtected", [](WindowConfig& w) { w.content_protected = true; },
       "option de fenêtre non prise en charge: « contentProtected » de la fenêtre « main » doit valoir false ("},
      {"dragDropEnabled", [](WindowConfig& w) { w.drag_drop_enabled = false; },
       "option de fenêtre non prise en charge: « dragDropEnabled » de la fenêtre « main » doit valoir true ("},
      {"zoomHotkeysEnabled", [](WindowConfig& w) { w.zoom_hotkeys_enabled = true; },
       "option de fenêtre non prise en charge: « zoomHotkeysEnabled » de la fenêtre « main » doit valoir false ("},
      {"browserExtensionsEnabled", [](WindowConfig& w) { w.browser_extensions_enabled = true; },
       "option de fenêtre non prise en charge: « browserExtensionsEnabled » de la fenêtre « main » doit valoir false ("},
      {"useHttpsScheme", [](WindowConfig& w) { w.use_https_scheme = true; },
       "option de fenêtre non prise en charge: « useHttpsScheme » de la fenêtre « main » doit valoir false ("},
      {"autofillEnabled", [](WindowConfig& w) { w.autofill_enabled = false; },
       "option de fenêtre non prise en charge: « autofillEnabled » de la fenêtre « main » doit valoir true ("},
      // Options the back end applies take any value.
      {"applied options", [](WindowConfig& w) {
         w.resizable = w.closable = w.visible = w.focus = w.focusable = w.decorations = w.javascript_enabled = false;
         w.maximized = w.fullscreen = w.transparent = w.always_on_top = w.always_on_bottom = true;
         w.visible_on_all_workspaces = w.skip_taskbar = w.incognito = true;
         w.max_width = 1600;
         w.max_height = 1000;
       }, nullptr},
  };
  for (const auto& c : cases) {
    WindowConfig window = main_window();
    c.apply(window);
    auto checked = shell::gtk::check_window_options(window);
    if (!c.refusal) {
      EXPECT_TRUE(checked.ok()) << c.change << ": " << checked.error();
      continue;
    }
    ASSERT_FALSE(checked.ok()) << c.change;
    EXPECT_EQ(checked.error().rfind(c.refusal, 0), 0u) << checked.error();
    EXPECT_EQ(checked.error().back(), ')') << checked.error();
  }
}

TEST(WindowOptions, EveryListedOptionIsOneOfTheCasesAbove) {
  std::vector<std::string> keys;
  for (const auto& option : shell::gtk::unsupported_window_options()) keys.emplace_back(option.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"maximizable", "minimizable", "shadow", "contentProtected",
                                            "dragDropEnabled", "zoomHotkeysEnabled", "browserExtensionsEnabled",
                                            "useHttpsScheme", "autofillEnabled"}));
}

TEST(WindowOptions, ThePackagedWindowPassesAndARefusedOneStopsTheStartBeforeAnyDisplay) {
  for (const auto& window : config::windows()) EXPECT_TRUE(shell::gtk::check_window_options(window).ok());

  shell::Context context = config::build_packaged_config(config::embedded_ui_files());
  context.config.windows.front().shadow = false;
  auto started = shell::gtk::App::start(shell::Builder(), std::move(context));
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error().rfind("option de fenêtre non prise en charge: « shadow »", 0), 0u) << started.error();
}

}  // namespace
