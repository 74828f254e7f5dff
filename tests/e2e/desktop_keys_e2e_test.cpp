// The desktop window with real key presses and real processes: a refused
// date, a second start on the same data folder, a start after a crash, the
// end of a session.
#include <gtest/gtest.h>

#include "e2e/desktop.h"
#include "e2e/ui_steps.h"
#include "host/wiring.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e::steps;
using namespace std::chrono_literals;
using e2e::desktop::Process;
using e2e::desktop::press;
using e2e::desktop::type;
using e2e::desktop::window_of;

const std::string main_title = "^Tessaroune Offline - Gestion Cabinet Médical et Stock$";
const std::string box_title = "^MESSAGE IMPORTANT$";

std::string dialog_text(e2e::Harness& app) {
  return page_value(app, "document.querySelector('.important-dialog-message')?.textContent ?? ''");
}

TEST(DesktopKeys, AnImpossibleDateIsRefusedByNameAndNothingIsStored) {
  e2e::Harness app;
  app.start();
  create_account(app);
  if (HasFatalFailure()) return;
  click_button(app, "PLANIFIER");
  ASSERT_TRUE(app.wait_for("document.activeElement?.name === 'patientNom'")) << page_text(app);
  const std::string window = window_of(app);

  type(window, "Rakoto Jean", &app);
  press(window, {"Tab", "ctrl+a"}, &app);
  type(window, "31022027", &app);
  ASSERT_TRUE(app.wait_for("document.activeElement?.value === '31/02/2027'"))
      << *app.js("return document.activeElement?.outerHTML;");
  press(window, {"Return"}, &app);
  EXPECT_TRUE(app.wait_for("document.querySelector('.important-dialog-message')"));
  EXPECT_EQ(dialog_text(app), "Le champ « Date » indique une date qui n’existe pas : 31/02/2027.");
  // The form stays open with what was typed; nothing reached the document.
  EXPECT_EQ(*app.js("return document.querySelector('input[name=patientNom]').value;"), "Rakoto Jean");
  app.pump(500ms);
  EXPECT_EQ(wait_stored(app).find("Rakoto Jean"), std::string::npos);

  // The refused field has the keyboard: the corrected date is taken.
  click_button(app, "OK");
  press(window, {"ctrl+a"}, &app);
  type(window, "15032027", &app);
  press(window, {"Return"}, &app);
  const std::string stored = wait_stored(app, [](const std::string& d) { return d.find("Rakoto Jean") != std::string::npos; });
  EXPECT_EQ(describe(app, stored,
                     "d.db.appointments.filter((a) => a.patientNom === 'Rakoto Jean').map((a) => a.date).join()"),
            "2027-03-15");
}

TEST(DesktopKeys, ASecondStartOnTheSameDataFolderSaysSoAndEndsWhileTheFirstWorksOn) {
  e2e::Harness first;
  first.start();
  ASSERT_FALSE(wait_stored(first).empty());
  const std::string before = test_support::read_bytes(database(first));

  // The same data folder: the harness has set XDG_DATA_HOME for this process.
  Process second({TESSAROUNE_BINARY});
  auto box = window_of(second.pid(), box_title, &first);
  ASSERT_TRUE(box.has_value()) << second.output();
  EXPECT_FALSE(window_of(second.pid(), main_title, &first, 0ms).has_value());
  press(*box, {"Return"}, &first);
  EXPECT_EQ(second.wait(&first), 101);
  EXPECT_NE(second.output().find(host::already_running_text), std::string::npos) << second.output();
  EXPECT_EQ(test_support::read_bytes(database(first)), before);

  const std::string document = R"({"db":{"after":"second start"},"users":[],"session":null})";
  EXPECT_EQ(invoke(first, "save_app_state", "{ payload: " + e2e::js_string(document) + " }"), "ok:null");
  EXPECT_EQ(stored(database(first)), document);
}

TEST(DesktopKeys, AStartAfterTheFirstWasKilledOpensNormally) {
  test_support::TempDir root;
  const std::map<std::string, std::string> folders{{"XDG_DATA_HOME", (root / "data").string()},
                                                   {"XDG_CACHE_HOME", (root / "cache").string()}};
  const fs::path db = root / "data/com.quorvathene.tessaroune/tessaroune.sqlite3";
  {
    Process first({TESSAROUNE_BINARY}, folders);
    ASSERT_TRUE(window_of(first.pid(), main_title).has_value()) << first.output();
    // Up and running: the page has loaded and saved its first document.
    for (int i = 0; i < 3000 && !stored(db); ++i) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(stored(db).has_value());
    first.kill_now();
  }
  Process again({TESSAROUNE_BINARY}, folders);
  ASSERT_TRUE(window_of(again.pid(), main_title).has_value()) << again.output();
  EXPECT_FALSE(window_of(again.pid(), box_title, nullptr, 2s).has_value()) << again.output();
  EXPECT_TRUE(again.running()) << again.output();
}

// The program itself at the end of a session, on an X server of its own: a
// signal, or its display gone, ends it as a close does, with nothing asked
// (a box would hold it), and exit code 0. What the page saves meanwhile is
// in session_end_e2e_test.cpp.
TEST(DesktopKeys, TheEndOfTheSessionEndsTheProgramWithoutAQuestion) {
  struct Case {
    const char* name;
    std::function<void(Process&, e2e::desktop::XServer&)> end;
  };
  const std::vector<Case> cases = {
      {"SIGTERM", [](Process& program, e2e::desktop::XServer&) { kill(program.pid(), SIGTERM); }},
      {"SIGINT", [](Process& program, e2e::desktop::XServer&) { kill(program.pid(), SIGINT); }},
      {"the display gone", [](Process&, e2e::desktop::XServer& server) { server.end(); }},
  };
  for (const auto& c : cases) {
    e2e::desktop::XServer server;
    ASSERT_FALSE(server.display().empty()) << server.output();
    test_support::TempDir root;
    const fs::path db = root / "data/com.quorvathene.tessaroune/tessaroune.sqlite3";
    Process program({TESSAROUNE_BINARY}, {{"DISPLAY", server.display()},
                                          {"XDG_DATA_HOME", (root / "data").string()},
                                          {"XDG_CACHE_HOME", (root / "cache").string()}});
    // Up and running: the page has loaded and saved its first document.
    for (int i = 0; i < 3000 && !stored(db); ++i) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(stored(db).has_value()) << c.name << ": " << program.output();
    c.end(program, server);
    EXPECT_EQ(program.wait(nullptr), 0) << c.name << ": " << program.output();
    EXPECT_EQ(test_support::Db(db).text("PRAGMA integrity_check"), "ok") << c.name;
  }
}

}  // namespace
