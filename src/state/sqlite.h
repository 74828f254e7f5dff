#pragma once
// Owned SQLite handles and the settings every connection of the host uses.

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "state/result.h"

namespace state {

struct ConnectionCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// READWRITE | CREATE | URI | NOMUTEX.
inline constexpr int open_flags =
    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
static_assert(open_flags == 0x8046);
inline constexpr int busy_timeout_ms = 5000;

// Opens (creating when missing) with extended result codes and the busy
// timeout; on failure the error carries SQLite's message under `failure`.
Result<Connection> open_connection(const std::filesystem::path& file, Failure failure);

// Opens `file` only to read it, as immutable (the `immutable` URI
// parameter): SQLite writes nothing to it or beside it, takes no lock and
// reads no journal, so it sees exactly the file's bytes. The connection runs
// in defensive mode and does not trust the file's schema (no function of the
// application is called from its views, triggers or defaults).
Result<Connection> open_immutable(const std::filesystem::path& file, Failure failure);

// Opens the existing database file `file` (an absolute path) to read and
// write it, trusting its schema no more than open_immutable does.
Result<Connection> open_untrusted(const std::filesystem::path& file, Failure failure);

// A private in-memory database, to run SQL functions on texts.
Result<Connection> open_memory(Failure failure);

// Runs a statement that takes no parameter and yields no row we look at.
Result<void> execute(sqlite3* db, std::string_view sql, Failure failure);

// Prepares one statement; the error carries SQLite's message.
Result<Statement> prepare(sqlite3* db, std::string_view sql, Failure failure);

// SQLite's message for the connection's last failure.
std::string message(sqlite3* db);

// What caused the result code `rc` on `db` (nullptr when there is no
// connection): SQLite's own code, or the system's errno behind it when the
// system failed (a file that cannot be opened, a disk error).
Cause cause_of_sqlite(sqlite3* db, int rc);

// The connection's last failure: SQLite's message and its cause.
shell::Err<Error> sqlite_failure(Failure failure, sqlite3* db);

}  // namespace state
