#include "state/copies.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "state/backup_check.h"
#include "state/error_text.h"
#include "state/stored_value.h"

namespace fs = std::filesystem;

namespace state {

namespace {

// The hidden names of the files staged beside a destination: this prefix and digits.
constexpr std::string_view staging_prefix = ".tessaroune.tmp-";

bool is_staging_name(std::string_view name) {
  if (!name.starts_with(staging_prefix) || name.size() == staging_prefix.size()) return false;
  name.remove_prefix(staging_prefix.size());
  return std::ranges::all_of(name, [](char c) { return c >= '0' && c <= '9'; });
}

// The names of the copies kept beside the database: this prefix, a date, ".sqlite3".
constexpr std::string_view kept_copy_prefix = "tessaroune-illisible-";
constexpr std::string_view kept_copy_extension = ".sqlite3";

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() { if (fd_ >= 0) ::close(fd_); }
  int get() const { return fd_; }
  // Closes now, so that a failing close (a late write error) is seen.
  int close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// A file created beside its destination under a fresh name; removed unless
// it has been renamed into place.
class TempFile {
 public:
  static Result<TempFile> beside(const fs::path& destination, Failure failure) {
    static std::mt19937_64 rng{std::random_device{}()};
    const fs::path dir = fs::absolute(destination).parent_path();
    for (int attempt = 0; attempt < 16; ++attempt) {
      // Hidden, and short whatever the destination's name is.
      fs::path candidate = dir / (std::string(staging_prefix) + std::to_string(rng() % 1000000000));
      const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) {
        ::close(fd);
        return TempFile(std::move(candidate));
      }
      if (errno != EEXIST) return os_failure(failure, errno);
    }
    return os_failure(failure, EEXIST);
  }

  TempFile(TempFile&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  TempFile& operator=(TempFile&&) = delete;
  ~TempFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const fs::path& path() const { return path_; }

  // Flushes the file and renames it over `destination`.
  Result<void> commit(const fs::path& destination, Failure failure) {
    if (auto flushed = flush(failure); !flushed) return flushed;
    return rename_over(destination, failure);
  }

  // Writes the file's bytes through to the disk.
  Result<void> flush(Failure failure) const {
    FileDescriptor fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0 || ::fsync(fd.get()) != 0 || fd.close() != 0) return os_failure(failure, errno);
    return {};
  }

  // Renames the file over `destination`, then makes the rename durable: the
  // file is in place either way.
  Result<void> rename_over(const fs::path& destination, Failure failure) {
    if (::rename(path_.c_str(), destination.c_str()) != 0) return os_failure(failure, errno);
    path_.clear();
    FileDescriptor dir(::open(fs::absolute(destination).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
    return {};
  }

  // Leaves the file where it is, under its name.
  void keep() { path_.clear(); }

 private:
  explicit TempFile(fs::path path) : path_(std::move(path)) {}
  fs::path path_;
};

// A byte copy of `source` into `target`; failing to read the source is
// `read_failure`, failing to write the copy `write_failure`.
Result<void> copy_bytes(const fs::path& source, const fs::path& target, Failure read_failure,
                        Failure write_failure) {
  // Non-blocking, and only a regular file: a FIFO put there meanwhile cannot
  // hold the host waiting for a writer.
  FileDescriptor in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (in.get() < 0) return os_failure(read_failure, errno);
  struct stat info{};
  if (::fstat(in.get(), &info) != 0) return os_failure(read_failure, errno);
  if (!S_ISREG(info.st_mode)) return os_failure(read_failure, EINVAL);
  FileDescriptor out(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (out.get() < 0) return os_failure(write_failure, errno);
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return os_failure(read_failure, errno);
    }
    if (got == 0) break;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out.get(), buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return os_failure(write_failure, errno);
      }
      done += put;
    }
  }
  if (out.close() != 0) return os_failure(write_failure, errno);
  return {};
}

// The files SQLite keeps beside a database (its rollback journal, its
// write-ahead log and the log's index), moved under fresh hidden names while
// the database is replaced. They go back to their names unless remove() is
// called: once the new file is in place, they would be read as its own
// (SQLite would roll a hot journal of the old file into the new one).
class SetAside {
 public:
  static Result<SetAside> files_of(const fs::path& database) {
    SetAside aside;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
      fs::path file = database;
      file += suffix;
      // Which of them stopped the restore, and why.
      const auto refused = [&](int err) {
        const Error why = os_failure(Failure::RestoreCopy, err).error;
        return fail(Failure::RestoreCopy, file.filename().string() + ": " + description_text(why));
      };
      struct stat info{};
      if (::lstat(file.c_str(), &info) != 0) {
        if (errno == ENOENT) continue;
        return refused(errno);
      }
      if (S_ISDIR(info.st_mode)) return refused(EISDIR);
      auto place = TempFile::beside(database, Failure::RestoreCopy);
      if (!place) return pass(place.error());
      if (::rename(file.c_str(), place->path().c_str()) != 0) {
        if (errno == ENOENT) continue;
        return refused(errno);
      }
      aside.moved_.push_back({std::move(file), std::move(*place)});
    }
    return aside;
  }

  SetAside(SetAside&&) = default;
  SetAside& operator=(SetAside&&) = delete;
  ~SetAside() {
    for (auto& [name, place] : moved_) {
      // Back under its name, or kept under the hidden one if it cannot be.
      ::rename(place.path().c_str(), name.c_str());
      place.keep();
    }
  }

  // Deletes them, for good; a file that cannot go stays under its hidden name.
  void remove() { moved_.clear(); }

 private:
  SetAside() = default;
  struct Moved {
    fs::path name;
    TempFile place;  // unlinked when dropped
  };
  std::vector<Moved> moved_;
};

// The regular files (not links) of `folder` whose name `wanted` takes, by name.
std::vector<fs::path> regular_files(const fs::path& folder, bool (*wanted)(std::string_view name)) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    struct stat info{};
    if (wanted(it->path().filename().string()) && ::lstat(it->path().c_str(), &info) == 0 && S_ISREG(info.st_mode))
      files.push_back(it->path());
  }
  std::ranges::sort(files);
  return files;
}

bool is_kept_copy_name(std::string_view name) {
  return name.starts_with(kept_copy_prefix) && name.ends_with(kept_copy_extension);
}

// The first copy kept beside `live` (by name; a regular file of the copies'
// names) whose stored value is the live one's; nothing when none is, or when the
// live value cannot be read piece by piece.
std::optional<fs::path> copy_holding_the_same(const fs::path& live) {
  auto db = open_connection(live, Failure::UnreadableCopy);
  if (!db) return std::nullopt;
  const auto value = StoredValue::open(db->get());
  if (!value) return std::nullopt;
  for (const auto& copy : regular_files(live.parent_path(), is_kept_copy_name)) {
    auto kept = open_immutable(copy, Failure::UnreadableCopy);
    if (!kept) continue;
    if (const auto other = StoredValue::open(kept->get()); other && value->same_bytes(*other)) return copy;
  }
  return std::nullopt;
}

}  // namespace

Result<void> snapshot_database(sqlite3* db, const fs::path& destination, Failure failure) {
  auto temp = TempFile::beside(destination, failure);
  if (!temp) return pass(temp.error());
  // Bound without a copy, so it must outlive the statement.
  const std::string target = temp->path().string();
  auto stmt = prepare(db, "VACUUM INTO ?1", failure);
  if (!stmt) return pass(stmt.error());
  sqlite3_bind_text(stmt->get(), 1, target.c_str(), static_cast<int>(target.size()), SQLITE_STATIC);
  if (sqlite3_step(stmt->get()) != SQLITE_DONE) return sqlite_failure(failure, db);
  return temp->commit(destination, failure);
}

Result<void> copy_database(const fs::path& live, const fs::path& destination, Failure failure) {
  auto db = open_connection(live, failure);
  if (!db) return pass(db.error());
  return snapshot_database(db->get(), destination, failure);
}

Result<fs::path> copy_beside(const fs::path& live, std::tm when, Failure failure) {
  if (auto kept = copy_holding_the_same(live)) return *kept;
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &when);
  const std::string stem = std::string(kept_copy_prefix) + stamp;
  const std::string extension(kept_copy_extension);
  fs::path copy = live.parent_path() / (stem + extension);
  for (int n = 2; fs::exists(copy) || fs::is_symlink(copy); ++n)
    copy = live.parent_path() / (stem + "-" + std::to_string(n) + extension);
  if (auto copied = copy_database(live, copy, failure); !copied) return pass(copied.error());
  return copy;
}

void remove_staging_leftovers(const fs::path& folder) {
  for (const auto& file : regular_files(folder, is_staging_name)) ::unlink(file.c_str());
}

Result<std::string> restore_backup(const fs::path& chosen, const fs::path& live) {
  if (auto plausible = check_chosen_file(chosen); !plausible) return pass(plausible.error());
  auto temp = TempFile::beside(live, Failure::RestoreCopy);
  if (!temp) return pass(temp.error());
  if (auto copied = copy_bytes(chosen, temp->path(), Failure::RestoreOpen, Failure::RestoreCopy); !copied)
    return pass(copied.error());
  // The copy is what will be put in place: checking it, not the chosen file,
  // checks the very bytes that become the live database.
  auto document = read_backup(temp->path());
  if (!document) return pass(document.error());
  if (auto saved = check_save(temp->path(), *document); !saved) return pass(saved.error());
  if (auto flushed = temp->flush(Failure::RestoreCopy); !flushed) return pass(flushed.error());
  // The rename is the last step that can fail: the live database's journal,
  // log and log index are moved out of the way first, and go back if the
  // rename fails, so that a hot journal still belongs to its database.
  auto aside = SetAside::files_of(live);
  if (!aside) return pass(aside.error());
  if (auto placed = temp->rename_over(live, Failure::RestoreCopy); !placed) return pass(placed.error());
  aside->remove();
  return document;
}

}  // namespace state
