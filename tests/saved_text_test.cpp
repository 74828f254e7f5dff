// The text the host keeps between saves and the new texts it builds from a
// plan: byte for byte the pieces in order, lengths counted as the page counts
// them; any plan that does not build on the text held is refused.
#include "state/saved_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/error_text.h"

namespace {

using state::Plan;
using state::PlanPiece;
using state::SavedText;

constexpr std::int64_t held = -1;

// A plan from its numbers, as the page writes it.
std::string plan_text(const std::vector<std::int64_t>& numbers) {
  std::string text = "[";
  for (std::size_t i = 0; i < numbers.size(); ++i) text += (i ? "," : "") + std::to_string(numbers[i]);
  return text + "]";
}

Plan plan_of(const std::vector<std::int64_t>& numbers) {
  auto plan = state::read_plan(plan_text(numbers));
  EXPECT_TRUE(plan.has_value()) << plan_text(numbers);
  return plan.value_or(Plan{});
}

// Keeps the text that `numbers` build from `payload`; answers its base.
std::uint64_t keep(SavedText& saved, const std::vector<std::int64_t>& numbers, const std::string& payload) {
  auto built = saved.build(plan_of(numbers), payload);
  EXPECT_TRUE(built.ok()) << (built ? "" : state::error_text(built.error()));
  return built ? saved.keep(std::move(*built)) : 0;
}

TEST(SavedText, PlansAreReadAsTheyAreWritten) {
  const auto read = state::read_plan("[7,3,12,4,-1,0,5]");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->base, 7u);
  ASSERT_EQ(read->pieces.size(), 3u);
  EXPECT_EQ(read->pieces[0].chunk, 3u);
  EXPECT_EQ(read->pieces[0].length, 12u);
  EXPECT_EQ(read->pieces[1].chunk, 4u);
  EXPECT_FALSE(read->pieces[1].length.has_value());
  EXPECT_EQ(read->pieces[2].chunk, 0u);
  EXPECT_EQ(read->pieces[2].length, 5u);
  EXPECT_TRUE(state::read_plan("[0]").has_value());
  EXPECT_TRUE(state::read_plan("[0,0,9007199254740992]").has_value());
}

TEST(SavedText, AnythingButSuchAnArrayIsNoPlan) {
  for (const char* text : {"", "[]", "[", "0", "[0", "[0,1]", "[-1]", "[0,-1,5]", "[0,1,-2]", "[0,]", "[,0]",
                           "[0,,1,2]", "[ 0]", "[0 ]", "[+1]", "[01]", "[0,1,2.5]", "[0,1,1e3]", "[0,1,\"2\"]",
                           "[0,9007199254740993,1]", "[0,1,99999999999999999999]", "{\"base\":0}", "[0]x"}) {
    EXPECT_FALSE(state::read_plan(text).has_value()) << text;
  }
}

TEST(SavedText, APlanWithoutABaseTakesThePayloadAsTheWholeText) {
  SavedText saved;
  // Lengths in UTF-16 code units: a four-byte character counts two, é one.
  const std::string payload = "{\"a\":[\U0001FA7A,\"é\"],\"b\":1}";
  auto built = saved.build(plan_of({0, 0, 6, 11, 7, 0, 7}), payload);
  ASSERT_TRUE(built.ok()) << state::error_text(built.error());
  EXPECT_EQ(built->text, payload);
  ASSERT_EQ(built->chunks.count(11), 1u);
  EXPECT_EQ(built->text.substr(built->chunks[11].start, built->chunks[11].size), "\U0001FA7A,\"é\"]");
  EXPECT_EQ(saved.base(), 0u) << "nothing is held before keep";
  EXPECT_EQ(saved.keep(std::move(*built)), 1u);
  EXPECT_EQ(saved.size(), payload.size());
}

TEST(SavedText, APlanOnTheBaseCopiesTheChunksHeldAndCutsTheNewTextsFromThePayload) {
  SavedText saved;
  const std::uint64_t first = keep(saved, {0, 0, 2, 1, 3, 0, 1, 2, 4, 0, 2}, "[[aaa,bbbb]]");
  // Chunk 2 kept, chunk 1 gone, a new chunk 3 before them, glue around.
  const std::uint64_t second = keep(saved, {static_cast<std::int64_t>(first), 0, 2, 3, 2, 0, 1, 2, held, 0, 2}, "[[cc,]]");
  EXPECT_EQ(second, first + 1);
  // Chunks kept twice over, and one moved to the front.
  auto built = saved.build(plan_of({static_cast<std::int64_t>(second), 2, held, 0, 1, 3, held}), "+");
  ASSERT_TRUE(built.ok()) << state::error_text(built.error());
  EXPECT_EQ(built->text, "bbbb+cc");
  EXPECT_EQ(built->chunks.size(), 2u);
  EXPECT_EQ(built->text.substr(built->chunks[3].start, built->chunks[3].size), "cc");
}

TEST(SavedText, APlanThatDoesNotBuildOnTheTextHeldIsRefusedAndChangesNothing) {
  SavedText saved;
  const auto base = static_cast<std::int64_t>(keep(saved, {0, 0, 1, 5, 3, 6, 2, 0, 1}, "[abc\U0001FA7A]"));
  struct Case {
    const char* what;
    std::vector<std::int64_t> plan;
    std::string payload;
    std::string why;
  };
  const Case cases[] = {
      {"another base", {base + 1, 5, held}, "", "la base n° 2 est annoncée, l'hôte tient la n° 1"},
      {"a base never given", {base + 99, 0, 1}, "x", "la base n° 100 est annoncée, l'hôte tient la n° 1"},
      {"a chunk held without a base", {0, 5, held}, "", "le morceau n° 5 est inconnu de l'hôte"},
      {"a chunk the host does not know", {base, 5, held, 7, held}, "", "le morceau n° 7 est inconnu de l'hôte"},
      {"glue asked for as held", {base, 0, held}, "", "le morceau n° 0 est inconnu de l'hôte"},
      {"a chunk named twice", {base, 5, held, 5, held}, "", "le morceau n° 5 est nommé deux fois"},
      {"a new chunk under a held one's number", {base, 5, held, 5, 1}, "x", "le morceau n° 5 est nommé deux fois"},
      {"lengths past the payload", {base, 5, held, 0, 4}, "abc", "les longueurs annoncées dépassent le texte reçu"},
      {"a length that ends inside a surrogate pair", {base, 0, 1}, "\U0001FA7A",
       "les longueurs annoncées dépassent le texte reçu"},
      {"a payload longer than announced", {base, 5, held, 0, 1}, "abé", "le texte reçu dépasse les longueurs annoncées"},
      {"a payload and no new text", {base, 5, held}, "x", "le texte reçu dépasse les longueurs annoncées"},
  };
  for (const Case& c : cases) {
    auto built = saved.build(plan_of(c.plan), c.payload);
    ASSERT_FALSE(built.ok()) << c.what;
    EXPECT_EQ(state::error_text(built.error()), "Sauvegarde par morceaux refusée: " + c.why) << c.what;
  }
  // The text held is still the base: a plan on it builds.
  EXPECT_EQ(saved.base(), 1u);
  auto again = saved.build(plan_of({base, 6, held, 5, held}), "");
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again->text, "\U0001FA7Aabc");
}

TEST(SavedText, AForgottenTextIsNoBaseAndItsNumberNeverComesBack) {
  SavedText saved;
  const auto first = static_cast<std::int64_t>(keep(saved, {0, 1, 3}, "abc"));
  saved.forget();
  EXPECT_EQ(saved.base(), 0u);
  EXPECT_EQ(saved.size(), 0u);
  auto refused = saved.build(plan_of({first, 1, held}), "");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(state::error_text(refused.error()),
            "Sauvegarde par morceaux refusée: la base n° 1 est annoncée, l'hôte n'en tient aucune");
  EXPECT_EQ(keep(saved, {0, 1, 3}, "abc"), 2u);
}

}  // namespace
