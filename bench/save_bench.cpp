// save_app_state of a large document through the real bridge, in the real
// window: how long the page is blocked and how long until the row is
// committed, each against a plain SQLite write of the same text in this run.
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

TEST(SaveBench, TenYearDocument) {
  const char* input = std::getenv("BENCH_DOCUMENT");
  ASSERT_TRUE(input) << "BENCH_DOCUMENT names the document to save";
  std::ifstream in(input, std::ios::binary);
  const std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(document.empty());

  e2e::Harness app;
  std::vector<double> argument_ms, host_ms;  // inside the host, per save
  // The production handler, timed; plus one command that hands the page the
  // document once (setup, not measured).
  app.builder().command_handler([&](shell::CommandRequest& request) {
    if (request.name() == "bench_document") {
      request.responder().resolve_text(document);
      return true;
    }
    if (request.name() != "save_app_state") return commands::command_handler(request);
    // The production handler's steps, timed apart: the argument taken as
    // text, then the command itself.
    const auto start = Clock::now();
    auto payload = request.args().text("payload");
    argument_ms.push_back(ms_since(start));
    if (!payload) return commands::command_handler(request);
    const auto write_start = Clock::now();
    auto saved = commands::save_app_state(request.app(), *payload);
    host_ms.push_back(ms_since(write_start));
    if (saved) request.responder().resolve_null();
    else request.responder().reject(state::error_text(saved.error()));
    return true;
  });
  app.start();
  ASSERT_TRUE(app.js("window.__benchDocument = await window.__TESSAROUNE__.invoke('bench_document', {});"
                     "return String(window.__benchDocument.length);",
                     120s)
                  .ok());
  // Let the page's own first load and save settle before measuring.
  app.pump(2s);

  // The plain write, like the host's, replaces a stored row of the same size.
  const auto plain_file = app.root() / "plain.sqlite3";
  plain_write(plain_file, document);

  std::vector<double> blocked, next_task, committed, clone, plain;
  for (int round = 0; round < 5; ++round) {
    auto times = app.js(R"(
      const doc = window.__benchDocument;
      const c0 = performance.now(); structuredClone(doc); const clone = performance.now() - c0;
      let nextTask = 0;
      const t0 = performance.now();
      const saved = window.__TESSAROUNE__.invoke('save_app_state', { payload: doc });
      const t1 = performance.now();
      setTimeout(() => { nextTask = performance.now() - t0; }, 0);
      await saved;
      const t2 = performance.now();
      return [t1 - t0, nextTask || (t2 - t0), t2 - t0, clone].join(' ');)",
                        300s);
    ASSERT_TRUE(times.ok()) << times.error();
    std::istringstream parts(*times);
    double b, n, c, k;
    parts >> b >> n >> c >> k;
    blocked.push_back(b);
    next_task.push_back(n);
    committed.push_back(c);
    clone.push_back(k);
    plain.push_back(plain_write(plain_file, document));
  }

  const double base = median(plain);
  std::printf("\nsave_app_state, document of %.1f MB, median of 5\n", document.size() / 1e6);
  std::printf("  plain SQLite write (open, table, write, close)  %9.1f ms\n", base);
  std::printf("  page blocked in invoke                           %9.1f ms  (%.2f x plain)\n", median(blocked),
              median(blocked) / base);
  std::printf("  page's next task ran after                       %9.1f ms  (%.2f x plain)\n", median(next_task),
              median(next_task) / base);
  std::printf("  until the row is committed (promise resolved)    %9.1f ms  (%.2f x plain)\n", median(committed),
              median(committed) / base);
  // The page's own first saves come before the rounds: the last five are ours.
  const auto last_five = [](const std::vector<double>& all) {
    return all.empty() ? 0.0 : median({all.end() - std::min<std::size_t>(5, all.size()), all.end()});
  };
  std::printf("  in the host: the payload taken as text           %9.1f ms\n", last_five(argument_ms));
  std::printf("  in the host: save_app_state (open, write, close) %9.1f ms\n", last_five(host_ms));
  std::printf("  a structured clone of the text in the page       %9.1f ms\n", median(clone));
}

}  // namespace
