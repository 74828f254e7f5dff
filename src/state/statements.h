#pragma once
// The host's SQL, byte for byte: SQLite keeps a table's declaration with its
// line breaks and blanks in the schema, so the layout is part of the file.

#include <string_view>

namespace state::sql {

inline constexpr std::string_view create_table =
    "CREATE TABLE IF NOT EXISTS app_state (\n"
    "            key TEXT PRIMARY KEY,\n"
    "            value TEXT NOT NULL,\n"
    "            updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP\n"
    "        )";

inline constexpr std::string_view read_state =
    "SELECT value FROM app_state WHERE key = 'state'";

inline constexpr std::string_view write_state =
    "INSERT INTO app_state (key, value, updated_at)\n"
    "         VALUES ('state', ?1, CURRENT_TIMESTAMP)\n"
    "         ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = CURRENT_TIMESTAMP";

// Run on a file chosen for a restore: the same table, declared on one line.
inline constexpr std::string_view backup_check =
    "CREATE TABLE IF NOT EXISTS app_state (key TEXT PRIMARY KEY, value TEXT NOT NULL, "
    "updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP)";

}  // namespace state::sql
