#pragma once
// Copies of the state database. Each is written to a temporary file beside
// its destination, flushed, then renamed into place: an existing destination
// is replaced whatever it held, and a failed copy leaves nothing half-written.

#include <ctime>
#include <filesystem>
#include <string>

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

// Keeps a copy of the database file `live` beside itself and answers its
// path. One copy per distinct stored text: when an earlier copy of this kind
// holds the same `state` value, byte for byte, that copy is answered and
// nothing is written. Otherwise the copy gets a name that no file has yet,
// "tessaroune-illisible-" and the local date and time (with "-2", "-3"...
// after it when taken).
Result<std::filesystem::path> copy_beside(const std::filesystem::path& live, std::tm when, Failure failure);

// Removes from `folder` the files that the copies above stage under a
// hidden name of their own (".tessaroune.tmp-" and digits) and that a copy
// cut short left there: a restore killed while it copies leaves a copy of the
// whole backup. Only regular files of that name go; a link, a folder or any
// other name stays. Meant for the data folder, at a start that holds its
// lock, before anything else touches it.
void remove_staging_leftovers(const std::filesystem::path& folder);

// Puts the backup `chosen` in place of the live database and answers its
// document. The chosen file is only read: its bytes are copied beside the
// live file, the copy is checked (backup_check.h) and only then renamed over
// the live file; the live file's journal, log and log index are removed with
// it (SQLite would otherwise read them as the new file's). Whatever can stop
// the restore comes before the rename, the last step: on any failure the
// live file and the files beside it are as they were, and once the rename is
// done nothing turns the restore into a failure.
Result<std::string> restore_backup(const std::filesystem::path& chosen, const std::filesystem::path& live);

}  // namespace state
