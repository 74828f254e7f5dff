#include "state/backup_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "state/error_text.h"
#include "state/sqlite.h"
#include "state/state_database.h"
#include "state/statements.h"
#include "state/work_limit.h"

namespace fs = std::filesystem;

namespace state {

namespace {

// The first 16 bytes of every SQLite 3 database.
constexpr std::array<char, 16> sqlite_header = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                                'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

// The text of column 0 of the statement's next row; nothing when there is no
// row or the value is NULL.
Result<std::optional<std::string>> next_text(sqlite3* db, sqlite3_stmt* stmt, Failure failure) {
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_DONE) return std::optional<std::string>();
  if (rc != SQLITE_ROW) return sqlite_failure(failure, db);
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  if (!text) return std::optional<std::string>();
  return std::optional<std::string>(text);
}

// Every column of app_state holds what was written to it: a generated one
// would compute the document at each read, and refuses the save's value.
Result<void> check_columns(sqlite3* db) {
  auto stmt = prepare(db, sql::app_state_hidden_columns, Failure::RestoreCheck);
  if (!stmt) return pass(stmt.error());
  const int rc = sqlite3_step(stmt->get());
  if (rc == SQLITE_DONE) return {};
  if (rc != SQLITE_ROW) return sqlite_failure(Failure::RestoreCheck, db);
  const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt->get(), 0));
  const bool generated = sqlite3_column_int(stmt->get(), 1) >= 2;
  return fail(Failure::RestoreCheck, std::string("la colonne « ") + (name ? name : "") + " » de app_state est " +
                                         (generated ? "calculée" : "cachée"));
}

// Makes a transaction on `db` leave the file's bytes as they are until it
// commits: no page spills into the file, and a rollback journal stays in
// memory (a file in WAL mode keeps its log, which gets no frame before a
// commit either; changing its mode would write the header).
Result<void> keep_in_memory(sqlite3* db) {
  if (auto kept = execute(db, sql::keep_pages_in_memory, Failure::RestoreCheck); !kept) return kept;
  auto mode = prepare(db, sql::journal_mode, Failure::RestoreCheck);
  if (!mode) return pass(mode.error());
  auto current = next_text(db, mode->get(), Failure::RestoreCheck);
  if (!current) return pass(current.error());
  if (*current == "wal") return {};
  return execute(db, sql::journal_in_memory, Failure::RestoreCheck);
}

// app_state must be a table of its own: a view or a virtual table decides
// itself what a read costs, and a trigger would run on every save.
Result<void> check_schema(sqlite3* db) {
  auto stmt = prepare(db, sql::app_state_schema, Failure::RestoreCheck);
  if (!stmt) return pass(stmt.error());
  bool table = false;
  for (;;) {
    const int rc = sqlite3_step(stmt->get());
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return sqlite_failure(Failure::RestoreCheck, db);
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt->get(), 0));
    const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(stmt->get(), 1));
    const std::string_view kind = type ? type : "";
    if (kind == "trigger") return fail(Failure::RestoreCheck, "un déclencheur porte sur la table app_state");
    if (kind == "view") return fail(Failure::RestoreCheck, "app_state est une vue, pas une table");
    if (kind == "table" && sql && sqlite3_strnicmp(sql, "CREATE VIRTUAL", 14) == 0)
      return fail(Failure::RestoreCheck, "app_state est une table virtuelle");
    if (kind == "table") table = true;
  }
  if (!table) return fail(Failure::RestoreCheck, "aucune table app_state");
  return check_columns(db);
}

}  // namespace

Result<void> check_chosen_file(const fs::path& chosen) {
  // Non-blocking, so that a FIFO cannot hold the host waiting for a writer.
  const int fd = ::open(chosen.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return os_failure(Failure::RestoreOpen, errno);
  struct stat info{};
  const bool stated = ::fstat(fd, &info) == 0;
  const int stat_error = errno;
  std::array<char, sqlite_header.size()> start{};
  const ssize_t got = stated && S_ISREG(info.st_mode) ? ::read(fd, start.data(), start.size()) : 0;
  const int read_error = errno;
  ::close(fd);
  if (!stated) return os_failure(Failure::RestoreOpen, stat_error);
  if (S_ISDIR(info.st_mode)) return os_failure(Failure::RestoreOpen, EISDIR);
  if (!S_ISREG(info.st_mode)) return fail(Failure::RestoreOpen, "ce n'est pas un fichier ordinaire");
  if (got < 0) return os_failure(Failure::RestoreOpen, read_error);
  if (info.st_size == 0) return fail(Failure::RestoreCheck, "le fichier est vide");
  if (got != static_cast<ssize_t>(start.size()) || start != sqlite_header)
    return fail(Failure::RestoreCheck, sqlite3_errstr(SQLITE_NOTADB), Cause::NotADatabase);
  return {};
}

Result<std::string> read_backup(const fs::path& file) {
  auto db = open_immutable(file, Failure::RestoreOpen);
  if (!db) return pass(db.error());
  const WorkLimit limit(db->get());
  if (auto schema = check_schema(db->get()); !schema) return pass(limit.explain(schema.error()));
  auto row = read_row(db->get(), Failure::RestoreCheck);
  if (!row) return pass(limit.explain(row.error()));
  if (!*row) return fail(Failure::RestoreCheck, "aucune ligne « state » dans la table app_state");
  if (auto document = check_document(**row); !document) return pass(document.error());
  return std::move(**row);
}

Result<void> check_save(const fs::path& file, std::string_view document) {
  auto db = open_untrusted(file, Failure::RestoreCheck);
  if (!db) return pass(db.error());
  const WorkLimit limit(db->get());
  const auto refused = [&](const Error& error) {
    return fail(Failure::RestoreCheck, "les enregistrements y échoueraient: " + description_text(limit.explain(error)));
  };
  if (auto kept = keep_in_memory(db->get()); !kept) return refused(kept.error());
  // The header read, SQLite knows whether it may write the file: not one
  // whose header asks for a later version of SQLite to write it.
  if (sqlite3_db_readonly(db->get(), "main") != 0)
    return fail(Failure::RestoreCheck, "ce fichier ne peut être écrit que par une version plus récente de SQLite");
  // What the host does at every open, then its save; never committed.
  if (auto began = execute(db->get(), "BEGIN", Failure::RestoreCheck); !began) return refused(began.error());
  auto saved = create_table(db->get());
  if (saved) saved = write_value(db->get(), document);
  // A failed statement may have ended the transaction itself.
  if (!sqlite3_get_autocommit(db->get())) {
    if (auto undone = execute(db->get(), "ROLLBACK", Failure::RestoreCheck); !undone) return refused(undone.error());
  }
  if (!saved) return refused(saved.error());
  return {};
}

bool nests_within(std::string_view text, int limit) {
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '"':
        // To the closing quote: the next one after an even run of backslashes
        // (the opening quote stops the run).
        for (;;) {
          i = text.find('"', i + 1);
          if (i == std::string_view::npos) return true;
          std::size_t run = i;
          while (text[run - 1] == '\\') --run;
          if ((i - run) % 2 == 0) break;
        }
        break;
      case '[':
      case '{':
        if (++depth > limit) return false;
        break;
      case ']':
      case '}': --depth; break;
      default: break;
    }
  }
  return true;
}

Result<void> check_document(std::string_view text) {
  if (text.starts_with(utf8_bom)) text.remove_prefix(utf8_bom.size());
  // SQLite's JSON functions stop at a NUL; JSON has no place for one.
  if (text.find('\0') != std::string_view::npos)
    return fail(Failure::RestoreCheck, "la ligne « state » n'est pas un texte JSON");
  // A document the page would refuse must not replace the one it holds.
  if (!nests_within(text, max_document_nesting))
    return fail(Failure::RestoreCheck,
                "le document est imbriqué sur plus de " + std::to_string(max_document_nesting) + " niveaux");
  auto db = open_memory(Failure::RestoreCheck);
  if (!db) return pass(db.error());
  const WorkLimit limit(db->get());
  bound_values(db->get(), text.size());
  // Bound without a copy: the text outlives both statements.
  const auto kind_of = [&](std::string_view sql) -> Result<std::optional<std::string>> {
    auto stmt = prepare(db->get(), sql, Failure::RestoreCheck);
    if (!stmt) return pass(stmt.error());
    const char* bytes = text.empty() ? "" : text.data();
    if (sqlite3_bind_text64(stmt->get(), 1, bytes, text.size(), SQLITE_STATIC, SQLITE_UTF8) != SQLITE_OK)
      return sqlite_failure(Failure::RestoreCheck, db->get());
    auto kind = next_text(db->get(), stmt->get(), Failure::RestoreCheck);
    if (!kind) return pass(limit.explain(kind.error()));
    return kind;
  };
  // One parse when the document is good: json_each meets a member "db" only
  // in an object. The reason of a refusal takes a second look.
  auto db_kind = kind_of(sql::json_db_kind);
  if (db_kind && *db_kind && **db_kind == "object") return {};
  auto top = kind_of(sql::json_kind);
  if (!top) return pass(top.error());
  if (!*top) return fail(Failure::RestoreCheck, "la ligne « state » n'est pas un texte JSON");
  if (**top != "object") return fail(Failure::RestoreCheck, "le document n'est pas un objet JSON");
  if (!db_kind) return pass(db_kind.error());
  return fail(Failure::RestoreCheck, "le document n'a pas d'objet « db »");
}

}  // namespace state
