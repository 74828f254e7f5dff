// The read at start on whatever stands at the database's place: it always
// answers (no file can hang it), tells the page the document or the reason,
// and changes the file only as SQLite's own recovery does.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "commands_fixture.h"

namespace {

namespace fs = std::filesystem;
using test_support::Answer;
using test_support::Db;
using test_support::names_in;
using test_support::Outcome;
using test_support::read_bytes;
using test_support::without_hang;
using test_support::write_bytes;

const std::string older = R"({"db":{"version":"older"},"users":[],"session":null})";
const std::string newer = R"({"db":{"version":"newer"},"users":[],"session":null})";

// Runs `body` in a child process, as an unprivileged user when the tests run
// as root (root passes every permission check), and answers what it gave.
std::string in_child(bool unprivileged, const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    constexpr uid_t nobody = 65534;
    if (unprivileged && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
         setresuid(nobody, nobody, nobody) != 0))
      _exit(2);
    const std::string out = body();
    const ssize_t written = write(fds[1], out.data(), out.size());
    _exit(written == static_cast<ssize_t>(out.size()) ? 0 : 3);
  }
  close(fds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed: " + std::to_string(status);
  return out;
}

std::string describe(const Answer& answer) {
  return (answer.outcome == Outcome::Text ? "text: " : answer.outcome == Outcome::Error ? "error: " : "other: ") +
         answer.value;
}

// A data folder of its own, with the host's commands on it.
struct Place {
  explicit Place(const fs::path& root) : folder(root / "share/app"), live(folder / "tessaroune.sqlite3"), app("app", folder) {}

  Answer run(const std::string& name, const doubles::MapArgs& args = {}) {
    return test_support::run_command(app, name, args);
  }
  void save(const std::string& document) {
    ASSERT_EQ(run("save_app_state", {{"payload", document}}).value, "null");
  }
  // The live database as it stands after `older` was committed, then `newer`
  // written into the file by a transaction that never ended (a crash
  // mid-save): the file is torn and its journal hot.
  void crash_while_saving_newer() {
    save(older);
    committed = read_bytes(live);
    const fs::path journal = live.string() + "-journal";
    {
      Db writer(live);
      writer.exec("PRAGMA cache_size = 1; BEGIN");
      writer.store_state(newer + std::string(1 << 20, ' '));
      fs::copy_file(live, folder / "torn");
      fs::copy_file(journal, folder / "hot-journal");
      writer.exec("ROLLBACK");
    }
    fs::rename(folder / "torn", live);
    fs::rename(folder / "hot-journal", journal);
  }
  // The live database in WAL mode, `text` committed only to the log.
  void only_in_the_log(const std::string& text) {
    fs::create_directories(folder);
    {
      Db writer(live);
      writer.exec("PRAGMA journal_mode = WAL");
      writer.exec("CREATE TABLE app_state (key TEXT PRIMARY KEY, value TEXT NOT NULL, updated_at TEXT)");
      writer.store_state(older);
      writer.exec("PRAGMA wal_checkpoint(TRUNCATE)");
      writer.store_state(text);
      fs::copy_file(live, folder / "main");
      fs::copy_file(live.string() + "-wal", folder / "wal");
    }
    fs::remove(live);
    fs::rename(folder / "main", live);
    fs::rename(folder / "wal", live.string() + "-wal");
  }

  fs::path folder, live;
  doubles::FakeApp app;
  std::string committed;
};

class StartRead : public ::testing::Test {
 protected:
  StartRead() {
    // An unprivileged user must reach the places.
    fs::permissions(dir_.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  }
  test_support::TempDir dir_;
};

TEST_F(StartRead, EachStoredStateIsAnsweredWithoutHangingAndKeptAsSqliteLeavesIt) {
  enum class After { Unchanged, RolledBack, Checkpointed, Created };
  struct Case {
    const char* name;
    std::function<void(Place&)> arrange;
    std::string expected;  // what the page is told
    After after;
    bool unprivileged = false;
  };
  const std::string large = R"({"db":{"pad":")" + std::string(6 << 20, 'p') + "\"}}";
  const Case cases[] = {
      {"a recursive view",
       [](Place& t) {
         fs::create_directories(t.folder);
         Db(t.live).exec("CREATE VIEW app_state (key, value) AS WITH RECURSIVE r(n) AS "
                           "(SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT 'row ' || n, 'x' FROM r");
       },
       "error: Lecture SQLite impossible: opération refusée, le fichier demande des calculs à chaque lecture ou "
       "enregistrement",
       After::Unchanged},
      {"a hot journal", [](Place& t) { t.crash_while_saving_newer(); }, "text: " + older, After::RolledBack},
      {"a WAL file", [](Place& t) { t.only_in_the_log(newer); }, "text: " + newer, After::Checkpointed},
      // Far more than the database file holds: a bound on values sized by
      // that file alone would refuse it.
      {"a WAL file holding a large document",
       [&](Place& t) { t.only_in_the_log(large); }, "text: " + large, After::Checkpointed},
      {"a computed value of five replace() over 100 million characters",
       [](Place& t) {
         fs::create_directories(t.folder);
         Db(t.live).exec(test_support::five_replaces);
       },
       "error: Lecture SQLite impossible: opération refusée, le fichier ferait appeler la fonction printf()",
       After::Unchanged},
      {"a read-only file",
       [](Place& t) {
         t.save(older);
         fs::permissions(t.live, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       "text: " + older, After::Unchanged, true},
      {"a read-only folder",
       [](Place& t) {
         t.save(older);
         fs::permissions(t.folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
       },
       "text: " + older, After::Unchanged, true},
      {"a folder in place of the file", [](Place& t) { fs::create_directories(t.live); },
       "error: Ouverture SQLite impossible: c'est un dossier, pas un fichier", After::Unchanged},
      {"zero bytes",
       [](Place& t) {
         fs::create_directories(t.folder);
         write_bytes(t.live, "");
       },
       "text: {}", After::Created},
  };
  for (const auto& c : cases) {
    Place t(dir_ / ("case-" + std::to_string(&c - cases)));
    c.arrange(t);
    const bool is_file = fs::is_regular_file(t.live);
    const std::string before = is_file ? read_bytes(t.live) : "";

    const std::string told = without_hang<std::string>(c.name, [&] {
      return in_child(c.unprivileged, [&] { return describe(t.run("load_app_state")); });
    });
    EXPECT_EQ(told, c.expected) << c.name;

    switch (c.after) {
      case After::Unchanged:
        if (is_file) {
          EXPECT_EQ(read_bytes(t.live), before) << c.name;
        } else {
          EXPECT_TRUE(fs::is_empty(t.live)) << c.name;
        }
        break;
      case After::RolledBack:
        EXPECT_EQ(read_bytes(t.live), t.committed) << c.name;
        break;
      case After::Checkpointed:
        EXPECT_EQ("text: " + *Db(t.live).text("SELECT value FROM app_state WHERE key = 'state'"), c.expected)
            << c.name;
        break;
      case After::Created:
        EXPECT_EQ(Db(t.live).text("SELECT count(*) FROM app_state"), "0") << c.name;
        break;
    }
    // The last connection gone, SQLite leaves no journal or log behind.
    EXPECT_EQ(names_in(t.folder), std::set<std::string>{"tessaroune.sqlite3"}) << c.name;
  }
}

// Saves on a read-only database fail with SQLite's words, and change nothing.
TEST_F(StartRead, SavesOnAReadOnlyFileOrFolderFailAndKeepTheFile) {
  const std::pair<const char*, fs::perms> cases[] = {
      {"file", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read},
      {"folder", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                     fs::perms::others_read | fs::perms::others_exec},
  };
  for (const auto& [what, perms] : cases) {
    Place t(dir_ / what);
    t.save(older);
    fs::permissions(std::string(what) == "file" ? t.live : t.folder, perms);
    const std::string before = read_bytes(t.live);
    const std::string told = in_child(true, [&] { return describe(t.run("save_app_state", {{"payload", newer}})); });
    EXPECT_EQ(told.rfind("error: Sauvegarde SQLite impossible: ", 0), 0u) << what << ": " << told;
    EXPECT_EQ(read_bytes(t.live), before) << what;
  }
}

}  // namespace
