// The real window with a stored document (see bench/window.sh): start to the
// signed-in screen, then planning one appointment, from the click on
// ENREGISTRER to the card shown and to the row committed, the longest stall
// of the page meanwhile, and the peak memory of every process. Prints
// "name value" lines; window.sh puts two documents side by side.
//
//   WindowBench.Prepare: BENCH_JSON (an AppState) into the database BENCH_DB
//   WindowBench.Measure: BENCH_DB copied into a fresh data folder per start
#include <dirent.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "host_test_support.h"
#include "state/statements.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

const char* env(const char* name) {
  const char* value = std::getenv(name);
  if (!value) ADD_FAILURE() << name << " is not set";
  return value ? value : "";
}

void report(const std::string& name, double value) { std::printf("%s %.0f\n", name.c_str(), value); }

// The processes below `pid`, itself included.
std::vector<int> process_tree(int pid) {
  std::vector<int> tree{pid};
  for (std::size_t i = 0; i < tree.size(); ++i) {
    DIR* proc = opendir("/proc");
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
      const int child = std::atoi(entry->d_name);
      if (child <= 0) continue;
      std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
      std::string line;
      std::getline(stat, line);
      // pid (comm) state ppid ...: the name may hold blanks, the ")" ends it.
      const auto close = line.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 2));
      char state = 0;
      int parent = 0;
      rest >> state >> parent;
      if (parent == tree[i]) tree.push_back(child);
    }
    if (proc) closedir(proc);
  }
  return tree;
}

// The sum of every process's peak resident set, in kB.
long peak_kb() {
  long total = 0;
  for (int pid : process_tree(getpid())) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmHWM:", 0) == 0) total += std::atol(line.c_str() + 6);
  }
  return total;
}

// SQLite's count of commits made by other connections to the file.
class CommitWatch {
 public:
  explicit CommitWatch(const fs::path& file) { sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr); }
  ~CommitWatch() { sqlite3_close(db_); }
  long version() {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &stmt, nullptr);
    long value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return value;
  }

 private:
  sqlite3* db_ = nullptr;
};

struct Planning {
  double card_ms = 0;
  double commit_ms = 0;
  double stall_ms = 0;
};

// Plans an appointment for `patient` through the form: the click on
// ENREGISTRER, the card shown, the next commit of the database, and the
// longest gap between the page's 5 ms ticks from the click to the commit.
Planning plan(e2e::Harness& app, const fs::path& database, const std::string& patient) {
  Planning out;
  EXPECT_EQ(*app.js("return await window.__TESSAROUNE_PAGE__.settleSaves();", 120s), "");
  EXPECT_TRUE(app.js("[...document.querySelectorAll('button')].find((b) => b.textContent.includes('PLANIFIER')).click();"
                     "return 'ok';")
                  .ok());
  EXPECT_TRUE(app.wait_for("document.querySelector('input[name=patientNom]')", 30s));
  EXPECT_TRUE(app.js("document.querySelector('input[name=patientNom]').value = " + e2e::js_string(patient) + ";"
                     "window.__stall = { max: 0, last: performance.now() };"
                     "window.__stall.timer = setInterval(() => { const t = performance.now();"
                     "  window.__stall.max = Math.max(window.__stall.max, t - window.__stall.last); window.__stall.last = t; }, 5);"
                     "return 'ok';")
                  .ok());

  CommitWatch watch(database);
  const long before = watch.version();
  const auto click = Clock::now();
  // Polled from the main loop, so commits are seen while the page is waited for.
  struct Poll {
    CommitWatch* watch;
    long before;
    Clock::time_point click;
    double ms = -1;
  } poll{&watch, before, click};
  const guint source = g_timeout_add(
      5,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Poll*>(data);
        if (p->watch->version() == p->before) return G_SOURCE_CONTINUE;
        p->ms = ms_since(p->click);
        return G_SOURCE_REMOVE;
      },
      &poll);
  auto card = app.js("const t0 = performance.now();"
                     "[...document.querySelectorAll('button')].find((b) => b.textContent === 'ENREGISTRER').click();"
                     "const name = " + e2e::js_string(patient) + ";"
                     "await new Promise((shown) => { const look = () => document.querySelector('main')?.textContent.includes(name)"
                     "  && !document.querySelector('input[name=patientNom]') ? shown() : setTimeout(look, 2); look(); });"
                     "return String(performance.now() - t0);",
                     120s);
  EXPECT_TRUE(card.ok()) << card.error();
  out.card_ms = card ? std::atof(card->c_str()) : -1;
  EXPECT_TRUE(app.pump_until([&] { return poll.ms >= 0; }, 120s)) << "no commit";
  if (poll.ms < 0) g_source_remove(source);
  out.commit_ms = poll.ms;
  auto stall = app.js("clearInterval(window.__stall.timer); return String(window.__stall.max);");
  out.stall_ms = stall ? std::atof(stall->c_str()) - 5 : -1;
  return out;
}

TEST(WindowBench, Prepare) {
  std::ifstream in(env("BENCH_JSON"), std::ios::binary);
  const std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(document.empty());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(env("BENCH_DB"), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, std::string(state::sql::create_table).c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, state::sql::write_state.data(), static_cast<int>(state::sql::write_state.size()), &stmt, nullptr);
  sqlite3_bind_text64(stmt, 1, document.data(), document.size(), SQLITE_STATIC, SQLITE_UTF8);
  EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

TEST(WindowBench, Measure) {
  const fs::path stored = env("BENCH_DB");
  const int runs = std::max(1, std::atoi(std::getenv("BENCH_RUNS") ? std::getenv("BENCH_RUNS") : "3"));
  for (int run = 1; run <= runs; ++run) {
    test_support::TempDir root;
    e2e::Harness app(root.path());
    fs::create_directories(app.data_dir());
    fs::copy_file(stored, app.data_dir() / "tessaroune.sqlite3");
    const auto start = Clock::now();
    app.start();
    ASSERT_TRUE(app.wait_for("document.body.textContent.includes('Déconnexion')"
                             " && document.querySelector('main h1')?.textContent === 'Rendez-vous'",
                             120s))
        << "no signed-in screen";
    report("start_ms", ms_since(start));
    if (run < runs) continue;

    // At once, as a user who plans right after the start; then once the page has settled.
    const fs::path database = app.data_dir() / "tessaroune.sqlite3";
    const Planning first = plan(app, database, "Rabe Premier");
    report("card_first_ms", first.card_ms);
    report("commit_first_ms", first.commit_ms);
    report("stall_first_ms", first.stall_ms);
    app.pump(15s);
    const Planning settled = plan(app, database, "Rabe Second");
    report("card_ms", settled.card_ms);
    report("commit_ms", settled.commit_ms);
    report("stall_ms", settled.stall_ms);
    report("peak_kb", static_cast<double>(peak_kb()));
  }
}

}  // namespace
