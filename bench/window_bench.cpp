// The real window with a stored document (see bench/window.sh): start to the
// signed-in screen, then planning one appointment, from the click on
// ENREGISTRER to the card shown and to the row committed, the longest stall
// of the page meanwhile; then a consultation from that appointment's card and
// a blank one, from the click on ENREGISTRER to the visit at the head of the
// history and to the row committed, with the longest stalls until the
// history shows it and during its save; and the peak memory of every process
// over all of it. Prints "name value" lines; window.sh puts two documents
// side by side.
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

// The peak resident sets of the host, of the web process and of the network
// process, in kB, each on its line.
void report_process_peaks() {
  long web = 0, network = 0, host = 0;
  const int self = getpid();
  for (int pid : process_tree(self)) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string name;
    long peak = 0;
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("Name:", 0) == 0) name = line.substr(line.find_first_not_of(" \t", 5));
      if (line.rfind("VmHWM:", 0) == 0) peak = std::atol(line.c_str() + 6);
    }
    if (pid == self) host = peak;
    else if (name.rfind("WebKitWebProces", 0) == 0) web += peak;
    else if (name.rfind("WebKitNetworkPr", 0) == 0) network += peak;
  }
  report("peak_host_kb", static_cast<double>(host));
  report("peak_web_kb", static_cast<double>(web));
  report("peak_network_kb", static_cast<double>(network));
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

// The longest gap between the page's 5 ms ticks, from the watch's start to
// its reading, beyond the 5 ms themselves.
void start_stall_watch(e2e::Harness& app) {
  EXPECT_TRUE(app.js("window.__stall = { max: 0, last: performance.now() };"
                     "window.__stall.timer = setInterval(() => { const t = performance.now();"
                     "  window.__stall.max = Math.max(window.__stall.max, t - window.__stall.last); window.__stall.last = t; }, 5);"
                     "return 'ok';")
                  .ok());
}

double longest_stall(e2e::Harness& app, bool stop = true) {
  auto stall = app.js(std::string(stop ? "clearInterval(window.__stall.timer);" : "") +
                      "const max = window.__stall.max; window.__stall.max = 0; return String(max);");
  return stall ? std::max(0.0, std::atof(stall->c_str()) - 5) : -1;
}

// The next commit of the database after the poll's start, seen from the main
// loop, so that commits are seen while the page is waited for.
class CommitPoll {
 public:
  explicit CommitPoll(const fs::path& database) : watch_(database), before_(watch_.version()) {
    source_ = g_timeout_add(5, &CommitPoll::check, this);
  }
  ~CommitPoll() {
    if (ms_ < 0) g_source_remove(source_);
  }
  CommitPoll(const CommitPoll&) = delete;
  CommitPoll& operator=(const CommitPoll&) = delete;

  // Milliseconds from the start to the commit; -1 when none came.
  double wait(e2e::Harness& app) {
    EXPECT_TRUE(app.pump_until([&] { return ms_ >= 0; }, 120s)) << "no commit";
    return ms_;
  }

 private:
  static gboolean check(gpointer data) {
    auto* self = static_cast<CommitPoll*>(data);
    if (self->watch_.version() == self->before_) return G_SOURCE_CONTINUE;
    self->ms_ = ms_since(self->start_);
    return G_SOURCE_REMOVE;
  }

  CommitWatch watch_;
  long before_;
  Clock::time_point start_ = Clock::now();
  guint source_ = 0;
  double ms_ = -1;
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
                     "return 'ok';")
                  .ok());
  start_stall_watch(app);

  CommitPoll poll(database);
  auto card = app.js("const t0 = performance.now();"
                     "[...document.querySelectorAll('button')].find((b) => b.textContent === 'ENREGISTRER').click();"
                     "const name = " + e2e::js_string(patient) + ";"
                     "await new Promise((shown) => { const look = () => document.querySelector('main')?.textContent.includes(name)"
                     "  && !document.querySelector('input[name=patientNom]') ? shown() : setTimeout(look, 2); look(); });"
                     "return String(performance.now() - t0);",
                     120s);
  EXPECT_TRUE(card.ok()) << card.error();
  out.card_ms = card ? std::atof(card->c_str()) : -1;
  out.commit_ms = poll.wait(app);
  out.stall_ms = longest_stall(app);
  return out;
}

const std::string kVisitForm = "[role=dialog][aria-label^='Nouvelle consultation']";

// Gives a field of the consultation form a value as typing would (React sees
// the input event); `selector` is relative to the form.
std::string put_field(const std::string& selector, const std::string& value) {
  return "{ const field = document.querySelector(" + e2e::js_string(kVisitForm + " " + selector) + ");"
         "  const kind = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement : field instanceof HTMLSelectElement"
         "    ? HTMLSelectElement : HTMLInputElement;"
         "  Object.getOwnPropertyDescriptor(kind.prototype, 'value').set.call(field, " + e2e::js_string(value) + ");"
         "  field.dispatchEvent(new Event(field instanceof HTMLSelectElement ? 'change' : 'input', { bubbles: true })); }";
}

struct Visit {
  double shown_ms = 0;
  double commit_ms = 0;
  double stall_ms = 0;
  double save_stall_ms = 0;
};

// Records a visit for `patient` through the consultation form: from the card
// of the patient's first appointment (" Consulter") with a medication handed
// out, an amount and a next visit; or blank, without an appointment, with the
// form's required fields only. Measures the click on ENREGISTRER to the form
// closed with the visit at the head of the history, the next commit, and the
// page's longest stall until the history shows and from then to the commit.
Visit consult(e2e::Harness& app, const fs::path& database, const std::string& patient, bool from_card) {
  Visit out;
  EXPECT_EQ(*app.js("return await window.__TESSAROUNE_PAGE__.settleSaves();", 120s), "");
  if (from_card) {
    EXPECT_TRUE(app.js("[...document.querySelectorAll('article')].find((card) => card.textContent.includes(" +
                       e2e::js_string(patient) + ")).querySelector('button').click(); return 'ok';")
                    .ok());
  } else {
    EXPECT_TRUE(app.js("[...document.querySelectorAll('button')].find((b) => b.textContent.includes("
                       "'NOUVELLE CONSULTATION SANS RENDEZ-VOUS')).click(); return 'ok';")
                    .ok());
  }
  EXPECT_TRUE(app.wait_for("document.querySelector(" + e2e::js_string(kVisitForm + " [name=patientNom]") + ")", 60s));
  std::string fill = from_card ? "" : put_field("[name=patientNom]", patient);
  fill += put_field("[name=age]", "34") + put_field("[name=adresse]", "Lot II A 12 Ambohijatovo") +
          put_field("[name=traitements]", "Paludisme simple") + put_field("[name=ordonnance]", "Artesunate 100 mg") +
          put_field("[name=montant]", from_card ? "15000" : "5000");
  EXPECT_TRUE(app.js(fill + "return 'ok';").ok());
  if (from_card) {
    // A medication with stock to spare, one unit handed out; then the next visit.
    const std::string choice = "select:not([name]):has(option[value=''])";
    auto id = app.js("return [...document.querySelector(" + e2e::js_string(kVisitForm + " " + choice) + ").options]"
                     ".find((o) => o.value && Number(/Stock (\\d+)/.exec(o.textContent)?.[1]) > 10).value;");
    EXPECT_TRUE(id.ok()) << id.error();
    EXPECT_TRUE(app.js(put_field(choice, id ? *id : "") + "return 'ok';").ok());
    EXPECT_TRUE(app.js("[...document.querySelectorAll(" + e2e::js_string(kVisitForm + " button") +
                       ")].find((b) => b.textContent === 'AJOUTER MÉDICAMENT').click(); return 'ok';")
                    .ok());
    EXPECT_TRUE(app.wait_for("[...document.querySelectorAll(" + e2e::js_string(kVisitForm + " button") +
                             ")].some((b) => b.textContent === 'Supprimer')"));
    EXPECT_TRUE(app.js(put_field("[name=prochainRendezVousDate] + input", "02/04/2031") + "return 'ok';").ok());
    EXPECT_TRUE(app.wait_for("document.querySelector(" + e2e::js_string(kVisitForm + " [name=prochainRendezVousDate]") +
                             ").value === '2031-04-02'"));
  }
  start_stall_watch(app);

  CommitPoll poll(database);
  auto shown = app.js("const t0 = performance.now();"
                      "[...document.querySelectorAll(" + e2e::js_string(kVisitForm + " button") +
                      ")].find((b) => b.textContent === 'ENREGISTRER').click();"
                      "const name = " + e2e::js_string(patient) + ";"
                      "await new Promise((shown) => { const look = () => !document.querySelector(" +
                      e2e::js_string(kVisitForm) + ") && document.querySelector('main tr[data-id]')?.textContent.includes(name)"
                      "  ? shown() : setTimeout(look, 2); look(); });"
                      "return String(performance.now() - t0);",
                      120s);
  EXPECT_TRUE(shown.ok()) << shown.error();
  out.shown_ms = shown ? std::atof(shown->c_str()) : -1;
  out.stall_ms = longest_stall(app, false);
  out.commit_ms = poll.wait(app);
  out.save_stall_ms = longest_stall(app);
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
    const Visit card = consult(app, database, "Rabe Second", true);
    report("visit_card_shown_ms", card.shown_ms);
    report("visit_card_commit_ms", card.commit_ms);
    report("visit_card_stall_ms", card.stall_ms);
    report("visit_card_save_stall_ms", card.save_stall_ms);
    const Visit blank = consult(app, database, "Rabe Troisième", false);
    report("visit_blank_shown_ms", blank.shown_ms);
    report("visit_blank_commit_ms", blank.commit_ms);
    report("visit_blank_stall_ms", blank.stall_ms);
    report("visit_blank_save_stall_ms", blank.save_stall_ms);
    report("peak_kb", static_cast<double>(peak_kb()));
    report_process_peaks();
  }
}

}  // namespace
