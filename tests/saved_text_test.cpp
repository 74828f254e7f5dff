// The text the host keeps between saves and the new texts it builds from a
// plan: byte for byte the pieces in order, lengths counted as the page counts
// them, whether the pieces are moved within the text held or built anew; any
// plan that does not build on the text held is refused and changes nothing.
#include "state/saved_text.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "state/error_text.h"
#include "text/utf8.h"

namespace {

using state::Plan;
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

std::string refusal(SavedText& saved, const std::vector<std::int64_t>& numbers, const std::string& payload) {
  auto built = saved.build(plan_of(numbers), payload);
  return built ? "(built)" : state::error_text(built.error());
}

// Stores the text that `numbers` build from `payload`; answers it.
std::string store(SavedText& saved, const std::vector<std::int64_t>& numbers, const std::string& payload) {
  auto built = saved.build(plan_of(numbers), payload);
  EXPECT_TRUE(built.ok()) << (built ? "" : state::error_text(built.error()));
  if (!built) return "(refused)";
  std::string text(*built);
  saved.stored();
  return text;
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

TEST(SavedText, APlanWithoutABaseTakesThePayloadAsTheWholeTextCutByUtf16Lengths) {
  SavedText saved;
  // A four-byte character counts two, é one.
  const std::string payload = "{\"a\":[\U0001FA7A,\"é\"],\"b\":1}";
  EXPECT_EQ(store(saved, {0, 0, 6, 11, 7, 0, 7}, payload), payload);
  EXPECT_EQ(saved.base(), 1u);
  EXPECT_EQ(store(saved, {1, 11, held}, ""), "\U0001FA7A,\"é\"]");
}

TEST(SavedText, APlanOnTheBaseTakesTheChunksHeldAndCutsTheNewTextsFromThePayload) {
  SavedText saved;
  store(saved, {0, 0, 2, 1, 3, 0, 1, 2, 4, 0, 2}, "[[aaa,bbbb]]");
  // Chunk 2 kept, chunk 1 gone, a new chunk 3 before them, glue around.
  EXPECT_EQ(store(saved, {1, 0, 2, 3, 2, 0, 1, 2, held, 0, 2}, "[[cc,]]"), "[[cc,bbbb]]");
  // A chunk moved before another one: the text built anew.
  EXPECT_EQ(store(saved, {2, 2, held, 0, 1, 3, held}, "+"), "bbbb+cc");
  // The text shrinks, then grows past what it held.
  EXPECT_EQ(store(saved, {3, 3, held}, ""), "cc");
  EXPECT_EQ(store(saved, {4, 0, 30, 3, held, 0, 30}, std::string(60, 'x')), std::string(30, 'x') + "cc" + std::string(30, 'x'));
  EXPECT_EQ(saved.base(), 5u);
}

// Random saves over one copy, as the page makes them: chunks kept in order
// (moving towards either end as new texts come and go before them), dropped,
// new ones put anywhere, now and then two kept ones swapped. Each text built
// is the pieces joined, and the chunks it names are found in it again.
TEST(SavedText, EveryTextBuiltIsItsPiecesJoinedWhereverThePiecesMove) {
  std::mt19937 random(20240617);
  const auto roll = [&](int below) { return static_cast<int>(random() % below); };
  const std::string characters[] = {"a", "é", "€", "\U0001FA7A", "\"", "{"};
  const auto fresh = [&] {
    std::string text;
    for (int i = roll(40); i >= 0; --i) text += characters[roll(6)];
    return text;
  };
  SavedText saved;
  std::map<std::uint64_t, std::string> chunks;  // what the host holds, as the page knows it
  std::vector<std::uint64_t> order;             // the chunks in the text, in order
  std::uint64_t next_id = 1;
  for (int round = 0; round < 400; ++round) {
    std::vector<std::int64_t> plan{static_cast<std::int64_t>(saved.base())};
    std::string payload, expected;
    std::vector<std::uint64_t> kept;
    const auto add_new = [&] {
      const std::uint64_t id = roll(3) == 0 ? 0 : next_id++;
      const std::string text = fresh();
      plan.insert(plan.end(), {static_cast<std::int64_t>(id), static_cast<std::int64_t>(utf8::utf16_length(text))});
      payload += text;
      expected += text;
      if (id) chunks[id] = text, kept.push_back(id);
    };
    std::vector<std::uint64_t> keep_order = order;
    if (keep_order.size() > 2 && roll(8) == 0) std::swap(keep_order[roll(keep_order.size())], keep_order[roll(keep_order.size())]);
    for (const std::uint64_t id : keep_order) {
      while (roll(4) == 0) add_new();
      if (saved.base() == 0 || roll(5) == 0) continue;  // dropped (all of them without a base)
      plan.insert(plan.end(), {static_cast<std::int64_t>(id), held});
      expected += chunks[id];
      kept.push_back(id);
    }
    for (int i = roll(order.empty() ? 6 : 3); i > 0; --i) add_new();
    auto built = saved.build(plan_of(plan), payload);
    ASSERT_TRUE(built.ok()) << "round " << round << ": " << state::error_text(built.error());
    ASSERT_EQ(std::string(*built), expected) << "round " << round << " " << plan_text(plan);
    saved.stored();
    order = kept;
    if (roll(30) == 0) {
      saved.forget();
      order.clear();
    }
  }
}

TEST(SavedText, APlanThatDoesNotBuildOnTheTextHeldIsRefusedAndChangesNothing) {
  SavedText saved;
  store(saved, {0, 0, 1, 5, 3, 6, 2, 0, 1}, "[abc\U0001FA7A]");
  const std::int64_t base = 1;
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
  for (const Case& c : cases)
    EXPECT_EQ(refusal(saved, c.plan, c.payload), "Sauvegarde par morceaux refusée: " + c.why) << c.what;
  // The text held is still the base: a plan on it builds.
  EXPECT_EQ(saved.base(), 1u);
  EXPECT_EQ(store(saved, {base, 6, held, 5, held}, ""), "\U0001FA7Aabc");
}

TEST(SavedText, ATextBuiltAndNotStoredIsNoBaseAndAForgottenNumberNeverComesBack) {
  SavedText saved;
  store(saved, {0, 1, 3}, "abc");
  ASSERT_TRUE(saved.build(plan_of({1, 1, held, 2, 1}), "d").ok());
  EXPECT_EQ(saved.base(), 0u) << "not stored yet";
  EXPECT_EQ(refusal(saved, {1, 1, held}, ""),
            "Sauvegarde par morceaux refusée: la base n° 1 est annoncée, l'hôte n'en tient aucune");
  saved.forget();
  EXPECT_EQ(saved.size(), 0u);
  store(saved, {0, 1, 3}, "abc");
  EXPECT_EQ(saved.base(), 2u);
}

TEST(SavedText, ChunksHeldAheadAreNamedByTheNextPlanOnTheSameBaseThenGo) {
  SavedText saved;
  store(saved, {0, 0, 1, 1, 1, 0, 1}, "[a]");
  ASSERT_TRUE(saved.hold(plan_of({1, 2, 2, 3, 1}), "bbc").ok());
  ASSERT_TRUE(saved.hold(plan_of({1, 4, 1}), "d").ok());
  EXPECT_EQ(store(saved, {1, 0, 1, 3, held, 1, held, 4, held, 0, 1}, "[]"), "[cad]");
  // Held ahead of that save, not named by it: gone with it.
  EXPECT_EQ(refusal(saved, {2, 2, held}, ""), "Sauvegarde par morceaux refusée: le morceau n° 2 est inconnu de l'hôte");
  EXPECT_EQ(store(saved, {2, 4, held, 3, held}, ""), "dc");
}

TEST(SavedText, ChunksAreHeldAheadOnlyAsNewChunksOnTheBase) {
  SavedText saved;
  store(saved, {0, 1, 3}, "abc");
  const std::int64_t base = 1;
  ASSERT_TRUE(saved.hold(plan_of({base, 2, 1}), "x").ok());
  const std::pair<std::vector<std::int64_t>, std::string> cases[] = {
      {{0, 5, 1}, "aucune base n'est annoncée"},
      {{base + 1, 5, 1}, "la base n° 2 est annoncée, l'hôte tient la n° 1"},
      {{base, 0, 1}, "seuls des morceaux nouveaux sont tenus d'avance"},
      {{base, 5, held}, "seuls des morceaux nouveaux sont tenus d'avance"},
      {{base, 1, 1}, "le morceau n° 1 est nommé deux fois"},
      {{base, 2, 1}, "le morceau n° 2 est nommé deux fois"},
      {{base, 5, 1, 5, 0}, "le morceau n° 5 est nommé deux fois"},
      {{base, 5, 2}, "les longueurs annoncées dépassent le texte reçu"},
      {{base, 5, 0}, "le texte reçu dépasse les longueurs annoncées"},
  };
  for (const auto& [plan, why] : cases) {
    auto held_ahead = saved.hold(plan_of(plan), "y");
    ASSERT_FALSE(held_ahead.ok()) << why;
    EXPECT_EQ(state::error_text(held_ahead.error()), "Sauvegarde par morceaux refusée: " + why);
  }
  EXPECT_EQ(store(saved, {base, 2, held, 1, held}, ""), "xabc") << "a refusal changes nothing held";
  saved.forget();
  store(saved, {0, 1, 1}, "z");
  EXPECT_EQ(refusal(saved, {3, 2, held}, ""), "Sauvegarde par morceaux refusée: le morceau n° 2 est inconnu de l'hôte")
      << "forgotten with the text";
}

}  // namespace
