// Files chosen for a restore: only a backup holding a document the page can
// take replaces the live database; anything else is refused with its reason,
// the live database and the chosen file byte for byte as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <random>

#include "commands_fixture.h"
#include "state/backup_check.h"
#include "state/error_text.h"
#include "state/sqlite.h"
#include "state/work_limit.h"

namespace {

namespace fs = std::filesystem;
using test_support::Db;
using test_support::names_in;
using test_support::Outcome;
using test_support::read_bytes;
using test_support::without_hang;
using test_support::write_bytes;

// The host's own shape of app_state; backup_of and several cases build on it.
constexpr const char* table = "CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT)";
// The accented letter and the emoji check that the text comes back byte for byte, also from a
// UTF-16 database.
const std::string document = R"({"db":{"patients":[{"id":"p1","nom":"Rakoto é😀"}]},"users":[],"session":null})";

// A database with the host's table holding `value` (SQL) in its `state` row.
void backup_holding(const fs::path& file, const std::string& value_sql) {
  Db db(file);
  // value has no declared type, so a BLOB or an odd TEXT put into it keeps its storage class
  // instead of being converted.
  db.exec("CREATE TABLE app_state (key TEXT PRIMARY KEY, value, updated_at TEXT)");
  // value_sql is pasted in as an SQL expression, not bound, so a case can store a CAST or a blob
  // literal.
  db.exec("INSERT INTO app_state (key, value) VALUES ('state', " + value_sql + ")");
}

void backup_of(const fs::path& file, const std::string& text) {
  // Unlike backup_holding, the text is bound as a parameter through store_state's INSERT OR
  // REPLACE.
  Db db(file);
  db.exec(table);
  db.store_state(text);
}

std::string random_bytes(std::size_t size, std::uint32_t seed) {
  // Seeded, so each case gets the same bytes on every run; each byte is the low 8 bits of one
  // draw.
  std::mt19937 rng(seed);
  std::string bytes(size, '\0');
  for (auto& b : bytes) b = static_cast<char>(rng() & 0xFF);
  return bytes;
}

// What stays of a file to compare: its bytes, or for a sparse giant its size
// and the blocks it really uses.
std::string fingerprint(const fs::path& file) {
  struct stat info{};
  // lstat describes the path itself; a path that does not exist, as in the "file gone" case, gives
  // "missing".
  if (::lstat(file.c_str(), &info) != 0) return "missing";
  // A directory or a FIFO is described by its mode only: opening a FIFO to read it would block
  // until a writer came.
  if (!S_ISREG(info.st_mode)) return "mode " + std::to_string(info.st_mode);
  // Above 64 MiB (64 << 20) the bytes are not read; for the 3 GiB sparse file, a write that filled
  // its holes would change st_blocks.
  if (info.st_size > (64 << 20))
    return "size " + std::to_string(info.st_size) + " blocks " + std::to_string(info.st_blocks);
  return read_bytes(file);
}

class RestoreCorpus : public test_support::CommandsFixture {};

TEST_F(RestoreCorpus, EachChosenFileIsRefusedWithItsReasonOrTaken) {
  const std::string incompatible = "Sauvegarde incompatible: ";
  const std::string not_valid = "Le fichier choisi n'est pas une base SQLite valide: ";
  const std::string not_json = incompatible + "la ligne « state » n'est pas un texte JSON";
  const std::string cannot_save = incompatible + "les enregistrements y échoueraient: ";
  // A 6 MiB (6 << 20) pad, as the case's name says, larger than SQLite's page cache.
  const std::string big_document = R"({"db":{"pad":")" + std::string(6 << 20, 'p') + "\"}}";
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::string expected;  // the error text, or the document answered
    // taken: the restore must answer the document as text and the live database must become the
    // chosen file.
    bool taken = false;
  };
  const Case cases[] = {
      {"a backup of ours", [](const fs::path& f) { backup_of(f, document); }, document, true},
      {"no table", [](const fs::path& f) { Db(f).exec("CREATE TABLE other (x); INSERT INTO other VALUES (1)"); },
       incompatible + "aucune table app_state"},
      {"an empty file", [](const fs::path& f) { write_bytes(f, ""); }, incompatible + "le fichier est vide"},
      {"another program's database",
       [](const fs::path& f) {
         // Another program's tables, index, view and rows: none of them is app_state.
         Db(f).exec("CREATE TABLE invoices (id INTEGER PRIMARY KEY, total REAL); CREATE INDEX i ON invoices (total);"
                    "CREATE VIEW big AS SELECT * FROM invoices WHERE total > 100;"
                    "INSERT INTO invoices (total) VALUES (1), (200)");
       },
       incompatible + "aucune table app_state"},
      {"a row that is not JSON", [](const fs::path& f) { backup_of(f, "bonjour, pas du JSON"); }, not_json},
      {"a recursive view",
       [](const fs::path& f) {
         // Reading this view's rows would never end; the answer must name its kind, and the loop's
         // hang bound catches a check that reads it anyway.
         Db(f).exec("CREATE VIEW app_state (key, value) AS WITH RECURSIVE r(n) AS "
                    "(SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT 'state', '{\"db\":{}}' FROM r");
       },
       incompatible + "app_state est une vue, pas une table"},
      {"a trigger on the table",
       [](const fs::path& f) {
         backup_of(f, document);
         // The trigger names the table in capitals; SQLite's names ignore case, so it still counts
         // as a trigger on app_state.
         Db(f).exec("CREATE TRIGGER t AFTER UPDATE ON APP_STATE BEGIN SELECT 1; END");
       },
       incompatible + "un déclencheur porte sur la table app_state"},
      {"a virtual table",
       [](const fs::path& f) { Db(f).exec("CREATE VIRTUAL TABLE app_state USING fts5(key, value)"); },
       incompatible + "app_state est une table virtuelle"},
      {"a table without value",
       [](const fs::path& f) { Db(f).exec("CREATE TABLE app_state (key TEXT PRIMARY KEY, contents TEXT)"); },
       incompatible + "no such column: value"},
      {"no state row", [](const fs::path& f) { Db(f).exec(table); },
       incompatible + "aucune ligne « state » dans la table app_state"},
      {"text that is not UTF-8", [](const fs::path& f) { backup_holding(f, "CAST(x'7B2264625C3A7BFF7D7D' AS TEXT)"); },
       incompatible + "column value: cannot convert TEXT to UTF-8 text: invalid byte sequence"},
      {"a blob", [](const fs::path& f) { backup_holding(f, "CAST('{\"db\":{}}' AS BLOB)"); },
       incompatible + "column value: cannot convert BLOB to text"},
      {"UTF-16 bytes in a UTF-8 database",
       [](const fs::path& f) { backup_holding(f, "CAST(x'7B002200640062002200' AS TEXT)"); }, not_json},
      {"a UTF-16 database", [](const fs::path& f) {
         Db db(f);
         // The encoding takes effect only before the first table is created, hence this order.
         db.exec("PRAGMA encoding = 'UTF-16le'");
         db.exec(table);
         db.store_state(document);
       },
       document, true},
      {"a JSON array", [](const fs::path& f) { backup_of(f, "[1,2]"); },
       incompatible + "le document n'est pas un objet JSON"},
      {"db that is not an object", [](const fs::path& f) { backup_of(f, R"({"db":[],"users":[]})"); },
       incompatible + "le document n'a pas d'objet « db »"},
      {"a document with a byte-order mark", [](const fs::path& f) { backup_of(f, "\xEF\xBB\xBF" + document); },
       "\xEF\xBB\xBF" + document, true},
      {"a database in WAL mode",
       [](const fs::path& f) {
         Db db(f);
         // With the default settings, closing the last connection checkpoints the log into the
         // main file, so the chosen file alone holds the document.
         db.exec("PRAGMA journal_mode = WAL");
         db.exec(table);
         db.store_state(document);
       },
       document, true},
      {"truncated",
       [](const fs::path& f) {
         // 200000 characters spread the row over many pages, so half the file still has SQLite's
         // header but lacks pages it needs.
         backup_of(f, R"({"db":{"pad":")" + std::string(200000, 'p') + "\"}}");
         const std::string whole = read_bytes(f);
         write_bytes(f, whole.substr(0, whole.size() / 2));
       },
       incompatible + "la base de données est endommagée"},
      {"random bytes", [](const fs::path& f) { write_bytes(f, random_bytes(65536, 7)); },
       incompatible + "ce fichier n'est pas une base de données SQLite"},
      {"random bytes after SQLite's header",
       [](const fs::path& f) { write_bytes(f, std::string("SQLite format 3\0", 16) + random_bytes(65536, 8)); },
       incompatible + "ce fichier n'est pas une base de données SQLite"},
      {"a directory", [](const fs::path& f) { fs::create_directory(f); }, not_valid + "c'est un dossier, pas un fichier"},
      {"a FIFO", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
       not_valid + "ce n'est pas un fichier ordinaire"},
      {"a file gone since the dialog", [](const fs::path&) {}, not_valid + "fichier ou dossier introuvable"},
      // Files the host's save could never write to: the save is tried on the copy.
      {"a CHECK the next save breaks",
       [](const fs::path& f) {
         Db db(f);
         // store_state leaves updated_at NULL, so the file holds a valid row; the expected message
         // shows the host's trial save on the copy gives it a value.
         db.exec("CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT "
                 "CHECK (updated_at IS NULL))");
         db.store_state(document);
       },
       cannot_save + "CHECK constraint failed: updated_at IS NULL"},
      {"a NOT NULL column without a default",
       [](const fs::path& f) {
         Db db(f);
         db.exec("CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT, "
                 "extra TEXT NOT NULL)");
         // extra is given here directly; the host's save does not name it, so its insert fails on
         // the NOT NULL.
         db.exec("INSERT INTO app_state (key, value, extra) VALUES ('state', ?1, 'x')", document);
       },
       cannot_save + "NOT NULL constraint failed: app_state.extra"},
      {"no key on key",
       [](const fs::path& f) {
         Db db(f);
         // Without a key, store_state's INSERT OR REPLACE still works, while the message shows the
         // host's save uses an ON CONFLICT on key.
         db.exec("CREATE TABLE app_state (key TEXT, value TEXT NOT NULL, updated_at TEXT)");
         db.store_state(document);
       },
       cannot_save + "ON CONFLICT clause does not match any PRIMARY KEY or UNIQUE constraint"},
      {"a header that only a later SQLite may write",
       [](const fs::path& f) {
         backup_of(f, document);
         std::string bytes = read_bytes(f);
         // SQLite opens a file whose write version it does not know as read-only, so no save could
         // ever succeed on it.
         bytes[18] = 3;  // the write version
         write_bytes(f, bytes);
       },
       incompatible + "ce fichier ne peut être écrit que par une version plus récente de SQLite"},
      {"a stored generated value",
       [](const fs::path& f) {
         // Only key is inserted: the value comes from the generated expression.
         Db(f).exec("CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT GENERATED ALWAYS AS ('{\"db\":{}}') "
                    "STORED, updated_at TEXT); INSERT INTO app_state (key) VALUES ('state')");
       },
       incompatible + "la colonne « value » de app_state est calculée"},
      {"a virtual generated value of five replace() over 100 million characters",
       [](const fs::path& f) { Db(f).exec(test_support::five_replaces); }, incompatible + "la colonne « value » de app_state est calculée"},
      {"a generated column beside the value",
       [](const fs::path& f) {
         Db db(f);
         db.exec("CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT, "
                 "size INTEGER AS (length(value)))");
         db.store_state(document);
       },
       incompatible + "la colonne « size » de app_state est calculée"},
      // What the file's schema makes every save compute is bounded before it runs.
      {"a CHECK that builds a text of 100 million characters",
       [](const fs::path& f) {
         Db db(f);
         db.exec("CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT, CHECK "
                 "(length(replace(replace(printf('%.*c', 100000000, 'x'), 'x', 'yy'), 'y', 'zz')) > 0))");
         // Set so that this store does not run the check; the host must refuse it by the function
         // it names, before running it.
         db.exec("PRAGMA ignore_check_constraints = ON");  // the check would take seconds here too
         db.store_state(document);
       },
       cannot_save + "opération refusée, le fichier ferait appeler la fonction printf()"},
      {"a default that searches the document",
       [](const fs::path& f) {
         Db db(f);
         db.exec("CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT, "
                 "seen INTEGER DEFAULT (instr('" + std::string(1000, 'a') + "', 'ab')))");
         db.store_state(document);
       },
       cannot_save + "opération refusée, le fichier ferait appeler la fonction instr()"},
      {"an index on an expression",
       [](const fs::path& f) {
         backup_of(f, document);
         // The index recomputes lower(value) on every write of value.
         Db(f).exec("CREATE INDEX folded ON app_state (lower(value))");
       },
       cannot_save + "opération refusée, le fichier ferait appeler la fonction lower()"},
      {"a CHECK that builds texts without calling a function",
       [](const fs::path& f) {
         Db db(f);
         db.exec("CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT, "
                 "CHECK ((value || value) <> '' AND (value || value) <> ''))");
         db.store_state(document);
       },
       cannot_save + "opération refusée, le fichier demande des calculs à chaque lecture ou enregistrement"},
      {"a CHECK of sixty terms",
       [](const fs::path& f) {
         std::string terms = "value <> 't0'";
         // Terms t0 to t59, each a plain comparison: their number alone is too much work.
         for (int i = 1; i < 60; ++i) terms += " AND value <> 't" + std::to_string(i) + "'";
         Db db(f);
         db.exec("CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT, CHECK (" +
                 terms + "))");
         db.store_state(document);
       },
       cannot_save + "opération refusée, le fichier demande trop de travail"},
      {"a CHECK, a default and a column more that every save meets",
       [](const fs::path& f) {
         Db db(f);
         db.exec("CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT NOT NULL CHECK (value <> ''), "
                 "updated_at TEXT DEFAULT (datetime('now')), note TEXT)");
         db.store_state(document);
       },
       document, true},
      {"a document larger than SQLite's page cache",
       [&](const fs::path& f) { backup_of(f, big_document); }, big_document, true},
      {"a sparse file of 3 GiB",
       [](const fs::path& f) {
         write_bytes(f, "");
         // resize_file extends the empty file with a hole: 3 << 30 bytes of zeros that take almost
         // no blocks and carry no SQLite header.
         fs::resize_file(f, std::uintmax_t{3} << 30);
       },
       incompatible + "ce fichier n'est pas une base de données SQLite"},
  };
  // Unlike every case's document, so a restore that wrongly took place shows up in load().
  const std::string live_document = R"({"db":{"live":true},"users":[],"session":null})";
  for (const auto& c : cases) {
    // Each case starts from a fresh save, so the live file exists and its bytes are known before
    // the restore.
    save(live_document);
    const std::string before = read_bytes(live());
    // One folder per case, named by its index in cases, so names_in sees only that case's files.
    const fs::path chosen_folder = dir_ / ("chosen-" + std::to_string(&c - cases));
    fs::create_directory(chosen_folder);
    const fs::path chosen = chosen_folder / "backup.sqlite3";
    c.make(chosen);
    const auto chosen_before = names_in(chosen_folder);
    // Taken before the restore; for small files it is their bytes, which a taken restore must copy
    // exactly.
    const std::string chosen_bytes = fingerprint(chosen);

    // The fake dialog hands this path to manual_restore as the chosen file.
    dialogs_->answer_file(chosen);
    // Default bound of 120 s; a restore still running after it ends the whole test process.
    const auto answer = without_hang<test_support::Answer>(c.name, [&] { return run("manual_restore"); });
    EXPECT_EQ(answer.outcome, c.taken ? Outcome::Text : Outcome::Error) << c.name;
    EXPECT_EQ(answer.value, c.expected) << c.name;

    // The chosen file is only read: nothing written to it, nothing beside it.
    EXPECT_EQ(fingerprint(chosen), chosen_bytes) << c.name;
    EXPECT_EQ(names_in(chosen_folder), chosen_before) << c.name;
    if (c.taken) {
      // A taken restore copies the chosen file as it is: the live file's bytes equal it, not a
      // rewrite of its content.
      EXPECT_EQ(read_bytes(live()), chosen_bytes) << c.name;
      EXPECT_EQ(load(), c.expected) << c.name;
    } else {
      EXPECT_EQ(read_bytes(live()), before) << c.name;
      EXPECT_EQ(load(), live_document) << c.name;
    }
    // Only the live database remains: no journal, log or temporary copy is left beside it.
    EXPECT_EQ(names_in(folder()), std::set<std::string>{"tessaroune.sqlite3"}) << c.name;
  }
}

// The chosen file keeps its write-ahead log untouched: the check reads the
// file's own bytes, which are what a restore copies.
TEST_F(RestoreCorpus, AWriteAheadLogBesideTheChosenFileIsNeitherReadNorCheckpointed) {
  save(R"({"db":{"live":true}})");
  const fs::path chosen = dir_ / "wal.sqlite3";
  {
    // The writer stays open while the copies are made, so the main file's copy predates any
    // checkpoint and the log's copy holds the document.
    Db writer(chosen);
    writer.exec("PRAGMA journal_mode = WAL");
    writer.exec(table);
    writer.store_state(document);
    // Copies of the files as a crash would leave them: the document only in the log.
    fs::copy_file(chosen, dir_ / "main-copy");
    fs::copy_file(fs::path(chosen.string() + "-wal"), dir_ / "wal-copy");
  }
  // The writer has closed, checkpointing and removing its log; the copies put back the files as a
  // crash would leave them.
  fs::remove(chosen);
  fs::rename(dir_ / "main-copy", chosen);
  fs::rename(dir_ / "wal-copy", chosen.string() + "-wal");
  const std::string main_bytes = read_bytes(chosen);
  const std::string wal_bytes = read_bytes(chosen.string() + "-wal");

  dialogs_->answer_file(chosen);
  const auto answer = run("manual_restore");
  // Only the log holds the table, so this refusal shows the check read the main file's own bytes.
  EXPECT_EQ(answer.value, "Sauvegarde incompatible: aucune table app_state");
  EXPECT_EQ(read_bytes(chosen), main_bytes);
  EXPECT_EQ(read_bytes(chosen.string() + "-wal"), wal_bytes);
  // A connection opening the file in WAL mode would create this shared-memory file beside it.
  EXPECT_FALSE(fs::exists(chosen.string() + "-shm"));
  EXPECT_EQ(load(), R"({"db":{"live":true}})");
}

TEST(BackupDocument, IsAJsonObjectWithAnObjectDb) {
  // A valid document followed by a NUL and more text: the check must look at the whole length, not
  // stop at the NUL.
  const std::string nul_after(std::string(R"({"db":{}})") + '\0' + "x");
  // The document, its db and a list nesting `levels` deep in all.
  const auto nested = [](std::size_t levels) {
    // The outer object and db count as two levels, so nested(512) has 510 brackets each way and
    // 512 levels in all; nested(513) is one too many.
    return R"({"db":{"x":)" + std::string(levels - 2, '[') + std::string(levels - 2, ']') + "}}";
  };
  const std::string too_deep = "le document est imbriqué sur plus de 512 niveaux";
  // Brackets inside strings do not count, escaped quotes included; but after an escaped backslash
  // the string ends, so 600 brackets plus the outer object make 601 levels.
  const std::pair<std::string, const char*> cases[] = {
      {nested(512), nullptr},
      {nested(513), too_deep.c_str()},
      {nested(100000), too_deep.c_str()},
      {R"({"db":{"t":")" + std::string(600, '[') + R"("}})", nullptr},
      {R"({"db":{"t":"\")" + std::string(600, '{') + R"(\\"}})", nullptr},
      {R"({"db":{"t":"\\"},"x":)" + std::string(600, '[') + std::string(600, ']') + "}", too_deep.c_str()},
      {R"({"db":{}})", nullptr},
      {" \t\r\n{\"db\":{}} \n", nullptr},
      {"\xEF\xBB\xBF{\"db\":{}}", nullptr},
      {R"({"db":{"x":"\ud800 lone half, escaped"}})", nullptr},
      {R"({"db":1,"db":{}})", nullptr},  // JSON.parse keeps the last
      {R"({"d\u0062":{}})", nullptr},
      {R"({"db":{},"db":1})", "le document n'a pas d'objet « db »"},
      {R"({"users":[]})", "le document n'a pas d'objet « db »"},
      {R"({"db":null})", "le document n'a pas d'objet « db »"},
      {R"({"data":{"db":{}}})", "le document n'a pas d'objet « db »"},
      {"{}", "le document n'a pas d'objet « db »"},
      {"null", "le document n'est pas un objet JSON"},
      {"42", "le document n'est pas un objet JSON"},
      {R"("{\"db\":{}}")", "le document n'est pas un objet JSON"},
      {"", "la ligne « state » n'est pas un texte JSON"},
      {R"({"db":{})", "la ligne « state » n'est pas un texte JSON"},
      {R"({"db":{},})", "la ligne « state » n'est pas un texte JSON"},
      {R"({"db":{}} x)", "la ligne « state » n'est pas un texte JSON"},
      {R"({/* c */"db":{}})", "la ligne « state » n'est pas un texte JSON"},
      {R"({'db':{}})", "la ligne « state » n'est pas un texte JSON"},
      {R"({"db":{"n":NaN}})", "la ligne « state » n'est pas un texte JSON"},
      {"{\"db\":{\"t\":\"a\tb\"}}", "la ligne « state » n'est pas un texte JSON"},
      {"\f{\"db\":{}}", "la ligne « state » n'est pas un texte JSON"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF{\"db\":{}}", "la ligne « state » n'est pas un texte JSON"},
      {nul_after, "la ligne « state » n'est pas un texte JSON"},
  };
  // A null refusal means the text must be accepted; otherwise the failure kind and the exact words
  // are both checked.
  for (const auto& [text, refusal] : cases) {
    auto checked = state::check_document(text);
    if (!refusal) {
      EXPECT_TRUE(checked.ok()) << text << ": " << state::error_text(checked.error());
    } else {
      ASSERT_FALSE(checked.ok()) << text;
      EXPECT_EQ(checked.error().failure, state::Failure::RestoreCheck) << text;
      EXPECT_EQ(checked.error().description, refusal) << text;
    }
  }
}

// Whatever a statement asks for, the limit stops it and says so.
TEST(WorkLimit, InterruptsAStatementWithoutEndInItsOwnWords) {
  // An in-memory database, so the test needs no file.
  auto db = state::open_memory(state::Failure::Read);
  ASSERT_TRUE(db.ok());
  // The limit is attached to the connection before the statement runs and lives through it.
  const state::WorkLimit limit(db->get());
  // The recursive query never ends by itself; the hang bound turns a limit that did not stop it
  // into a failure, not a stuck test.
  auto endless = without_hang<state::Result<void>>("an endless statement", [&] {
    return state::execute(db->get(), "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
                          "SELECT count(*) FROM r", state::Failure::Read);
  });
  ASSERT_FALSE(endless.ok());
  // The limit stops the statement through SQLite's interrupt, as the error code shows.
  EXPECT_EQ(sqlite3_errcode(db->get()), SQLITE_INTERRUPT);
  // explain turns the interrupt into the limit's own reason.
  EXPECT_EQ(state::error_text(limit.explain(endless.error())),
            "Lecture SQLite impossible: opération interrompue, le fichier demande trop de travail");

  // A failure that is not the limit's keeps SQLite's words.
  const state::WorkLimit fresh(db->get());
  auto missing = state::execute(db->get(), "SELECT * FROM nowhere", state::Failure::Read);
  ASSERT_FALSE(missing.ok());
  // A missing table is not the limit's doing, so SQLite's message passes through unchanged.
  EXPECT_EQ(state::error_text(fresh.explain(missing.error())), "Lecture SQLite impossible: no such table: nowhere");
}

}  // namespace
