// Questions to the page of a web view: a function of the page's interface,
// called in the page's own world, whose answer is awaited for as long as
// the page shows that its script still runs.
#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/result.h"

namespace shell::gtk {

class PageQueries {
 public:
  using Answer = std::function<void(Result<std::string>)>;
  // `deliver` runs an answer later, in the queue of host calls.
  explicit PageQueries(std::function<void(std::function<void()>)> deliver) : deliver_(std::move(deliver)) {}
  ~PageQueries() { drop_all(); }
  PageQueries(const PageQueries&) = delete;
  PageQueries& operator=(const PageQueries&) = delete;

  // Asks, then checks every second that the page answers a trivial script;
  // fails when the checks have gone unanswered for `silence`.
  void ask(WebKitWebView* view, const std::string& function, std::chrono::milliseconds silence, Answer done);
  // The window went: the questions still open are never answered.
  void drop_all();

  struct Query;

 private:
  void finish(const std::shared_ptr<Query>& query, Result<std::string> answer);
  // A tick of a question's checks (the source's data is the query's handle).
  static int on_tick(void* handle);

  std::function<void(std::function<void()>)> deliver_;
  std::vector<std::shared_ptr<Query>> open_;
};

}  // namespace shell::gtk
