// What the X server shows of the real window, read back from the screen.
// The windows of the tests that run side by side all stand at the same place
// of their one X server, so a test that reads the screen runs alone
// (CMakeLists.txt: the *_screen_e2e_test.cpp files).
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "config/embedded_files.h"
#include "config/packaged_config.h"
#include "e2e/harness.h"

namespace {

using namespace std::chrono_literals;

// From its first frame until the page has painted, the window is the page's
// dark colour (a light frame flashed for seconds at every start).
TEST(FirstFrameScreen, ShowsThePagesColourFromTheFirstFrame) {
  e2e::Harness harness;
  auto started = shell::gtk::App::start(harness.builder(), config::build_packaged_config(config::embedded_ui_files()));
  ASSERT_TRUE(started.ok()) << started.error();
  auto app = std::move(started).value();
  GtkWidget* window = GTK_WIDGET(app->gtk_window());
  bool drawn = false;
  g_signal_connect_after(window, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer drawn) {
                           *static_cast<bool*>(drawn) = true;
                           return FALSE;
                         }),
                         &drawn);
  // Every frame from the first one until the page has loaded, corner and middle.
  std::set<std::string> seen;
  std::string first_frame;
  harness.pump_until(
      [&] {
        GdkWindow* surface = gtk_widget_get_window(window);
        if (!drawn || !surface) return false;
        const int width = gdk_window_get_width(surface), height = gdk_window_get_height(surface);
        for (const auto& [x, y] : {std::pair{4, 4}, std::pair{width / 2, height / 2}}) {
          GdkPixbuf* pixel = gdk_pixbuf_get_from_window(surface, x, y, 1, 1);
          if (!pixel) continue;
          const guchar* rgb = gdk_pixbuf_get_pixels(pixel);
          char hex[8];
          std::snprintf(hex, sizeof hex, "#%02X%02X%02X", rgb[0], rgb[1], rgb[2]);
          g_object_unref(pixel);
          if (first_frame.empty()) first_frame = hex;
          if (x == 4) seen.insert(hex);
        }
        return !webkit_web_view_is_loading(app->web_view());
      },
      15s);
  EXPECT_EQ(first_frame, "#2C2C2C");
  EXPECT_EQ(seen, std::set<std::string>{"#2C2C2C"});
  GdkRGBA background{};
  webkit_web_view_get_background_color(app->web_view(), &background);
  EXPECT_NEAR(background.red * 255, 0x2C, 0.5);
  EXPECT_EQ(background.alpha, 1.0);
}

}  // namespace
