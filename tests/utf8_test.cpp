// The one UTF-8 check of the host, shared by the state read and the bridge's JSON.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(Utf8, AcceptsOnlyWellFormedSequences) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"plain ascii", true},
      {"\xC3\xA9", true},                 // é
      {"\xE2\x80\x99", true},             // ’
      {"\xF0\x9F\x98\x80", true},         // 😀
      {"\xF4\x8F\xBF\xBF", true},         // U+10FFFF
      {std::string("\0", 1), true},
      {"\xC3", false},                    // cut short
      {"\xC0\xAF", false},                // overlong
      {"\xE0\x80\xAF", false},            // overlong
      {"\xED\xA0\x80", false},            // surrogate
      {"\xF4\x90\x80\x80", false},        // past U+10FFFF
      {"\xFF", false},
      {"\x80", false},                    // lone continuation
      {"\xE2\x28\xA1", false},            // bad continuation
  };
  for (const auto& [bytes, valid] : cases) EXPECT_EQ(utf8::is_valid(bytes), valid) << bytes;
}

// Long ASCII runs are read eight bytes at a time: a sequence anywhere among
// them, across the blocks' edges, is still checked whole.
TEST(Utf8, ChecksSequencesAtEveryPlaceInALongText) {
  const std::pair<std::string, bool> cases[] = {
      {"\xF0\x9F\x98\x80", true}, {"\xC3", false}, {"\xED\xA0\x80", false}, {"\x80", false}};
  for (const auto& [sequence, valid] : cases) {
    for (std::size_t at = 0; at <= 24; ++at) {
      EXPECT_EQ(utf8::is_valid(std::string(at, 'a') + sequence + std::string(24, 'b')), valid) << at;
      EXPECT_EQ(utf8::is_valid(std::string(at, 'a') + sequence), valid) << at << " at the end";
    }
  }
}

}  // namespace
