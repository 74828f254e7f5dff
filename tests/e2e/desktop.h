// The desktop as a person uses it, for the tests that press real keys: the
// program started as a process of its own, its windows found on the X
// server, keys typed through xdotool (XTEST, the way a keyboard's keys
// arrive). These tests run alone (RUN_SERIAL): no other window may take the
// keyboard's focus meanwhile.
#pragma once

#include <fcntl.h>
#include <gdk/gdkx.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"

extern char** environ;

namespace e2e::desktop {

using namespace std::chrono_literals;

// Spins the harness's main loop when there is one, else sleeps a little.
inline void idle(Harness* app) {
  if (app) app->pump(20ms);
  else std::this_thread::sleep_for(20ms);
}

// A process started by the test; killed when it is still running at the end.
class Process {
 public:
  // Starts `argv` with the test's environment, `overrides` set in it; its
  // standard output and error are kept.
  Process(const std::vector<std::string>& argv, const std::map<std::string, std::string>& overrides = {}) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      if (!overrides.count(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (const auto& [key, value] : overrides) env.push_back(key + "=" + value);
    std::vector<char*> envp, args;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> copy = argv;
    for (auto& arg : copy) args.push_back(arg.data());
    args.push_back(nullptr);
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    output_fd_ = fds[0];
    fcntl(output_fd_, F_SETFL, O_NONBLOCK);
  }
  ~Process() {
    if (running()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_fd_ >= 0) close(output_fd_);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  bool running() {
    if (pid_ <= 0 || exit_status_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    exit_status_ = status;
    return false;
  }
  // Waits until the process has ended (spinning the harness's loop); its
  // exit code, or nothing when it was killed or is still running.
  std::optional<int> wait(Harness* app, std::chrono::milliseconds bound = 60s) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (running() && std::chrono::steady_clock::now() < deadline) {
      drain();
      idle(app);
    }
    drain();
    if (!exit_status_ || !WIFEXITED(*exit_status_)) return std::nullopt;
    return WEXITSTATUS(*exit_status_);
  }
  void kill_now() {
    if (running()) kill(pid_, SIGKILL);
    wait(nullptr);
  }
  const std::string& output() {
    drain();
    return output_;
  }

 private:
  void drain() {
    char buffer[4096];
    ssize_t n;
    while (output_fd_ >= 0 && (n = read(output_fd_, buffer, sizeof buffer)) > 0)
      output_.append(buffer, static_cast<std::size_t>(n));
  }

  pid_t pid_ = -1;
  int output_fd_ = -1;
  std::optional<int> exit_status_;
  std::string output_;
};

// An X server of the test's own (Xvfb), for a program whose display the
// test ends.
class XServer {
 public:
  XServer() {
    // Its display's number comes as a line of its own, among what else it says.
    const std::regex line("(?:^|\\n)([0-9]+)\\n");
    std::smatch number;
    for (int i = 0; i < 600; ++i) {
      said_ = server_.output();
      if (std::regex_search(said_, number, line)) {
        display_ = ":" + number[1].str();
        return;
      }
      std::this_thread::sleep_for(50ms);
    }
  }
  // ":N", or empty when the server did not start (output() says why).
  const std::string& display() const { return display_; }
  const std::string& output() const { return said_; }
  // Ends the server as at the end of a session: its clients lose their display.
  void end() { kill(server_.pid(), SIGTERM); }

 private:
  Process server_{{"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}};
  std::string said_;
  std::string display_;
};

// Runs xdotool to its end and answers what it printed.
inline std::string xdotool(const std::vector<std::string>& args, Harness* app = nullptr) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  Process tool(argv);
  tool.wait(app);
  return tool.output();
}

// The first visible window of process `pid` whose title matches `title` (a
// regular expression), once there is one; looked for at least once.
inline std::optional<std::string> window_of(pid_t pid, const std::string& title, Harness* app = nullptr,
                                            std::chrono::milliseconds bound = 60s) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  do {
    const std::string found =
        xdotool({"search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", title}, app);
    if (!found.empty()) return found.substr(0, found.find('\n'));
    idle(app);
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

// The X window of the harness's main window.
inline std::string window_of(Harness& app) {
  return std::to_string(gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(app.window()))));
}

// Gives `window` the keyboard, then types `text` / presses `keys` (xdotool
// key names, e.g. "Tab", "ctrl+a", "Return").
inline void type(const std::string& window, const std::string& text, Harness* app = nullptr) {
  xdotool({"windowfocus", "--sync", window}, app);
  xdotool({"type", "--delay", "40", text}, app);
}
inline void press(const std::string& window, const std::vector<std::string>& keys, Harness* app = nullptr) {
  xdotool({"windowfocus", "--sync", window}, app);
  std::vector<std::string> args{"key", "--delay", "60"};
  args.insert(args.end(), keys.begin(), keys.end());
  xdotool(args, app);
}

}  // namespace e2e::desktop
