// The real window with a stored document (see bench/window.sh): start to the
// signed-in screen, then planning one appointment, from the click on
// ENREGISTRER to the card shown and to the row committed, the longest stall
// of the page meanwhile; then a consultation from that appointment's card and
// a blank one, from the click on ENREGISTRER to the visit at the head of the
// history and to the row committed, with the longest stalls until the
// history shows it and during its save; and the peak memory of every process
// over all of it; and each long screen, from the sidebar click to its records
// shown and a search from its last key to its answer. Prints "name value"
// lines; window.sh puts two documents side by side.
//
//   WindowBench.Prepare: BENCH_JSON (an AppState) into the database BENCH_DB
//   WindowBench.Measure: BENCH_DB copied into a fresh data folder per start
//   WindowBench.Screens: the same, two starts per screen (its own, so that
//                        Measure's peak memory is that of planning alone)
#include <dirent.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/keys.h"
#include "e2e/ui_steps.h"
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


// SQL over the stored row: how many records of a collection pass `where` (`r` the record).
std::string count_of(const std::string& collection, const std::string& where = "1") {
  return "(SELECT count(*) FROM json_each(app_state.value, '$.db." + collection + "') AS r WHERE " + where + ")";
}

// A screen of records: its sidebar link and heading, what one drawn record
// is, what the screen says when it shows none, and a search for a few. The
// stock screen shows its movements beside the searched cards: it is shown
// once both are.
struct ScreenCase {
  std::string name;
  std::string path;
  std::string title;
  std::string record;   // a selector of one drawn record, matched without its ancestors
  std::string empty;    // the text shown when no record is
  std::string stored;   // SQL: how many records the screen shows
  std::string field;    // the search field
  std::string query;    // typed into it
  std::string matches;  // SQL: how many records the search finds
  bool samples = false;  // records show even when none is stored (the sample medications)
  std::string also = "";  // another list shown: its record, its empty text, its stored count
  std::string also_empty = "";
  std::string also_stored = "";
};

const std::string kRakotoHery = "r.value ->> 'patientNom' = 'Rakoto Hery'";

const ScreenCase kScreens[] = {
    {"patients", "/patients", "Patients", "tr:has(button)", "Aucun patient trouvé.", count_of("patients"),
     "input[placeholder^='Rechercher par nom']", "Rakoto Hery",
     count_of("patients", "(r.value ->> 'nom') || ' ' || (r.value ->> 'prenom') = 'Rakoto Hery'")},
    {"consultations", "/consultations", "Consultation", "tr[data-id]", "Aucune consultation enregistrée.",
     count_of("consultations"), "input[placeholder='Recherche instantanée...']", "Rakoto Hery",
     count_of("consultations", kRakotoHery)},
    {"stock", "/stock", "Gestion de stock des médicaments", "article", "Aucun médicament trouvé.", count_of("medications"),
     "input[placeholder^='Recherche médicament']", "Médicament 12",
     count_of("medications", "r.value ->> 'nom' LIKE 'Médicament 12%'"), true, "tr:has(td:nth-child(6))",
     "Aucun mouvement enregistré.", count_of("stockMovements")},
    {"suppliers", "/suppliers", "Fournisseurs", "article", "Aucun fournisseur trouvé.", count_of("suppliers"),
     "input[placeholder='Recherche fournisseur...']", "Fournisseur 3",
     count_of("suppliers", "r.value ->> 'nom' LIKE 'Fournisseur 3%'")},
    {"orders", "/purchase-orders", "Bons de commande médicaments", "article", "Aucun bon de commande trouvé.",
     count_of("purchaseOrders"), "input[placeholder^='Recherche fournisseur, date']", "Fournisseur 3",
     count_of("purchaseOrders", "r.value ->> 'fournisseurNom' LIKE 'Fournisseur 3%'")},
    {"follow_up", "/follow-up", "Suivi", "article", "Aucun rendez-vous de suivi pour cette recherche.",
     count_of("appointments", "r.value ->> 'type' = 'suivi'"), "input[placeholder^='Recherche instantanée par nom']",
     "Rakoto Hery", count_of("appointments", "r.value ->> 'type' = 'suivi' AND " + kRakotoHery)},
};

long stored_count(const fs::path& file, const std::string& expression) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  const std::string sql = "SELECT " + expression + " FROM app_state WHERE key = 'state'";
  sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
  const long count = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return count;
}

// In the page, from now on: the longest gap between 5 ms ticks; when the
// screen first showed its records (the frame after); when a drawn record
// last came or went, or a key last reached a field (the search's answer);
// when anything last changed. With `focus`, that field takes the keys as
// soon as it is drawn, as a person who clicks it at once. Answers the
// page's clock now.
std::string watch_script(const ScreenCase& screen, const std::string& shown, const std::string& focus) {
  const std::string record = e2e::js_string(screen.record);
  return "if (window.__watch) { clearInterval(window.__watch.ticker); window.__watch.observer.disconnect(); }"
         "const w = window.__watch = { stall: 0, last: performance.now(), shownAt: -1, answeredAt: -1, changedAt: performance.now() };"
         "w.ticker = setInterval(() => { const t = performance.now(); w.stall = Math.max(w.stall, t - w.last); w.last = t; }, 5);"
         "const record = " + record + ";"
         "const isRecord = (n) => n.nodeType === 1 && (n.matches(record) || !!n.querySelector(record));"
         "const shown = () => " + shown + ";"
         "const focus = " + (focus.empty() ? std::string("null") : e2e::js_string(focus)) + ";"
         "const look = (mutations) => { const t = performance.now(); w.changedAt = t;"
         "  if (mutations.some((m) => [...m.addedNodes, ...m.removedNodes].some(isRecord))) w.answeredAt = t;"
         "  const field = focus && document.querySelector('main h1')?.textContent === " + e2e::js_string(screen.title) + " && document.querySelector(focus);"
         "  if (field && !w.focused) { w.focused = true; field.focus(); }"
         "  if (w.shownAt === -1 && shown()) { w.shownAt = -2; requestAnimationFrame(() => { w.shownAt = performance.now(); }); } };"
         "w.onInput = () => { w.answeredAt = Math.max(w.answeredAt, performance.now()); };"
         "document.addEventListener('input', w.onInput, true);"
         "w.observer = new MutationObserver(look);"
         "w.observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });"
         "look([]); return String(performance.now());";
}

// The page's clock against the test's, read while the page is idle.
struct Clocks {
  double page_minus_test_ms = 0;
  double page(Clock::time_point at) const {
    return std::chrono::duration<double, std::milli>(at.time_since_epoch()).count() + page_minus_test_ms;
  }
};

Clocks start_watch(e2e::Harness& app, const ScreenCase& screen, const std::string& shown, const std::string& focus = "") {
  const auto before = Clock::now();
  auto now = app.js(watch_script(screen, shown, focus));
  const auto after = Clock::now();
  EXPECT_TRUE(now.ok()) << now.error();
  const double test_ms = std::chrono::duration<double, std::milli>((before + (after - before) / 2).time_since_epoch()).count();
  return {now ? std::atof(now->c_str()) - test_ms : 0};
}

struct Watched {
  double shown_at = -1;
  double answered_at = -1;
  double stall_ms = -1;
};

// Waits until the screen shows, `done` holds and nothing has changed for two
// seconds; then stops the watch and answers its figures.
Watched settled_watch(e2e::Harness& app, const std::string& done) {
  EXPECT_TRUE(app.wait_for("window.__watch.shownAt >= 0 && performance.now() - window.__watch.changedAt > 2000 && (" +
                               done + ")",
                           300s))
      << "not settled: " << *app.js("return [...document.querySelectorAll('main input')].map((i) => JSON.stringify(i.value)).join(' ')"
                                    " + ' ' + document.querySelector('main')?.textContent.slice(0, 300);");
  auto figures = app.js("const w = window.__watch; clearInterval(w.ticker); w.observer.disconnect();"
                        "document.removeEventListener('input', w.onInput, true);"
                        "return [w.shownAt, w.answeredAt, w.stall - 5].join(' ');");
  Watched out;
  if (figures) std::sscanf(figures->c_str(), "%lf %lf %lf", &out.shown_at, &out.answered_at, &out.stall_ms);
  return out;
}

std::string drawn(const std::string& record) { return "!!document.querySelector('main ' + " + e2e::js_string(record) + ")"; }
std::string says(const std::string& text) { return "document.querySelector('main').textContent.includes(" + e2e::js_string(text) + ")"; }

// True in the page once the screen shows what it has to: its records, or its
// empty text when it has none (and the same of its other list).
std::string shown_expression(const ScreenCase& screen, const fs::path& stored) {
  const bool records = screen.samples || stored_count(stored, screen.stored) > 0;
  std::string shown = "document.querySelector('main h1')?.textContent === " + e2e::js_string(screen.title) + " && " +
                      (records ? drawn(screen.record) : says(screen.empty));
  if (!screen.also.empty()) shown += " && " + (stored_count(stored, screen.also_stored) > 0 ? drawn(screen.also) : says(screen.also_empty));
  return shown;
}

// True in the page once the search's answer shows: the whole query in the
// field, and every drawn record holding it (or none, and the empty text).
std::string answered_expression(const ScreenCase& screen, bool found) {
  const std::string norm = "((t) => t.toLowerCase().normalize('NFD').replace(/[\\u0300-\\u036f]/g, '')"
                           ".replace(/[^a-z0-9]+/g, ' ').trim())";
  const std::string records = "[...document.querySelectorAll('main ' + " + e2e::js_string(screen.record) + ")]";
  const std::string all_hold = records + ".every((r) => " + norm + "(r.textContent).includes(" + norm + "(" +
                               e2e::js_string(screen.query) + ")))";
  const std::string none = records + ".length === 0 && document.querySelector('main').textContent.includes(" +
                           e2e::js_string(screen.empty) + ")";
  return "document.querySelector(" + e2e::js_string(screen.field) + ")?.value === " + e2e::js_string(screen.query) +
         " && " + (found ? records + ".length > 0 && " + all_hold : none);
}

// Types the text through the window, one key every 100 ms (a quick typist);
// answers when the last key went.
Clock::time_point type_slowly(e2e::Harness& app, const std::string& text) {
  gtk_widget_grab_focus(GTK_WIDGET(app.view()));
  Clock::time_point last;
  for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
    app.pump(100ms);
    last = Clock::now();
    e2e::keys::press(GTK_WIDGET(app.window()), gdk_unicode_to_keyval(g_utf8_get_char(p)));
  }
  return last;
}

void start_signed_in(e2e::Harness& app, const fs::path& stored) {
  fs::create_directories(app.data_dir());
  fs::copy_file(stored, app.data_dir() / "tessaroune.sqlite3");
  app.start();
  ASSERT_TRUE(app.wait_for("document.body.textContent.includes('Déconnexion')"
                           " && document.querySelector('main h1')?.textContent === 'Rendez-vous'"
                           " && location.pathname === '/appointments'",
                           120s))
      << "no signed-in screen";
}

// Each long screen, from two fresh starts of the window on the stored
// document. Right after the start: a real click on the sidebar link, then
// the search typed at once; the records shown after the click, the search's
// answer after its last key, the longest stall of the page meanwhile. Once
// the page has settled (20 s after the start): the click, to the records
// shown, then the search typed, to its answer. Prints "<screen>_<figure> value".
TEST(WindowBench, Screens) {
  const fs::path stored = env("BENCH_DB");
  for (const ScreenCase& screen : kScreens) {
    const std::string shown = shown_expression(screen, stored);
    const std::string name = screen.name;
    const std::string link = "a[href='" + screen.path + "']";
    const std::string answered = answered_expression(screen, stored_count(stored, screen.matches) > 0);
    {
      test_support::TempDir root;
      e2e::Harness app(root.path());
      start_signed_in(app, stored);
      if (HasFatalFailure()) return;
      const auto [x, y] = e2e::steps::centre_of(app, link);
      const Clocks clocks = start_watch(app, screen, shown, screen.field);
      const auto click = Clock::now();
      e2e::pointer::click_at(GTK_WIDGET(app.view()), x, y);
      app.pump(200ms);
      const auto last_key = type_slowly(app, screen.query);
      const Watched first = settled_watch(app, answered);
      report(name + "_shown_first_ms", first.shown_at - clocks.page(click));
      // The answer may be drawn before the last key: a key that changes no record.
      report(name + "_search_first_ms", std::max(0.0, first.answered_at - clocks.page(last_key)));
      report(name + "_stall_first_ms", first.stall_ms);
    }
    {
      test_support::TempDir root;
      e2e::Harness app(root.path());
      start_signed_in(app, stored);
      if (HasFatalFailure()) return;
      app.pump(20s);
      const auto [x, y] = e2e::steps::centre_of(app, link);
      Clocks clocks = start_watch(app, screen, shown);
      const auto click = Clock::now();
      e2e::pointer::click_at(GTK_WIDGET(app.view()), x, y);
      const Watched settled = settled_watch(app, "true");
      report(name + "_shown_ms", settled.shown_at - clocks.page(click));
      report(name + "_stall_ms", settled.stall_ms);

      clocks = start_watch(app, screen, shown);
      EXPECT_TRUE(app.js("document.querySelector(" + e2e::js_string(screen.field) + ").focus(); return 'ok';").ok());
      const auto last_key = type_slowly(app, screen.query);
      const Watched searched = settled_watch(app, answered);
      report(name + "_search_ms", std::max(0.0, searched.answered_at - clocks.page(last_key)));
      report(name + "_search_stall_ms", searched.stall_ms);
    }
  }
}

}  // namespace
