/*
 * Drives close_guard::CloseGuard with scripted dialogs and a fake app and window, checking the
 * order of the boxes and file dialogs it shows, whether the window is closed exactly once, and
 * what the chosen copy holds. Each test dispatches a WindowEvent to the guard and then inspects
 * the shared `approved` flag, the event's close_prevented, the window's close_calls and questions,
 * and the files left in a temporary folder. The fake window can hold the page's answer to
 * settleSaves, so that further events arrive before the answer is released through window.held.
 */
#include "close_guard/close_guard.h"

#include <gtest/gtest.h>

#include "host_test_support.h"
#include "doubles/fakes.h"
#include "state/state_database.h"

namespace {

namespace fs = std::filesystem;
using shell::MessageAnswer;
using shell::MessageButtons;
using doubles::ScriptedDialogs;
using shell::WindowEvent;
using doubles::FakeApp;
using doubles::FakeWindow;
using test_support::Db;
using test_support::names_in;
using test_support::TempDir;
using test_support::write_bytes;
using Kind = ScriptedDialogs::Kind;

// The guard's question box text, matched whole; every failure box is failure_prefix followed by
// the error's own text.
const std::string question = "sauvegarde des modifications avant fermeture";
const std::string failure_prefix = "La sauvegarde avant fermeture a échoué : ";

struct Seen {
  Kind kind;
  std::string text;  // a box's text, or a dialog's title
  MessageButtons buttons = MessageButtons::Ok;
};

// Flattens the recorded calls into Seen values in call order, checking on the way that each
// message box carries the title MESSAGE IMPORTANT; a file dialog is identified by its title.
std::vector<Seen> seen(const ScriptedDialogs& dialogs) {
  std::vector<Seen> out;
  for (const auto& call : dialogs.calls()) {
    EXPECT_TRUE(call.kind == Kind::Message ? call.title == "MESSAGE IMPORTANT" : true);
    out.push_back({call.kind, call.kind == Kind::Message ? call.text : call.title, call.buttons});
  }
  return out;
}

// Lets EXPECT_EQ compare vectors of Seen; operator<< prints the kind and buttons as numbers when a
// comparison fails.
bool operator==(const Seen& a, const Seen& b) {
  return a.kind == b.kind && a.text == b.text && a.buttons == b.buttons;
}
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << static_cast<int>(s.kind) << ":" << s.text << ":" << static_cast<int>(s.buttons);
}

// The question offers OkCancel so that the user can decline the copy; failure_box builds the
// Ok-only box that reports a failed copy.
const Seen asked{Kind::Message, question, MessageButtons::OkCancel};
const Seen save_dialog{Kind::Save, "Choisir l'emplacement de sauvegarde avant fermeture"};
Seen failure_box(const std::string& text) { return {Kind::Message, failure_prefix + text, MessageButtons::Ok}; }

// Whatever the user answers and however the copy fails, the first request is prevented, approved
// is set, and the guard closes the window itself exactly once.
TEST(CloseGuard, EveryPathEndsApprovedWithOneClose) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& folder)> arrange;  // the data folder
    std::vector<MessageAnswer> answers;
    std::optional<std::string> destination;  // relative to the test folder; nullopt: dialog cancelled
    std::vector<Seen> expected;
    // Whether copy.sqlite3 exists in the test folder afterwards.
    bool copied;
  };
  const auto nothing = [](const fs::path&) {};
  // With no answer scripted, the question box counts as closed without a button and ends like
  // Cancel. In the last two cases the data folder is broken, and a single failure box appears with
  // no question before it, answered by the one scripted Ok.
  const std::vector<Case> cases = {
      {"cancel in the question box", nothing, {MessageAnswer::Cancel}, "copy.sqlite3", {asked}, false},
      {"box closed without a button", nothing, {}, "copy.sqlite3", {asked}, false},
      {"ok, then cancel in the save dialog", nothing, {MessageAnswer::Ok}, std::nullopt, {asked, save_dialog}, false},
      {"ok and a copy", nothing, {MessageAnswer::Ok}, "copy.sqlite3", {asked, save_dialog}, true},
      {"ok and a copy into a missing folder",
       nothing,
       {MessageAnswer::Ok, MessageAnswer::Ok},
       "missing/copy.sqlite3",
       {asked, save_dialog, failure_box("Sauvegarde avant fermeture impossible: fichier ou dossier introuvable")},
       false},
      {"a file where the folder should be",
       [](const fs::path& folder) {
         // A plain file takes the place of the data folder, so creating that folder fails.
         fs::create_directories(folder.parent_path());
         write_bytes(folder, "x");
       },
       {MessageAnswer::Ok},
       "copy.sqlite3",
       {failure_box("Création du dossier local impossible: un fichier se trouve à la place d'un dossier")},
       false},
      {"a file that is not a database",
       [](const fs::path& folder) {
         // 200 bytes of 'n' where the database should be, which SQLite refuses as not a database.
         fs::create_directories(folder);
         write_bytes(folder / "tessaroune.sqlite3", std::string(200, 'n'));
       },
       {MessageAnswer::Ok},
       "copy.sqlite3",
       {failure_box("Initialisation SQLite impossible: ce fichier n'est pas une base de données SQLite")},
       false},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path folder = dir / "share/app";
    c.arrange(folder);
    auto dialogs = std::make_shared<ScriptedDialogs>();
    for (auto answer : c.answers) dialogs->answer_message(answer);
    // A nullopt destination makes the save dialog return as cancelled.
    dialogs->answer_file(c.destination ? std::optional(dir / *c.destination) : std::nullopt);
    FakeApp app("app", folder, dialogs);
    FakeWindow window(app);
    // Shared with the guard, which sets it when it lets the window go; the test reads it
    // afterwards.
    auto approved = std::make_shared<std::atomic<bool>>(false);
    close_guard::CloseGuard guard(approved);

    WindowEvent close(WindowEvent::Kind::CloseRequested);
    guard(window, close);

    // Even when nothing is copied, the request is held and the close comes from the guard, counted
    // by close_calls.
    EXPECT_TRUE(close.close_prevented()) << c.name;
    EXPECT_TRUE(approved->load()) << c.name;
    EXPECT_EQ(window.close_calls, 1) << c.name;
    EXPECT_EQ(seen(*dialogs), c.expected) << c.name;
    EXPECT_EQ(fs::exists(dir / "copy.sqlite3"), c.copied) << c.name;
    // The second recorded call is the save dialog; its proposed name and filter are checked only
    // when a copy was made.
    if (c.copied) {
      const auto calls = dialogs->calls();
      EXPECT_EQ(calls[1].options.default_name, "tessaroune_sauvegarde_fermeture.sqlite3");
      EXPECT_EQ(calls[1].options.filter.name, "Base SQLite Tessaroune");
      EXPECT_EQ(calls[1].options.filter.extensions, (std::vector<std::string>{"sqlite3", "db"}));
    }
    // No temporary file (a name containing .tmp-) may be left behind in any case, failed or not.
    for (const auto& name : names_in(dir.path()))
      EXPECT_EQ(name.find(".tmp-"), std::string::npos) << c.name << ": " << name;
  }
}

// Choosing the live database is refused with a box, and the save dialog comes back without a
// second question. The copy then goes to the next choice, the live file's bytes stay the same, and
// nothing is left beside it.
TEST(CloseGuard, ACopyChosenOntoTheLiveDatabaseIsRefusedAndTheDialogComesBack) {
  TempDir dir;
  const fs::path folder = dir / "share/app";
  auto dialogs = std::make_shared<ScriptedDialogs>();
  FakeApp app("app", folder, dialogs);
  ASSERT_TRUE(state::open_database(app).ok());
  // A state row is stored so that the final copy has a known value to check.
  Db(folder / "tessaroune.sqlite3").store_state("stored");
  const std::string before = test_support::read_bytes(folder / "tessaroune.sqlite3");
  dialogs->answer_message(MessageAnswer::Ok);
  dialogs->answer_file(folder / "tessaroune.sqlite3");
  dialogs->answer_message(MessageAnswer::Ok);
  dialogs->answer_file(dir / "copy.sqlite3");
  FakeWindow window(app);
  close_guard::CloseGuard guard(std::make_shared<std::atomic<bool>>(false));
  WindowEvent close(WindowEvent::Kind::CloseRequested);
  guard(window, close);

  const Seen refusal{Kind::Message,
                     "Emplacement refusé: « tessaroune.sqlite3 » est la base de données en service ou l'un de ses "
                     "fichiers ; choisissez un autre nom ou un autre dossier"};
  EXPECT_EQ(seen(*dialogs), (std::vector<Seen>{asked, save_dialog, refusal, save_dialog}));
  EXPECT_EQ(test_support::read_bytes(folder / "tessaroune.sqlite3"), before);
  EXPECT_EQ(Db(dir / "copy.sqlite3").text("SELECT value FROM app_state"), "stored");
  EXPECT_EQ(names_in(folder), std::set<std::string>{"tessaroune.sqlite3"});
  EXPECT_EQ(window.close_calls, 1);
}

// Called with null arguments, resolve_local_data_dir yields a folder the guard reports as unknown.
// The report comes without the question, and the guard still approves and closes.
TEST(CloseGuard, AnUnresolvableFolderIsReportedWithoutAskingAndTheWindowCloses) {
  auto dialogs = std::make_shared<ScriptedDialogs>();
  dialogs->answer_message(MessageAnswer::Ok);
  FakeApp app("app", shell::resolve_local_data_dir("app", nullptr, nullptr), dialogs);
  FakeWindow window(app);
  auto approved = std::make_shared<std::atomic<bool>>(false);
  close_guard::CloseGuard guard(approved);
  WindowEvent close(WindowEvent::Kind::CloseRequested);
  guard(window, close);

  EXPECT_EQ(seen(*dialogs), std::vector<Seen>{failure_box("Dossier local introuvable: unknown path")});
  EXPECT_TRUE(approved->load());
  EXPECT_EQ(window.close_calls, 1);
}

// With no data folder yet, the guard creates the database before copying it; the copy passes
// integrity_check and has an empty app_state.
TEST(CloseGuard, OnAFirstRunTheDatabaseIsCreatedAndThatIsWhatIsCopied) {
  TempDir dir;
  auto dialogs = std::make_shared<ScriptedDialogs>();
  dialogs->answer_message(MessageAnswer::Ok);
  dialogs->answer_file(dir / "first.sqlite3");
  FakeApp app("app", dir / "share/app", dialogs);
  FakeWindow window(app);
  auto approved = std::make_shared<std::atomic<bool>>(false);
  close_guard::CloseGuard guard(approved);
  WindowEvent close(WindowEvent::Kind::CloseRequested);
  guard(window, close);

  EXPECT_TRUE(fs::exists(dir / "share/app/tessaroune.sqlite3"));
  Db copy(dir / "first.sqlite3");
  EXPECT_EQ(copy.text("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(copy.text("SELECT count(*) FROM app_state"), "0");
}

// The stored document reaches the copy unchanged, and an existing file at the destination is
// replaced rather than refused.
TEST(CloseGuard, TheCopyHoldsTheStoredDocumentAndReplacesAnExistingFile) {
  TempDir dir;
  auto dialogs = std::make_shared<ScriptedDialogs>();
  FakeApp app("app", dir / "share/app", dialogs);
  {
    auto db = state::open_database(app);
    ASSERT_TRUE(db.ok());
    ASSERT_TRUE(state::write_value(db->get(), R"({"db":{},"session":"u"})").ok());
  }
  // 50000 bytes of 'o' are no database, so the query below succeeds only if the copy replaced the
  // file.
  write_bytes(dir / "old.sqlite3", std::string(50000, 'o'));
  dialogs->answer_message(MessageAnswer::Ok);
  dialogs->answer_file(dir / "old.sqlite3");
  FakeWindow window(app);
  auto approved = std::make_shared<std::atomic<bool>>(false);
  close_guard::CloseGuard guard(approved);
  WindowEvent close(WindowEvent::Kind::CloseRequested);
  guard(window, close);
  EXPECT_EQ(Db(dir / "old.sqlite3").text("SELECT value FROM app_state WHERE key = 'state'"),
            R"({"db":{},"session":"u"})");
}

// Focus, unfocus and destroy events show no dialog and touch no file: even the data folder is
// never created. After approval, a later close request is left unprevented, and the guard neither
// closes again nor asks again.
TEST(CloseGuard, OnceApprovedCloseRequestsPassAndOtherEventsAreIgnored) {
  TempDir dir;
  auto dialogs = std::make_shared<ScriptedDialogs>();
  FakeApp app("app", dir / "share/app", dialogs);
  FakeWindow window(app);
  auto approved = std::make_shared<std::atomic<bool>>(false);
  close_guard::CloseGuard guard(approved);

  for (auto kind : {WindowEvent::Kind::Focused, WindowEvent::Kind::Unfocused, WindowEvent::Kind::Destroyed}) {
    WindowEvent event(kind);
    guard(window, event);
  }
  EXPECT_FALSE(approved->load());
  EXPECT_TRUE(dialogs->calls().empty());
  EXPECT_FALSE(fs::exists(dir / "share"));

  WindowEvent first(WindowEvent::Kind::CloseRequested);
  guard(window, first);  // the question box is cancelled
  ASSERT_TRUE(approved->load());
  // The close the guard asked for raises a new request: it passes, untouched.
  WindowEvent second(WindowEvent::Kind::CloseRequested);
  guard(window, second);
  EXPECT_FALSE(second.close_prevented());
  EXPECT_EQ(window.close_calls, 1);
  EXPECT_EQ(dialogs->calls().size(), 1u);
}

// The page is asked first, and may say that the last changes are not stored:
// the user is told so before the copy is offered, whatever comes after.
TEST(CloseGuard, WhatThePageSaysOfTheLastChangesComesBeforeTheQuestion) {
  // page is the fake page's answer to settleSaves: an empty string when all is saved, a failed
  // save's text, or an error when the page stopped answering.
  struct Case {
    const char* name;
    shell::Result<std::string> page;
    std::vector<Seen> before_question;
  };
  const std::string readonly = "Sauvegarde SQLite impossible: attempt to write a readonly database";
  // A failed save's box uses close_guard::unsaved_text; an error instead gets a fixed sentence
  // that includes its message.
  const std::vector<Case> cases = {
      {"all saved", std::string(), {}},
      {"the last save failed", readonly, {{Kind::Message, close_guard::unsaved_text(readonly), MessageButtons::Ok}}},
      {"a page that stopped answering",
       shell::err("la page ne répond plus"),
       {{Kind::Message,
         "Les dernières modifications n'ont peut-être pas été enregistrées : la page ne répond plus. "
         "La copie de la base peut ne pas les contenir.",
         MessageButtons::Ok}}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    auto dialogs = std::make_shared<ScriptedDialogs>();
    dialogs->answer_message(MessageAnswer::Ok);
    dialogs->answer_message(MessageAnswer::Ok);
    dialogs->answer_file(dir / "copy.sqlite3");
    FakeApp app("app", dir / "share/app", dialogs);
    FakeWindow window(app);
    // The fake page answers settleSaves with this value.
    window.page_answer = c.page;
    auto approved = std::make_shared<std::atomic<bool>>(false);
    close_guard::CloseGuard guard(approved);
    WindowEvent close(WindowEvent::Kind::CloseRequested);
    guard(window, close);

    std::vector<Seen> expected = c.before_question;
    expected.push_back(asked);
    expected.push_back(save_dialog);
    EXPECT_EQ(seen(*dialogs), expected) << c.name;
    EXPECT_TRUE(fs::exists(dir / "copy.sqlite3")) << c.name;
    EXPECT_TRUE(approved->load()) << c.name;
    EXPECT_EQ(window.close_calls, 1) << c.name;
    // The page is asked once, through settleSaves, with a 20-second limit.
    ASSERT_EQ(window.questions.size(), 1u) << c.name;
    EXPECT_EQ(window.questions[0].function, "settleSaves");
    EXPECT_EQ(window.questions[0].limit, std::chrono::milliseconds(20000));
  }
}

// While the page is asked, the window stays, and another close request (the
// user clicks again) is held without a second question.
TEST(CloseGuard, WhileThePageIsAskedTheCloseStaysHeldAndIsAskedOnce) {
  TempDir dir;
  auto dialogs = std::make_shared<ScriptedDialogs>();
  dialogs->answer_message(MessageAnswer::Cancel);
  FakeApp app("app", dir / "share/app", dialogs);
  FakeWindow window(app);
  // The fake window keeps the page's callbacks in held instead of answering, so the wait stays
  // open.
  window.hold_questions = true;
  auto approved = std::make_shared<std::atomic<bool>>(false);
  // The shell holds a copy of the handler: copies share what they wait for.
  close_guard::CloseGuard guard(approved);
  const close_guard::CloseGuard copy = guard;

  WindowEvent first(WindowEvent::Kind::CloseRequested);
  guard(window, first);
  WindowEvent again(WindowEvent::Kind::CloseRequested);
  copy(window, again);
  EXPECT_TRUE(first.close_prevented());
  EXPECT_TRUE(again.close_prevented());
  // Both requests lead to one question to the page, and no dialog or close follows until it
  // answers.
  EXPECT_EQ(window.questions.size(), 1u);
  EXPECT_TRUE(dialogs->calls().empty());
  EXPECT_FALSE(approved->load());
  EXPECT_EQ(window.close_calls, 0);

  // Releasing the held answer (empty: all saved) lets the guard go on. The scripted Cancel ends
  // the question box, and the window is then approved and closed.
  window.held[0](std::string());
  EXPECT_EQ(seen(*dialogs), std::vector<Seen>{asked});
  EXPECT_TRUE(approved->load());
  EXPECT_EQ(window.close_calls, 1);
}

// At the end of the session (a signal, the display gone) the page's saves are
// settled as for a close, and then the window goes without any question,
// whatever the page answered.
TEST(CloseGuard, AnEndOfSessionSettlesTheSavesThenClosesWithoutAQuestion) {
  // All saved, a failed save, and a page with no answer: each must lead to the same close without
  // boxes.
  const std::vector<shell::Result<std::string>> answers = {
      std::string(), std::string("Sauvegarde SQLite impossible: disk I/O error"), shell::err("la page ne répond plus")};
  for (const auto& answer : answers) {
    TempDir dir;
    auto dialogs = std::make_shared<ScriptedDialogs>();
    dialogs->answer_message(MessageAnswer::Ok);
    FakeApp app("app", dir / "share/app", dialogs);
    FakeWindow window(app);
    window.page_answer = answer;
    auto approved = std::make_shared<std::atomic<bool>>(false);
    close_guard::CloseGuard guard(approved);
    WindowEvent end(WindowEvent::Kind::EndOfSession);
    guard(window, end);

    // Labels each case: "answer " and the text for an answer, or the error text.
    const std::string name = answer ? "answer " + *answer : answer.error();
    EXPECT_TRUE(end.close_prevented()) << name;
    ASSERT_EQ(window.questions.size(), 1u) << name;
    EXPECT_EQ(window.questions[0].function, "settleSaves");
    EXPECT_TRUE(dialogs->calls().empty()) << name;
    EXPECT_TRUE(approved->load()) << name;
    EXPECT_EQ(window.close_calls, 1) << name;
    // The close it asked for passes.
    WindowEvent close(WindowEvent::Kind::CloseRequested);
    guard(window, close);
    EXPECT_FALSE(close.close_prevented()) << name;
  }
}

// A close is under way, the page still saving, when the session ends: the
// wait goes on, and what was to follow it (the boxes, the copy) is dropped.
TEST(CloseGuard, AnEndOfSessionDuringTheCloseWaitsForThePageAndDropsTheQuestions) {
  TempDir dir;
  auto dialogs = std::make_shared<ScriptedDialogs>();
  // An Ok is scripted for a question box, so an empty call list below shows that the box was never
  // shown.
  dialogs->answer_message(MessageAnswer::Ok);
  FakeApp app("app", dir / "share/app", dialogs);
  FakeWindow window(app);
  window.hold_questions = true;
  auto approved = std::make_shared<std::atomic<bool>>(false);
  close_guard::CloseGuard guard(approved);

  WindowEvent close(WindowEvent::Kind::CloseRequested);
  guard(window, close);
  WindowEvent end(WindowEvent::Kind::EndOfSession);
  // The end of session arrives while settleSaves is still held; it is prevented too and asks the
  // page no second time.
  guard(window, end);
  EXPECT_TRUE(end.close_prevented());
  EXPECT_EQ(window.questions.size(), 1u);
  EXPECT_FALSE(approved->load());
  EXPECT_EQ(window.close_calls, 0);

  // The held answer reports a failed save, yet no box follows: the end of session dropped the
  // boxes and the copy that the close had queued.
  window.held[0](std::string("Sauvegarde SQLite impossible: disk I/O error"));
  EXPECT_TRUE(dialogs->calls().empty());
  EXPECT_TRUE(approved->load());
  EXPECT_EQ(window.close_calls, 1);
}

}  // namespace
