/*
 * Runs a task on a new thread with a chosen stack size and blocks until it ends. The task and the
 * thread name reach the thread through a Job on the caller's stack. The Job's failed flag is read
 * after the join to tell creation failure from a thrown exception.
 */
#include "startup/startup_thread.h"

#include <pthread.h>

#include <string>

namespace startup {
namespace {

struct Job {
  const std::function<void()>* task;
  std::string name;
  bool failed = false;
};

void* run_job(void* data) {
  auto* job = static_cast<Job*>(data);
  // Linux limits thread names to 15 characters plus the terminator.
  pthread_setname_np(pthread_self(), job->name.substr(0, 15).c_str());
  try {
    (*job->task)();
  } catch (...) {
    job->failed = true;
  }
  return nullptr;
}

}  // namespace

shell::Result<void, ThreadFailure> run_on_thread(const char* name, std::size_t stack_size,
                                                 const std::function<void()>& task) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return shell::err(ThreadFailure::CannotCreate);
  Job job{&task, name};
  pthread_t thread;
  bool created = pthread_attr_setstacksize(&attr, stack_size) == 0 &&
                 pthread_create(&thread, &attr, run_job, &job) == 0;
  pthread_attr_destroy(&attr);
  if (!created) return shell::err(ThreadFailure::CannotCreate);
  // The join keeps job alive for the thread's whole run.
  pthread_join(thread, nullptr);
  if (job.failed) return shell::err(ThreadFailure::TaskFailed);
  return {};
}

}  // namespace startup
