#pragma once
// What the host's logic answers: a value, or a failure kind with the
// underlying description. Only error_text() turns a failure into the text
// the page or a message box shows.

#include <string>
#include <utility>

#include "shell/result.h"

namespace state {

enum class Failure {
  FolderNotFound,    // the shell could not resolve the local data folder
  FolderCreation,    // creating that folder failed
  Open,              // SQLite could not open the database file
  Initialisation,    // the table creation failed
  Read,              // the read statement or the stored value failed
  Write,             // the write statement failed
  PlanRefused,       // a save's plan does not build on the text the host holds
  BackupCancelled,   // the backup's save dialog was cancelled
  BackupCopy,        // the backup copy failed
  RestoreCancelled,  // the restore's open dialog was cancelled
  RestoreOpen,       // the chosen file could not be opened by SQLite
  RestoreCheck,      // the backup check failed on the chosen file
  RestoreCopy,       // putting the chosen file in place failed
  CloseCopy,         // the copy offered at close failed
  UnreadableCopy,    // the copy of a database whose document the page cannot read failed
  DestinationRefused,  // the file chosen to be written is the live database or one of its files
};

// What caused a failure, where the host can tell: the causes a user meets
// are worded in French (error_text); any other failure keeps its own words.
enum class Cause {
  Other,             // worded by the description
  NotADatabase,      // the file holds no SQLite database
  Damaged,           // the database's pages do not hold together
  NoSuchFile,        // no such file or folder
  PermissionDenied,  // the system refuses access
  ReadOnly,          // the file or its disk cannot be written
  NoSpace,           // the disk (or the user's quota) is full
  IsADirectory,      // a folder stands where a file is expected
  NotADirectory,     // a file stands where a folder is expected
  Busy,              // another program holds the file or the database
};

struct Error {
  Failure failure;
  std::string description;  // SQLite's, the system's or the shell's own words
  Cause cause = Cause::Other;
};

template <class T>
using Result = shell::Result<T, Error>;

inline shell::Err<Error> fail(Failure failure, std::string description, Cause cause = Cause::Other) {
  return {Error{failure, std::move(description), cause}};
}

// The cause of a system call's failure with `err` (an errno value).
Cause cause_of_errno(int err);

// A system call failed with `err`: the system's words, and their cause.
shell::Err<Error> os_failure(Failure failure, int err);

// Hands an error on unchanged.
inline shell::Err<Error> pass(const Error& error) { return {error}; }

}  // namespace state
