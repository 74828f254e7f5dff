// A program killed at random moments while it saves leaves a database that
// opens and holds one whole document: the last one committed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "commands/commands.h"
#include "host_test_support.h"
#include "doubles/fakes.h"

namespace {

namespace fs = std::filesystem;
using test_support::Db;
using test_support::TempDir;

constexpr int saves_per_run = 100;

// Document n: its own length and filler, so a torn or mixed text shows.
std::string document(int n) {
  const std::size_t size = 20000 + static_cast<std::size_t>(n % 7) * 45000;
  return R"({"n":)" + std::to_string(n) + R"(,"pad":")" +
         std::string(size, static_cast<char>('a' + n % 26)) + "\"}";
}

// Runs the saves in a child; the child reports on `report` each save that
// has been answered (committed). Returns the child's pid.
pid_t start_saver(const fs::path& folder, int report) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  doubles::FakeApp app("app", folder);
  for (int n = 1; n <= saves_per_run; ++n) {
    if (!commands::save_app_state(app, document(n))) _exit(2);
    if (write(report, &n, sizeof n) != sizeof n) _exit(3);
  }
  _exit(0);
}

int last_reported(int report) {
  int last = 0, n = 0;
  while (read(report, &n, sizeof n) == sizeof n) last = n;
  return last;
}

TEST(SaveUnderKill, TheDatabaseKeepsTheLastCommittedDocumentWhole) {
  // How long a whole run takes, to spread the kills over it.
  std::chrono::microseconds run_time{};
  {
    TempDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = start_saver(dir / "app", fds[1]);
    close(fds[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    run_time = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(last_reported(fds[0]), saves_per_run);
    close(fds[0]);
  }

  std::mt19937 rng(std::random_device{}());
  std::uniform_int_distribution<long> moment(0, run_time.count());
  int interrupted = 0;
  for (int round = 0; round < 25; ++round) {
    TempDir dir;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = start_saver(dir / "app", fds[1]);
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(moment(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) ++interrupted;
    const int committed = last_reported(fds[0]);
    close(fds[0]);

    const fs::path file = dir / "app/tessaroune.sqlite3";
    if (!fs::exists(file)) {
      EXPECT_EQ(committed, 0);
      continue;
    }
    Db db(file);
    EXPECT_EQ(db.text("PRAGMA integrity_check"), "ok") << "round " << round;
    // Killed before the table was created, or before the first save.
    const bool has_table = db.text("SELECT count(*) FROM sqlite_master WHERE name = 'app_state'") == "1";
    const auto stored =
        has_table ? db.text("SELECT value FROM app_state WHERE key = 'state'") : std::nullopt;
    if (!stored) {
      EXPECT_EQ(committed, 0) << "round " << round;
      continue;
    }
    // The save in flight at the kill may have committed before its report.
    const bool last = *stored == document(committed);
    const bool in_flight = committed < saves_per_run && *stored == document(committed + 1);
    EXPECT_TRUE(last || in_flight) << "round " << round << ": reported " << committed << ", stored "
                                   << stored->substr(0, 12);
  }
  EXPECT_GT(interrupted, 0);
}

}  // namespace
