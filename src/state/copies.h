#pragma once
// Copies of the state database. Each is written to a temporary file beside
// its destination, flushed, then renamed into place: an existing destination
// is replaced whatever it held, and a failed copy leaves nothing half-written.

#include <ctime>
#include <filesystem>

#include "state/result.h"
#include "state/sqlite.h"

namespace state {

// Writes a consistent snapshot of the open database `db` to `destination`
// (VACUUM INTO, so a write by another connection meanwhile cannot tear it).
Result<void> snapshot_database(sqlite3* db, const std::filesystem::path& destination,
                               Failure failure);

// Opens the database file `live` and snapshots it to `destination`.
Result<void> copy_database(const std::filesystem::path& live,
                           const std::filesystem::path& destination, Failure failure);

// Copies the database file `live` beside itself under a name that no file
// has yet, "tessaroune-illisible-" and the local date and time (with "-2",
// "-3"... after it when taken); answers the copy's path.
Result<std::filesystem::path> copy_beside(const std::filesystem::path& live, std::tm when, Failure failure);

// Opens a file chosen for a restore and makes sure it has the table.
Result<void> check_backup_file(const std::filesystem::path& chosen);

// Replaces the live database by a byte copy of `source`; on failure the live
// file is as it was. Journals of the replaced database are removed, since
// SQLite would otherwise roll them back into the new file.
Result<void> replace_database(const std::filesystem::path& source,
                              const std::filesystem::path& live, Failure failure);

}  // namespace state
