// The one UTF-8 check of the host, shared by the state read and the bridge's JSON.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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
  for (const auto& [bytes, valid] : cases) {
    EXPECT_EQ(utf8::is_valid(bytes), valid) << bytes;
    // The same after and before runs of ASCII of every length.
    for (std::size_t run = 1; run < 18; ++run) {
      const std::string ascii(run, 'a');
      EXPECT_EQ(utf8::is_valid(ascii + bytes + ascii), valid) << bytes << " within " << run;
    }
  }
}

TEST(Utf8, WellFormedReplacesEachBadByteAndKeepsTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"déjà 🩺", "déjà 🩺"},
      {"a\xFF" "b", "a\uFFFD" "b"},
      {"\xC3", "\uFFFD"},
      {"\xED\xA0\x80z", "\uFFFD\uFFFD\uFFFDz"},
      {std::string("\0\xC0", 2), std::string("\0\uFFFD", 4)},
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(utf8::well_formed(bytes), expected) << bytes;
}

TEST(Utf8, CountsUtf16UnitsAndCutsBetweenCharacters) {
  EXPECT_EQ(utf8::utf16_length(""), 0u);
  EXPECT_EQ(utf8::utf16_length(std::string("a\0b", 3)), 3u);
  EXPECT_EQ(utf8::utf16_length("é€🩺"), 4u);  // 1 + 1 + 2
  // Every character at every offset of the eight-byte steps.
  const std::pair<std::string, std::size_t> characters[] = {{"a", 1}, {"é", 1}, {"€", 1}, {"🩺", 2}};
  for (const auto& [character, units] : characters)
    for (std::size_t before = 0; before < 17; ++before) {
      const std::string text = std::string(before, 'x') + character + "yz";
      EXPECT_EQ(utf8::utf16_length(text), before + units + 2) << character << " after " << before;
    }
  // Long enough for the lanes to be added up more than once.
  std::string many;
  for (int i = 0; i < 5000; ++i) many += "é🩺ab€";
  EXPECT_EQ(utf8::utf16_length(many), 5000u * 6);

  const std::string text = "aé€🩺";  // bytes: a | C3 A9 | E2 82 AC | F0 9F A9 BA
  const std::size_t starts[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 10};
  for (std::size_t at = 0; at < std::size(starts); ++at)
    EXPECT_EQ(utf8::boundary_before(text, at), starts[at]) << at;
}

TEST(Utf8, FindsTheOffsetSoManyUnitsOnAsThePageCountsThem) {
  // Runs of ASCII longer and shorter than the eight-byte steps, between wider characters.
  std::string text;
  std::vector<std::size_t> starts{0};  // of each character, then the end
  std::vector<std::size_t> units{0};   // before each of those
  const std::pair<std::string, std::size_t> characters[] = {{"é", 1}, {"€", 1}, {"🩺", 2}};
  for (int round = 0; round < 40; ++round) {
    for (int i = 0; i < round % 13; ++i) text += 'x', starts.push_back(text.size()), units.push_back(units.back() + 1);
    const auto& [character, width] = characters[round % 3];
    text += character;
    starts.push_back(text.size());
    units.push_back(units.back() + width);
  }
  for (std::size_t from = 0; from < starts.size(); from += 7)
    for (std::size_t to = from; to < starts.size(); ++to)
      EXPECT_EQ(utf8::offset_after_units(text, starts[from], units[to] - units[from]), starts[to]) << from << " " << to;
  // Past the end, and into the middle of a surrogate pair.
  EXPECT_FALSE(utf8::offset_after_units(text, 0, units.back() + 1).has_value());
  EXPECT_FALSE(utf8::offset_after_units("a🩺", 0, 2).has_value());
  EXPECT_EQ(utf8::offset_after_units("a🩺", 0, 3), 5u);
}

TEST(Utf8, Latin1AsUtf8) {
  // Every Latin-1 byte, within and after runs of ASCII.
  std::string latin1;
  for (int byte = 0; byte < 256; ++byte) latin1 += std::string(byte % 11, 'a') + static_cast<char>(byte);
  std::string expected;
  for (int byte = 0; byte < 256; ++byte) {
    expected += std::string(byte % 11, 'a');
    if (byte < 0x80) expected += static_cast<char>(byte);
    else expected += std::string{static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))};
  }
  EXPECT_EQ(utf8::from_latin1(latin1), expected);
  EXPECT_EQ(utf8::from_latin1(""), "");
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
