#include "state/state_database.h"

#include <system_error>

#include "state/statements.h"
#include "state/work_limit.h"
#include "text/utf8.h"

namespace fs = std::filesystem;

namespace state {

namespace {

const char* storage_class(int type) {
  switch (type) {
    case SQLITE_INTEGER: return "INTEGER";
    case SQLITE_FLOAT: return "REAL";
    case SQLITE_BLOB: return "BLOB";
    case SQLITE_NULL: return "NULL";
    default: return "TEXT";
  }
}

}  // namespace

Result<fs::path> database_path(const shell::AppHandle& app) {
  auto folder = app.local_data_dir();
  if (!folder) return fail(Failure::FolderNotFound, folder.error());
  return database_path_in(*folder);
}

Result<Connection> open_database(const shell::AppHandle& app) {
  auto path = database_path(app);
  if (!path) return pass(path.error());
  return open_database_file(*path);
}

Result<std::string> read_state(const shell::AppHandle& app) {
  auto path = database_path(app);
  if (!path) return pass(path.error());
  auto db = open_connection(*path, Failure::Open);
  if (!db) return pass(db.error());
  // The stored file decides how much work the read takes (app_state could be
  // a view without end): bounded, so that no file can hang a start.
  const WorkLimit limit(db->get());
  if (auto created = create_table(db->get()); !created) return pass(limit.explain(created.error()));
  auto value = read_value(db->get());
  if (!value) return pass(limit.explain(value.error()));
  return value;
}

Result<fs::path> database_path_in(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  // create_directories reports an existing non-folder as success on some
  // library versions; a folder is what we need.
  if (!ec && !fs::is_directory(folder, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
  if (ec) return fail(Failure::FolderCreation, ec.message(), cause_of_errno(ec.value()));
  return folder / database_file_name;
}

Result<Connection> open_database_file(const fs::path& file) {
  auto db = open_connection(file, Failure::Open);
  if (!db) return pass(db.error());
  if (auto created = create_table(db->get()); !created) return pass(created.error());
  return db;
}

Result<void> create_table(sqlite3* db) { return execute(db, sql::create_table, Failure::Initialisation); }

Result<std::string> read_value(sqlite3* db) {
  auto row = read_row(db, Failure::Read);
  if (!row) return pass(row.error());
  return row->value_or(std::string(empty_document));
}

Result<std::optional<std::string>> read_row(sqlite3* db, Failure failure) {
  // The file decides what the read runs (app_state may be a view): only a
  // program the host can afford, on values no larger than the file holds.
  bound_values(db, stored_bytes(db));
  if (auto checked = check_program(db, sql::read_state, failure); !checked) return pass(checked.error());
  auto stmt = prepare(db, sql::read_state, failure);
  if (!stmt) return pass(stmt.error());
  const int rc = sqlite3_step(stmt->get());
  if (rc == SQLITE_DONE) return std::optional<std::string>();
  if (rc != SQLITE_ROW) return sqlite_failure(failure, db);

  const int type = sqlite3_column_type(stmt->get(), 0);
  if (type != SQLITE_TEXT)
    return fail(failure, std::string("column value: cannot convert ") + storage_class(type) + " to text");
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt->get(), 0));
  // A text value only comes back without bytes when SQLite ran out of memory.
  if (!bytes) return sqlite_failure(failure, db);
  std::string text(bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt->get(), 0)));
  if (!utf8::is_valid(text))
    return fail(failure, "column value: cannot convert TEXT to UTF-8 text: invalid byte sequence");
  return std::optional<std::string>(std::move(text));
}

Result<void> write_value(sqlite3* db, std::string_view document) {
  // The file's CHECKs, defaults and indexes run with every save. The row it
  // replaces may be larger than the document: it is in the file.
  bound_values(db, document.size() + stored_bytes(db));
  if (auto fast = execute(db, sql::free_pages_unwritten, Failure::Write); !fast) return pass(fast.error());
  if (auto checked = check_program(db, sql::write_state, Failure::Write); !checked) return pass(checked.error());
  auto stmt = prepare(db, sql::write_state, Failure::Write);
  if (!stmt) return pass(stmt.error());
  // An empty view may have no data pointer, which SQLite would bind as NULL;
  // the empty text is stored as the empty text. The text outlives the step.
  const char* bytes = document.empty() ? "" : document.data();
  if (sqlite3_bind_text64(stmt->get(), 1, bytes, document.size(), SQLITE_STATIC, SQLITE_UTF8) !=
      SQLITE_OK)
    return sqlite_failure(Failure::Write, db);
  if (sqlite3_step(stmt->get()) != SQLITE_DONE) return sqlite_failure(Failure::Write, db);
  return {};
}

}  // namespace state
