#include "state/sqlite.h"

namespace state {

std::string message(sqlite3* db) {
  return db ? sqlite3_errmsg(db) : sqlite3_errstr(SQLITE_NOMEM);
}

Cause cause_of_sqlite(sqlite3* db, int rc) {
  switch (rc & 0xFF) {
    case SQLITE_NOTADB: return Cause::NotADatabase;
    case SQLITE_CORRUPT: return Cause::Damaged;
    case SQLITE_READONLY: return Cause::ReadOnly;
    case SQLITE_FULL: return Cause::NoSpace;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return Cause::Busy;
    case SQLITE_PERM:
    case SQLITE_AUTH: return Cause::PermissionDenied;
    // Only these come from a failed system call: for any other code the
    // connection's errno may be one an earlier step left.
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR: return db ? cause_of_errno(sqlite3_system_errno(db)) : Cause::Other;
    default: return Cause::Other;
  }
}

shell::Err<Error> sqlite_failure(Failure failure, sqlite3* db) {
  return fail(failure, message(db), db ? cause_of_sqlite(db, sqlite3_extended_errcode(db)) : Cause::Other);
}

namespace {

bool has_nul(const std::string& name) { return name.find('\0') != std::string::npos; }

Result<Connection> open_named(const std::string& name, int flags, Failure failure) {
  if (has_nul(name)) return fail(failure, "path contains a NUL byte");
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
  Connection db(raw);  // SQLite hands out a handle even when the open fails
  if (rc != SQLITE_OK)
    return db ? sqlite_failure(failure, db.get()) : fail(failure, sqlite3_errstr(rc), cause_of_sqlite(nullptr, rc));
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), busy_timeout_ms);
  return db;
}

// A file: URI of an absolute path; the characters a URI gives a meaning to
// are escaped, every other byte is passed as it is (SQLite takes them so).
std::string file_uri(const std::filesystem::path& file) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
  std::string uri = "file:";
  for (unsigned char c : (ec ? file : absolute).string()) {
    if (c == '%' || c == '?' || c == '#') {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 0xF];
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri;
}

// Defensive mode, and no function of the application from the file's
// views, triggers or defaults.
Result<Connection> distrusting(Result<Connection> db) {
  if (!db) return db;
  sqlite3_db_config(db->get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db->get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  return db;
}

}  // namespace

Result<Connection> open_connection(const std::filesystem::path& file, Failure failure) {
  return open_named(file.string(), open_flags, failure);
}

Result<Connection> open_immutable(const std::filesystem::path& file, Failure failure) {
  if (has_nul(file.string())) return fail(failure, "path contains a NUL byte");
  return distrusting(open_named(file_uri(file) + "?immutable=1",
                                SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, failure));
}

Result<Connection> open_untrusted(const std::filesystem::path& file, Failure failure) {
  return distrusting(open_named(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, failure));
}

Result<Connection> open_memory(Failure failure) {
  return open_named(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, failure);
}

Result<Statement> prepare(sqlite3* db, std::string_view sql, Failure failure) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  Statement stmt(raw);
  if (rc != SQLITE_OK) return sqlite_failure(failure, db);
  return stmt;
}

Result<void> execute(sqlite3* db, std::string_view sql, Failure failure) {
  auto stmt = prepare(db, sql, failure);
  if (!stmt) return pass(stmt.error());
  const int rc = sqlite3_step(stmt->get());
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) return sqlite_failure(failure, db);
  return {};
}

}  // namespace state
