#include "commands/commands.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <functional>
#include <future>
#include <regex>
#include <thread>

#include "commands_fixture.h"
#include "host_contract.h"
#include "doubles/fakes.h"
#include "state/copies.h"
#include "state/state_database.h"

namespace {

namespace fs = std::filesystem;
using doubles::ScriptedDialogs;
using doubles::FakeApp;
using doubles::MapArgs;
using doubles::NotText;
using doubles::RecordingResponder;
using test_support::Db;
using test_support::names_in;
using test_support::read_bytes;
using test_support::TempDir;
using test_support::write_bytes;

using test_support::Answer;
using Outcome = test_support::Outcome;

class Commands : public test_support::CommandsFixture {};

TEST_F(Commands, LoadOnANewAccountAnswersTheEmptyDocumentAndCreatesTheDatabase) {
  EXPECT_FALSE(fs::exists(folder()));
  EXPECT_EQ(load(), "{}");
  EXPECT_TRUE(fs::is_regular_file(live()));
  EXPECT_EQ(Db(live()).text("SELECT count(*) FROM app_state"), "0");
}

TEST_F(Commands, SaveStoresThePayloadExactlyAndLoadAnswersIt) {
  for (const std::string document : {R"({"db":{},"users":[],"session":null})", "", " not json "}) {
    save(document);
    EXPECT_EQ(load(), document);
  }
}

TEST_F(Commands, SaveRefusesAMissingOrNonTextPayloadWithoutTouchingTheDatabase) {
  const std::pair<MapArgs, std::string> cases[] = {
      {MapArgs{}, "Argument invalide pour save_app_state: payload est absent"},
      {MapArgs{{"other", "x"}}, "Argument invalide pour save_app_state: payload est absent"},
      {MapArgs{{"payload", NotText{"42"}}}, "Argument invalide pour save_app_state: payload n'est pas un texte"},
      {MapArgs{{"payload", NotText{"{}"}}}, "Argument invalide pour save_app_state: payload n'est pas un texte"},
      {MapArgs{{"payload", NotText{"null"}}}, "Argument invalide pour save_app_state: payload n'est pas un texte"},
  };
  for (const auto& [args, expected] : cases) {
    auto answer = run("save_app_state", args);
    EXPECT_TRUE(answer.handled);
    EXPECT_EQ(answer.outcome, Outcome::Error);
    EXPECT_EQ(answer.value, expected);
  }
  EXPECT_FALSE(fs::exists(folder()));
}

// The page sends the commands of the contract (config/host_contract.json): each is handled, and a
// success answers the kind the contract gives it (the dialogs here are cancelled).
TEST_F(Commands, EveryCommandOfTheContractIsHandledAndAnswersItsKind) {
  for (const contract::Command& command : contract::commands) {
    const std::string name(command.name);
    const MapArgs args = command.name == contract::save_app_state::name
                             ? MapArgs{{std::string(contract::save_app_state::payload.name), "{}"}}
                             : MapArgs{};
    auto answer = run(name, args);
    EXPECT_TRUE(answer.handled) << name;
    if (answer.outcome == Outcome::Error) continue;
    if (command.answer == contract::Kind::text) EXPECT_EQ(answer.outcome, Outcome::Text) << name;
    else EXPECT_EQ(std::make_pair(answer.outcome, answer.value), std::make_pair(Outcome::Json, std::string("null"))) << name;
  }
  // The two dialogs' commands were asked, and cancelled; the three others answered.
  EXPECT_EQ(dialogs_->calls().size(), 2u);
}

TEST_F(Commands, OtherNamesAreLeftToTheShell) {
  for (const std::string name : {"", "load", "LOAD_APP_STATE", "load_app_state ", "plugin:fs|read"}) {
    auto answer = run(name);
    EXPECT_FALSE(answer.handled) << name;
    EXPECT_EQ(answer.outcome, Outcome::None) << name;
  }
  EXPECT_TRUE(dialogs_->calls().empty());
}

// Failures of the database operations reach every command unchanged.
TEST_F(Commands, DatabaseFailuresAnswerTheirTexts) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& folder)> arrange;
    std::string expected;
    bool restore_asks;  // the restore reaches its dialog (it does not open the live file first)
  };
  const Case cases[] = {
      {"file where the folder should be",
       [](const fs::path& folder) {
         fs::create_directories(folder.parent_path());
         write_bytes(folder, "x");
       },
       "Création du dossier local impossible: un fichier se trouve à la place d'un dossier", false},
      {"not a database",
       [](const fs::path& folder) {
         fs::create_directories(folder);
         write_bytes(folder / "tessaroune.sqlite3", std::string(200, 'n'));
       },
       "Initialisation SQLite impossible: ce fichier n'est pas une base de données SQLite", true},
      {"folder in place of the file",
       [](const fs::path& folder) { fs::create_directories(folder / "tessaroune.sqlite3"); },
       "Ouverture SQLite impossible: c'est un dossier, pas un fichier", true},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path folder = dir / "share/app";
    c.arrange(folder);
    auto dialogs = std::make_shared<ScriptedDialogs>();
    FakeApp app("app", folder, dialogs);
    for (const std::string command : {"load_app_state", "manual_backup"}) {
      auto answer = run_on(app, command);
      EXPECT_EQ(answer.outcome, Outcome::Error) << c.name << " " << command;
      EXPECT_EQ(answer.value, c.expected) << c.name << " " << command;
    }
    auto saved = run_on(app, "save_app_state", {{"payload", "{}"}});
    EXPECT_EQ(saved.value, c.expected) << c.name;
    EXPECT_TRUE(dialogs->calls().empty()) << c.name << ": no dialog after a failure";
    auto restored = run_on(app, "manual_restore");
    EXPECT_EQ(restored.value, c.restore_asks ? "Restauration annulée." : c.expected) << c.name;
  }
}

TEST_F(Commands, AnUnresolvableFolderAnswersTheShellsDescription) {
  auto dialogs = std::make_shared<ScriptedDialogs>();
  FakeApp app("app", shell::err("unknown path"), dialogs);
  for (const std::string command : {"load_app_state", "manual_backup", "manual_restore"})
    EXPECT_EQ(run_on(app, command).value, "Dossier local introuvable: unknown path") << command;
  EXPECT_EQ(run_on(app, "save_app_state", {{"payload", "{}"}}).value, "Dossier local introuvable: unknown path");
  EXPECT_TRUE(dialogs->calls().empty());
}

TEST_F(Commands, ReadAndWriteFailuresKeepTheStoredRow) {
  fs::create_directories(folder());
  {
    Db other(live());
    other.exec("CREATE TABLE app_state (key TEXT PRIMARY KEY, value CHECK (value <> 'new'), updated_at TEXT)");
    other.exec("INSERT INTO app_state (key, value) VALUES ('state', x'00ff')");
  }
  auto loaded = run("load_app_state");
  EXPECT_EQ(loaded.outcome, Outcome::Error);
  EXPECT_EQ(loaded.value, "Lecture SQLite impossible: column value: cannot convert BLOB to text");

  auto saved = run("save_app_state", {{"payload", "new"}});
  EXPECT_EQ(saved.outcome, Outcome::Error);
  EXPECT_EQ(saved.value, "Sauvegarde SQLite impossible: CHECK constraint failed: value <> 'new'");
  EXPECT_EQ(Db(live()).text("SELECT hex(value) FROM app_state WHERE key = 'state'"), "00FF");
}

// A stored file whose schema would make every save costly (a CHECK, an
// index, a trigger) has its save refused before it runs, row kept.
TEST_F(Commands, ASaveThatTheFileWouldMakeCostlyIsRefusedBeforeItRuns) {
  const std::pair<std::string, std::string> cases[] = {
      {"CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT, "
       "CHECK (length(replace(printf('%.*c', 100000000, 'x'), 'x', 'yy')) > 0))",
       "opération refusée, le fichier ferait appeler la fonction printf()"},
      {"CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT); "
       "CREATE INDEX i ON app_state (instr(value, 'x'))",
       "opération refusée, le fichier ferait appeler la fonction instr()"},
      // Each save would insert again, a thousand triggers deep.
      {"CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT); "
       "CREATE TRIGGER again AFTER UPDATE ON app_state BEGIN "
       "INSERT INTO app_state (key, value) VALUES (new.key || 'x', new.value); END",
       "opération refusée, un déclencheur porte sur la table app_state"},
  };
  for (const auto& [schema, reason] : cases) {
    TempDir place;
    FakeApp app("app", place.path(), dialogs_);
    {
      Db other(place / "tessaroune.sqlite3");
      other.exec(schema);
      other.exec("PRAGMA ignore_check_constraints = ON");
      other.store_state("kept");
    }
    const auto saved = test_support::without_hang<Answer>(
        schema.c_str(), [&] { return run_on(app, "save_app_state", {{"payload", R"({"db":{}})"}}); });
    EXPECT_EQ(saved.value, "Sauvegarde SQLite impossible: " + reason) << schema;
    EXPECT_EQ(Db(place / "tessaroune.sqlite3").text("SELECT value FROM app_state WHERE key = 'state'"), "kept");
  }
}

TEST_F(Commands, BackupAsksWithItsDialogAndAnswersThePath) {
  save("document at backup");
  const fs::path target = dir_ / "copie.sqlite3";
  dialogs_->answer_file(target);
  auto answer = run("manual_backup");
  ASSERT_EQ(answer.outcome, Outcome::Text) << answer.value;
  EXPECT_EQ(answer.value, target.string());

  const auto calls = dialogs_->calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, ScriptedDialogs::Kind::Save);
  EXPECT_EQ(calls[0].options.title, "Choisir l'emplacement de sauvegarde Tessaroune");
  EXPECT_EQ(calls[0].options.filter.name, "Base SQLite Tessaroune");
  EXPECT_EQ(calls[0].options.filter.extensions, (std::vector<std::string>{"sqlite3", "db"}));
  EXPECT_EQ(calls[0].options.default_name, "tessaroune_sauvegarde.sqlite3");

  // A plain SQLite file with the same table and row.
  Db copy(target);
  EXPECT_EQ(copy.text("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(copy.text("SELECT value FROM app_state WHERE key = 'state'"), "document at backup");
  EXPECT_EQ(copy.text("SELECT count(*) FROM app_state"), "1");
  EXPECT_TRUE(leftovers(dir_.path()).empty());
}

TEST_F(Commands, BackupReplacesAnExistingFileWhateverItHeld) {
  save("fresh");
  const std::pair<std::string, std::string> cases[] = {
      {"junk.db", std::string(1 << 20, 'j')},  // bigger than the copy
      {"empty.sqlite3", ""},
      {std::string(240, 'n') + ".sqlite3", ""},  // a name near the system's limit
  };
  for (const auto& [name, bytes] : cases) {
    write_bytes(dir_ / name, bytes);
    dialogs_->answer_file(dir_ / name);
    ASSERT_EQ(run("manual_backup").outcome, Outcome::Text) << name;
    EXPECT_EQ(Db(dir_ / name).text("SELECT value FROM app_state"), "fresh") << name;
    EXPECT_LT(fs::file_size(dir_ / name), 1u << 20) << name;
  }
}

TEST_F(Commands, BackupFailuresLeaveNothingBehind) {
  save("kept");
  const std::string before = read_bytes(live());
  fs::create_directories(dir_ / "a-folder");
  struct Case {
    std::optional<fs::path> chosen;
    std::string expected;
  };
  const Case cases[] = {
      {std::nullopt, "Sauvegarde annulée."},
      {dir_ / "missing/copie.sqlite3", "Copie de la sauvegarde impossible: fichier ou dossier introuvable"},
      {dir_ / "a-folder", "Copie de la sauvegarde impossible: c'est un dossier, pas un fichier"},
  };
  for (const auto& c : cases) {
    dialogs_->answer_file(c.chosen);
    auto answer = run("manual_backup");
    EXPECT_EQ(answer.outcome, Outcome::Error);
    EXPECT_EQ(answer.value, c.expected);
  }
  EXPECT_EQ(names_in(dir_.path()), (std::set<std::string>{"a-folder", "share"}));
  EXPECT_TRUE(fs::is_empty(dir_ / "a-folder"));
  EXPECT_EQ(read_bytes(live()), before);
}

// A backup chosen onto the live database or beside it, as its journal or
// log, would be the database SQLite reads next: refused with nothing
// written, and the dialog comes back until the user chooses elsewhere.
TEST_F(Commands, ABackupOntoTheLiveDatabaseOrItsFilesIsRefusedAndTheDialogComesBack) {
  save("live document");
  const std::string before = read_bytes(live());
  fs::create_symlink(live(), dir_ / "link.sqlite3");
  const fs::path refused[] = {live(), live().string() + "-journal", live().string() + "-wal", dir_ / "link.sqlite3"};
  for (const auto& chosen : refused) dialogs_->answer_file(chosen);
  dialogs_->answer_file(dir_ / "copie.sqlite3");

  auto answer = run("manual_backup");
  ASSERT_EQ(answer.outcome, Outcome::Text) << answer.value;
  EXPECT_EQ(answer.value, (dir_ / "copie.sqlite3").string());
  EXPECT_EQ(Db(dir_ / "copie.sqlite3").text("SELECT value FROM app_state"), "live document");
  const auto calls = dialogs_->calls();
  ASSERT_EQ(calls.size(), 2 * std::size(refused) + 1);
  for (std::size_t i = 0; i < std::size(refused); ++i) {
    EXPECT_EQ(calls[2 * i].kind, ScriptedDialogs::Kind::Save);
    EXPECT_EQ(calls[2 * i + 1].kind, ScriptedDialogs::Kind::Message);
    EXPECT_EQ(calls[2 * i + 1].text, "Emplacement refusé: « " + refused[i].filename().string() +
                                         " » est la base de données en service ou l'un de ses fichiers ; "
                                         "choisissez un autre nom ou un autre dossier");
  }
  EXPECT_EQ(read_bytes(live()), before);
  EXPECT_EQ(names_in(folder()), std::set<std::string>{"tessaroune.sqlite3"});
  EXPECT_EQ(load(), "live document");

  // Cancelled after a refusal: nothing is written either.
  dialogs_->answer_file(live());
  dialogs_->answer_file(std::nullopt);
  EXPECT_EQ(run("manual_backup").value, "Sauvegarde annulée.");
  EXPECT_EQ(read_bytes(live()), before);
}

// A copy made before any save holds no document: restoring it would leave
// the page nothing to take, so it is refused and the live document kept.
TEST_F(Commands, BackupBeforeAnySaveCopiesTheEmptyTableWhichARestoreRefuses) {
  dialogs_->answer_file(dir_ / "first.sqlite3");
  ASSERT_EQ(run("manual_backup").outcome, Outcome::Text);
  EXPECT_EQ(Db(dir_ / "first.sqlite3").text("SELECT count(*) FROM app_state"), "0");

  save(R"({"db":{"later":true}})");
  dialogs_->answer_file(dir_ / "first.sqlite3");
  auto restored = run("manual_restore");
  EXPECT_EQ(restored.outcome, Outcome::Error);
  EXPECT_EQ(restored.value, "Sauvegarde incompatible: aucune ligne « state » dans la table app_state");
  EXPECT_EQ(load(), R"({"db":{"later":true}})");
}

TEST_F(Commands, RestoreOfABackupAnswersTheDocumentStoredAtTheBackup) {
  save(R"({"db":{"patients":[{"id":"p1"}]},"users":[],"session":"u1"})");
  dialogs_->answer_file(dir_ / "b.sqlite3");
  ASSERT_EQ(run("manual_backup").outcome, Outcome::Text);
  save(R"({"db":{},"users":[],"session":null})");

  dialogs_->answer_file(dir_ / "b.sqlite3");
  auto restored = run("manual_restore");
  ASSERT_EQ(restored.outcome, Outcome::Text) << restored.value;
  EXPECT_EQ(restored.value, R"({"db":{"patients":[{"id":"p1"}]},"users":[],"session":"u1"})");
  EXPECT_EQ(load(), restored.value);

  const auto calls = dialogs_->calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].kind, ScriptedDialogs::Kind::Open);
  EXPECT_EQ(calls[1].options.title, "Choisir une sauvegarde Tessaroune à restaurer");
  EXPECT_EQ(calls[1].options.filter.name, "Base SQLite Tessaroune");
  EXPECT_EQ(calls[1].options.filter.extensions, (std::vector<std::string>{"sqlite3", "db"}));
  EXPECT_EQ(calls[1].options.default_name, std::nullopt);
  EXPECT_EQ(leftovers(folder()), std::vector<std::string>{});
}

TEST_F(Commands, CancelledRestoreChangesNothing) {
  save("kept");
  const std::string before = read_bytes(live());
  auto answer = run("manual_restore");
  EXPECT_EQ(answer.outcome, Outcome::Error);
  EXPECT_EQ(answer.value, "Restauration annulée.");
  EXPECT_EQ(read_bytes(live()), before);
  EXPECT_EQ(names_in(folder()), std::set<std::string>{"tessaroune.sqlite3"});
}

// The copy over the live database fails midway (the file size limit stops the
// write): the live database stays byte for byte what it was.
TEST_F(Commands, ARestoreWhoseCopyFailsLeavesTheLiveDatabaseAsItWas) {
  save("small live document");
  const std::string before = read_bytes(live());
  const fs::path chosen = dir_ / "big.sqlite3";
  {
    Db big(chosen);
    big.exec("CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT)");
    big.store_state(std::string(2 << 20, 'b'));
  }
  ASSERT_GT(fs::file_size(chosen), 1u << 20);

  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 256 << 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  dialogs_->answer_file(chosen);
  auto answer = run("manual_restore");
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);

  EXPECT_EQ(answer.outcome, Outcome::Error);
  EXPECT_EQ(answer.value, "Restauration impossible: File too large");
  EXPECT_EQ(read_bytes(live()), before);
  EXPECT_EQ(names_in(folder()), std::set<std::string>{"tessaroune.sqlite3"});
  EXPECT_EQ(load(), "small live document");
}

// Files left beside the replaced database would be read as the new file's
// by the next connection (a hot journal rolled back into it, a log's frames
// laid over it); the restore removes them with the file.
TEST_F(Commands, RestoreLeavesNothingOfTheReplacedDatabaseBesideIt) {
  const std::string from_backup = R"({"db":{"from":"backup"}})";
  const std::pair<const char*, std::function<void(const fs::path&)>> cases[] = {
      {"a hot journal",
       [&](const fs::path& live) {
         // As a crash mid-write leaves it.
         {
           Db writer(live);
           writer.exec("PRAGMA cache_size = 1; BEGIN");
           writer.store_state(std::string(1 << 20, 'w'));
           fs::copy_file(fs::path(live.string() + "-journal"), dir_ / "hot-journal");
           writer.exec("ROLLBACK");
         }
         fs::rename(dir_ / "hot-journal", fs::path(live.string() + "-journal"));
       }},
      {"a log and its index",
       [&](const fs::path& live) {
         Db writer(live);
         writer.exec("PRAGMA journal_mode = WAL");
         writer.store_state(R"({"db":{"from":"the log"}})");
         // Copies of the log and index as a crash leaves them, put back once closed.
         fs::copy_file(fs::path(live.string() + "-wal"), dir_ / "wal");
         fs::copy_file(fs::path(live.string() + "-shm"), dir_ / "shm");
       }},
  };
  for (const auto& [name, leave] : cases) {
    save("old");
    dialogs_->answer_file(dir_ / "b.sqlite3");
    ASSERT_EQ(run("manual_backup").outcome, Outcome::Text);
    Db(dir_ / "b.sqlite3").store_state(from_backup);
    leave(live());
    for (const char* file : {"wal", "shm"})
      if (fs::exists(dir_ / file)) fs::rename(dir_ / file, fs::path(live().string() + "-" + file));
    ASSERT_GT(names_in(folder()).size(), 1u) << name;

    dialogs_->answer_file(dir_ / "b.sqlite3");
    auto answer = run("manual_restore");
    EXPECT_EQ(answer.value, from_backup) << name;
    EXPECT_EQ(names_in(folder()), std::set<std::string>{"tessaroune.sqlite3"}) << name;
    EXPECT_EQ(read_bytes(live()), read_bytes(dir_ / "b.sqlite3")) << name;
    EXPECT_EQ(load(), from_backup) << name;
    fs::remove(dir_ / "b.sqlite3");
  }
}

// What stands beside the live database and cannot be removed, and a rename
// that fails, stop the restore before anything is replaced: the live file
// and the files beside it stay as they were, under their names.
TEST_F(Commands, ARestoreThatCannotReplaceTheDatabaseLeavesItAndItsJournalAsTheyWere) {
  save(R"({"db":{"live":true}})");
  dialogs_->answer_file(dir_ / "b.sqlite3");
  ASSERT_EQ(run("manual_backup").outcome, Outcome::Text);
  const fs::path journal = live().string() + "-journal";
  write_bytes(journal, "a journal of the live database");
  const std::string before = read_bytes(live());

  // A folder under the name of the log's index.
  const fs::path index = live().string() + "-shm";
  fs::create_directory(index);
  dialogs_->answer_file(dir_ / "b.sqlite3");
  EXPECT_EQ(run("manual_restore").value, "Restauration impossible: tessaroune.sqlite3-shm: c'est un dossier, pas un fichier");
  EXPECT_EQ(read_bytes(live()), before);
  EXPECT_EQ(read_bytes(journal), "a journal of the live database");
  EXPECT_TRUE(fs::is_directory(index));
  EXPECT_EQ(leftovers(folder()), std::vector<std::string>{});
  fs::remove(index);

  // A folder in place of the database file: the rename itself fails, after
  // the journal was moved aside.
  fs::rename(live(), dir_ / "live-file");
  fs::create_directories(live() / "inside");
  dialogs_->answer_file(dir_ / "b.sqlite3");
  EXPECT_EQ(run("manual_restore").value, "Restauration impossible: c'est un dossier, pas un fichier");
  EXPECT_TRUE(fs::is_directory(live() / "inside"));
  EXPECT_EQ(read_bytes(journal), "a journal of the live database");
  EXPECT_EQ(leftovers(folder()), std::vector<std::string>{});
}

// Another program is in the middle of a write when the copy is made: its
// transaction has already spilled pages into the file, so the file itself is
// torn until it commits. The backup waits for the commit and copies a valid
// database holding the committed document; a raw file copy would not.
// A valid database whose `state` row is `document`.
bool holds_whole(const fs::path& file, const std::string& document) {
  try {
    Db db(file);
    return db.text("PRAGMA integrity_check") == "ok" &&
           db.text("SELECT value FROM app_state WHERE key = 'state'") == document;
  } catch (const std::runtime_error&) {
    return false;
  }
}

class WriterDuringDialog : public ScriptedDialogs {
 public:
  explicit WriterDuringDialog(fs::path live) : live_(std::move(live)) {}
  ~WriterDuringDialog() override {
    if (writer_.joinable()) writer_.join();
  }

  std::optional<fs::path> save_file(const shell::FileDialogOptions& options) override {
    std::promise<void> spilled;
    auto ready = spilled.get_future();
    writer_ = std::thread([this, spilled = std::move(spilled)]() mutable {
      Db other(live_);
      other.exec("PRAGMA cache_size = 1; BEGIN");
      other.store_state(std::string(400000, 'w'));
      spilled.set_value();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      other.exec("COMMIT");
    });
    ready.wait();
    torn_ = read_bytes(live_);
    return ScriptedDialogs::save_file(options);
  }

  std::string torn_;  // the live file as it was on disk mid-write

 private:
  fs::path live_;
  std::thread writer_;
};

TEST_F(Commands, ABackupTakenWhileAnotherConnectionWritesIsAValidDatabase) {
  save(std::string(300000, 'a'));
  auto dialogs = std::make_shared<WriterDuringDialog>(live());
  FakeApp app("app", folder(), dialogs);
  const fs::path copy = dir_ / "copy.sqlite3";
  dialogs->answer_file(copy);

  auto answer = run_on(app, "manual_backup");
  ASSERT_EQ(answer.outcome, Outcome::Text) << answer.value;
  EXPECT_TRUE(holds_whole(copy, std::string(400000, 'w')));

  // The file itself was torn while the writer was in its transaction: a copy
  // of its bytes holds neither document whole.
  write_bytes(dir_ / "torn.sqlite3", dialogs->torn_);
  EXPECT_FALSE(holds_whole(dir_ / "torn.sqlite3", std::string(300000, 'a')));
  EXPECT_FALSE(holds_whole(dir_ / "torn.sqlite3", std::string(400000, 'w')));
}

}  // namespace

namespace {

// The page keeps a stored document it cannot read: the host copies the
// database beside itself under a dated name and leaves the live file as it
// is. Every start on that document asks again: the copy already kept is
// answered, and only a stored text of its own gets another copy.
TEST_F(Commands, KeepUnreadableStateKeepsOneCopyPerStoredTextBesideTheDatabase) {
  const auto keep = [&] {
    auto answer = run("keep_unreadable_state");
    EXPECT_EQ(answer.outcome, Outcome::Text) << answer.value;
    return fs::path(answer.value);
  };
  save("bonjour, pas du JSON");
  const std::string before = read_bytes(live());
  const fs::path first = keep();
  EXPECT_EQ(first.parent_path(), folder());
  EXPECT_TRUE(std::regex_match(first.filename().string(),
                               std::regex(R"(tessaroune-illisible-\d{4}-\d\d-\d\d-\d{6}(-\d+)?\.sqlite3)")))
      << first;
  EXPECT_EQ(Db(first).text("SELECT value FROM app_state WHERE key = 'state'"), "bonjour, pas du JSON");
  EXPECT_EQ(read_bytes(live()), before);
  const std::string first_bytes = read_bytes(first);
  EXPECT_EQ(keep(), first);
  EXPECT_EQ(read_bytes(first), first_bytes);

  // Another text, one character apart and of the same length, has its own copy.
  save("bonjour, pas du JSOn");
  const fs::path second = keep();
  EXPECT_NE(second, first);
  EXPECT_EQ(Db(second).text("SELECT value FROM app_state WHERE key = 'state'"), "bonjour, pas du JSOn");
  EXPECT_EQ(keep(), second);
  // Back to the first text: its copy is still the one kept.
  save("bonjour, pas du JSON");
  EXPECT_EQ(keep(), first);

  // Only the copies' own names count, and only regular files holding a database.
  save(std::string(3 << 20, 'x'));  // across several pieces of the comparison
  fs::rename(first, folder() / "elsewhere.sqlite3");
  write_bytes(folder() / "tessaroune-illisible-0000-not-a-database.sqlite3", "not a database");
  {
    Db other(folder() / "kept-by-hand.sqlite3");
    other.exec("CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT)");
    other.store_state(std::string(3 << 20, 'x'));
  }
  fs::create_symlink(folder() / "kept-by-hand.sqlite3", folder() / "tessaroune-illisible-0000-link.sqlite3");
  const fs::path third = keep();
  EXPECT_NE(third, second);
  EXPECT_TRUE(third.filename().string().starts_with("tessaroune-illisible-2")) << third;
  EXPECT_EQ(keep(), third);
  EXPECT_TRUE(leftovers(folder()).empty());
}

TEST_F(Commands, CopiesBesideTheDatabaseTakeTheNextFreeName) {
  save("x");
  std::tm when{};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 0;
  when.tm_mday = 2;
  when.tm_hour = 9;
  when.tm_min = 5;
  when.tm_sec = 7;
  write_bytes(folder() / "tessaroune-illisible-2026-01-02-090507.sqlite3", "an earlier copy");
  auto second = state::copy_beside(live(), when, state::Failure::UnreadableCopy);
  save("y");
  auto third = state::copy_beside(live(), when, state::Failure::UnreadableCopy);
  ASSERT_TRUE(second.ok() && third.ok());
  EXPECT_EQ(second->filename(), "tessaroune-illisible-2026-01-02-090507-2.sqlite3");
  EXPECT_EQ(third->filename(), "tessaroune-illisible-2026-01-02-090507-3.sqlite3");
  EXPECT_EQ(read_bytes(folder() / "tessaroune-illisible-2026-01-02-090507.sqlite3"), "an earlier copy");
}

TEST_F(Commands, AFailedCopyOfAnUnreadableDocumentSaysSoAndLeavesNothing) {
  save(std::string(2 << 20, 'u'));
  const std::string before = read_bytes(live());
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  limited.rlim_cur = 256 << 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  auto answer = run("keep_unreadable_state");
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, old_handler);

  EXPECT_EQ(answer.outcome, Outcome::Error);
  EXPECT_EQ(answer.value.rfind("Copie des données illisibles impossible: ", 0), 0u) << answer.value;
  EXPECT_EQ(read_bytes(live()), before);
  EXPECT_EQ(names_in(folder()), std::set<std::string>{"tessaroune.sqlite3"});
}

}  // namespace
