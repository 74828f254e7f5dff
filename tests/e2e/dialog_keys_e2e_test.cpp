// The message dialog in the desktop window with real key presses: it takes
// the keyboard while it shows, answers Enter once, Escape as no, keeps Tab
// among its buttons, lets no key through to the page behind, and gives the
// keyboard back where it was.
#include <gtest/gtest.h>

#include "e2e/desktop.h"
#include "e2e/ui_steps.h"

namespace {

using namespace e2e::steps;
using namespace std::chrono_literals;
using e2e::desktop::press;
using e2e::desktop::type;
using e2e::desktop::window_of;
using e2e::desktop::xdotool;

const std::string dialog_shows = "document.querySelector('.important-dialog-card') !== null";
const std::string dialog_gone = "document.querySelector('.important-dialog-card') === null";

// The name, else the text, of the page's focused element.
std::string focused(e2e::Harness& app) {
  return page_value(app, "(document.activeElement?.name || document.activeElement?.textContent || '').trim()");
}

TEST(DialogKeys, ARefusedSignInIsDismissedByOneEnterAndLettersTypedMeanwhileGoNowhere) {
  e2e::Harness app;
  app.start();
  create_account(app);
  if (HasFatalFailure()) return;
  click_button(app, "Déconnexion");
  ASSERT_TRUE(app.wait_for("document.activeElement?.name === 'username'")) << page_text(app);
  ASSERT_TRUE(app.js("window.__submits = 0; document.addEventListener('submit', () => window.__submits++, true); return 'ok';").ok());
  const std::string window = window_of(app);

  type(window, "rasoa", &app);
  press(window, {"Tab"}, &app);
  type(window, "Antsirabe", &app);
  press(window, {"Return"}, &app);
  EXPECT_EQ(dialog_message(app), "Nom d’utilisateur ou mot de passe incorrect.");
  EXPECT_EQ(focused(app), "OK");

  // Keys are handled in order: once the Enter after it has closed the
  // dialog, the letter has been handled too.
  type(window, "x", &app);
  press(window, {"Return"}, &app);
  ASSERT_TRUE(app.wait_for(dialog_gone)) << page_text(app);
  EXPECT_EQ(page_value(app, "document.querySelector('input[name=password]').value"), "Antsirabe");
  EXPECT_EQ(page_value(app, "window.__submits"), "1");
  EXPECT_EQ(focused(app), "password");

  // The form has the keyboard again: the right password opens the application, with no message over it.
  press(window, {"ctrl+a"}, &app);
  type(window, "motdepasse-solide", &app);
  press(window, {"Return"}, &app);
  EXPECT_TRUE(shows(app, "Déconnexion", 15s)) << page_text(app);
  EXPECT_EQ(page_value(app, "window.__submits"), "2");
  EXPECT_TRUE(app.wait_for(dialog_gone));
}

TEST(DialogKeys, AQuestionRaisedByAHeldEnterConfirmsNothingEscapeAnswersNoAndTabStaysInIt) {
  e2e::Harness app;
  sign_in(app);
  if (HasFatalFailure()) return;
  plan_appointment(app, "RAKOTO Jean", "09:45");
  ASSERT_TRUE(shows(app, "RAKOTO Jean")) << page_text(app);
  const std::string card_shows =
      "[...document.querySelectorAll('article')].some((card) => card.textContent.includes('RAKOTO Jean'))";
  const std::string cancel =
      "[...[...document.querySelectorAll('article')].find((card) => card.textContent.includes('RAKOTO Jean'))"
      ".querySelectorAll('button')].find((b) => b.textContent.includes('Annuler'))";
  ASSERT_TRUE(app.js("window.__keydowns = 0; window.addEventListener('keydown', () => window.__keydowns++, true);" +
                     cancel + ".focus(); return 'ok';")
                  .ok());
  const std::string window = window_of(app);

  // Held down, the X server repeats the key (after 660 ms, 25 a second) into the dialog, whose CONFIRMER has the focus.
  xdotool({"windowfocus", "--sync", window}, &app);
  xdotool({"keydown", "Return"}, &app);
  ASSERT_TRUE(app.wait_for(dialog_shows)) << page_text(app);
  app.pump(1500ms);
  xdotool({"keyup", "Return"}, &app);
  ASSERT_TRUE(app.wait_for("window.__keydowns > 5")) << page_value(app, "window.__keydowns");
  EXPECT_TRUE(app.wait_for(dialog_shows));
  EXPECT_EQ(focused(app), "CONFIRMER");

  press(window, {"Escape"}, &app);
  ASSERT_TRUE(app.wait_for(dialog_gone)) << page_text(app);
  EXPECT_EQ(focused(app), "Annuler");
  EXPECT_TRUE(app.wait_for(card_shows));

  // The card's button has the keyboard again. Tab goes round the two buttons; on ANNULER, Enter answers no.
  press(window, {"Return"}, &app);
  ASSERT_TRUE(app.wait_for(dialog_shows)) << page_text(app);
  press(window, {"Tab", "Tab", "Tab"}, &app);
  EXPECT_EQ(focused(app), "ANNULER");
  press(window, {"Return"}, &app);
  ASSERT_TRUE(app.wait_for(dialog_gone)) << page_text(app);
  EXPECT_TRUE(app.wait_for(card_shows));

  // Asked once more, Enter confirms.
  press(window, {"Return"}, &app);
  ASSERT_TRUE(app.wait_for(dialog_shows)) << page_text(app);
  press(window, {"Return"}, &app);
  EXPECT_TRUE(app.wait_for("!" + card_shows)) << page_text(app);
  EXPECT_TRUE(app.wait_for(dialog_gone));
}

}  // namespace
