#pragma once
// A bound on the work a connection may do for one operation: its statements
// are interrupted once they have run too many steps of SQLite's virtual
// machine, or for too long. A read of the state row takes a few dozen steps
// and never meets it; a file whose app_state is a recursive view, say, would
// otherwise hold the host inside sqlite3_step for ever.

#include <sqlite3.h>

#include <chrono>
#include <cstdint>

#include "state/result.h"

namespace state {

class WorkLimit {
 public:
  static constexpr int steps_per_check = 10'000;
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

}  // namespace state
