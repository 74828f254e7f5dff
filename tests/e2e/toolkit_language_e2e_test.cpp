// The toolkit's own texts in the window are French under a system language
// that is not: the web view's form-validation prompts and GTK's file dialog.
// The expected texts are those of the French catalogues of WebKitGTK 4.1
// (WebKitGTK-4.1.mo) and GTK 3 (gtk30.mo).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <set>
#include <string>

#include "e2e/ui_steps.h"
#include "e2e/widgets.h"

namespace {

using namespace e2e::steps;
using e2e::widgets::shown_texts;
using e2e::widgets::when_shown;

// The system's language settings the program starts under: LANG alone.
struct SystemLocale {
  const char* name;
  const char* lang;  // nullptr: no locale variable at all ("C")
};
void PrintTo(const SystemLocale& locale, std::ostream* out) {
  *out << "LANG=" << (locale.lang ? locale.lang : "(unset)");
}

class ToolkitLanguage : public ::testing::TestWithParam<SystemLocale> {
 protected:
  void SetUp() override {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG"}) unsetenv(name);
    if (GetParam().lang) setenv("LANG", GetParam().lang, 1);
  }
};

std::string validation_message(e2e::Harness& app, const std::string& field) {
  return page_value(app, "document.querySelector('[name=" + field + "]').validationMessage");
}

// Waits until the window shows `text` (the validation bubble is a popover of
// the window, drawn by the host's process); the texts shown meanwhile.
std::set<std::string> wait_shown(e2e::Harness& app, const std::string& text) {
  std::set<std::string> texts;
  app.pump_until(
      [&] {
        texts = shown_texts(GTK_WIDGET(app.window()));
        return texts.count(text) > 0;
      },
      10s);
  return texts;
}

std::string joined(const std::set<std::string>& texts) {
  std::string all;
  for (const auto& text : texts) all += "[" + text + "]";
  return all;
}

TEST_P(ToolkitLanguage, TheSignUpFormRefusesEmptyFieldsInFrench) {
  e2e::Harness app;
  app.start();
  ASSERT_TRUE(app.wait_for("document.querySelector('select[name=question2]')?.options.length > 2"))
      << page_text(app);
  // Everything but the second question and its answer.
  ASSERT_TRUE(app.js(R"(
    const form = document.querySelector('input[name=nomComplet]').form;
    const values = { nomComplet: 'Dr Rasoa Hery', username: 'rasoa', password: 'motdepasse-solide',
                     answer1: 'Antsirabe' };
    for (const [name, value] of Object.entries(values)) form.elements[name].value = value;
    form.elements.question1.selectedIndex = 1;
    return 'ok';)").ok());

  const std::string pick_one = "Selectionner un élément de la liste";  // the catalogue's spelling
  const std::string fill_in = "Remplir ce champ";
  click_button(app, "CRÉER ET OUVRIR L’APP");
  const auto first = wait_shown(app, pick_one);
  EXPECT_TRUE(first.count(pick_one)) << joined(first);
  EXPECT_EQ(validation_message(app, "question2"), pick_one);
  EXPECT_EQ(validation_message(app, "answer2"), fill_in);
  EXPECT_EQ(*app.js("return document.activeElement?.name;"), "question2");

  // The question chosen, the empty answer is the refusal.
  ASSERT_TRUE(app.js("document.querySelector('[name=question2]').selectedIndex = 2; return 'ok';").ok());
  click_button(app, "CRÉER ET OUVRIR L’APP");
  const auto texts = wait_shown(app, fill_in);
  EXPECT_TRUE(texts.count(fill_in)) << joined(texts);
  EXPECT_FALSE(texts.count("Fill out this field")) << joined(texts);
  EXPECT_EQ(*app.js("return document.activeElement?.name;"), "answer2");
  // Nothing was created: the form is still there, and no account is stored.
  EXPECT_TRUE(shows(app, "Création de compte"));
  EXPECT_EQ(describe(app, wait_stored(app), "d.users.length"), "0");
}

TEST_P(ToolkitLanguage, TheRestoresOpenDialogIsFrench) {
  e2e::Harness app;
  app.builder().dialogs(shell::native_dialogs());
  sign_in(app);
  if (HasFatalFailure()) return;
  open_screen(app, "/settings");
  if (HasFatalFailure()) return;

  std::string title;
  std::set<std::string> texts;
  when_shown(GTK_TYPE_FILE_CHOOSER_DIALOG, [&](GtkWidget* dialog) {
    title = gtk_window_get_title(GTK_WINDOW(dialog));
    texts = shown_texts(dialog);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  });
  click_button(app, "RESTAURATION");
  ASSERT_TRUE(app.wait_for("document.querySelector('.important-dialog-ok')"));
  ASSERT_TRUE(app.js("document.querySelector('.important-dialog-ok').click(); return 'ok';").ok());
  EXPECT_EQ(dialog_message(app), "Restauration impossible.\nRestauration annulée.");

  EXPECT_EQ(title, "Choisir une sauvegarde Tessaroune à restaurer");
  // The buttons, GTK's column headers and its places (the columns after the
  // name depend on the folder shown first: the recent files or another one).
  for (const char* french : {"Annuler", "Ouvrir", "Nom", "Taille", "Dossier personnel", "Autres emplacements"})
    EXPECT_TRUE(texts.count(french)) << french << " in " << joined(texts);
  for (const char* english : {"Cancel", "Open", "Name", "Size", "Modified", "Accessed", "Location", "Home",
                              "Recent", "Other Locations"})
    EXPECT_FALSE(texts.count(english)) << english << " in " << joined(texts);
}

INSTANTIATE_TEST_SUITE_P(SystemLocales, ToolkitLanguage,
                         ::testing::Values(SystemLocale{"CUtf8", "C.UTF-8"}, SystemLocale{"NoLocale", nullptr},
                                           // Installed or not (then everything runs under "C").
                                           SystemLocale{"EnUs", "en_US.UTF-8"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
