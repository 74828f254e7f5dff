// The document kept in the state database, with the real window and UI:
// first start, an account across a restart, backup and restore through the
// bridge, and the copy offered when the window closes.
#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "e2e/ui_steps.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using e2e::js_string;
using shell::MessageAnswer;
using doubles::ScriptedDialogs;
using test_support::Db;
using namespace e2e::steps;

TEST(StateE2e, FirstStartCreatesTheDatabaseWithTheDefaultDocument) {
  e2e::Harness app;
  // Building the harness does not create the data folder; only start does.
  EXPECT_FALSE(fs::exists(app.data_dir()));
  app.start();
  const std::string document = wait_stored(app);
  ASSERT_FALSE(document.empty()) << "no document stored";
  EXPECT_TRUE(fs::is_directory(app.data_dir()));
  // d.session is null, which join writes as an empty text, hence the two bars side by side before
  // the practice's name.
  EXPECT_EQ(describe(app, document,
                     "[d.db.appointments.length, d.db.medications.length, d.users.length, d.session, "
                     "d.db.settings.cabinetNom].join('|')"),
            "1|2|0||CLINIQUE BRENOVA+");
  // The whole document is kept in a single row.
  EXPECT_EQ(Db(database(app)).text("SELECT count(*) FROM app_state"), "1");
  // Nobody has an account yet: the page offers to create one.
  EXPECT_TRUE(app.wait_for("document.body.textContent.includes('Créer compte')"));
}

TEST(StateE2e, AnAccountCreatedInTheWindowSurvivesARestartStillSignedIn) {
  // The shared root lets the second harness open the same data; the braces end the first window
  // before the second starts.
  test_support::TempDir root;
  {
    e2e::Harness app(root.path());
    app.start();
    ASSERT_FALSE(wait_stored(app).empty());
    create_account(app);
    if (HasFatalFailure()) return;
    // The account and the sign-in arrive in two saves.
    const std::string document = wait_stored(app, [](const std::string& d) {
      // Waiting for both the user name and a non-null session covers the two separate saves.
      return d.find("rasoa") != std::string::npos && d.find("\"session\":null") == std::string::npos;
    });
    ASSERT_FALSE(document.empty());
    EXPECT_EQ(describe(app, document, "[d.users.length, d.users[0].username, d.session === d.users[0].id].join('|')"),
              "1|rasoa|true");
  }
  e2e::Harness again(root.path());
  again.start();
  // A page that starts on "Déconnexion" shows the session was restored with the account.
  EXPECT_TRUE(again.wait_for("document.body.textContent.includes('Déconnexion')", 15s))
      << *again.js("return document.body.textContent;");
  EXPECT_FALSE(*again.js("return String(document.body.textContent.includes('Créer compte'));") == "true");
}

TEST(StateE2e, BackupThenRestoreReturnsTheDocumentStoredAtTheBackup) {
  e2e::Harness app;
  app.start();
  const std::string at_backup = wait_stored(app);
  ASSERT_FALSE(at_backup.empty());

  const fs::path copy = app.root() / "sauvegarde.sqlite3";
  app.dialogs().answer_file(copy);
  // Bridge answers come back as "ok:" or "rejected:" followed by the value, here the quoted path
  // of the copy.
  EXPECT_EQ(invoke(app, "manual_backup"), "ok:" + js_string(copy.string()));
  // Overwrites the stored document with an empty one, so the restore has something to take back.
  EXPECT_EQ(invoke(app, "save_app_state", "{ payload: '{\"db\":{},\"users\":[],\"session\":null}' }"), "ok:null");

  // Each scripted answer serves one dialog; with none left after this one, the two dialogs at the
  // end come back cancelled.
  app.dialogs().answer_file(copy);
  // Called through js rather than invoke so the returned text itself can be compared with the
  // document at the backup.
  auto restored = app.js("return await window.__TESSAROUNE__.invoke('manual_restore', {});");
  ASSERT_TRUE(restored.ok()) << restored.error();
  EXPECT_EQ(*restored, at_backup);
  EXPECT_EQ(stored(database(app)), at_backup);

  // Cancelled dialogs answer their own texts.
  EXPECT_EQ(invoke(app, "manual_backup"), "rejected:Sauvegarde annulée.");
  EXPECT_EQ(invoke(app, "manual_restore"), "rejected:Restauration annulée.");
  const auto calls = app.dialogs().calls();
  // Four dialogs in order: save, open, then the cancelled save and open.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].kind, ScriptedDialogs::Kind::Save);
  EXPECT_EQ(calls[1].kind, ScriptedDialogs::Kind::Open);
}

TEST(StateE2e, ClosingTheWindowAsksCopiesAndExits) {
  e2e::Harness app;
  app.start();
  const std::string document = wait_stored(app);
  ASSERT_FALSE(document.empty());
  const fs::path copy = app.root() / "fermeture.sqlite3";
  // The first answer goes to the close's question, the second to the save dialog that follows it.
  app.dialogs().answer_message(MessageAnswer::Ok);
  app.dialogs().answer_file(copy);

  app.request_close();
  ASSERT_TRUE(app.wait_closed(15s));
  // The close is approved only after the question is answered and the copy is made.
  EXPECT_TRUE(app.close_approved().load());
  const auto calls = app.dialogs().calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].kind, ScriptedDialogs::Kind::Message);
  EXPECT_EQ(calls[0].title, "MESSAGE IMPORTANT");
  EXPECT_EQ(calls[0].text, "sauvegarde des modifications avant fermeture");
  EXPECT_EQ(calls[0].buttons, shell::MessageButtons::OkCancel);
  EXPECT_EQ(calls[1].kind, ScriptedDialogs::Kind::Save);
  EXPECT_EQ(calls[1].title, "Choisir l'emplacement de sauvegarde avant fermeture");
  // The copy holds the document stored before the close.
  EXPECT_EQ(stored(copy), document);
}

}  // namespace
