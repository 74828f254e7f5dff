// The start-up thread, and the executable's start-up failure.
#include <gtest/gtest.h>

#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "startup/startup_thread.h"

extern char** environ;

namespace {

// The task records its stack size, thread name and whether it ran off the caller's thread into
// locals captured by reference; 8388608 is 8 × 1024 × 1024 bytes.
TEST(StartupThread, RunsTheTaskOnANamedThreadWithExactly8MiBOfStack) {
  size_t stack = 0;
  char name[16] = {};
  bool other_thread = false;
  pthread_t caller = pthread_self();
  auto built = startup::build_on_startup_thread<std::string>("gen-app-context", [&] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    // Linux thread names hold at most 16 bytes with the terminator, so the buffer is exactly that
    // size, and "gen-app-context" (15 characters) fits without being cut.
    pthread_getname_np(pthread_self(), name, sizeof name);
    other_thread = !pthread_equal(caller, pthread_self());
    return std::string("context");
  });
  ASSERT_TRUE(built.ok());
  EXPECT_EQ(*built, "context");
  EXPECT_EQ(stack, 8388608u);
  EXPECT_EQ(startup::kStartupStackSize, 8388608u);
  EXPECT_STREQ(name, "gen-app-context");
  EXPECT_TRUE(other_thread);
}

TEST(StartupThread, ReportsEachFailure) {
  // An exception thrown by the task comes back as TaskFailed instead of escaping the thread.
  auto failed = startup::build_on_startup_thread<int>("throws", []() -> int { throw std::runtime_error("x"); });
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), startup::ThreadFailure::TaskFailed);

  bool ran = false;
  // A stack of 1 << 60 bytes cannot be allocated, so creating the thread fails and the task must
  // never run.
  auto impossible = startup::run_on_thread("huge", static_cast<size_t>(1) << 60, [&] { ran = true; });
  ASSERT_FALSE(impossible.ok());
  EXPECT_EQ(impossible.error(), startup::ThreadFailure::CannotCreate);
  EXPECT_FALSE(ran);
}

struct Outcome {
  int exit_code = -1;
  std::string err;
};

// Runs the executable with the display variables removed.
Outcome run_without_display() {
  // rfind(prefix, 0) == 0 is a prefix test, so only the DISPLAY and WAYLAND_DISPLAY entries are
  // dropped.
  std::vector<std::string> kept;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0) continue;
    kept.push_back(entry);
  }
  std::vector<char*> env;
  // The pointers point into kept's strings, so kept must outlive the posix_spawn call.
  for (auto& entry : kept) env.push_back(entry.data());
  env.push_back(nullptr);
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's standard error becomes the pipe's write end, and the child does not inherit the
  // read end.
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  char binary[] = TESSAROUNE_BINARY;
  char* argv[] = {binary, nullptr};
  pid_t pid;
  Outcome outcome;
  if (posix_spawn(&pid, binary, &actions, nullptr, argv, env.data()) != 0) return outcome;
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its write end so that read returns end-of-file once the child exits; without
  // this the loop would wait for ever.
  close(pipe_fds[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) outcome.err.append(buffer, n);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by a signal leaves exit_code at -1.
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  return outcome;
}

TEST(StartupFailure, WithoutADisplayTheShellsErrorIsPrintedAndTheExitCodeIs101) {
  Outcome outcome = run_without_display();
  EXPECT_EQ(outcome.exit_code, 101);
  const std::string prefix = "erreur pendant le lancement de Tessaroune: ";
  auto at = outcome.err.find(prefix);
  ASSERT_NE(at, std::string::npos) << outcome.err;
  std::string description = outcome.err.substr(at + prefix.size());
  EXPECT_NE(description.find("affichage"), std::string::npos) << description;
  EXPECT_EQ(description.back(), '\n');
}

}  // namespace
