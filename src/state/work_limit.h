#pragma once
// Bounds on the work a file the host does not control can ask of SQLite: the
// stored database, a file chosen for a restore. Three together:
// - what a statement's program may hold (check_program): only the
//   instructions of a read or a save on a plain table, a few dozen of them,
//   and no function but a default's date and time ones. Whatever the file's
//   schema holds (a view, a generated column, an index on an expression, a
//   CHECK that computes, a trigger), no step can then build a value or cost
//   more than a pass over one; SQLite heeds the other bounds only between
//   steps, and a program without a loop runs its steps straight through;
// - the size of any value a statement builds or stores (bound_values);
// - the steps and time of a whole operation (WorkLimit): its statements are
//   interrupted once they have run too many steps of SQLite's virtual
//   machine, or for too long. A read of the state row takes a few dozen
//   steps and never meets it; a table of many millions of rows, scanned for
//   want of an index on its key, would otherwise hold the host for long.

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <string_view>

#include "state/result.h"

namespace state {

class WorkLimit {
 public:
  // SQLite calls the handler only where its program loops back or ends, so
  // the check is cheap however often it comes.
  static constexpr int steps_per_check = 10;
  static constexpr std::uint64_t max_steps = 20'000'000;
  static constexpr std::chrono::seconds max_time{10};

  // Installs the limit on `db` until destroyed.
  explicit WorkLimit(sqlite3* db);
  ~WorkLimit();
  WorkLimit(const WorkLimit&) = delete;
  WorkLimit& operator=(const WorkLimit&) = delete;

  // A failure met under the limit, in the limit's words when the limit
  // stopped the statement (SQLite itself only says "interrupted").
  Error explain(Error error) const;

 private:
  static int on_progress(void* self);

  sqlite3* db_;
  std::chrono::steady_clock::time_point deadline_;
  std::uint64_t steps_ = 0;
  bool reached_ = false;
};

// Lets no text, blob or row on `db` grow past what a value of `bytes` needs,
// with room (twice the size, and 1 MiB): a larger one fails with SQLite's
// "string or blob too big". A legitimate value is never larger than the
// files it is read from, or the document being written.
void bound_values(sqlite3* db, std::uint64_t bytes);

// The bytes of the database open on `db` and of the journal or log beside
// it, which may hold the newest rows; 0 for an in-memory database.
std::uint64_t stored_bytes(sqlite3* db);

// Whether `sql`, compiled against the schema of `db`, is a program the host
// runs on a file it does not control: at most max_program_size
// instructions, all of them among those of a read or a save on a plain table
// (no trigger), calling no function but the date and time ones. Refusals
// carry `failure` and the reason.
Result<void> check_program(sqlite3* db, std::string_view sql, Failure failure);

// The host's own save on its own table is 38 instructions; an index more
// adds some 13, and each builds the row's record again.
inline constexpr int max_program_size = 64;

}  // namespace state
