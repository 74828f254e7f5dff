// The lock that keeps one running application per data folder.
#include "shell/gtk/instance_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "host_test_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using shell::gtk::FolderLock;
using test_support::TempDir;

// A child process that takes the lock of `folder`, reports on a pipe, then
// waits to be killed. Answers its pid, or -1 when it could not take the lock.
pid_t child_holding(const fs::path& folder) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    auto lock = FolderLock::take(folder);
    const char held = lock ? 'y' : 'n';
    if (write(fds[1], &held, 1) != 1) _exit(2);
    for (;;) pause();
  }
  close(fds[1]);
  char held = 'n';
  const bool reported = read(fds[0], &held, 1) == 1;
  close(fds[0]);
  if (reported && held == 'y') return pid;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

TEST(FolderLock, IsHeldByOneTakerAtATimeAndGoesWithIt) {
  TempDir dir;
  const fs::path folder = dir / "share/app";
  auto first = FolderLock::take(folder);
  ASSERT_TRUE(first.ok());
  EXPECT_TRUE(fs::is_directory(folder));
  // Nothing of its own in the folder: the folder itself is locked.
  EXPECT_TRUE(fs::is_empty(folder));

  auto second = FolderLock::take(folder);
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error(), FolderLock::Problem::Busy);

  first.value().reset();
  EXPECT_TRUE(FolderLock::take(folder).ok());
}

TEST(FolderLock, AKilledHolderLeavesTheFolderFree) {
  TempDir dir;
  const fs::path folder = dir / "app";
  const pid_t holder = child_holding(folder);
  ASSERT_GT(holder, 0);
  auto meanwhile = FolderLock::take(folder);
  ASSERT_FALSE(meanwhile.ok());
  EXPECT_EQ(meanwhile.error(), FolderLock::Problem::Busy);

  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_TRUE(FolderLock::take(folder).ok());
}

// A program started by the holder (the web view's processes) does not keep
// the lock once the holder lets it go.
TEST(FolderLock, ProgramsStartedByTheHolderDoNotInheritIt) {
  TempDir dir;
  const fs::path folder = dir / "app";
  auto lock = FolderLock::take(folder);
  ASSERT_TRUE(lock.ok());
  char sleep_path[] = "/bin/sleep";
  char seconds[] = "30";
  char* argv[] = {sleep_path, seconds, nullptr};
  pid_t sleeper = 0;
  ASSERT_EQ(posix_spawn(&sleeper, sleep_path, nullptr, nullptr, argv, environ), 0);
  lock.value().reset();
  EXPECT_TRUE(FolderLock::take(folder).ok());
  kill(sleeper, SIGKILL);
  waitpid(sleeper, nullptr, 0);
}

TEST(FolderLock, AFolderThatCannotBeHadIsUnavailableNotBusy) {
  TempDir dir;
  test_support::write_bytes(dir / "file", "x");
  for (const fs::path& folder : {dir / "file", dir / "file/app"}) {
    auto lock = FolderLock::take(folder);
    ASSERT_FALSE(lock.ok()) << folder;
    EXPECT_EQ(lock.error(), FolderLock::Problem::Unavailable) << folder;
  }
}

}  // namespace
