// The real window with the real embedded UI.
#include <gtest/gtest.h>

#include "e2e/harness.h"

namespace {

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
}

TEST(WindowE2e, CannotBeMadeSmallerThanItsMinimumAndHasNoMaximum) {
  e2e::Harness app;
  app.start();
  struct Case {
    int width, height, expected_width, expected_height;
  } cases[] = {{800, 500, 1100, 700}, {1000, 900, 1100, 900}, {1900, 1060, 1900, 1060}};
  for (const auto& c : cases) {
    gtk_window_resize(app.window(), c.width, c.height);
    int width = 0, height = 0;
    app.pump_until([&] {
      gtk_window_get_size(app.window(), &width, &height);
      return width == c.expected_width && height == c.expected_height;
    }, std::chrono::seconds(2));
    EXPECT_EQ(width, c.expected_width) << c.width << "x" << c.height;
    EXPECT_EQ(height, c.expected_height) << c.width << "x" << c.height;
  }
  EXPECT_TRUE(gtk_window_get_resizable(app.window()));
}

}  // namespace
