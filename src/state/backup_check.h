#pragma once
// What a file chosen for a restore must be before it may replace the live
// database: a regular file holding a SQLite database that this SQLite can
// write, whose table app_state (a plain table, no trigger on it, no computed
// column) has a `state` row whose text is a JSON object with an object `db`,
// the document the page can take, and where the host's save can store that
// document again. No check changes the file's bytes, and the work the file
// can ask of SQLite is bounded (work_limit.h).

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

// Whether the host's save can store `document` in the database `file` (one
// that read_backup has read): its open and its save are run on the file in
// a transaction that is rolled back, without a page of it reaching the file.
// A file in WAL mode has its log and index beside it meanwhile, as SQLite
// always does; they go when the connection closes.
Result<void> check_save(const std::filesystem::path& file, std::string_view document);

// How deep a document's values may nest, the document counting as one level:
// the page walks values by recursion and refuses a stored text nested deeper
// (it writes six levels), so the host refuses it before it replaces anything.
inline constexpr int max_document_nesting = 512;

// Whether no value of `text` nests deeper than `limit`; brackets inside JSON
// strings do not count. One pass; meant for a JSON text (any text is safe).
bool nests_within(std::string_view text, int limit);

// Whether `text` is a JSON object with an object member `db`, nested no
// deeper than max_document_nesting. A leading UTF-8 byte-order mark is read
// as what it is, the mark of a UTF-8 text.
Result<void> check_document(std::string_view text);

}  // namespace state
