#include "shell/gtk/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace shell::gtk {

// Takes an exclusive, non-blocking flock on the data folder's own descriptor, held open by
// FolderLock until its destructor closes it and drops the lock.
Result<std::unique_ptr<FolderLock>, FolderLock::Problem> FolderLock::take(const std::filesystem::path& folder) {
  std::error_code ec;
  // An error here is ignored: a folder that could not be made fails the open below.
  std::filesystem::create_directories(folder, ec);
  // Close-on-exec: the web view's processes must not inherit, and so keep,
  // the lock.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return err(Problem::Unavailable);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return err(busy ? Problem::Busy : Problem::Unavailable);
  }
  return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

FolderLock::~FolderLock() { ::close(fd_); }

}  // namespace shell::gtk
