// The restore and the read at start on the ten-year document, each against
// what SQLite alone does with the same file in this run: the restore beside
// a byte copy of the backup and a read of its row (the checks and their
// bound are the difference), the read at start beside an open, a select and
// a close. Then files whose schema makes one step cost seconds, refused by
// the restore and at start, beside what SQLite alone spends on them.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "doubles/fakes.h"
#include "host_test_support.h"
#include "state/statements.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The host's save statement run by SQLite alone on `file`.
void plain_save(const fs::path& file, const std::string& document) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, state::sql::write_state.data(), static_cast<int>(state::sql::write_state.size()), &stmt,
                     nullptr);
  sqlite3_bind_text64(stmt, 1, document.data(), document.size(), SQLITE_STATIC, SQLITE_UTF8);
  sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

// Open, select the row, close: the length of the text read.
std::size_t plain_read(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, state::sql::read_state.data(), static_cast<int>(state::sql::read_state.size()), &stmt, nullptr);
  std::size_t size = 0;
  if (sqlite3_step(stmt) == SQLITE_ROW) {
    sqlite3_column_text(stmt, 0);
    size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return size;
}

}  // namespace

int main() {
  const char* input = std::getenv("BENCH_DOCUMENT");
  const char* work = std::getenv("BENCH_WORK");
  if (!input || !work) {
    std::fprintf(stderr, "BENCH_DOCUMENT names the document, BENCH_WORK a folder to work in\n");
    return 2;
  }
  std::ifstream in(input, std::ios::binary);
  const std::string document((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  // The backup: a database holding the document, as the host's backup makes it.
  const fs::path backup = fs::path(work) / "backup.sqlite3";
  test_support::Db(backup).exec(std::string(state::sql::create_table));
  plain_save(backup, document);

  auto dialogs = std::make_shared<doubles::ScriptedDialogs>();
  doubles::FakeApp app("bench", fs::path(work) / "data", dialogs);
  const fs::path live = fs::path(work) / "data/tessaroune.sqlite3";
  const fs::path plain_copy = fs::path(work) / "plain.sqlite3";

  std::vector<double> restore, copy_and_read, load, read;
  for (int round = 0; round < 5; ++round) {
    dialogs->answer_file(backup);
    auto start = Clock::now();
    auto restored = commands::manual_restore(app);
    restore.push_back(ms_since(start));
    if (!restored || restored->size() != document.size()) {
      std::fprintf(stderr, "the restore failed\n");
      return 1;
    }

    start = Clock::now();
    fs::copy_file(backup, plain_copy, fs::copy_options::overwrite_existing);
    plain_read(plain_copy);
    copy_and_read.push_back(ms_since(start));

    start = Clock::now();
    auto loaded = commands::load_app_state(app);
    load.push_back(ms_since(start));
    if (!loaded || loaded->size() != document.size()) return 1;

    start = Clock::now();
    plain_read(live);
    read.push_back(ms_since(start));
  }

  std::printf("\nrestore and read at start, document of %.1f MB, median of 5\n", document.size() / 1e6);
  std::printf("  byte copy of the backup and a read of its row    %9.1f ms\n", median(copy_and_read));
  std::printf("  manual_restore (checked, bounded, put in place)  %9.1f ms  (%.2f x copy and read)\n",
              median(restore), median(restore) / median(copy_and_read));
  std::printf("  plain SQLite read (open, select, close)          %9.1f ms\n", median(read));
  std::printf("  load_app_state (bounded read)                    %9.1f ms  (%.2f x plain read)\n", median(load),
              median(load) / median(read));

  // A value computed from five replace() over 100 million characters, and a
  // CHECK that builds such a text at every save. SQLite alone is timed once.
  const fs::path computed = fs::path(work) / "computed.sqlite3";
  test_support::Db(computed).exec(test_support::five_replaces);
  const fs::path checked = fs::path(work) / "checked.sqlite3";
  {
    test_support::Db db(checked);
    db.exec("CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT, CHECK "
            "(length(replace(replace(printf('%.*c', 100000000, 'x'), 'x', 'yy'), 'y', 'zz')) > 0))");
    db.exec("PRAGMA ignore_check_constraints = ON");
    db.store_state(R"({"db":{}})");
  }
  auto start = Clock::now();
  plain_read(computed);
  const double computed_read = ms_since(start);
  start = Clock::now();
  plain_save(checked, R"({"db":{}})");
  const double checked_save = ms_since(start);

  std::vector<double> computed_restore, computed_load, checked_restore;
  for (int round = 0; round < 5; ++round) {
    for (const auto& [file, times] : {std::pair{computed, &computed_restore}, std::pair{checked, &checked_restore}}) {
      dialogs->answer_file(file);
      start = Clock::now();
      if (commands::manual_restore(app)) return 1;  // refused
      times->push_back(ms_since(start));
    }
    fs::copy_file(computed, live, fs::copy_options::overwrite_existing);
    start = Clock::now();
    if (commands::load_app_state(app)) return 1;
    computed_load.push_back(ms_since(start));
  }
  const auto row = [](const char* label, double ms) { std::printf("  %-48s %9.1f ms\n", label, ms); };
  const auto against = [](const char* label, double ms, double base, const char* base_name) {
    std::printf("  %-48s %9.1f ms  (%.1e x %s)\n", label, ms, ms / base, base_name);
  };
  std::printf("\nfiles that make one step cost seconds, median of 5 (target: refused in under 1000 ms)\n");
  row("plain SQLite read of a row of five replace()", computed_read);
  against("manual_restore refuses that file", median(computed_restore), computed_read, "plain read");
  against("load_app_state refuses it as the stored file", median(computed_load), computed_read, "plain read");
  row("plain SQLite save under a CHECK of replace()", checked_save);
  against("manual_restore refuses that file", median(checked_restore), checked_save, "plain save");
  return 0;
}
