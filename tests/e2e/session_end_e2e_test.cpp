// The end of the session while a save is on its way and the next change is
// still in the page: a signal (a logout, a shutdown, Ctrl+C) or the display
// gone. The window runs in a child process, which the test signals, as the
// program runs: in gtk_main until the last window has gone. After its end
// the change is in the file, and nothing was asked.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "e2e/desktop.h"
#include "e2e/harness.h"
#include "e2e/held_saves.h"
#include "e2e/ui_steps.h"
#include "e2e/widgets.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e::steps;

// The child says it once the change is in the page, the save before it held at the host.
constexpr char kReady = 'R';

// How the child ended, when it did not end well.
enum ChildExit { kEnded = 0, kNotSignedIn = 3, kAsked = 4, kChangeNotShown = 5, kNoEnd = 6 };

// Runs the window over the data under `root` (on `display` when given): a
// first change, whose save the host holds, the next one meanwhile, then the
// loop until the window has gone. The held save goes once the end has begun.
[[noreturn]] void run_window(const fs::path& root, int report, const std::string& display) {
  if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
  e2e::Harness app(root);
  e2e::HeldSaves held;
  app.builder().command_handler([&](shell::CommandRequest& request) { return held(request); });
  held.hold("Rakoto Avant", [&] {
    plan_appointment(app, "Rakoto Apres", "11:00");
    if (!shows(app, "Rakoto Apres")) _exit(kChangeNotShown);
    if (write(report, &kReady, 1) != 1) _exit(kNoEnd);
    if (!app.pump_until([&] { return app.app().session_ending(); }, 120s)) _exit(kNoEnd);
  });
  sign_in(app);
  if (::testing::Test::HasFailure()) _exit(kNotSignedIn);
  plan_appointment(app, "Rakoto Avant", "10:00");
  if (!app.app().all_windows_closed()) gtk_main();
  _exit(app.dialogs().calls().empty() ? kEnded : kAsked);
}

bool wait_ready(int report) {
  pollfd fd{report, POLLIN, 0};
  char said = 0;
  return poll(&fd, 1, 120'000) == 1 && read(report, &said, 1) == 1 && said == kReady;
}

// The child's exit code once it has ended on its own; nothing when it was
// killed by a signal or is still running (then it is killed).
std::optional<int> wait_exit(pid_t pid) {
  int status = 0;
  for (int i = 0; i < 1200; ++i) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return std::nullopt;
    }
    std::this_thread::sleep_for(100ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return std::nullopt;
}

// Runs the child to its end, which `end` brings about once the child is
// ready; answers its exit code.
std::optional<int> run_to_end(const fs::path& root, const std::string& display, const std::function<void(pid_t)>& end) {
  int fds[2];
  if (pipe(fds) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    run_window(root, fds[1], display);
  }
  close(fds[1]);
  const bool ready = wait_ready(fds[0]);
  close(fds[0]);
  EXPECT_TRUE(ready) << "the child did not get the change into the page";
  if (ready) end(pid);
  return wait_exit(pid);
}

fs::path file_of(const fs::path& root) { return root / "data/com.quorvathene.tessaroune/tessaroune.sqlite3"; }

void expect_ended_with_the_change(const std::optional<int>& exit_code, const fs::path& root) {
  EXPECT_EQ(exit_code, std::optional<int>(kEnded)) << "0: ended; 4: a dialog was asked; none: killed or hung";
  const auto document = stored(file_of(root));
  ASSERT_TRUE(document.has_value());
  EXPECT_NE(document->find("Rakoto Apres"), std::string::npos) << "the last change was lost: " << document->substr(0, 3000);
}

struct EndSignal {
  const char* name;
  int number;
};
void PrintTo(const EndSignal& signal, std::ostream* out) { *out << signal.name; }

class SessionEndsBySignal : public ::testing::TestWithParam<EndSignal> {};

TEST_P(SessionEndsBySignal, TheSavesAreWrittenThenTheHostEnds) {
  // The window runs in a forked child, which must not inherit a toolkit
  // already started (CTest runs each test in a process of its own).
  if (gdk_display_get_default()) GTEST_SKIP() << "run this test in a process of its own";
  test_support::TempDir root;
  const auto exit_code = run_to_end(root.path(), "", [](pid_t pid) { kill(pid, GetParam().number); });
  expect_ended_with_the_change(exit_code, root.path());
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionEndsBySignal,
                         ::testing::Values(EndSignal{"SIGTERM", SIGTERM}, EndSignal{"SIGHUP", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

// The X server goes (a logout): the page, which talks to the host over its
// own sockets, still hands over its saves.
TEST(SessionEnds, WhenTheDisplayGoesTheSavesAreWrittenThenTheHostEnds) {
  if (gdk_display_get_default()) GTEST_SKIP() << "run this test in a process of its own";
  e2e::desktop::XServer server;
  ASSERT_FALSE(server.display().empty()) << server.output();
  test_support::TempDir root;
  const auto exit_code = run_to_end(root.path(), server.display(), [&](pid_t) { server.end(); });
  expect_ended_with_the_change(exit_code, root.path());
}

// Dialogs of which only the first is the toolkit's box; the later ones are
// counted, and answered OK without showing.
class FirstBoxShown : public doubles::ScriptedDialogs {
 public:
  shell::MessageAnswer message(const std::string& title, const std::string& text, shell::MessageButtons buttons) override {
    if (++asked_ == 1) return native_->message(title, text, buttons);
    return shell::MessageAnswer::Ok;
  }
  int asked() const { return asked_; }

 private:
  std::shared_ptr<shell::Dialogs> native_ = shell::native_dialogs();
  int asked_ = 0;
};

// A box is open (a command's) when the session ends: it is answered as
// closed, none is asked after it, and the end goes on.
TEST(SessionEnds, AnOpenBoxIsAnsweredAsClosedAndNoneIsAskedAfterIt) {
  e2e::Harness app;
  auto dialogs = std::make_shared<FirstBoxShown>();
  app.builder().dialogs(dialogs);
  std::vector<shell::MessageAnswer> answers;
  const commands::CommandHandler host(std::make_shared<state::SavedText>());
  app.builder().command_handler([&](shell::CommandRequest& request) {
    if (request.name() != "ask_twice") return host(request);
    for (int i = 0; i < 2; ++i)
      answers.push_back(request.app().dialogs().message("MESSAGE IMPORTANT", "Continuer ?", shell::MessageButtons::OkCancel));
    request.responder().resolve_null();
    return true;
  });
  app.start();
  ASSERT_FALSE(wait_stored(app).empty());
  e2e::widgets::when_shown(GTK_TYPE_MESSAGE_DIALOG, [](GtkWidget*) { raise(SIGTERM); });
  ASSERT_TRUE(app.js("window.__TESSAROUNE__.invoke('ask_twice', {}); return 'sent';").ok());
  ASSERT_TRUE(app.wait_closed(30s));
  EXPECT_EQ(answers, (std::vector{shell::MessageAnswer::Cancel, shell::MessageAnswer::Cancel}));
  EXPECT_EQ(dialogs->asked(), 1);
}

}  // namespace
