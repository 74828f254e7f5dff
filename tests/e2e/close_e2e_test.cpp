// Close requests: held by the window-event handler, re-raised by the window's
// close; with the close guard, the copy that waits for the last save, and a
// page that stops answering.
#include <gtest/gtest.h>

#include "close_guard/close_guard.h"
#include "e2e/harness.h"
#include "e2e/held_saves.h"
#include "e2e/ui_steps.h"

namespace {

using namespace e2e::steps;
using shell::MessageAnswer;

const std::string saving_notice = "Enregistrement en cours…";
const std::string question = "sauvegarde des modifications avant fermeture";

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

// The window is closed right after a change, its save still on its way, and
// the one before it too: the guard waits for the page's saves, the page
// saying "Enregistrement en cours…" meanwhile, and only then offers the copy,
// which holds the change.
TEST(CloseE2e, TheCopyWaitsForTheLastSaveWhileThePageSaysItIsSaving) {
  e2e::Harness app;
  e2e::HeldSaves held;
  app.builder().command_handler([&](shell::CommandRequest& request) { return held(request); });
  bool told_saving = false;
  held.hold("Rakoto Avant", [&] {
    // While this save waits the next change stays in the page, unsent; the
    // close comes meanwhile and waits behind this save.
    plan_appointment(app, "Rakoto Apres", "11:00");
    EXPECT_TRUE(shows(app, "Rakoto Apres")) << page_text(app);
    app.deliver_close_request();
  });
  const std::string notice_shown =
      "document.querySelector('[role=status]')?.textContent === " + e2e::js_string(saving_notice);
  held.hold("Rakoto Apres", [&] {
    told_saving = app.wait_for(notice_shown);
    // Longer than the guard would wait for a page that answers nothing: a
    // page that answers is waited for however long its save takes.
    app.pump(close_guard::page_silence_limit + 5s);
    told_saving = told_saving && app.wait_for(notice_shown);
  });
  sign_in(app);
  if (HasFatalFailure()) return;
  app.dialogs().answer_message(MessageAnswer::Ok);
  app.dialogs().answer_file(app.root() / "copie.sqlite3");

  plan_appointment(app, "Rakoto Avant", "10:00");
  ASSERT_TRUE(app.wait_closed(60s));
  EXPECT_TRUE(told_saving) << "the page did not say that it was saving";
  const auto calls = app.dialogs().calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].text, question);
  const auto copy = stored(app.root() / "copie.sqlite3");
  ASSERT_TRUE(copy.has_value());
  EXPECT_NE(copy->find("Rakoto Apres"), std::string::npos) << "the copy lacks the last change";
  EXPECT_EQ(stored(database(app)), copy);
}

// A page stuck in a script answers nothing: the wait ends, and the user is
// told that the last changes, and so the copy, may lack before it is offered.
TEST(CloseE2e, APageThatStopsAnsweringEndsTheWaitWithTheWarning) {
  e2e::Harness app;
  sign_in(app);
  if (HasFatalFailure()) return;
  // The page's script thread waits in a dialog of the web view that nobody answers.
  WebKitScriptDialog* stuck = nullptr;
  g_signal_connect(app.view(), "script-dialog", G_CALLBACK(+[](WebKitWebView*, WebKitScriptDialog* dialog, gpointer out) {
    *static_cast<WebKitScriptDialog**>(out) = webkit_script_dialog_ref(dialog);
    return TRUE;
  }), &stuck);
  ASSERT_TRUE(app.js("setTimeout(() => window.confirm('bloquée'), 0); return 'ok';").ok());
  ASSERT_TRUE(app.pump_until([&] { return stuck != nullptr; }, 10s));

  app.dialogs().answer_message(MessageAnswer::Ok);
  app.dialogs().answer_message(MessageAnswer::Cancel);
  app.request_close();
  ASSERT_TRUE(app.wait_closed(60s));
  const auto calls = app.dialogs().calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].text, close_guard::unknown_text("la page ne répond plus"));
  EXPECT_EQ(calls[1].text, question);
  webkit_script_dialog_unref(stuck);
}

}  // namespace
