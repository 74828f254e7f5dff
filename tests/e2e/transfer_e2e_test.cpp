// A ten-year document through the real bridge, in parts: it comes back
// byte for byte, and a kill in the middle of its save leaves the document
// stored before it whole; a kill at any moment of saves that carry pieces
// leaves the text before or after the save in flight, whole.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "commands/commands.h"
#include "e2e/harness.h"
#include "e2e/ui_steps.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e::steps;
using Clock = std::chrono::steady_clock;

// The document, built the same way here (as UTF-8) and in the page: a first
// half whose characters all fit in Latin-1, then a half with characters that
// do not, lone halves excepted (the page would send U+FFFD for them).
constexpr char kWide[] = "{\"n\":\"漢字 – 🩺 \u2028\u2029 \0 ’\"},";

struct Recipe {
  const char* latin_js = "'{\"patientNom\":\"Rakoto é à ç ù\",\"note\":\"</script> \\\\ \\\" ok\"},'";
  std::string latin = "{\"patientNom\":\"Rakoto é à ç ù\",\"note\":\"</script> \\ \" ok\"},";
  const char* wide_js = "'{\"n\":\"漢字 – 🩺 \\u2028\\u2029 \\u0000 ’\"},'";
  std::string wide = std::string(kWide, sizeof kWide - 1);
  int latin_times, wide_times;

  explicit Recipe(std::size_t bytes) {
    latin_times = static_cast<int>(bytes / 2 / latin.size());
    wide_times = static_cast<int>(bytes / 2 / wide.size());
  }
  std::string utf8() const {
    std::string out;
    out.reserve(latin.size() * latin_times + wide.size() * wide_times);
    for (int i = 0; i < latin_times; ++i) out += latin;
    for (int i = 0; i < wide_times; ++i) out += wide;
    return out;
  }
  std::string js() const {
    return std::string("(") + latin_js + ").repeat(" + std::to_string(latin_times) + ") + (" + wide_js + ").repeat(" +
           std::to_string(wide_times) + ")";
  }
};

TEST(TransferE2e, AHundredMegabyteDocumentComesBackByteForByte) {
  const Recipe recipe(111'000'000);
  const std::string expected = recipe.utf8();

  e2e::Harness app;
  app.start();
  ASSERT_FALSE(wait_stored(app).empty()) << "the page's first save";
  auto saved = app.js("window.__document = " + recipe.js() +
                          "; await window.__TESSAROUNE__.invoke('save_app_state', { payload: window.__document });"
                          "return String(window.__document.length);",
                      120s);
  ASSERT_TRUE(saved.ok()) << saved.error();
  const auto stored_text = stored(database(app));
  ASSERT_TRUE(stored_text.has_value());
  EXPECT_EQ(stored_text->size(), expected.size());
  EXPECT_TRUE(*stored_text == expected) << "the stored document differs from the one sent";

  auto loaded = app.js("const text = await window.__TESSAROUNE__.invoke('load_app_state', {});"
                       "return text === window.__document ? 'same' : 'differs, length ' + text.length;",
                       120s);
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(*loaded, "same");
}

// The steps of a run in a child process, reported one byte each on a pipe.
constexpr char kFirstSaved = 'A', kLongSaveStarted = 'S', kHandedToCommand = 'H', kCommitted = 'C';

const std::string kFirstDocument = R"({"db":{"mark":"first"},"users":[],"session":null})";

// Runs the window in a child over the data under `root`: saves the first
// document, then starts a long save and keeps the loop running until killed.
pid_t start_saving_window(const fs::path& root, int report) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  auto say = [report](char step) {
    if (write(report, &step, 1) != 1) _exit(3);
  };
  e2e::Harness app(root);
  const commands::CommandHandler handler(std::make_shared<state::SavedText>());
  app.builder().command_handler([&](shell::CommandRequest& request) {
    const auto payload = request.args().text("payload");
    const bool long_save = request.name() == "save_app_state" && payload && payload->size() > 1'000'000;
    if (long_save) say(kHandedToCommand);
    const bool handled = handler(request);
    if (long_save) say(kCommitted);
    return handled;
  });
  app.start();
  if (wait_stored(app).empty()) _exit(4);
  if (!app.js("await window.__TESSAROUNE__.invoke('save_app_state', { payload: " + e2e::js_string(kFirstDocument) +
              " }); return 'ok';")
           .ok())
    _exit(5);
  say(kFirstSaved);
  if (!app.js("window.__saving = window.__TESSAROUNE__.invoke('save_app_state', { payload: " + Recipe(60'000'000).js() +
              " }); return 'ok';", 60s)
           .ok())
    _exit(6);
  say(kLongSaveStarted);
  app.pump(120s);
  _exit(0);
}

// Waits for the child's next step; none when it says nothing in time.
std::optional<char> next_step(int report, std::chrono::milliseconds timeout) {
  pollfd fd{report, POLLIN, 0};
  if (poll(&fd, 1, static_cast<int>(timeout.count())) != 1) return std::nullopt;
  char step = 0;
  if (read(report, &step, 1) != 1) return std::nullopt;
  return step;
}

struct WindowRun {
  bool handed = false;  // the whole text reached the command before the kill
  std::chrono::milliseconds started_to_handed{};
};

// One run, killed `after` the long save started (or left to hand the text to
// the command when `after` is none).
WindowRun run_window(const fs::path& root, std::optional<std::chrono::milliseconds> after) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  const pid_t pid = start_saving_window(root, fds[1]);
  close(fds[1]);
  WindowRun run;
  EXPECT_EQ(next_step(fds[0], 60s), kFirstSaved);
  EXPECT_EQ(next_step(fds[0], 60s), kLongSaveStarted);
  const auto started = Clock::now();
  if (after) {
    // The pipe tells whether the command got the text before the kill.
    run.handed = next_step(fds[0], *after) == kHandedToCommand;
  } else {
    run.handed = next_step(fds[0], 60s) == kHandedToCommand;
    run.started_to_handed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    EXPECT_EQ(next_step(fds[0], 60s), kCommitted);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(fds[0]);
  return run;
}

TEST(TransferE2e, AKillDuringASaveInPartsLeavesThePreviousDocumentWhole) {
  // The windows run in forked children, which must not inherit a toolkit
  // already started (CTest runs each test in a process of its own).
  if (gdk_display_get_default()) GTEST_SKIP() << "run this test in a process of its own";
  // How long the parts take to arrive, to kill the window while they do.
  test_support::TempDir calibration;
  const WindowRun whole = run_window(calibration.path(), std::nullopt);
  ASSERT_TRUE(whole.handed);
  const auto file = [](const fs::path& root) { return root / "data/com.quorvathene.tessaroune/tessaroune.sqlite3"; };
  ASSERT_EQ(stored(file(calibration.path()))->size(), Recipe(60'000'000).utf8().size());

  int midway = 0;
  for (const double fraction : {0.2, 0.5}) {
    test_support::TempDir root;
    const WindowRun run = run_window(root.path(), std::chrono::milliseconds(static_cast<long>(
                                                whole.started_to_handed.count() * fraction)));
    const auto stored_text = stored(file(root.path()));
    ASSERT_TRUE(stored_text.has_value()) << "at " << fraction;
    EXPECT_EQ(test_support::Db(file(root.path())).text("PRAGMA integrity_check"), "ok");
    if (run.handed) continue;  // the kill came late: either document may be stored
    ++midway;
    EXPECT_EQ(*stored_text, kFirstDocument) << "killed at " << fraction << " of the parts";
  }
  EXPECT_GT(midway, 0) << "no kill came while the parts were arriving";
}

// Saves in pieces over a 20 MB text: its head held by the host, a new tail
// each time. Text n ends with its number.
const std::string kHeadJs = "'{\"big\":\"' + 'x'.repeat(20000000) + '\"'";
std::string text_with(long n) { return "{\"big\":\"" + std::string(20'000'000, 'x') + "\",\"n\":" + std::to_string(n) + "}"; }

// Runs the window in a child over the data under `root`: stores text 0 whole,
// then texts 1, 2, ... in pieces, one after the other, telling `report` the
// number of each once its row is committed, until killed.
pid_t start_saving_pieces(const fs::path& root, int report) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  e2e::Harness app(root);
  const commands::CommandHandler handler(std::make_shared<state::SavedText>());
  long committed = -1;
  bool counting = false;  // the page's own first save is none of these
  app.builder().command_handler([&](shell::CommandRequest& request) {
    const bool handled = handler(request);
    if (counting && request.name() == "save_app_state" && request.responder().answered()) {
      ++committed;
      if (write(report, &committed, sizeof committed) != sizeof committed) _exit(3);
    }
    return handled;
  });
  app.start();
  if (wait_stored(app).empty()) _exit(4);
  counting = true;
  const auto started = app.js(
      "const head = " + kHeadJs + "; const tail = (n) => ',\"n\":' + n + '}';"
      "const save = (args) => window.__TESSAROUNE__.invoke('save_app_state', args);"
      "let base = await save({ plan: JSON.stringify([0, 1, head.length, 0, tail(0).length]), payload: [head, tail(0)] });"
      "window.__saving = (async () => { for (let n = 1; ; n++)"
      "  base = await save({ plan: JSON.stringify([base, 1, -1, 0, tail(n).length]), payload: tail(n) }); })();"
      "return 'ok';",
      60s);
  if (!started.ok()) _exit(5);
  app.pump(120s);
  _exit(0);
}

// The numbers the child reported until it ended; the last one, or -1.
long last_committed(int report) {
  long last = -1, n = 0;
  while (read(report, &n, sizeof n) == sizeof n) last = n;
  return last;
}

TEST(TransferE2e, AKillAtAnyMomentOfSavesInPiecesLeavesTheTextBeforeOrAfterWhole) {
  if (gdk_display_get_default()) GTEST_SKIP() << "run this test in a process of its own";
  std::mt19937 random(std::random_device{}());
  int midway = 0;
  for (int round = 0; round < 6; ++round) {
    test_support::TempDir root;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = start_saving_pieces(root.path(), fds[1]);
    close(fds[1]);
    // Text 0 stored whole, then the kill at a moment of the saves in pieces.
    long n = -1;
    while (n < 0) ASSERT_EQ(read(fds[0], &n, sizeof n), static_cast<ssize_t>(sizeof n)) << "round " << round;
    usleep(std::uniform_int_distribution<useconds_t>(0, 1'500'000)(random));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const long committed = std::max(n, last_committed(fds[0]));
    close(fds[0]);

    const fs::path file = root.path() / "data/com.quorvathene.tessaroune/tessaroune.sqlite3";
    EXPECT_EQ(test_support::Db(file).text("PRAGMA integrity_check"), "ok") << "round " << round;
    const auto stored_text = stored(file);
    ASSERT_TRUE(stored_text.has_value()) << "round " << round;
    // The save in flight at the kill may have committed before its report.
    const bool before = *stored_text == text_with(committed);
    const bool after = !before && *stored_text == text_with(committed + 1);
    EXPECT_TRUE(before || after) << "round " << round << ": committed " << committed << ", stored "
                                 << stored_text->size() << " bytes ending " << stored_text->substr(stored_text->size() - 12);
    midway += committed > 0;
  }
  EXPECT_GT(midway, 0) << "no kill came among the saves in pieces";
}

}  // namespace
