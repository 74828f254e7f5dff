// Restores from the settings screen in the real window, of files and data
// folders the test prepares: what the page shows after each outcome, the
// document it then holds and saves, and what is on disk.
#include <gtest/gtest.h>

#include "config/embedded_files.h"
#include "config/packaged_config.h"
#include "e2e/harness.h"
#include "e2e/ui_steps.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e::steps;
using test_support::Db;
using test_support::read_bytes;
using test_support::write_bytes;

bool holds(const std::string& document, const std::string& text) { return document.find(text) != std::string::npos; }

// Every change of the page has reached the database.
void settle(e2e::Harness& app) {
  auto unsaved = app.js("return await window.__TESSAROUNE_PAGE__.settleSaves();");
  ASSERT_TRUE(unsaved.ok()) << unsaved.error();
  ASSERT_EQ(*unsaved, "");
}

// A signed-in window whose stored document holds the appointment of
// `patient`, on the settings screen, everything saved.
void signed_in_with(e2e::Harness& app, const std::string& patient) {
  sign_in(app);
  if (::testing::Test::HasFatalFailure()) return;
  plan_appointment(app, patient, "09:00");
  ASSERT_FALSE(wait_stored(app, [&](const std::string& d) { return holds(d, patient); }).empty());
  open_screen(app, "/settings");
  if (::testing::Test::HasFatalFailure()) return;
  settle(app);
}

// A backup made through the host with the appointment "DANS Sauvegarde",
// then the appointment "AVANT Restauration" planned and saved; the window is
// left on the settings screen.
void backup_then_change(e2e::Harness& app, const fs::path& backup) {
  signed_in_with(app, "DANS Sauvegarde");
  if (::testing::Test::HasFatalFailure()) return;
  app.dialogs().answer_file(backup);
  ASSERT_EQ(invoke(app, "manual_backup"), "ok:" + e2e::js_string(backup.string()));
  open_screen(app, "/appointments");
  if (::testing::Test::HasFatalFailure()) return;
  plan_appointment(app, "AVANT Restauration", "10:00");
  ASSERT_FALSE(wait_stored(app, [](const std::string& d) { return holds(d, "AVANT Restauration"); }).empty());
  open_screen(app, "/settings");
  if (::testing::Test::HasFatalFailure()) return;
  settle(app);
}

// The page holds and saves the document with `kept`: a change made now is
// stored with it, and without `foreign` when one is named.
void page_holds(e2e::Harness& app, const std::string& kept, const std::string& foreign = "") {
  open_screen(app, "/appointments");
  if (::testing::Test::HasFatalFailure()) return;
  EXPECT_TRUE(shows(app, kept)) << page_text(app);
  plan_appointment(app, "APRES Restauration", "11:00");
  const std::string document =
      wait_stored(app, [](const std::string& d) { return holds(d, "APRES Restauration"); });
  EXPECT_TRUE(holds(document, kept));
  if (!foreign.empty()) {
    EXPECT_FALSE(holds(document, foreign));
  }
}

const std::string refused = "Restauration impossible.\n";
const std::string value_row = "INSERT INTO app_state (key, value) VALUES ('state', ?1)";

// A leftover of SQLite's beside the live database that cannot be removed (a
// folder under the name of the log's index) stops the restore before the
// live file is replaced: the page says why and keeps its document.
TEST(RestoreE2e, AFolderBesideTheDatabaseStopsTheRestoreBeforeAnythingIsReplaced) {
  e2e::Harness app;
  const fs::path backup = app.root() / "sauvegarde.sqlite3";
  backup_then_change(app, backup);
  if (HasFatalFailure()) return;

  const fs::path index = app.data_dir() / "tessaroune.sqlite3-shm";
  fs::create_directory(index);
  const std::string before = read_bytes(database(app));
  EXPECT_EQ(restore_from_settings(app, backup),
            refused + "Restauration impossible: tessaroune.sqlite3-shm: c'est un dossier, pas un fichier");
  EXPECT_EQ(read_bytes(database(app)), before);
  EXPECT_TRUE(fs::is_directory(index));
  page_holds(app, "AVANT Restauration");

  // Once the folder is gone, the same backup is restored.
  fs::remove(index);
  open_screen(app, "/settings");
  EXPECT_EQ(restore_from_settings(app, backup), restore_done);
  EXPECT_EQ(read_bytes(database(app)), read_bytes(backup));
  page_holds(app, "DANS Sauvegarde", "AVANT Restauration");
}

// A journal the live database left after a crash is removed with it: the
// restored file is read as it is, and the page holds the restored document.
TEST(RestoreE2e, AJournalLeftByTheReplacedDatabaseGoesWithIt) {
  e2e::Harness app;
  const fs::path backup = app.root() / "sauvegarde.sqlite3";
  backup_then_change(app, backup);
  if (HasFatalFailure()) return;

  // The journal of a write that never ended, as a crash leaves it.
  const fs::path journal = app.data_dir() / "tessaroune.sqlite3-journal";
  {
    Db writer(database(app));
    writer.exec("PRAGMA cache_size = 1; BEGIN");
    writer.store_state(std::string(1 << 20, 'w'));
    fs::copy_file(journal, app.root() / "hot-journal");
    writer.exec("ROLLBACK");
  }
  fs::copy_file(app.root() / "hot-journal", journal);

  EXPECT_EQ(restore_from_settings(app, backup), restore_done);
  EXPECT_FALSE(fs::exists(journal));
  EXPECT_EQ(read_bytes(database(app)), read_bytes(backup));
  page_holds(app, "DANS Sauvegarde", "AVANT Restauration");
}

// Backups that every later save would fail on, or whose schema would make a
// read or a save cost seconds: each is refused with its reason, the live
// file left byte for byte as it was and the page's document kept.
TEST(RestoreE2e, ABackupNoSaveCouldWriteToOrTooCostlyIsRefusedWithItsReason) {
  e2e::Harness app;
  signed_in_with(app, "AVANT Restauration");
  if (HasFatalFailure()) return;
  // The page's own document but for the patient's name: each backup would
  // be taken, and its name shown, if its table were not refused.
  std::string document = *stored(database(app));
  document.replace(document.find("AVANT Restauration"), 18, "DANS Sauvegarde");
  const std::string incompatible = refused + "Sauvegarde incompatible: ";
  const std::string cannot_save = incompatible + "les enregistrements y échoueraient: ";
  struct Case {
    const char* name;
    std::string table;  // app_state's declaration
    std::optional<std::string> insert;  // its row, ?1 being the document; none when the table comes with one
    std::string expected;
  };
  const Case cases[] = {
      {"a CHECK the next save breaks",
       "CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT CHECK (updated_at IS NULL))",
       value_row, cannot_save + "CHECK constraint failed: updated_at IS NULL"},
      {"a NOT NULL column without a default",
       "CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT, extra TEXT NOT NULL)",
       "INSERT INTO app_state (key, value, extra) VALUES ('state', ?1, 'x')",
       cannot_save + "NOT NULL constraint failed: app_state.extra"},
      {"no key on key", "CREATE TABLE app_state (key TEXT, value TEXT NOT NULL, updated_at TEXT)", value_row,
       cannot_save + "ON CONFLICT clause does not match any PRIMARY KEY or UNIQUE constraint"},
      {"a header that only a later SQLite may write",
       "CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT)", value_row,
       incompatible + "ce fichier ne peut être écrit que par une version plus récente de SQLite"},
      {"a stored generated value",
       "CREATE TABLE app_state (key TEXT PRIMARY KEY, source TEXT, value TEXT AS (source) STORED, updated_at TEXT)",
       "INSERT INTO app_state (key, source) VALUES ('state', ?1)",
       incompatible + "la colonne « value » de app_state est calculée"},
      {"a virtual generated value",
       "CREATE TABLE app_state (key TEXT PRIMARY KEY, source TEXT, value TEXT AS (source) VIRTUAL, updated_at TEXT)",
       "INSERT INTO app_state (key, source) VALUES ('state', ?1)",
       incompatible + "la colonne « value » de app_state est calculée"},
      {"a value of five replace() over 100 million characters", test_support::five_replaces, std::nullopt,
       incompatible + "la colonne « value » de app_state est calculée"},
      {"a CHECK that builds a text of 100 million characters",
       "CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT, CHECK "
       "(length(replace(replace(printf('%.*c', 100000000, 'x'), 'x', 'yy'), 'y', 'zz')) > 0)); "
       "PRAGMA ignore_check_constraints = ON",
       value_row, cannot_save + "opération refusée, le fichier ferait appeler la fonction printf()"},
  };
  const std::string before = read_bytes(database(app));
  for (const auto& c : cases) {
    const fs::path backup = app.root() / (std::to_string(&c - cases) + ".sqlite3");
    {
      Db db(backup);
      db.exec(c.table);
      if (c.insert) db.exec(*c.insert, document);
    }
    if (c.expected.ends_with("version plus récente de SQLite")) {
      std::string bytes = read_bytes(backup);
      bytes[18] = 3;  // the header's write version
      write_bytes(backup, bytes);
    }
    EXPECT_EQ(restore_from_settings(app, backup), c.expected) << c.name;
    EXPECT_EQ(read_bytes(database(app)), before) << c.name;
  }
  page_holds(app, "AVANT Restauration", "DANS Sauvegarde");
}

// A restore cut short while it copies (a power cut) leaves its staging copy,
// as large as the backup, beside the database. The next start removes what
// bears the host's staging names and nothing else; the live database stays
// as it was. A start that finds the folder's lock held touches nothing.
TEST(RestoreE2e, WhatACopyCutShortLeftBesideTheDatabaseIsRemovedAtTheNextStart) {
  e2e::Harness app;
  fs::create_directories(app.data_dir());
  const std::string stored_document = R"({"db":{"appointments":[]},"users":[],"session":null})";
  Db(database(app)).exec("CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT)");
  Db(database(app)).store_state(stored_document);
  const std::string before = read_bytes(database(app));
  const fs::path data = app.data_dir();
  const std::vector<std::string> leftovers = {".tessaroune.tmp-123456789", ".tessaroune.tmp-7"};
  for (const auto& name : leftovers) fs::copy_file(database(app), data / name);
  write_bytes(data / ".tessaroune.tmp-7", "");  // cut short before its first byte
  const std::vector<std::string> others = {".tessaroune.tmp-12a", ".tessaroune.tmp-", "tessaroune.tmp-5",
                                           ".tessaroune.tmp-1.sqlite3", "notes.txt", ".tessaroune.tmp-99",
                                           ".tessaroune.tmp-98"};
  for (const auto& name : others) write_bytes(data / name, "not the host's staging file");
  fs::remove(data / ".tessaroune.tmp-99");
  fs::create_directory(data / ".tessaroune.tmp-99");
  fs::remove(data / ".tessaroune.tmp-98");
  write_bytes(app.root() / "outside.txt", "a file a link leads to");
  fs::create_symlink(app.root() / "outside.txt", data / ".tessaroune.tmp-98");

  app.start();
  for (const auto& name : leftovers) EXPECT_FALSE(fs::exists(data / name)) << name;
  for (const auto& name : others) EXPECT_TRUE(fs::exists(fs::symlink_status(data / name))) << name;
  EXPECT_EQ(read_bytes(app.root() / "outside.txt"), "a file a link leads to");
  EXPECT_EQ(read_bytes(database(app)), before);
  EXPECT_EQ(invoke(app, "load_app_state"), "ok:" + e2e::js_string(stored_document));

  // Another start on the same folder while this one runs removes nothing.
  const fs::path later = data / ".tessaroune.tmp-424242";
  write_bytes(later, "staged by the running window");
  e2e::Harness second(app.root());
  auto started = shell::gtk::App::start(second.builder(), config::build_packaged_config(config::embedded_ui_files()));
  EXPECT_FALSE(started.ok());
  EXPECT_EQ(read_bytes(later), "staged by the running window");
  EXPECT_EQ(read_bytes(database(app)), before);
}

// A stored value that would cost seconds to read is refused at start, at
// once: the page says so, and the file stays as it is.
TEST(RestoreE2e, AStoredValueTooCostlyToReadIsToldAtStart) {
  e2e::Harness app;
  fs::create_directories(app.data_dir());
  Db(database(app)).exec(test_support::five_replaces);
  const std::string before = read_bytes(database(app));
  app.start();
  EXPECT_EQ(dialog_message(app),
            "Les données du cabinet n’ont pas pu être chargées : Lecture SQLite impossible: opération refusée, le "
            "fichier ferait appeler la fonction printf()\n\nRien ne sera enregistré pendant cette session. Fermez "
            "l’application et relancez-la.");
  EXPECT_EQ(read_bytes(database(app)), before);
}

}  // namespace
