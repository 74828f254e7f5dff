#include "state/work_limit.h"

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
  if (reached_) error.description = "opération interrompue, le fichier demande trop de travail";
  return error;
}

}  // namespace state
