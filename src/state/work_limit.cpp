#include "state/work_limit.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <span>
#include <string>

#include "state/sqlite.h"

namespace state {

WorkLimit::WorkLimit(sqlite3* db) : db_(db), deadline_(std::chrono::steady_clock::now() + max_time) {
  sqlite3_progress_handler(db_, steps_per_check, &WorkLimit::on_progress, this);
}

WorkLimit::~WorkLimit() { sqlite3_progress_handler(db_, 0, nullptr, nullptr); }

int WorkLimit::on_progress(void* self) {
  auto& limit = *static_cast<WorkLimit*>(self);
  limit.steps_ += steps_per_check;
  if (limit.steps_ > max_steps || std::chrono::steady_clock::now() > limit.deadline_) limit.reached_ = true;
  return limit.reached_ ? 1 : 0;  // non-zero interrupts the running statement
}

Error WorkLimit::explain(Error error) const {
  if (reached_) {
    error.description = "opération interrompue, le fichier demande trop de travail";
    error.cause = Cause::Other;
  }
  return error;
}

void bound_values(sqlite3* db, std::uint64_t bytes) {
  const std::uint64_t room = std::min<std::uint64_t>(bytes, INT_MAX) * 2 + (1 << 20);
  // SQLite lowers it further to its own ceiling.
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, static_cast<int>(std::min<std::uint64_t>(room, INT_MAX)));
}

std::uint64_t stored_bytes(sqlite3* db) {
  const char* file = sqlite3_db_filename(db, "main");
  if (!file || !*file) return 0;
  std::uint64_t total = 0;
  for (const char* suffix : {"", "-journal", "-wal"}) {
    struct stat info{};
    if (::stat((std::string(file) + suffix).c_str(), &info) == 0 && S_ISREG(info.st_mode))
      total += static_cast<std::uint64_t>(info.st_size);
  }
  return total;
}

namespace {

// What reading or storing a row of a plain table compiles to, with its
// NOT NULL and CHECK tests that compare: none of these instructions builds a
// value or costs more than one pass over one. Concat, Copy, the coroutines
// of a view and the instructions of a virtual table are not among them.
constexpr std::string_view plain_instructions[] = {
    // the program's frame
    "Init", "Transaction", "Goto", "Halt", "Noop", "Once",
    // constants and registers
    "String8", "Integer", "Real", "Blob", "Null", "SoftNull", "Variable", "SCopy", "IntCopy",
    // column types
    "Affinity", "RealAffinity", "TypeCheck", "MustBeInt",
    // tests
    "HaltIfNull", "IsNull", "NotNull", "If", "IfNot", "Eq", "Ne", "Lt", "Le", "Gt", "Ge",
    // the table, its indexes and its rows
    "OpenRead", "OpenWrite", "Rewind", "Next", "SeekRowid", "SeekGE", "IdxGT", "NotExists", "NoConflict",
    "DeferredSeek", "Column", "Rowid", "IdxRowid", "NewRowid", "MakeRecord", "Insert", "IdxInsert",
    "IdxDelete", "Delete", "ResultRow"};

// The functions of a default value: they look at a date, not at a document.
constexpr std::string_view cheap_functions[] = {
    "current_timestamp", "current_date", "current_time", "date", "time", "datetime", "julianday", "unixepoch"};

bool among(std::span<const std::string_view> names, std::string_view name) {
  return std::ranges::find(names, name) != names.end();
}

std::string_view column(sqlite3_stmt* stmt, int index) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
  return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, index)))
              : std::string_view();
}

}  // namespace

Result<void> check_program(sqlite3* db, std::string_view sql, Failure failure) {
  // EXPLAIN lists the program without running it, triggers' programs included.
  auto program = prepare(db, "EXPLAIN " + std::string(sql), failure);
  if (!program) return pass(program.error());
  int size = 0;
  bool trigger = false;
  bool other = false;
  std::string function;  // the first one called that is not cheap
  for (;;) {
    const int rc = sqlite3_step(program->get());
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return sqlite_failure(failure, db);
    ++size;
    const std::string_view opcode = column(program->get(), 1);
    if (opcode == "Program") {
      trigger = true;
    } else if (opcode == "Function" || opcode == "PureFunc") {
      // The fourth operand names the function: "name(number of arguments)".
      const std::string_view called = column(program->get(), 5);
      const std::string_view name = called.substr(0, called.find('('));
      if (function.empty() && !among(cheap_functions, name)) function = name;
    } else if (!among(plain_instructions, opcode)) {
      other = true;
    }
  }
  // The most telling reason first.
  if (trigger) return fail(failure, "opération refusée, un déclencheur porte sur la table app_state");
  if (!function.empty())
    return fail(failure, "opération refusée, le fichier ferait appeler la fonction " + function + "()");
  if (other) return fail(failure, "opération refusée, le fichier demande des calculs à chaque lecture ou enregistrement");
  if (size > max_program_size) return fail(failure, "opération refusée, le fichier demande trop de travail");
  return {};
}

}  // namespace state
