// Saves in the real window carry what changed: after a start, a failed save
// and a restore the page sends the whole text; the saves between send only
// pieces, and the text the host builds from them is the one the page would
// have sent whole.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "doubles/fakes.h"
#include "e2e/harness.h"
#include "e2e/ui_steps.h"
#include "state/statements.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e::steps;
using test_support::Db;
using Outcome = doubles::RecordingResponder::Outcome;

enum class Sent {
  Whole,    // a plan without a base: every piece a new text
  Pieces,   // a plan on the host's text
  Recheck,  // the whole text, after this test refused the pieces to compare the two
  Failed,   // refused by this test as a failed write
};

struct Save {
  Sent sent;
  std::size_t payload;  // bytes
};

// The host's command handler, watched: every save is noted; the text built
// from pieces is compared with the whole text that the page sends when told
// its pieces were refused; a save can be made to fail.
class WatchedHost {
 public:
  explicit WatchedHost(fs::path database) : database_(std::move(database)) {}

  bool operator()(shell::CommandRequest& request) {
    if (request.name() != "save_app_state") return handler_(request);
    const auto plan = request.args().text("plan");
    const auto text = request.args().text("payload");
    const std::size_t payload = text ? text->size() : 0;
    if (fail_next) {
      fail_next = false;
      saves.push_back({Sent::Failed, payload});
      request.responder().reject("Sauvegarde SQLite impossible: disque plein (essai)");
      return true;
    }
    EXPECT_TRUE(plan.ok()) << "every save of the page has a plan";
    const bool on_base = plan && plan->rfind("[0,", 0) != 0;
    const Sent sent = !on_base ? (built_ ? Sent::Recheck : Sent::Whole) : Sent::Pieces;
    saves.push_back({sent, payload});
    if (sent == Sent::Pieces) {
      doubles::RecordingResponder answer;
      shell::CommandRequest inner(request.name(), request.args(), answer, request.app());
      handler_(inner);
      EXPECT_EQ(answer.outcome, Outcome::Json) << answer.value;
      built_ = stored(database_);
      // The page then sends the same state whole, in the same save.
      request.responder().reject("Sauvegarde par morceaux refusée: texte comparé par le test");
      return true;
    }
    const bool handled = handler_(request);
    if (sent == Sent::Recheck) {
      EXPECT_TRUE(stored(database_) == built_) << "the text built from pieces is not the whole text";
      built_.reset();
    }
    return handled;
  }

  std::vector<Save> saves;
  bool fail_next = false;

 private:
  fs::path database_;
  commands::CommandHandler handler_{std::make_shared<state::SavedText>()};
  std::optional<std::string> built_;
};

// A signed-in practice of 3000 patients: several chunks of records.
std::string practice() {
  std::string patients;
  for (int i = 0; i < 3000; ++i) {
    if (i) patients += ",";
    patients += R"({"id":"p)" + std::to_string(i) + R"(","nom":"Rakoto","prenom":"Soa )" + std::to_string(i) +
                R"(","sexe":"F","adresse":"Lot II A )" + std::to_string(i) + R"( Ambohijatovo"})";
  }
  return R"({"db":{"patients":[)" + patients +
         R"(]},"users":[{"id":"u1","nomComplet":"Dr Rasoa Hery","username":"rasoa","passwordHash":"x",)"
         R"("question1":"q1","answer1Hash":"x","question2":"q2","answer2Hash":"x","createdAt":"2024-01-01"}],)"
         R"("session":"u1"})";
}

// Plans an appointment and waits until every save is answered.
void plan_and_settle(e2e::Harness& app, const std::string& patient, const std::string& settled = "") {
  plan_appointment(app, patient, "09:30");
  ASSERT_TRUE(shows(app, patient, 15s)) << page_text(app).substr(0, 500);
  auto answer = app.js("return await window.__TESSAROUNE_PAGE__.settleSaves();", 30s);
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, settled);
}

std::string kinds(const std::vector<Save>& saves) {
  std::string out;
  for (const Save& save : saves)
    out += save.sent == Sent::Whole ? "W" : save.sent == Sent::Pieces ? "P" : save.sent == Sent::Recheck ? "r" : "F";
  return out;
}

TEST(SavePiecesE2e, WholeAfterAStartAFailedSaveAndARestorePiecesInBetween) {
  e2e::Harness app;
  fs::create_directories(app.data_dir());
  {
    Db db(database(app));
    db.exec(std::string(state::sql::create_table));
    db.store_state(practice());
  }
  WatchedHost host(database(app));
  app.builder().command_handler([&host](shell::CommandRequest& request) { return host(request); });
  app.start();
  ASSERT_TRUE(shows(app, "Déconnexion", 15s)) << page_text(app).substr(0, 500);
  ASSERT_TRUE(app.wait_for("location.pathname === '/appointments'"));

  // After the start: the whole text; then pieces (each compared with the whole text).
  plan_and_settle(app, "Rabe Un");
  plan_and_settle(app, "Rabe Deux");
  plan_and_settle(app, "Rabe Trois");
  EXPECT_EQ(kinds(host.saves), "WPrPr");
  const fs::path backup = app.root() / "sauvegarde.sqlite3";
  app.dialogs().answer_file(backup);
  ASSERT_EQ(invoke(app, "manual_backup"), "ok:" + e2e::js_string(backup.string()));

  // A failed save: the warning, then the whole text with the next change.
  host.fail_next = true;
  plan_appointment(app, "Rabe Quatre", "10:00");
  ASSERT_TRUE(shows(app, "Les dernières modifications ne sont pas enregistrées", 15s)) << page_text(app).substr(0, 500);
  plan_and_settle(app, "Rabe Cinq");
  plan_and_settle(app, "Rabe Six");
  EXPECT_EQ(kinds(host.saves), "WPrPrFWPr");

  // A restore: the whole text with the next change.
  open_screen(app, "/settings");
  if (HasFatalFailure()) return;
  EXPECT_EQ(restore_from_settings(app, backup), restore_done);
  open_screen(app, "/appointments");
  if (HasFatalFailure()) return;
  plan_and_settle(app, "Rabe Sept");
  plan_and_settle(app, "Rabe Huit");
  EXPECT_EQ(kinds(host.saves), "WPrPrFWPrWPr");

  // The first pieces after the start carry the patients as their read gives them, once; then a change
  // sends little more than itself.
  const std::string stored_text = stored(database(app)).value_or("");
  EXPECT_LT(host.saves.end()[-2].payload, stored_text.size() / 10);
  EXPECT_EQ(describe(app, stored_text, "d.db.appointments.map((a) => a.patientNom).sort().join(',')"),
            "Rabe Deux,Rabe Huit,Rabe Sept,Rabe Trois,Rabe Un");
}

}  // namespace
