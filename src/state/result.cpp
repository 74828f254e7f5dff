/*
 * Maps errno values to the causes a user is told about, and turns a failed system call into an
 * error that carries the system's own message and that cause.
 */
#include "state/result.h"

#include <cerrno>
#include <system_error>

namespace state {

Cause cause_of_errno(int err) {
  switch (err) {
    case ENOENT: return Cause::NoSuchFile;
    case EACCES:
    case EPERM: return Cause::PermissionDenied;
    case EROFS: return Cause::ReadOnly;
    case ENOSPC:
    case EDQUOT: return Cause::NoSpace;
    case EISDIR: return Cause::IsADirectory;
    case ENOTDIR: return Cause::NotADirectory;
    case EBUSY:
    case ETXTBSY: return Cause::Busy;
    // Any errno not listed above, zero included, gets Cause::Other and is worded only by its
    // description.
    default: return Cause::Other;
  }
}

shell::Err<Error> os_failure(Failure failure, int err) {
  return fail(failure, std::generic_category().message(err), cause_of_errno(err));
}

}  // namespace state
