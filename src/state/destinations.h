#pragma once
// Where the host may write a file the user chose (a backup, the copy made at
// close, a download): never over the live database, nor over one of the
// files SQLite keeps beside it, which a write there would corrupt.

#include <filesystem>

#include "state/result.h"

namespace state {

// Refuses (DestinationRefused) a `chosen` path that is the live database
// `live` or its journal, log or log index: by name in the live file's
// folder (reached by any path, the name compared without regard to ASCII
// case, as a disk that ignores it would), or as the same file when it exists
// (a symbolic or hard link to one of them). A link whose target does not
// exist yet counts by where it points.
Result<void> check_destination(const std::filesystem::path& live, const std::filesystem::path& chosen);

}  // namespace state
