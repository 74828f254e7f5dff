// The start-up thread: one task on a thread with a stack of its own size,
// joined before the caller goes on.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "shell/result.h"

namespace startup {

inline constexpr std::size_t kStartupStackSize = 8 * 1024 * 1024;  // 8 MiB

enum class ThreadFailure { CannotCreate, TaskFailed };

// Runs `task` on a new thread named `name` whose stack is exactly
// `stack_size` bytes, and waits for it. TaskFailed when the task threw.
shell::Result<void, ThreadFailure> run_on_thread(const char* name, std::size_t stack_size,
                                                 const std::function<void()>& task);

template <class T>
shell::Result<T, ThreadFailure> build_on_startup_thread(const char* name, const std::function<T()>& build) {
  std::optional<T> built;
  auto ran = run_on_thread(name, kStartupStackSize, [&] { built.emplace(build()); });
  if (!ran) return shell::err(ran.error());
  return std::move(*built);
}

}  // namespace startup
