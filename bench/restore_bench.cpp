// The restore and the read at start on the ten-year document, each against
// what SQLite alone does with the same file in this run: the restore beside
// a byte copy of the backup and a read of its row (the checks and their
// bound are the difference), the read at start beside an open, a select and
// a close.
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

bool exec(sqlite3* db, const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }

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
  {
    sqlite3* db = nullptr;
    sqlite3_open(backup.c_str(), &db);
    exec(db, std::string(state::sql::create_table));
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, state::sql::write_state.data(), static_cast<int>(state::sql::write_state.size()), &stmt,
                       nullptr);
    sqlite3_bind_text64(stmt, 1, document.data(), document.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }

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
  return 0;
}
