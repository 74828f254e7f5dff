#pragma once
// Small helpers for the host's unit tests: a fresh folder per test, file
// bytes, and direct SQLite access standing for "another program".

#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

namespace test_support {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tessaroune-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

inline std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A plain connection of another program to a database file.
class Db {
 public:
  explicit Db(const fs::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;
  ~Db() { sqlite3_close(db_); }
  sqlite3* get() const { return db_; }

  void exec(const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      std::string message = error ? error : "?";
      sqlite3_free(error);
      throw std::runtime_error(message + " in " + sql);
    }
  }

  // The first column of the first row as text, or nothing when there is no row.
  std::optional<std::string> text(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db_));
    std::optional<std::string> out;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      out = std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    return out;
  }

  // Runs one statement with `text` bound to ?1.
  void exec(const std::string& sql, const std::string& text) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(db_));
    sqlite3_bind_text(stmt, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
  }

  void store_state(const std::string& document) {
    exec("INSERT OR REPLACE INTO app_state (key, value) VALUES ('state', ?1)", document);
  }

 private:
  sqlite3* db_ = nullptr;
};

// An app_state whose value costs some fifteen seconds of one step to read:
// five replace() over a text of 100 million characters. (Added to a table
// that has its row already, so that making the file costs nothing.)
inline const std::string five_replaces =
    "CREATE TABLE app_state (key TEXT PRIMARY KEY, updated_at TEXT); INSERT INTO app_state (key) VALUES ('state'); "
    "ALTER TABLE app_state ADD COLUMN value TEXT GENERATED ALWAYS AS ('{\"db\":{}}' || "
    "substr(replace(replace(replace(replace(replace(printf('%.*c', 100000000, 'x'), 'x', 'yy'), 'y', 'x'), "
    "'x', 'y'), 'y', 'x'), 'x', 'y'), 1, 0)) VIRTUAL";

// The files in a folder, by name (to see that nothing was left behind).
inline std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Runs `body` on a thread of its own and waits for its result. The bound
// only ends a hang: a body still running after it cannot be stopped, so the
// test process reports it and ends at once.
template <class T>
T without_hang(const char* what, const std::function<T()>& body,
               std::chrono::seconds bound = std::chrono::seconds(120)) {
  std::packaged_task<T()> task(body);
  auto result = task.get_future();
  std::thread(std::move(task)).detach();
  if (result.wait_for(bound) != std::future_status::ready) {
    std::fprintf(stderr, "hung: %s still running after %lld s\n", what, static_cast<long long>(bound.count()));
    std::fflush(stderr);
    std::_Exit(1);
  }
  return result.get();
}

}  // namespace test_support
