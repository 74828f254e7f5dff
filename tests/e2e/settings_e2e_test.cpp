// The appointments and settings screens in the real window: what they store
// in the state database, and the backup and restore through the host's
// dialogs (scripted here).
#include <gtest/gtest.h>

#include "e2e/harness.h"
#include "e2e/ui_steps.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e::steps;
using e2e::js_string;

TEST(SettingsE2e, APlannedAppointmentIsStoredWithItsDateAndTime) {
  e2e::Harness app;
  sign_in(app);
  // sign_in reports trouble through gtest assertions, which only leave the step itself, so the
  // test checks for a fatal failure and stops here.
  if (HasFatalFailure()) return;
  const std::string date = plan_appointment(app, "RAKOTO Jean", "09:45");
  // The returned date goes verbatim into the expected value below, so a date of the wrong length
  // stops the test here and prints the date.
  ASSERT_EQ(date.size(), 10u) << date;
  // Polls the stored document until one names the patient; an empty result means none did in time.
  const std::string document =
      wait_stored(app, [](const std::string& d) { return d.find("RAKOTO Jean") != std::string::npos; });
  ASSERT_FALSE(document.empty()) << page_text(app);
  // Joining date, time and type with '|' lets one comparison check all three, e.g. the returned
  // date followed by '|09:45|premier'.
  EXPECT_EQ(describe(app, document,
                     "(() => { const a = d.db.appointments.find((x) => x.patientNom === 'RAKOTO Jean');"
                     " return [a.date, a.heure, a.type].join('|'); })()"),
            date + "|09:45|premier");
}

TEST(SettingsE2e, BackupAndRestoreFromTheSettingsScreen) {
  e2e::Harness app;
  sign_in(app);
  if (HasFatalFailure()) return;
  open_screen(app, "/settings");
  if (HasFatalFailure()) return;

  const fs::path copy = app.root() / "sauvegarde.sqlite3";
  // Scripts the host's next file dialog to pick `copy`, so the backup is written into the test's
  // own folder.
  app.dialogs().answer_file(copy);
  click_button(app, "SAUVEGARDE");
  EXPECT_TRUE(shows(app, "Sauvegarde créée : " + copy.string())) << page_text(app);
  const auto at_backup = stored(copy);
  ASSERT_TRUE(at_backup.has_value());
  // Right after the backup, the live database and the copy hold the same document.
  EXPECT_EQ(stored(database(app)), at_backup);

  // A change after the backup, which the restore takes back.
  open_screen(app, "/appointments");
  // The returned date is not needed here; only the patient's name marks the change.
  plan_appointment(app, "APRES Sauvegarde", "10:00");
  ASSERT_FALSE(wait_stored(app, [](const std::string& d) { return d.find("APRES Sauvegarde") != std::string::npos; })
                   .empty());

  open_screen(app, "/settings");
  // The restore must both report restore_done and bring the live database back to the document at
  // the backup.
  EXPECT_EQ(restore_from_settings(app, copy), restore_done) << page_text(app);
  EXPECT_EQ(stored(database(app)), at_backup);
  open_screen(app, "/appointments");
  // The page's text is read after the appointments screen reopens, so a restored page must no
  // longer list the patient planned after the backup.
  EXPECT_FALSE(*app.js("return String(document.body.textContent.includes('APRES Sauvegarde'));") == "true");
}

TEST(SettingsE2e, CancellingTheHostsSaveDialogShowsTheScreensMessage) {
  e2e::Harness app;
  sign_in(app);
  if (HasFatalFailure()) return;
  open_screen(app, "/settings");
  if (HasFatalFailure()) return;
  // No file scripted: the save dialog comes back cancelled.
  app.dialogs().answer_file(std::nullopt);
  click_button(app, "SAUVEGARDE");
  // The screen's heading and the host's reason arrive as one message, two lines.
  EXPECT_EQ(dialog_message(app), "Sauvegarde impossible.\nSauvegarde annulée.");
  const auto calls = app.dialogs().calls();
  // Exactly one dialog is expected: the save dialog, with no retry or second prompt.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].title, "Choisir l'emplacement de sauvegarde Tessaroune");
}

}  // namespace
