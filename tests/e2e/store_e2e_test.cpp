// Nothing lost, nothing silent, in the real window: a data folder the host
// cannot write shows the save warning and the close says so before it offers
// the copy; a stored document the page cannot read is kept, and copied,
// before the page starts afresh.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <regex>

#include "close_guard/close_guard.h"
#include "e2e/harness.h"
#include "e2e/ui_steps.h"
#include "state/statements.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using shell::MessageAnswer;
using test_support::Db;
using namespace e2e::steps;

const std::string signed_in =
    R"({"db":{"patients":[]},"users":[{"id":"u1","nomComplet":"Dr Rasoa Hery","username":"rasoa","passwordHash":"x",)"
    R"("question1":"q1","answer1Hash":"x","question2":"q2","answer2Hash":"x","createdAt":"2024-01-01"}],"session":"u1"})";
const std::string readonly_failure = "Sauvegarde SQLite impossible: le fichier ou le disque est en lecture seule";

// The state database of the app, holding `document`, before the app starts.
void store_before_start(e2e::Harness& app, const std::string& document) {
  fs::create_directories(app.data_dir());
  Db db(database(app));
  db.exec(std::string(state::sql::create_table));
  db.store_state(document);
}

// Makes a folder read-only for this test process: by its modes for an
// ordinary user; for root, whom modes do not stop, by a read-only bind mount
// in a mount namespace of the test's own (gone with the process, and undone
// here first, so that the folder can be removed).
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(fs::path folder) : folder_(std::move(folder)) {
    if (geteuid() != 0) {
      for (const auto& entry : fs::directory_iterator(folder_)) chmod(entry.path().c_str(), 0444);
      chmod(folder_.c_str(), 0555);
      moded_ = true;
      return;
    }
    if (unshare(CLONE_NEWNS) != 0) {
      fail("unshare");
      return;
    }
    // Nothing mounted here may reach the machine's own namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      fail("mount --make-rprivate");
      return;
    }
    if (mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      fail("mount --bind");
      return;
    }
    mounted_ = true;
    if (mount(nullptr, folder_.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
      fail("mount -o remount,ro");
  }
  ~ReadOnlyFolder() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    if (moded_) {
      chmod(folder_.c_str(), 0755);
      for (const auto& entry : fs::directory_iterator(folder_)) chmod(entry.path().c_str(), 0644);
    }
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  // Why the folder could not be made read-only ("" when it is).
  const std::string& why_not() const { return why_not_; }

 private:
  void fail(const char* step) { why_not_ = std::string(step) + ": " + std::strerror(errno); }

  fs::path folder_;
  bool mounted_ = false;
  bool moded_ = false;
  std::string why_not_;
};

// Plans a first appointment through the form, as the appointments screen takes it.
void plan_appointment(e2e::Harness& app, const std::string& patient) {
  click_button(app, "PLANIFIER");
  ASSERT_TRUE(app.wait_for("document.querySelector('input[name=patientNom]')"));
  auto submitted = app.js("const input = document.querySelector('input[name=patientNom]');\n"
                          "input.value = " + e2e::js_string(patient) + ";\n"
                          "input.form.requestSubmit();\n"
                          "return 'submitted';");
  ASSERT_TRUE(submitted.ok()) << submitted.error();
}

TEST(StoreE2e, AReadOnlyDataFolderShowsTheSaveWarningAndTheCloseSaysSoBeforeTheCopy) {
  e2e::Harness app;
  store_before_start(app, signed_in);
  ReadOnlyFolder read_only(app.data_dir());
  if (!read_only.why_not().empty()) GTEST_SKIP() << "cannot make the data folder read-only: " << read_only.why_not();

  app.start();
  ASSERT_TRUE(shows(app, "Déconnexion", 15s)) << page_text(app);
  plan_appointment(app, "Rabe Soa");
  if (HasFatalFailure()) return;
  EXPECT_TRUE(shows(app, "Rabe Soa", 15s)) << page_text(app);
  const std::string warning = "Les dernières modifications ne sont pas enregistrées : " + readonly_failure;
  ASSERT_TRUE(app.wait_for("document.querySelector('[role=alert]')?.textContent.includes(" + e2e::js_string(warning) + ")", 15s))
      << page_text(app);
  EXPECT_EQ(stored(database(app)), signed_in);

  // Closing: the page settles its saves (the retry fails too) and the user is told before the copy is offered.
  app.dialogs().answer_message(MessageAnswer::Ok);
  app.dialogs().answer_message(MessageAnswer::Cancel);
  app.request_close();
  ASSERT_TRUE(app.wait_closed(40s));
  const auto calls = app.dialogs().calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].text, close_guard::unsaved_text(readonly_failure));
  EXPECT_EQ(calls[1].text, "sauvegarde des modifications avant fermeture");
  EXPECT_EQ(stored(database(app)), signed_in);
}

struct UnreadableText {
  const char* name;
  std::string text;
  std::string reason;  // as the page words it
};
void PrintTo(const UnreadableText& text, std::ostream* out) { *out << text.name; }

// A signed-in practice whose unknown key nests 100,000 levels deep: the page's
// parser reads it, but nothing that walks the values afterwards can.
std::string nested_deep() {
  return R"({"db":{"patients":[{"id":"p1","nom":"Rakoto"}],"ancien":)" + std::string(100000, '[') + std::string(100000, ']') +
         R"(},"users":[{"id":"u9","nomComplet":"Dr Hery Vola","username":"hery","passwordHash":"x","question1":"q1",)"
         R"("answer1Hash":"x","question2":"q2","answer2Hash":"x","createdAt":"2024-01-01"}],"session":"u9"})";
}

// A signed-in practice whose patients another program stored as an object of
// records by id: read as an empty list, they would be saved over.
std::string patients_by_id() {
  return R"({"db":{"patients":{"p1":{"id":"p1","nom":"Rakoto","prenom":"Jean"},"p2":{"id":"p2","nom":"Rabe"}}},)"
         R"("users":[{"id":"u9","nomComplet":"Dr Hery Vola","username":"hery","passwordHash":"x","question1":"q1",)"
         R"("answer1Hash":"x","question2":"q2","answer2Hash":"x","createdAt":"2024-01-01"}],"session":"u9"})";
}

class UnreadableStoredText : public ::testing::TestWithParam<UnreadableText> {};

TEST_P(UnreadableStoredText, IsKeptAndCopiedBeforeThePageStartsAfresh) {
  e2e::Harness app;
  const std::string& unreadable = GetParam().text;
  store_before_start(app, unreadable);
  app.start();
  ASSERT_TRUE(shows(app, "Les données enregistrées du cabinet sont illisibles : " + GetParam().reason + ".", 15s))
      << page_text(app).substr(0, 2000);

  const auto kept_copies = [&] {
    std::vector<fs::path> copies;
    for (const auto& entry : fs::directory_iterator(app.data_dir()))
      if (std::regex_match(entry.path().filename().string(), std::regex(R"(tessaroune-illisible-.*\.sqlite3)")))
        copies.push_back(entry.path());
    return copies;
  };
  const std::vector<fs::path> copies = kept_copies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(Db(copies[0]).text("SELECT value FROM app_state WHERE key = 'state'") == unreadable);
  EXPECT_TRUE(shows(app, copies[0].string())) << page_text(app).substr(0, 2000);

  // The next start on the same text names the same copy and writes no other.
  webkit_web_view_reload(app.view());
  ASSERT_TRUE(app.wait_loaded());
  ASSERT_TRUE(shows(app, "Les données enregistrées du cabinet sont illisibles : " + GetParam().reason + ".", 15s));
  EXPECT_TRUE(shows(app, copies[0].string())) << page_text(app).substr(0, 2000);
  EXPECT_EQ(kept_copies(), copies);

  // Nothing is written over it until the first change; the account it holds is not taken.
  ASSERT_EQ(*app.js("return await window.__TESSAROUNE_PAGE__.settleSaves();"), "");
  EXPECT_TRUE(stored(database(app)) == unreadable);
  click_button(app, "OK");
  create_account(app);
  if (HasFatalFailure()) return;
  // The account and the sign-in may arrive in two saves.
  const std::string saved = wait_stored(app, [&](const std::string& d) {
    return d != unreadable && d.find("rasoa") != std::string::npos && d.find(R"("session":null)") == std::string::npos;
  });
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(describe(app, saved, "[d.users.length, d.users[0].username, d.session === d.users[0].id, 'ancien' in d.db].join('|')"),
            "1|rasoa|true|false");
  EXPECT_TRUE(Db(copies[0]).text("SELECT value FROM app_state WHERE key = 'state'") == unreadable);
}

INSTANTIATE_TEST_SUITE_P(
    StoreE2e, UnreadableStoredText,
    ::testing::Values(UnreadableText{"ASaveCutShort", R"({"db":{"patients":[{"id":"p1","nom":"Rako)",
                                     "ce n’est pas un texte JSON complet"},
                      UnreadableText{"AKeyNested100000LevelsDeepBesideAnAccount", nested_deep(),
                                     "ses valeurs sont imbriquées sur plus de 512 niveaux"},
                      UnreadableText{"PatientsStoredAsAnObjectOfRecords", patients_by_id(),
                                     "sa collection « patients » n’est pas une liste"}),
    [](const ::testing::TestParamInfo<UnreadableText>& info) { return std::string(info.param.name); });

struct NestedBackup {
  const char* name;
  int levels;  // of the text, the document itself the first
};
void PrintTo(const NestedBackup& backup, std::ostream* out) { *out << backup.name; }

class NestedBackupRestore : public ::testing::TestWithParam<NestedBackup> {};

// The host's check refuses a text nested deeper than the page can walk, before
// anything is replaced: the page keeps its document and the live row stays.
TEST_P(NestedBackupRestore, IsRefusedBeforeTheLiveDatabaseIsTouched) {
  e2e::Harness app;
  sign_in(app);
  if (HasFatalFailure()) return;
  const std::string before = wait_stored(app, [](const std::string& d) {
    return d.find("rasoa") != std::string::npos && d.find(R"("session":null)") == std::string::npos;
  });
  ASSERT_FALSE(before.empty());

  const fs::path backup = app.root() / "imbriquee.sqlite3";
  {
    Db db(backup);
    db.exec(std::string(state::sql::create_table));
    const auto inner = static_cast<size_t>(GetParam().levels - 2);
    db.store_state(R"({"db":{"x":)" + std::string(inner, '[') + std::string(inner, ']') + R"(},"users":[],"session":null})");
  }
  ASSERT_EQ(*app.js("return await window.__TESSAROUNE_PAGE__.settleSaves();"), "");
  const std::string live_bytes = test_support::read_bytes(database(app));
  open_screen(app, "/settings");
  if (HasFatalFailure()) return;
  app.dialogs().answer_file(backup);
  click_button(app, "RESTAURATION");
  ASSERT_TRUE(shows(app, "Restaurer une sauvegarde va remplacer les données actuelles. Continuer ?"));
  ASSERT_TRUE(app.js("document.querySelector('.important-dialog-ok').click(); return 'ok';").ok());
  EXPECT_TRUE(shows(app, "Restauration impossible.", 15s)) << page_text(app).substr(0, 2000);
  EXPECT_TRUE(shows(app, "Sauvegarde incompatible: le document est imbriqué sur plus de 512 niveaux"))
      << page_text(app).substr(0, 2000);
  EXPECT_TRUE(test_support::read_bytes(database(app)) == live_bytes);
  EXPECT_TRUE(shows(app, "Déconnexion"));
}

INSTANTIATE_TEST_SUITE_P(
    StoreE2e, NestedBackupRestore,
    ::testing::Values(NestedBackup{"PastSQLitesOwnBound", 100000}, NestedBackup{"PastThePagesBound", 600}),
    [](const ::testing::TestParamInfo<NestedBackup>& info) { return std::string(info.param.name); });

}  // namespace
