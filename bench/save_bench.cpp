// save_app_state and load_app_state of a large document through the real
// bridge, in the real window: how long until the row is committed or the page
// holds the text, and the page's longest stall meanwhile, each against a
// plain SQLite write of the same text in this run; and a save in pieces, a
// few characters new before the rest of the text, which the host holds.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "commands/commands.h"
#include "e2e/harness.h"
#include "state/error_text.h"
#include "state/statements.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Open, create the table, write the row, close: SQLite alone, no host.
double plain_write(const std::filesystem::path& file, const std::string& text) {
  const auto start = Clock::now();
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  sqlite3_exec(db, std::string(state::sql::create_table).c_str(), nullptr, nullptr, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, state::sql::write_state.data(), static_cast<int>(state::sql::write_state.size()), &stmt,
                     nullptr);
  sqlite3_bind_text64(stmt, 1, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
  const int rc = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  EXPECT_EQ(rc, SQLITE_DONE);
  return ms_since(start);
}

// Runs `call` (an expression giving a promise) in the page while a chain of
// messages to itself notes the longest gap between two of its turns: the
// page's longest task.
// Gives "elapsed stall" in milliseconds.
std::string timed_in_page(const std::string& call) {
  return R"(
    let last = performance.now(), stall = 0, running = true;
    const channel = new MessageChannel();
    const beat = () => { const now = performance.now(); stall = Math.max(stall, now - last); last = now; if (running) channel.port2.postMessage(null); };
    channel.port1.onmessage = beat;
    channel.port2.postMessage(null);
    const t0 = performance.now();
    const result = await )" + call + R"(;
    const elapsed = performance.now() - t0;
    running = false;
    window.__benchResult = result;
    return elapsed + ' ' + Math.max(stall, performance.now() - last);)";
}

struct Figures {
  std::vector<double> elapsed, stall;
  void add(const std::string& text) {
    std::istringstream parts(text);
    double e = 0, s = 0;
    parts >> e >> s;
    elapsed.push_back(e);
    stall.push_back(s);
  }
};

TEST(SaveBench, TenYearDocument) {
  const char* input = std::getenv("BENCH_DOCUMENT");
  ASSERT_TRUE(input) << "BENCH_DOCUMENT names the document to save";
  std::ifstream in(input, std::ios::binary);
  const std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(document.empty());

  e2e::Harness app;
  std::vector<double> host_save_ms, host_load_ms;  // inside the host, per command
  // The production commands, timed; plus one command that hands the page the
  // document once (setup, not measured).
  const commands::CommandHandler handler(std::make_shared<state::SavedText>());
  app.builder().command_handler([&](shell::CommandRequest& request) {
    if (request.name() == "bench_document") {
      request.responder().resolve_text(document);
      return true;
    }
    const auto start = Clock::now();
    const bool handled = handler(request);
    if (request.name() == "save_app_state") host_save_ms.push_back(ms_since(start));
    if (request.name() == "load_app_state") host_load_ms.push_back(ms_since(start));
    return handled;
  });
  app.start();
  ASSERT_TRUE(app.js("window.__benchDocument = await window.__TESSAROUNE__.invoke('bench_document', {});"
                     "return String(window.__benchDocument.length);",
                     120s)
                  .ok());
  // Let the page's own first load and save settle before measuring.
  app.pump(2s);
  host_save_ms.clear();
  host_load_ms.clear();

  // The plain write, like the host's, replaces a stored row of the same size.
  const auto plain_file = app.root() / "plain.sqlite3";
  plain_write(plain_file, document);

  Figures save, load;
  std::vector<double> plain;
  for (int round = 0; round < 5; ++round) {
    auto saved = app.js(timed_in_page("window.__TESSAROUNE__.invoke('save_app_state', { payload: window.__benchDocument })"),
                        300s);
    ASSERT_TRUE(saved.ok()) << saved.error();
    save.add(*saved);
    auto loaded = app.js(timed_in_page("window.__TESSAROUNE__.invoke('load_app_state', {})"), 300s);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    load.add(*loaded);
    auto same = app.js("return String(window.__benchResult === window.__benchDocument);");
    ASSERT_EQ(*same, "true") << "the loaded text differs from the saved one";
    plain.push_back(plain_write(plain_file, document));
  }

  // Saves in pieces: the document whole with its plan (one chunk), then each
  // time a new text of a few characters before that chunk, which the host
  // holds; against a plain write of the same new text.
  const std::vector<double> host_whole_ms = host_save_ms;
  Figures pieces;
  std::vector<double> plain_other_size;
  host_save_ms.clear();
  ASSERT_TRUE(app.js("window.__benchBase = await window.__TESSAROUNE__.invoke('save_app_state', {"
                     "  plan: JSON.stringify([0, 1, window.__benchDocument.length]), payload: window.__benchDocument });"
                     "return String(window.__benchBase);",
                     300s)
                  .ok());
  host_save_ms.clear();
  for (int round = 0; round < 5; ++round) {
    const std::string change = "' '.repeat(" + std::to_string(round + 1) + ")";
    auto saved = app.js(timed_in_page("window.__TESSAROUNE__.invoke('save_app_state', { plan: JSON.stringify("
                                      "[window.__benchBase, 0, " + change + ".length, 1, -1]), payload: " + change +
                                      " }).then((base) => (window.__benchBase = base))"),
                        300s);
    ASSERT_TRUE(saved.ok()) << saved.error();
    pieces.add(*saved);
    // SQLite rewrites a row whose size changes; one of the same size only where its bytes differ.
    plain_other_size.push_back(plain_write(plain_file, std::string(round + 1, ' ') + document));
  }
  const std::vector<double> host_pieces_ms = host_save_ms;

  const double base = median(plain);
  const auto line = [&](const char* label, double value) {
    std::printf("  %-52s %9.1f ms  (%.2f x plain)\n", label, value, value / base);
  };
  std::printf("\nsave and load through the bridge, document of %.1f MB, median of 5\n", document.size() / 1e6);
  std::printf("  %-52s %9.1f ms\n", "plain SQLite write (open, table, write, close)", base);
  line("save: until the row is committed (promise resolved)", median(save.elapsed));
  line("save: the page's longest stall", median(save.stall));
  line("save: in the host, save_app_state (open, write, close)", median(host_whole_ms));
  const double other_size = median(plain_other_size);
  std::printf("  %-52s %9.1f ms\n", "plain SQLite write of the text a few characters longer", other_size);
  const auto against_other_size = [&](const char* label, double value) {
    std::printf("  %-52s %9.1f ms  (%.2f x plain, a few characters longer)\n", label, value, value / other_size);
  };
  against_other_size("save in pieces: until the row is committed", median(pieces.elapsed));
  against_other_size("save in pieces: in the host (rebuild, open, write)", median(host_pieces_ms));
  line("save in pieces: the page's longest stall", median(pieces.stall));
  line("load: until the page holds the text", median(load.elapsed));
  line("load: the page's longest stall", median(load.stall));
  line("load: in the host, load_app_state (open, read, close)", median(host_load_ms));
  std::printf("  targets: save commit <= 3 x, save in pieces <= 1.5 x plain a few characters longer, load <= 4 x, no stall above 200 ms\n");
}

}  // namespace
