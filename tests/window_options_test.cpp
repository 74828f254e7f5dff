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

// Builds the default window that every case starts from; its label "main" is the window name each
// expected message quotes.
WindowConfig main_window() {
  WindowConfig window;
  window.label = "main";
  return window;
}

// Each case moves one option off its default and expects a refusal whose message starts with the
// French prefix naming the key and the value required, and ends with ')'. Cases with a null key
// expect acceptance, including one that changes many options at once.
TEST(WindowOptions, EachOptionTheBackEndCannotHonourIsRefusedUnlessDefault) {
  struct Case {
    const char* key;  // the option changed; nullptr: the window is accepted
    std::function<void(WindowConfig&)> apply;
    const char* required;  // the value the refusal asks for
  } cases[] = {
      {nullptr, [](WindowConfig&) {}, ""},
      {"maximizable", [](WindowConfig& w) { w.maximizable = false; }, "true"},
      {"minimizable", [](WindowConfig& w) { w.minimizable = false; }, "true"},
      {"shadow", [](WindowConfig& w) { w.shadow = false; }, "true"},
      {"contentProtected", [](WindowConfig& w) { w.content_protected = true; }, "false"},
      {"dragDropEnabled", [](WindowConfig& w) { w.drag_drop_enabled = false; }, "true"},
      {"zoomHotkeysEnabled", [](WindowConfig& w) { w.zoom_hotkeys_enabled = true; }, "false"},
      {"browserExtensionsEnabled", [](WindowConfig& w) { w.browser_extensions_enabled = true; }, "false"},
      {"useHttpsScheme", [](WindowConfig& w) { w.use_https_scheme = true; }, "false"},
      {"autofillEnabled", [](WindowConfig& w) { w.autofill_enabled = false; }, "true"},
      // Options the back end applies take any value.
      {nullptr, [](WindowConfig& w) {
         // These fields all leave their defaults together to show that none of them causes a
         // refusal; the maximum size of 1600 by 1000 passes as well.
         w.resizable = w.closable = w.visible = w.focus = w.focusable = w.decorations = w.javascript_enabled = false;
         w.maximized = w.fullscreen = w.transparent = w.always_on_top = w.always_on_bottom = true;
         w.visible_on_all_workspaces = w.skip_taskbar = w.incognito = true;
         w.max_width = 1600;
         w.max_height = 1000;
       }, ""},
  };
  for (const auto& c : cases) {
    // A fresh window for each case, so one case's change never carries into the next.
    WindowConfig window = main_window();
    c.apply(window);
    auto checked = shell::gtk::check_window_options(window);
    if (!c.key) {
      EXPECT_TRUE(checked.ok()) << checked.error();
      continue;
    }
    ASSERT_FALSE(checked.ok()) << c.key;
    const std::string refusal = std::string("option de fenêtre non prise en charge: « ") + c.key +
                                " » de la fenêtre « main » doit valoir " + c.required + " (";
    // rfind from position 0 can only match at the start, so this checks that the message begins
    // with the refusal text. The part between "(" and the closing ")" is not compared.
    EXPECT_EQ(checked.error().rfind(refusal, 0), 0u) << checked.error();
    EXPECT_EQ(checked.error().back(), ')') << checked.error();
  }
}

// Six-digit hex, three-digit hex and rgb() forms are accepted. An empty string, five hex digits or
// a word are refused, with the exact message quoting the value as given.
TEST(WindowOptions, ABackgroundColourMustBeAColour) {
  for (const char* color : {"#2C2C2C", "#fff", "rgb(44,44,44)"}) {
    WindowConfig window = main_window();
    window.background_color = color;
    EXPECT_TRUE(shell::gtk::check_window_options(window).ok()) << color;
  }
  for (const char* color : {"", "#2C2C2", "sombre"}) {
    WindowConfig window = main_window();
    window.background_color = color;
    auto checked = shell::gtk::check_window_options(window);
    ASSERT_FALSE(checked.ok()) << color;
    EXPECT_EQ(checked.error(), std::string("option de fenêtre illisible: « backgroundColor » de la fenêtre « main » vaut « ") +
                                   color + " », une couleur comme « #2C2C2C » est attendue");
  }
}

TEST(WindowOptions, EveryListedOptionIsOneOfTheCasesAbove) {
  std::vector<std::string> keys;
  for (const auto& option : shell::gtk::unsupported_window_options()) keys.emplace_back(option.key);
  // The order must match exactly, so adding an option to the back end's list also needs a new case
  // in the first test.
  EXPECT_EQ(keys, (std::vector<std::string>{"maximizable", "minimizable", "shadow", "contentProtected",
                                            "dragDropEnabled", "zoomHotkeysEnabled", "browserExtensionsEnabled",
                                            "useHttpsScheme", "autofillEnabled"}));
}

// Every packaged window must pass. Then turning shadow off on the first one makes App::start
// return the shadow refusal, so start runs the same check.
TEST(WindowOptions, ThePackagedWindowPassesAndARefusedOneStopsTheStartBeforeAnyDisplay) {
  for (const auto& window : config::windows()) EXPECT_TRUE(shell::gtk::check_window_options(window).ok());

  shell::Context context = config::build_packaged_config(config::embedded_ui_files());
  // front() relies on the packaged configuration holding at least one window.
  context.config.windows.front().shadow = false;
  auto started = shell::gtk::App::start(shell::Builder(), std::move(context));
  ASSERT_FALSE(started.ok());
  EXPECT_EQ(started.error().rfind("option de fenêtre non prise en charge: « shadow »", 0), 0u) << started.error();
}

}  // namespace
