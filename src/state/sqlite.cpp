#include "state/sqlite.h"

namespace state {

std::string message(sqlite3* db) {
  return db ? sqlite3_errmsg(db) : sqlite3_errstr(SQLITE_NOMEM);
}

Result<Connection> open_connection(const std::filesystem::path& file, Failure failure) {
  if (file.native().find('\0') != std::string::npos)
    return fail(failure, "path contains a NUL byte");
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, open_flags, nullptr);
  Connection db(raw);  // SQLite hands out a handle even when the open fails
  if (rc != SQLITE_OK) return fail(failure, db ? message(db.get()) : sqlite3_errstr(rc));
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), busy_timeout_ms);
  return db;
}

Result<Statement> prepare(sqlite3* db, std::string_view sql, Failure failure) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  Statement stmt(raw);
  if (rc != SQLITE_OK) return fail(failure, message(db));
  return stmt;
}

Result<void> execute(sqlite3* db, std::string_view sql, Failure failure) {
  auto stmt = prepare(db, sql, failure);
  if (!stmt) return pass(stmt.error());
  const int rc = sqlite3_step(stmt->get());
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) return fail(failure, message(db));
  return {};
}

}  // namespace state
