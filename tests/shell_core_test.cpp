// The shell's toolkit-free rules: the data folder, the order of host calls,
// the events that can be held and how long a page may stay silent.
#include <gtest/gtest.h>

#include "shell/call_queue.h"
#include "shell/page_silence.h"
#include "shell/shell.h"

namespace {

// An absolute first value gets the app id appended directly. An empty or relative one falls back
// to home plus ".local/share". With no usable value the result is the error "unknown path"; the
// last case shows a relative home is refused too.
TEST(LocalDataDir, FollowsXdgThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;  // nullptr: an error
  } cases[] = {
      {"/data", "/home/u", "/data/com.example.app"},
      {nullptr, "/home/u", "/home/u/.local/share/com.example.app"},
      {"", "/home/u", "/home/u/.local/share/com.example.app"},           // empty: unset
      {"relative/dir", "/home/u", "/home/u/.local/share/com.example.app"},  // relative: ignored
      {"/data", nullptr, "/data/com.example.app"},
      {nullptr, nullptr, nullptr},
      {"relative", "also/relative", nullptr},
  };
  for (const auto& c : cases) {
    auto dir = shell::resolve_local_data_dir("com.example.app", c.xdg, c.home);
    if (c.expected) {
      ASSERT_TRUE(dir.ok()) << dir.error();
      EXPECT_EQ(dir->string(), c.expected);
    } else {
      ASSERT_FALSE(dir.ok());
      EXPECT_EQ(dir.error(), "unknown path");
    }
  }
}

// The queue runs a call at once when idle. A call submitted while another runs waits until that
// one returns, first in first out. So "second" runs before "third", and "fourth", submitted inside
// "third", runs after both.
TEST(CallQueue, CallsSubmittedDuringACallRunAfterItInOrder) {
  shell::CallQueue queue;
  std::vector<std::string> trace;
  queue.submit([&] {
    trace.push_back("first starts");
    queue.submit([&] { trace.push_back("second"); });
    queue.submit([&] {
      trace.push_back("third starts");
      queue.submit([&] { trace.push_back("fourth"); });
      trace.push_back("third ends");
    });
    EXPECT_TRUE(queue.busy());
    trace.push_back("first ends");
  });
  EXPECT_FALSE(queue.busy());
  EXPECT_EQ(trace, (std::vector<std::string>{"first starts", "first ends", "second", "third starts",
                                             "third ends", "fourth"}));
  // Idle again, so submit runs the call before returning and the trace already ends with it.
  queue.submit([&] { trace.push_back("later"); });
  EXPECT_EQ(trace.back(), "later");
}

// prevent_close is ignored on focus, unfocus and destroy events. The two closing kinds start
// unprevented and keep the mark once set.
TEST(WindowEvent, OnlyACloseRequestOrAnEndOfSessionCanBeHeld) {
  for (auto kind : {shell::WindowEvent::Kind::Focused, shell::WindowEvent::Kind::Unfocused,
                    shell::WindowEvent::Kind::Destroyed}) {
    shell::WindowEvent event(kind);
    event.prevent_close();
    EXPECT_FALSE(event.close_prevented());
  }
  for (auto kind : {shell::WindowEvent::Kind::CloseRequested, shell::WindowEvent::Kind::EndOfSession}) {
    shell::WindowEvent event(kind);
    EXPECT_FALSE(event.close_prevented());
    event.prevent_close();
    EXPECT_TRUE(event.close_prevented());
  }
}

// The checks of a page asked a question: ticks of one second, a limit of five.
TEST(PageSilence, OnlyThePagesOwnSilenceEndsTheWait) {
  using ms = std::chrono::milliseconds;
  // since_last is the time fed to tick(), and still_waiting is what that tick() must answer.
  struct Tick {
    ms since_last;
    bool heard_before;  // the page answered a check since the tick before
    bool still_waiting;
  };
  struct Case {
    const char* name;
    std::vector<Tick> ticks;
  };
  const ms second{1000};
  const std::vector<Case> cases = {
      {"a page that answers every check is waited for however long",
       std::vector<Tick>(100, {second, true, true})},
      {"silent for the limit", {{second, false, true}, {second, false, true}, {second, false, true},
                                {second, false, true}, {second, false, false}}},
      {"an answer starts the count again",
       {{second, false, true}, {second, false, true}, {second, false, true}, {second, false, true},
        {second, true, true}, {second, false, true}, {second, false, true}, {second, false, true},
        {second, false, true}, {second, false, false}}},
      {"a loop held for a minute (a long command) counts as two seconds",
       {{second, false, true}, {ms(60000), false, true}, {second, false, true}, {second, false, false}}},
      {"a late tick with an answer waiting counts nothing", {{ms(60000), true, true}, {second, false, true}}},
  };
  for (const auto& c : cases) {
    // Silence adds up to the 5000 ms limit. In the minute case a 60000 ms tick adds only two
    // seconds, so the count runs 1, 3, 4, 5 and the wait ends on the fourth tick.
    shell::PageSilence silence(ms(5000), second);
    for (std::size_t i = 0; i < c.ticks.size(); ++i) {
      // heard() comes before its tick, so that tick adds nothing. In the restart case the count is
      // 4, then 0 after the answer, and reaches the limit on the fifth silent tick after it.
      if (c.ticks[i].heard_before) silence.heard();
      EXPECT_EQ(silence.tick(c.ticks[i].since_last), c.ticks[i].still_waiting) << c.name << ", tick " << i;
    }
  }
}

}  // namespace
