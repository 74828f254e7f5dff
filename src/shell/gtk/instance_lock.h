// The lock that keeps one running application per data folder: an flock on
// the folder itself, which needs no file of its own (so a read-only folder
// can be locked too) and which the system drops when the process ends.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "shell/result.h"

namespace shell::gtk {

class FolderLock {
 public:
  enum class Problem { Busy, Unavailable };

  // Takes the lock of `folder`, creating the folder when missing. Busy when
  // another process holds it; Unavailable when the folder cannot be created or
  // locked (the application then runs without the lock, and its commands
  // report the folder's trouble themselves).
  static Result<std::unique_ptr<FolderLock>, Problem> take(const std::filesystem::path& folder);

  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace shell::gtk
