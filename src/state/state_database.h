#pragma once
// The state database: one SQLite file in the per-user local data folder whose
// table app_state keeps the page's whole document as one text in the row
// `state`. No connection outlives the operation that opened it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shell/shell.h"
#include "state/result.h"
#include "state/sqlite.h"

namespace state {

// The database file in the application's local data folder, which is created
// (with its parents) at every call, before anything is opened.
Result<std::filesystem::path> database_path(const shell::AppHandle& app);

// An open connection to the state database, whose table exists.
Result<Connection> open_database(const shell::AppHandle& app);

// The stored document text, or "{}" when nothing is stored yet. The read is
// bounded (WorkLimit), whatever the stored file holds.
Result<std::string> read_state(const shell::AppHandle& app);

inline constexpr std::string_view database_file_name = "tessaroune.sqlite3";
// Answered when nothing has been stored yet.
inline constexpr std::string_view empty_document = "{}";

// The steps behind the three above, on plain paths and connections.

// Creates `folder` with every missing parent and gives the database file in it.
Result<std::filesystem::path> database_path_in(const std::filesystem::path& folder);

// Opens the database file and makes sure its table exists.
Result<Connection> open_database_file(const std::filesystem::path& file);

// The table creation, which does nothing when app_state exists.
Result<void> create_table(sqlite3* db);

// The stored document, or "{}" when there is no `state` row.
Result<std::string> read_value(sqlite3* db);

// The `state` row's value, which must be UTF-8 text; nothing when there is
// no such row. Failures carry `failure`.
Result<std::optional<std::string>> read_row(sqlite3* db, Failure failure);

// Stores `document` as it is, in one statement (SQLite's own transaction).
Result<void> write_value(sqlite3* db, std::string_view document);

}  // namespace state
