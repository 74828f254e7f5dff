// The shell's toolkit-free rules: the data folder and the order of host calls.
#include <gtest/gtest.h>

#include "shell/call_queue.h"
#include "shell/shell.h"

namespace {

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
  queue.submit([&] { trace.push_back("later"); });
  EXPECT_EQ(trace.back(), "later");
}

TEST(WindowEvent, OnlyACloseRequestCanBeHeld) {
  for (auto kind : {shell::WindowEvent::Kind::Focused, shell::WindowEvent::Kind::Unfocused,
                    shell::WindowEvent::Kind::Destroyed}) {
    shell::WindowEvent event(kind);
    event.prevent_close();
    EXPECT_FALSE(event.close_prevented());
  }
  shell::WindowEvent close(shell::WindowEvent::Kind::CloseRequested);
  EXPECT_FALSE(close.close_prevented());
  close.prevent_close();
  EXPECT_TRUE(close.close_prevented());
}

}  // namespace
