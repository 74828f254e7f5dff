/*
 * Finds the `state` row and opens its value as a read-only SQLite blob handle, then compares two
 * such handles without loading either whole. open first vets the rowid lookup with check_program
 * under a WorkLimit, steps it for the rowid, and opens the value column by that rowid. same_bytes
 * compares sizes, then reads both handles at matching offsets.
 */
#include "state/stored_value.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "state/sqlite.h"
#include "state/statements.h"
#include "state/work_limit.h"

namespace state {

std::optional<StoredValue> StoredValue::open(sqlite3* db) {
  const WorkLimit limit(db);
  if (!check_program(db, sql::state_rowid, Failure::Read)) return std::nullopt;
  auto stmt = prepare(db, sql::state_rowid, Failure::Read);
  if (!stmt || sqlite3_step(stmt->get()) != SQLITE_ROW) return std::nullopt;
  const sqlite3_int64 rowid = sqlite3_column_int64(stmt->get(), 0);
  sqlite3_blob* blob = nullptr;
  // The final 0 asks for a read-only handle, opened by rowid on the main database.
  const int rc = sqlite3_blob_open(db, "main", "app_state", "value", rowid, 0, &blob);
  StoredValue value(blob);  // SQLite may hand out a handle even when the open fails
  if (rc != SQLITE_OK) return std::nullopt;
  return value;
}

bool StoredValue::same_bytes(const StoredValue& other) const {
  const int total = size();
  if (other.size() != total) return false;
  // 1 MiB pieces: a 2.5 MiB value takes three rounds, at offsets 0, 1 MiB and 2 MiB, the last one
  // 0.5 MiB long.
  constexpr int piece = 1 << 20;
  std::vector<char> mine(piece), theirs(piece);
  for (int offset = 0; offset < total; offset += piece) {
    const int length = std::min(piece, total - offset);
    if (sqlite3_blob_read(blob_.get(), mine.data(), length, offset) != SQLITE_OK ||
        sqlite3_blob_read(other.blob_.get(), theirs.data(), length, offset) != SQLITE_OK ||
        std::memcmp(mine.data(), theirs.data(), static_cast<std::size_t>(length)) != 0)
      return false;
  }
  return true;
}

}  // namespace state
