// Close requests: held by the window-event handler, re-raised by the window's close.
#include <gtest/gtest.h>

#include "e2e/harness.h"

namespace {

TEST(CloseE2e, AHeldCloseKeepsTheWindowUntilTheHandlerClosesIt) {
  e2e::Harness app;
  int requests = 0;
  shell::Window* held = nullptr;
  app.without_production_handlers();
  app.builder().on_window_event([&](shell::Window& window, shell::WindowEvent& event) {
    if (!event.is_close_request()) return;
    ++requests;
    if (requests == 1) {
      event.prevent_close();
      held = &window;
    }
  });
  app.start();
  app.request_close();
  app.pump(std::chrono::milliseconds(300));
  ASSERT_EQ(requests, 1);
  ASSERT_NE(app.window(), nullptr) << "the held close let the window go";
  EXPECT_EQ(held->label(), "main");
  ASSERT_TRUE(held->close().ok());
  EXPECT_EQ(requests, 1) << "the re-raised request must come from the loop, not inside close()";
  ASSERT_TRUE(app.wait_closed());
  EXPECT_EQ(requests, 2);
}

// With the production close guard: the held request runs the guard after the
// command; the guard asks (scripted: Cancel), then closes for good.
TEST(CloseE2e, ACloseDuringACommandDialogWaitsForTheCommand) {
  e2e::Harness app;
  std::vector<std::string> trace;
  app.builder().command_handler([&](shell::CommandRequest& request) {
    if (request.name() != "slow_dialog") return false;
    trace.push_back("command starts");
    // A close request arrives while the command's dialog runs its loop.
    g_idle_add([](gpointer window) { gtk_window_close(GTK_WINDOW(window)); return G_SOURCE_REMOVE; }, app.window());
    auto until = g_get_monotonic_time() + 300000;
    while (g_get_monotonic_time() < until) g_main_context_iteration(nullptr, FALSE);
    trace.push_back("command ends");
    request.responder().resolve_null();
    return true;
  });
  app.builder().on_window_event([&](shell::Window&, shell::WindowEvent& event) {
    if (event.is_close_request()) trace.push_back("close request");
  });
  app.start();
  ASSERT_TRUE(app.js("window.__TESSAROUNE__.invoke('slow_dialog', {}); return 'sent';").ok());
  ASSERT_TRUE(app.wait_closed());
  EXPECT_EQ(trace, (std::vector<std::string>{"command starts", "command ends", "close request", "close request"}));
  EXPECT_EQ(app.dialogs().calls().size(), 1u);
  EXPECT_TRUE(app.close_approved());
}

}  // namespace
