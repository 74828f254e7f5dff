#pragma once
// The `state` row's value of an open database, read a piece at a time
// through SQLite's incremental I/O: its size is known without reading it,
// and two values compare without either being held whole (at ten years
// each is a hundred megabytes).

#include <sqlite3.h>

#include <memory>
#include <optional>

namespace state {

class StoredValue {
 public:
  // Nothing when `db` holds no value that can be read so: no `state` row,
  // an app_state that is no plain table, a value neither text nor blob. The
  // row's lookup is checked and bounded as every read of a stored file is
  // (work_limit.h).
  static std::optional<StoredValue> open(sqlite3* db);

  int size() const { return sqlite3_blob_bytes(blob_.get()); }

  // Whether `other` holds the same bytes; false when either cannot be read.
  bool same_bytes(const StoredValue& other) const;

 private:
  struct BlobCloser {
    void operator()(sqlite3_blob* blob) const { sqlite3_blob_close(blob); }
  };
  explicit StoredValue(sqlite3_blob* blob) : blob_(blob) {}
  std::unique_ptr<sqlite3_blob, BlobCloser> blob_;
};

}  // namespace state
