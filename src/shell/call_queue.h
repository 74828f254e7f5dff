// Runs host callbacks one at a time, in order. A callback that shows a
// blocking dialog spins a nested event loop, in which the page may send more
// commands or the user may close the window again; those are queued and run
// once the running callback has returned, never inside it.
#pragma once

#include <deque>
#include <functional>
#include <utility>

namespace shell {

class CallQueue {
 public:
  bool busy() const { return running_; }

  // Runs `call` now when idle (with everything queued meanwhile after it),
  // else queues it.
  void submit(std::function<void()> call) {
    pending_.push_back(std::move(call));
    if (running_) return;
    running_ = true;
    while (!pending_.empty()) {
      auto next = std::move(pending_.front());
      pending_.pop_front();
      next();
    }
    running_ = false;
  }

 private:
  bool running_ = false;
  std::deque<std::function<void()>> pending_;
};

}  // namespace shell
