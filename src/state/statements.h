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

// The `state` row, to read its value a piece at a time (stored_value.h).
inline constexpr std::string_view state_rowid = "SELECT rowid FROM app_state WHERE key = 'state'";

inline constexpr std::string_view write_state =
    "INSERT INTO app_state (key, value, updated_at)\n"
    "         VALUES ('state', ?1, CURRENT_TIMESTAMP)\n"
    "         ON CONFLICT(key) DO UPDATE SET value = excluded.value, updated_at = CURRENT_TIMESTAMP";

// A save frees the pages of the row it replaces without first writing zeros
// over them (SQLite's FAST mode still clears what costs no write). SQLite as
// Debian builds it clears every freed page, which for a document of a hundred
// megabytes wrote it twice more, once over the old pages and once into the
// journal, for each save.
inline constexpr std::string_view free_pages_unwritten = "PRAGMA secure_delete = FAST";

// What the schema of a file chosen for a restore holds under the name
// app_state (a table, a view) and the triggers on it. Names are compared as
// SQL compares them, without regard to ASCII case.
inline constexpr std::string_view app_state_schema =
    "SELECT type, sql FROM sqlite_schema WHERE name = 'app_state' COLLATE NOCASE "
    "OR (type = 'trigger' AND tbl_name = 'app_state' COLLATE NOCASE)";

// The columns of app_state that are not stored as written: generated ones
// (hidden 2 or 3), or hidden ones of a virtual table (1).
inline constexpr std::string_view app_state_hidden_columns =
    "SELECT name, hidden FROM pragma_table_xinfo('app_state') WHERE hidden <> 0";

// A trial save on a copy that must keep its bytes: see keep_in_memory.
inline constexpr std::string_view keep_pages_in_memory = "PRAGMA cache_spill = OFF";
inline constexpr std::string_view journal_mode = "PRAGMA journal_mode";
inline constexpr std::string_view journal_in_memory = "PRAGMA journal_mode = MEMORY";

// The top-level type of a JSON text ("object", "array", ...), NULL when the
// text is not JSON. SQLite's JSON functions hold to RFC 8259 here.
inline constexpr std::string_view json_kind = "SELECT CASE WHEN json_valid(?1) THEN json_type(?1) END";

// The type of the member "db" of a JSON object; of the last one when the key
// repeats, as JSON.parse keeps the last.
inline constexpr std::string_view json_db_kind =
    "SELECT type FROM json_each(?1) WHERE key = 'db' ORDER BY id DESC LIMIT 1";

}  // namespace state::sql
