// save_app_state with a plan, through the command handler: it stores the text
// the plan builds and answers its number; a plan that does not build on the
// text the host holds is refused with the row as it was; whatever may leave
// the row other than the text held makes the host forget it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "commands_fixture.h"
#include "doubles/fakes.h"

namespace {

using doubles::MapArgs;
using doubles::NotText;
using test_support::Db;
using Outcome = test_support::Outcome;

class PlannedSave : public test_support::CommandsFixture {
 protected:
  test_support::Answer save_planned(const std::string& plan, const std::string& payload) {
    return run("save_app_state", {{"plan", plan}, {"payload", payload}});
  }
  // A whole text of two chunks, 1 ("[a]") and 2 ("[b]"); answers its base.
  std::string save_whole() {
    auto answer = save_planned("[0,0,1,1,3,0,1,2,3,0,1]", "{[a],[b]}");
    EXPECT_EQ(answer.outcome, Outcome::Json) << answer.value;
    return answer.value;
  }
  std::string row() { return Db(live()).text("SELECT value FROM app_state WHERE key = 'state'").value_or("(none)"); }
};

TEST_F(PlannedSave, StoresTheTextItsPlanBuildsAndAnswersItsNumber) {
  const std::string base = save_whole();
  EXPECT_EQ(base, "1");
  EXPECT_EQ(row(), "{[a],[b]}");
  // Chunk 2 kept, a new chunk 3 in place of 1.
  auto answer = save_planned("[" + base + ",0,1,3,5,0,1,2,-1,0,1]", "{[a,c],}");
  ASSERT_EQ(answer.outcome, Outcome::Json) << answer.value;
  EXPECT_EQ(answer.value, "2");
  EXPECT_EQ(row(), "{[a,c],[b]}");
  EXPECT_EQ(load(), "{[a,c],[b]}");
  // Loading starts the page afresh: the next plan builds on nothing.
  EXPECT_EQ(save_planned("[2,2,-1]", "").value,
            "Sauvegarde par morceaux refusée: la base n° 2 est annoncée, l'hôte n'en tient aucune");
}

TEST_F(PlannedSave, PiecesHeldAheadWriteNothingAndTheNextSaveNamesThem) {
  const std::string base = save_whole();
  auto held = run("hold_text_pieces", {{"plan", "[" + base + ",3,3]"}, {"payload", "[c]"}});
  EXPECT_EQ(held.outcome, Outcome::Json) << held.value;
  EXPECT_EQ(held.value, "null");
  EXPECT_EQ(row(), "{[a],[b]}");
  auto answer = save_planned("[" + base + ",0,1,3,-1,0,1,2,-1,0,1]", "{,}");
  EXPECT_EQ(answer.value, "2");
  EXPECT_EQ(row(), "{[c],[b]}");
  // A plan is required, and must be on the base.
  EXPECT_EQ(run("hold_text_pieces", {{"payload", "x"}}).value,
            "Argument invalide pour hold_text_pieces: plan est absent");
  EXPECT_EQ(run("hold_text_pieces", {{"plan", "[1,4,1]"}, {"payload", "x"}}).value,
            "Sauvegarde par morceaux refusée: la base n° 1 est annoncée, l'hôte tient la n° 2");
  EXPECT_EQ(row(), "{[c],[b]}");
}

TEST_F(PlannedSave, ARefusedPlanLeavesTheRowAndTheTextHeld) {
  const std::string base = save_whole();
  const std::pair<MapArgs, std::string> cases[] = {
      {{{"plan", "[9,2,-1]"}, {"payload", ""}},
       "Sauvegarde par morceaux refusée: la base n° 9 est annoncée, l'hôte tient la n° 1"},
      {{{"plan", "[1,4,-1]"}, {"payload", ""}}, "Sauvegarde par morceaux refusée: le morceau n° 4 est inconnu de l'hôte"},
      {{{"plan", "[1,0,9]"}, {"payload", "short"}},
       "Sauvegarde par morceaux refusée: les longueurs annoncées dépassent le texte reçu"},
      {{{"plan", "1,2,-1"}, {"payload", ""}}, "Sauvegarde par morceaux refusée: le plan est illisible"},
      {{{"plan", NotText{"[1,2,-1]"}}, {"payload", ""}}, "Argument invalide pour save_app_state: plan n'est pas un texte"},
      {{{"plan", "[1,2,-1]"}}, "Argument invalide pour save_app_state: payload est absent"},
  };
  for (const auto& [args, expected] : cases) {
    auto answer = run("save_app_state", args);
    EXPECT_EQ(answer.outcome, Outcome::Error) << expected;
    EXPECT_EQ(answer.value, expected);
    EXPECT_EQ(row(), "{[a],[b]}") << expected;
  }
  auto answer = save_planned("[" + base + ",2,-1,1,-1]", "");
  EXPECT_EQ(answer.value, "2") << "the text held is still the base";
  EXPECT_EQ(row(), "[b][a]");
}

TEST_F(PlannedSave, WhatMayLeaveTheRowOtherThanTheTextHeldMakesTheHostForgetIt) {
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"a save of the whole text without a plan", [&] { save("{[a],[b]}"); }},
      {"a load", [&] { load(); }},
      {"a restore cancelled", [&] { EXPECT_EQ(run("manual_restore").value, "Restauration annulée."); }},
      {"a copy of the database kept aside", [&] { EXPECT_EQ(run("keep_unreadable_state").outcome, Outcome::Text); }},
  };
  for (const auto& [what, step] : cases) {
    const std::string base = save_whole();
    step();
    auto answer = save_planned("[" + base + ",1,-1]", "");
    EXPECT_EQ(answer.value, "Sauvegarde par morceaux refusée: la base n° " + base +
                                " est annoncée, l'hôte n'en tient aucune")
        << what;
    EXPECT_EQ(row(), "{[a],[b]}") << what;
  }
}

TEST_F(PlannedSave, AFailedWriteLeavesTheRowAndTheHostHoldingNoText) {
  std::filesystem::create_directories(folder());
  Db(live()).exec("CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT NOT NULL CHECK (value <> '{[a]}'), "
                  "updated_at TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP)");
  const std::string base = save_whole();
  auto failed = save_planned("[" + base + ",0,1,1,-1,0,1]", "{}");
  EXPECT_EQ(failed.value, "Sauvegarde SQLite impossible: CHECK constraint failed: value <> '{[a]}'");
  EXPECT_EQ(row(), "{[a],[b]}");
  EXPECT_EQ(save_planned("[" + base + ",2,-1]", "").value,
            "Sauvegarde par morceaux refusée: la base n° 1 est annoncée, l'hôte n'en tient aucune");
  // The whole text again gives a new base.
  EXPECT_EQ(save_whole(), "2");
}

// The bytes this process has handed to the system to write so far.
long written_bytes() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "wchar:") return value;
  return -1;
}

TEST_F(PlannedSave, ASaveWritesTheNewTextOnceNotTheOldOneOverAgain) {
  const std::size_t size = 20'000'000;
  save(std::string(size, 'a'));
  save(std::string(size + 1000, 'b'));
  const long before = written_bytes();
  save(std::string(size + 2000, 'c'));
  // The new row, the pages around it and a small journal: not zeros over the old row, nor the old row in the journal.
  EXPECT_LT(written_bytes() - before, static_cast<long>(size + size / 4));
  EXPECT_EQ(row(), std::string(size + 2000, 'c'));
}

}  // namespace
