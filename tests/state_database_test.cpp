/*
 * Checks the state storage layer: the exact SQL text it runs, the French wording of each failure
 * and how system and SQLite codes map to a cause, creating the data folder, and opening, reading
 * and writing the single 'state' row of app_state. Each test works on files in a TempDir. It opens
 * them through open_database_file, which also creates the table, then calls read_value and
 * write_value on the raw connection. A separate Db connection inspects the file. Several tests
 * compare the file's bytes before and after to show that a failure leaves the file as it was.
 */
#include "state/state_database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <numeric>
#include <vector>

#include "host_test_support.h"
#include "state/error_text.h"
#include "state/sqlite.h"
#include "state/statements.h"

namespace {

using namespace state;
using test_support::Db;
using test_support::read_bytes;
using test_support::TempDir;
using test_support::write_bytes;
namespace fs = std::filesystem;

// Joins with a newline between parts and none at the end, so {"a", "b"} gives "a\nb".
std::string lines(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? "\n" : "") + parts[i];
  return out;
}
std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

std::string text_of(const Error& error) { return error_text(error); }

TEST(Statements, AreExactlyTheStoredBytes) {
  struct Case {
    std::string_view statement;
    std::size_t size;
    std::string expected;
  };
  // For create_table the five lines are 38 + 33 + 32 + 62 + 9 characters, plus four newlines,
  // which makes 178.
  const Case cases[] = {
      {sql::create_table, 178,
       lines({"CREATE TABLE IF NOT EXISTS app_state (", blanks(12) + "key TEXT PRIMARY KEY,",
              blanks(12) + "value TEXT NOT NULL,",
              blanks(12) + "updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP", blanks(8) + ")"})},
      {sql::read_state, 47, "SELECT value FROM app_state WHERE key = 'state'"},
      {sql::write_state, 190,
       lines({"INSERT INTO app_state (key, value, updated_at)",
              blanks(9) + "VALUES ('state', ?1, CURRENT_TIMESTAMP)",
              blanks(9) +
                  "ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = CURRENT_TIMESTAMP"})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.statement.size(), c.size) << c.expected;
    EXPECT_EQ(std::string(c.statement), c.expected);
  }
}

// SQLite keeps the declaration's own text in sqlite_master without the "IF NOT EXISTS " words, so
// the expected text is sql::create_table with only those words gone and its indentation kept.
TEST(Statements, TableDeclarationKeepsItsLayoutInTheSchema) {
  TempDir dir;
  const std::string schema = "SELECT sql FROM sqlite_master WHERE name = 'app_state'";
  {
    // The inner scope closes the connection before the schema is read through a separate one.
    auto db = open_database_file(dir / "live.sqlite3");
    ASSERT_TRUE(db.ok());
  }
  EXPECT_EQ(Db(dir / "live.sqlite3").text(schema),
            lines({"CREATE TABLE app_state (", blanks(12) + "key TEXT PRIMARY KEY,",
                   blanks(12) + "value TEXT NOT NULL,",
                   blanks(12) + "updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP", blanks(8) + ")"}));
}

TEST(ErrorText, EveryFailureHasItsFixedWording) {
  const std::pair<Failure, std::string> cases[] = {
      {Failure::FolderNotFound, "Dossier local introuvable: why"},
      {Failure::FolderCreation, "Création du dossier local impossible: why"},
      {Failure::Open, "Ouverture SQLite impossible: why"},
      {Failure::Initialisation, "Initialisation SQLite impossible: why"},
      {Failure::Read, "Lecture SQLite impossible: why"},
      {Failure::Write, "Sauvegarde SQLite impossible: why"},
      {Failure::BackupCancelled, "Sauvegarde annulée."},
      {Failure::BackupCopy, "Copie de la sauvegarde impossible: why"},
      {Failure::RestoreCancelled, "Restauration annulée."},
      {Failure::RestoreOpen, "Le fichier choisi n'est pas une base SQLite valide: why"},
      {Failure::RestoreCheck, "Sauvegarde incompatible: why"},
      {Failure::RestoreCopy, "Restauration impossible: why"},
      {Failure::CloseCopy, "Sauvegarde avant fermeture impossible: why"},
      {Failure::UnreadableCopy, "Copie des données illisibles impossible: why"},
      {Failure::DestinationRefused, "Emplacement refusé: why"},
  };
  // Each failure puts its fixed prefix before the description; the two cancelled kinds ignore the
  // description entirely.
  for (const auto& [failure, expected] : cases) EXPECT_EQ(error_text({failure, "why"}), expected);
}

// The failures a user meets are told in French after the prefix, whatever
// words SQLite or the system had for them; any other keeps its own.
TEST(ErrorText, TheCausesAUserMeetsAreWordedInFrench) {
  const std::pair<Cause, std::string> cases[] = {
      {Cause::NotADatabase, "ce fichier n'est pas une base de données SQLite"},
      {Cause::Damaged, "la base de données est endommagée"},
      {Cause::NoSuchFile, "fichier ou dossier introuvable"},
      {Cause::PermissionDenied, "accès refusé"},
      {Cause::ReadOnly, "le fichier ou le disque est en lecture seule"},
      {Cause::NoSpace, "plus d'espace libre sur le disque"},
      {Cause::IsADirectory, "c'est un dossier, pas un fichier"},
      {Cause::NotADirectory, "un fichier se trouve à la place d'un dossier"},
      {Cause::Busy, "le fichier est utilisé par un autre programme"},
      {Cause::Other, "the underlying words"},
  };
  // With Cause::Other the underlying words pass through unchanged, and description_text gives the
  // words without any prefix.
  for (const auto& [cause, words] : cases) {
    EXPECT_EQ(error_text({Failure::BackupCopy, "the underlying words", cause}), "Copie de la sauvegarde impossible: " + words);
    EXPECT_EQ(error_text({Failure::RestoreCheck, "the underlying words", cause}), "Sauvegarde incompatible: " + words);
    EXPECT_EQ(description_text({Failure::Read, "the underlying words", cause}), words);
  }
  // A cancelled dialog keeps its whole text.
  EXPECT_EQ(error_text({Failure::BackupCancelled, "", Cause::NoSpace}), "Sauvegarde annulée.");
}

TEST(ErrorText, TheCauseComesFromTheSystemsOrSQLitesCode) {
  const std::pair<int, std::pair<Cause, std::string>> from_errno[] = {
      {ENOENT, {Cause::NoSuchFile, "No such file or directory"}},
      {EACCES, {Cause::PermissionDenied, "Permission denied"}},
      {EPERM, {Cause::PermissionDenied, "Operation not permitted"}},
      {EROFS, {Cause::ReadOnly, "Read-only file system"}},
      {ENOSPC, {Cause::NoSpace, "No space left on device"}},
      {EDQUOT, {Cause::NoSpace, "Disk quota exceeded"}},
      {EISDIR, {Cause::IsADirectory, "Is a directory"}},
      {ENOTDIR, {Cause::NotADirectory, "Not a directory"}},
      {EBUSY, {Cause::Busy, "Device or resource busy"}},
      {ETXTBSY, {Cause::Busy, "Text file busy"}},
      {EFBIG, {Cause::Other, "File too large"}},
      {EIO, {Cause::Other, "Input/output error"}},
  };
  // os_failure keeps the system's own message as the description, so these strings are the C
  // library's wording for each errno; EDQUOT counts as NoSpace, while EFBIG and EIO fall to Other.
  for (const auto& [err, expected] : from_errno) {
    const Error error = os_failure(Failure::BackupCopy, err).error;
    EXPECT_EQ(error.cause, expected.first) << err;
    EXPECT_EQ(error.description, expected.second) << err;
  }
  const std::pair<int, Cause> from_sqlite[] = {
      {SQLITE_NOTADB, Cause::NotADatabase},   {SQLITE_CORRUPT, Cause::Damaged},
      {SQLITE_CORRUPT_INDEX, Cause::Damaged}, {SQLITE_READONLY, Cause::ReadOnly},
      {SQLITE_READONLY_DBMOVED, Cause::ReadOnly}, {SQLITE_FULL, Cause::NoSpace},
      {SQLITE_BUSY, Cause::Busy},             {SQLITE_BUSY_SNAPSHOT, Cause::Busy},
      {SQLITE_LOCKED, Cause::Busy},           {SQLITE_PERM, Cause::PermissionDenied},
      {SQLITE_CONSTRAINT_CHECK, Cause::Other}, {SQLITE_TOOBIG, Cause::Other},
      // Without a connection there is no errno to tell what the system said.
      {SQLITE_CANTOPEN, Cause::Other},        {SQLITE_IOERR_WRITE, Cause::Other},
  };
  // Extended codes such as SQLITE_CORRUPT_INDEX or SQLITE_BUSY_SNAPSHOT map the same way as their
  // primary code.
  for (const auto& [code, cause] : from_sqlite) EXPECT_EQ(cause_of_sqlite(nullptr, code), cause) << code;
}

TEST(DatabasePath, CreatesTheWholeFolderChain) {
  TempDir dir;
  const fs::path folder = dir / "a/b/app.tessaroune";
  // database_path_in creates every missing folder down to the given one and answers that folder
  // joined with "tessaroune.sqlite3".
  auto path = database_path_in(folder);
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(*path, folder / "tessaroune.sqlite3");
  EXPECT_TRUE(fs::is_directory(folder));
  // An existing folder is no failure.
  EXPECT_TRUE(database_path_in(folder).ok());
}

TEST(DatabasePath, AFileWhereTheFolderShouldBeFails) {
  TempDir dir;
  write_bytes(dir / "blocker", "x");
  // A regular file standing where the folder goes, or where one of its parents goes, gives the
  // same NotADirectory wording.
  const std::pair<fs::path, std::string> cases[] = {
      {dir / "blocker", "Création du dossier local impossible: un fichier se trouve à la place d'un dossier"},
      {dir / "blocker/app", "Création du dossier local impossible: un fichier se trouve à la place d'un dossier"},
  };
  for (const auto& [folder, expected] : cases) {
    auto path = database_path_in(folder);
    ASSERT_FALSE(path.ok()) << folder;
    EXPECT_EQ(text_of(path.error()), expected);
  }
  // The failed creation must not overwrite or remove the blocking file.
  EXPECT_EQ(read_bytes(dir / "blocker"), "x");
}

TEST(StateDatabase, NewFileAnswersTheEmptyDocumentAndHasTheTable) {
  TempDir dir;
  const fs::path file = dir / "tessaroune.sqlite3";
  {
    auto db = open_database_file(file);
    ASSERT_TRUE(db.ok());
    // With no 'state' row, read_value answers "{}", and opening does not write that row, as the
    // count of 0 below shows.
    auto value = read_value(db->get());
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(*value, "{}");
  }
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(Db(file).text("SELECT count(*) FROM app_state"), "0");
}

TEST(StateDatabase, StoresAndReadsBackTheTextUnchanged) {
  TempDir dir;
  const std::string documents[] = {
      "",
      "{}",
      "  not json at all  ",
      R"({"db":{"settings":{"cabinetNom":"Clinique é ü"}},"users":[],"session":null})",
      "emoji \xF0\x9F\x98\x80 and \xE2\x80\x99",
      std::string("nul\0inside", 10),
      std::string(3 << 20, 'x'),
      "small after large",  // the row it replaces is larger than the document
  };
  // The same file is reopened for each document; the list covers the empty text, a 10-byte text
  // with an embedded NUL, 3 << 20 = 3145728 bytes, and a short text replacing the large one.
  for (const auto& document : documents) {
    auto db = open_database_file(dir / "db.sqlite3");
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(write_value(db->get(), document).ok());
    auto value = read_value(db->get());
    ASSERT_TRUE(value.ok()) << text_of(value.error());
    EXPECT_EQ(*value, document) << document.substr(0, 40);
  }
  // The empty text is stored as text, not as NULL.
  EXPECT_EQ(Db(dir / "db.sqlite3").text("SELECT count(*) FROM app_state"), "1");
}

TEST(StateDatabase, SavingTwiceKeepsOneRowAndLeavesOtherKeysAlone) {
  TempDir dir;
  const fs::path file = dir / "db.sqlite3";
  {
    auto db = open_database_file(file);
    ASSERT_TRUE(db.ok());
  }
  // The rows are written directly so that the 'other' row and the old timestamp can be checked
  // afterwards as untouched.
  Db(file).exec("INSERT INTO app_state (key, value, updated_at) VALUES ('other', 'kept', '2001-01-01 00:00:00')");
  Db(file).exec("INSERT INTO app_state (key, value, updated_at) VALUES ('state', 'first', '2001-01-01 00:00:00')");
  {
    auto db = open_database_file(file);
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(write_value(db->get(), "second").ok());
    EXPECT_EQ(*read_value(db->get()), "second");
  }
  Db check(file);
  EXPECT_EQ(check.text("SELECT count(*) FROM app_state WHERE key = 'state'"), "1");
  EXPECT_EQ(check.text("SELECT value || '|' || updated_at FROM app_state WHERE key = 'other'"),
            "kept|2001-01-01 00:00:00");
  // updated_at moved to now, in UTC, as "YYYY-MM-DD HH:MM:SS".
  const auto stamp = *check.text("SELECT updated_at FROM app_state WHERE key = 'state'");
  // "YYYY-MM-DD HH:MM:SS" is 10 date characters, a space and 8 time characters, 19 in all.
  ASSERT_EQ(stamp.size(), 19u);
  std::tm tm{};
  ASSERT_NE(strptime(stamp.c_str(), "%Y-%m-%d %H:%M:%S", &tm), nullptr);
  // CURRENT_TIMESTAMP is in UTC, so the stamp is read back with timegm and must lie within five
  // seconds of now.
  const auto stored = timegm(&tm);
  EXPECT_LE(std::abs(std::difftime(std::time(nullptr), stored)), 5.0) << stamp;
}

TEST(StateDatabase, ValuesThatAreNotUtf8TextAreRefused) {
  struct Case {
    const char* name;
    const char* value_sql;
    std::string expected;
  };
  // The hex literals are stored as raw bytes under the TEXT storage class, or as other storage
  // classes, which the untyped value column accepts; read_value must refuse each of them with the
  // conversion's wording.
  const Case cases[] = {
      {"invalid utf-8", "CAST(x'7B22C3' AS TEXT)",
       "Lecture SQLite impossible: column value: cannot convert TEXT to UTF-8 text: invalid byte sequence"},
      {"lone surrogate", "CAST(x'EDA080' AS TEXT)",
       "Lecture SQLite impossible: column value: cannot convert TEXT to UTF-8 text: invalid byte sequence"},
      {"blob", "x'7B7D'", "Lecture SQLite impossible: column value: cannot convert BLOB to text"},
      {"integer", "42", "Lecture SQLite impossible: column value: cannot convert INTEGER to text"},
      {"real", "4.5", "Lecture SQLite impossible: column value: cannot convert REAL to text"},
      {"null", "NULL", "Lecture SQLite impossible: column value: cannot convert NULL to text"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path file = dir / "db.sqlite3";
    {
      // Another program's table, without the NOT NULL constraint.
      Db other(file);
      other.exec("CREATE TABLE app_state (key TEXT PRIMARY KEY, value, updated_at TEXT)");
      other.exec(std::string("INSERT INTO app_state (key, value) VALUES ('state', ") + c.value_sql + ")");
    }
    const std::string before = read_bytes(file);
    auto db = open_database_file(file);
    ASSERT_TRUE(db.ok()) << c.name;
    auto value = read_value(db->get());
    ASSERT_FALSE(value.ok()) << c.name;
    EXPECT_EQ(text_of(value.error()), c.expected) << c.name;
    // Closes the connection before the bytes are compared, so the failed read is shown to leave
    // the file unchanged even once it is closed.
    db->reset();
    EXPECT_EQ(read_bytes(file), before) << c.name;
  }
}

TEST(StateDatabase, OpenFailuresCarrySqlitesMessage) {
  TempDir dir;
  // The text is longer than 100 bytes, so SQLite can read a whole header; opening still succeeds
  // and the rejection comes at initialisation, as the expected Initialisation wording shows.
  write_bytes(dir / "text.sqlite3", "this is a text file, long enough to hold a header of a hundred bytes "
                                    "but not a SQLite one at all............................");
  fs::create_directory(dir / "folder.sqlite3");
  const std::pair<fs::path, std::string> cases[] = {
      {dir / "text.sqlite3", "Initialisation SQLite impossible: ce fichier n'est pas une base de données SQLite"},
      {dir / "folder.sqlite3", "Ouverture SQLite impossible: c'est un dossier, pas un fichier"},
      {dir / "missing/db.sqlite3", "Ouverture SQLite impossible: fichier ou dossier introuvable"},
  };
  // A folder and a missing parent folder already fail at open, so open_database_file does not
  // create the parent folder.
  for (const auto& [file, expected] : cases) {
    const bool existed = fs::is_regular_file(file);
    const std::string before = existed ? read_bytes(file) : "";
    auto db = open_database_file(file);
    ASSERT_FALSE(db.ok()) << file;
    EXPECT_EQ(text_of(db.error()), expected);
    // Only the case that was a regular file can be compared byte for byte.
    if (existed) {
      EXPECT_EQ(read_bytes(file), before);
    }
  }
}

TEST(StateDatabase, ConnectionsUseTheHostsSettings) {
  TempDir dir;
  // URI names are understood; a plain absolute path stays a path.
  auto db = open_database_file("file:" + (dir / "by-uri.sqlite3").string() + "?mode=rwc");
  ASSERT_TRUE(db.ok()) << text_of(db.error());
  // mode=rwc in the URI lets SQLite create the file.
  EXPECT_TRUE(fs::exists(dir / "by-uri.sqlite3"));
  // No per-connection mutex: each connection stays on the thread that opened it.
  EXPECT_EQ(sqlite3_db_mutex(db->get()), nullptr);
  // Extended result codes tell which constraint failed.
  EXPECT_NE(sqlite3_exec(db->get(), "INSERT INTO app_state (key, value) VALUES ('x', NULL)", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  // Getting SQLITE_CONSTRAINT_NOTNULL instead of plain SQLITE_CONSTRAINT needs extended result
  // codes switched on for the connection.
  EXPECT_EQ(sqlite3_errcode(db->get()), SQLITE_CONSTRAINT_NOTNULL);
}

// Another connection holds a lock for longer than the busy timeout.
TEST(StateDatabase, ALockHeldPastTheBusyTimeoutFails) {
  TempDir dir;
  const fs::path file = dir / "db.sqlite3";
  {
    auto db = open_database_file(file);
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(write_value(db->get(), "before").ok());
  }
  using Clock = std::chrono::steady_clock;
  {
    Db other(file);
    // BEGIN IMMEDIATE takes the write lock at once, so this write waits the whole busy timeout (at
    // least 4900 ms here) before failing as Busy.
    other.exec("BEGIN IMMEDIATE");  // readers pass, writers wait
    auto db = open_database_file(file);
    ASSERT_TRUE(db.ok());
    const auto start = Clock::now();
    auto written = write_value(db->get(), "after");
    const auto waited = Clock::now() - start;
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(text_of(written.error()), "Sauvegarde SQLite impossible: le fichier est utilisé par un autre programme");
    EXPECT_GE(waited, std::chrono::milliseconds(4900));
    // Reading still works while the other connection only holds the write lock.
    EXPECT_EQ(*read_value(db->get()), "before");
    other.exec("ROLLBACK");
  }
  {
    Db other(file);
    // BEGIN EXCLUSIVE also shuts out readers, so the initialisation inside open_database_file
    // waits and then fails.
    other.exec("BEGIN EXCLUSIVE");  // nobody passes
    const auto start = Clock::now();
    auto db = open_database_file(file);
    const auto waited = Clock::now() - start;
    ASSERT_FALSE(db.ok());
    EXPECT_EQ(text_of(db.error()), "Initialisation SQLite impossible: le fichier est utilisé par un autre programme");
    EXPECT_GE(waited, std::chrono::milliseconds(4900));
    // The upper bound of 9000 ms allows for one busy timeout but not two.
    EXPECT_LT(waited, std::chrono::milliseconds(9000));
  }
}

}  // namespace
