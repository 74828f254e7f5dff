#pragma once
// What a file chosen for a restore must be before it may replace the live
// database: a regular file holding a SQLite database whose table app_state
// (a plain table, no trigger on it) has a `state` row whose text is a JSON
// object with an object `db`, the document the page can take. Every check
// only reads, and the work the file can ask of SQLite is bounded.

#include <filesystem>
#include <string>
#include <string_view>

#include "state/result.h"

namespace state {

// The cheap checks on the chosen file itself, before anything is copied: a
// regular file (a folder or a FIFO is refused without being read from), not
// empty, starting with SQLite's header.
Result<void> check_chosen_file(const std::filesystem::path& chosen);

// The document that the database file `file` holds, read without writing to
// the file or beside it (the file is opened immutable: its journals are not
// read either, so what is checked is exactly the file's bytes).
Result<std::string> read_backup(const std::filesystem::path& file);

// Whether `text` is a JSON object with an object member `db`. A leading UTF-8
// byte-order mark is read as what it is, the mark of a UTF-8 text.
Result<void> check_document(std::string_view text);

}  // namespace state
