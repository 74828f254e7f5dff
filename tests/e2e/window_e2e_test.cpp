// The real window with the real embedded UI.
#include <gtest/gtest.h>

#include <string>

#include "config/embedded_files.h"
#include "config/packaged_config.h"
#include "e2e/harness.h"

namespace {

using namespace std::chrono_literals;

TEST(WindowE2e, OpensMainAtItsSizeWithTitleAndShowsThePage) {
  e2e::Harness app;
  app.start();
  int width = 0, height = 0;
  gtk_window_get_size(app.window(), &width, &height);
  EXPECT_EQ(width, 1280);
  EXPECT_EQ(height, 800);
  EXPECT_STREQ(gtk_window_get_title(app.window()), "Tessaroune Offline - Gestion Cabinet Médical et Stock");
  EXPECT_EQ(*app.js("return location.origin + location.pathname;"), "app://localhost/");
  EXPECT_TRUE(app.wait_for("document.querySelector('#root')?.childElementCount > 0"));
  EXPECT_EQ(*app.js("return innerWidth + 'x' + innerHeight;"), "1280x800");

  GdkPixbuf* icon = gtk_window_get_icon(app.window());
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(icon), 16);
  EXPECT_EQ(gdk_pixbuf_get_height(icon), 16);
  EXPECT_FALSE(webkit_web_view_is_ephemeral(app.view()));
}

// The packaged window keeps the defaults; a configuration that changes the
// options the back end applies gets a window that shows them.
TEST(WindowE2e, AppliesTheWindowOptionsAndTheContentPolicyOfTheConfiguration) {
  const std::string policy = "frame-ancestors 'none'";
  // Kept in one variable so the header the page later fetches is compared with exactly what was
  // configured.
  e2e::Harness app;
  // The callback edits the context's configuration before the window is built, so the window and
  // the view show these options instead of the packaged defaults.
  app.start([&](shell::Context& context) {
    // Only the first window of the configuration is changed, and the harness's window is checked
    // as that one.
    shell::WindowConfig& w = context.config.windows.front();
    w.title = "Autre titre";
    // Each option is read back below through its GTK getter: closable as deletable, decorations as
    // decorated, focusable as accept-focus.
    w.resizable = w.closable = w.decorations = w.focusable = false;
    w.skip_taskbar = w.transparent = w.incognito = true;
    context.config.content_security_policy = policy;
  });
  GtkWindow* window = app.window();
  EXPECT_STREQ(gtk_window_get_title(window), "Autre titre");
  EXPECT_FALSE(gtk_window_get_resizable(window));
  EXPECT_FALSE(gtk_window_get_deletable(window));
  EXPECT_FALSE(gtk_window_get_decorated(window));
  EXPECT_FALSE(gtk_window_get_accept_focus(window));
  EXPECT_TRUE(gtk_window_get_skip_taskbar_hint(window));
  // Incognito shows in the view as ephemeral, where the first test, without it, sees a view that
  // is not.
  EXPECT_TRUE(webkit_web_view_is_ephemeral(app.view()));
  GdkRGBA background{};
  webkit_web_view_get_background_color(app.view(), &background);
  // Transparent shows as a view background whose alpha is 0.
  EXPECT_EQ(background.alpha, 0.0);
  // A screen without an alpha visual (no compositing) keeps the plain one.
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_window_get_screen(window))) {
    EXPECT_EQ(gtk_widget_get_visual(GTK_WIDGET(window)), rgba);
  }
  // The header comes from a real fetch of the root through the page, so it checks what the back
  // end serves, not the configuration object.
  auto header = app.js("return String((await fetch('/')).headers.get('content-security-policy'));");
  EXPECT_EQ(header.ok() ? *header : header.error(), policy);
}

// Three sizes: 800x500 is raised to 1100x700 on both sides, 1000x900 only on width to 1100x900,
// and 1900x1060 is kept, so there is a minimum and no maximum.
TEST(WindowE2e, CannotBeMadeSmallerThanItsMinimumAndHasNoMaximum) {
  e2e::Harness app;
  app.start();
  struct Case {
    int width, height, expected_width, expected_height;
  } cases[] = {{800, 500, 1100, 700}, {1000, 900, 1100, 900}, {1900, 1060, 1900, 1060}};
  for (const auto& c : cases) {
    gtk_window_resize(app.window(), c.width, c.height);
    int width = 0, height = 0;
    // Resizing goes through the window system and settles later; pumping up to 2 seconds lets it
    // finish, and on timeout the last size read is what the expectations report.
    app.pump_until([&] {
      gtk_window_get_size(app.window(), &width, &height);
      return width == c.expected_width && height == c.expected_height;
    }, std::chrono::seconds(2));
    EXPECT_EQ(width, c.expected_width) << c.width << "x" << c.height;
    EXPECT_EQ(height, c.expected_height) << c.width << "x" << c.height;
  }
  // The window is still resizable after being clamped.
  EXPECT_TRUE(gtk_window_get_resizable(app.window()));
}

}  // namespace
