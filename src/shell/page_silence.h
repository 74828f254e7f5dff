// How long a page has left the shell's checks unanswered, while a question
// to it waits. The checks' clock ticks at an interval; a tick that comes late
// (the host's loop was held by a long command or a dialog, so no answer could
// be heard) counts as two intervals at most: only the page's own silence
// ends a wait.
#pragma once

#include <algorithm>
#include <chrono>

namespace shell {

class PageSilence {
 public:
  using Duration = std::chrono::milliseconds;

  PageSilence(Duration limit, Duration interval) : limit_(limit), interval_(interval) {}

  // The page answered a check.
  void heard() { heard_ = true; }

  // A tick of the clock, `since_last` after the one before (or the start).
  // False once the page has answered nothing for the limit.
  bool tick(Duration since_last) {
    if (heard_) {
      heard_ = false;
      silent_ = Duration::zero();
    } else {
      silent_ += std::min(since_last, 2 * interval_);
    }
    return silent_ < limit_;
  }

 private:
  Duration limit_;
  Duration interval_;
  Duration silent_{};
  bool heard_ = false;
};

}  // namespace shell
