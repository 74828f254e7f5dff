// Nothing the host writes where the user chose may land on the live
// database or on a file SQLite keeps beside it: such a choice is refused and
// the dialog comes back.
#include "state/destinations.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "doubles/fakes.h"
#include "host_test_support.h"
#include "state/error_text.h"

namespace {

namespace fs = std::filesystem;
using doubles::FakeApp;
using doubles::ScriptedDialogs;
using test_support::TempDir;
using test_support::write_bytes;

// The live file, its -journal, -wal and -shm names in any letter case, and any path that reaches
// them through a folder alias, a symlink (dangling or chained), a hard link or "." and ".." must
// be refused; names that only look alike, or the same name in another folder, may be written.
TEST(Destinations, TheLiveDatabaseItsFilesAndLinksToThemAreRefused) {
  TempDir dir;
  const fs::path data = dir / "data";
  fs::create_directories(data);
  const fs::path live = data / "tessaroune.sqlite3";
  write_bytes(live, "the live database");
  write_bytes(data / "tessaroune.sqlite3-journal", "its journal");
  fs::create_directories(dir / "elsewhere");
  fs::create_directory_symlink(data, dir / "alias");
  fs::create_symlink(live, dir / "elsewhere/link.sqlite3");
  // The link points at a log that does not exist yet, so it is still refused even though there is
  // nothing at its end.
  fs::create_symlink(data / "tessaroune.sqlite3-wal", dir / "elsewhere/dangling.sqlite3");  // no log yet
  fs::create_symlink(dir / "elsewhere/link.sqlite3", dir / "elsewhere/chain.sqlite3");
  // A hard link has a name of its own but shares the live file's inode, so comparing paths alone
  // would let it through.
  fs::create_hard_link(live, dir / "elsewhere/hard.sqlite3");
  fs::create_hard_link(data / "tessaroune.sqlite3-journal", dir / "elsewhere/hard-journal.db");
  // Same name as the live database but in another folder: a different file, so the case below
  // expects it to be accepted.
  write_bytes(dir / "elsewhere/tessaroune.sqlite3", "another practice's copy");

  const std::pair<fs::path, bool> cases[] = {
      {live, true},
      {data / "tessaroune.sqlite3-journal", true},
      {data / "tessaroune.sqlite3-wal", true},  // not there yet: SQLite would read it as the live one's
      {data / "tessaroune.sqlite3-shm", true},
      {data / "Tessaroune.SQLITE3", true},
      {data / "TESSAROUNE.sqlite3-WAL", true},
      {dir / "alias/tessaroune.sqlite3", true},
      {dir / "alias/tessaroune.sqlite3-shm", true},
      {data / "../data/./tessaroune.sqlite3", true},
      {dir / "elsewhere/link.sqlite3", true},
      {dir / "elsewhere/dangling.sqlite3", true},
      {dir / "elsewhere/chain.sqlite3", true},
      {dir / "elsewhere/hard.sqlite3", true},
      {dir / "elsewhere/hard-journal.db", true},
      // What may be written.
      {data / "tessaroune_sauvegarde.sqlite3", false},
      {data / "tessaroune.sqlite3.db", false},
      {data / "tessaroune.sqlite3-journal.bak", false},
      {data / "tessaroune.sqlite", false},
      {dir / "elsewhere/tessaroune.sqlite3", false},
      {dir / "elsewhere/tessaroune.sqlite3-wal", false},
      {dir / "missing/tessaroune.sqlite3", false},
  };
  // A refusal must show up both as a failed result and as Failure::DestinationRefused.
  for (const auto& [chosen, refused] : cases) {
    auto checked = state::check_destination(live, chosen);
    EXPECT_EQ(!checked.ok(), refused) << chosen;
    if (!checked.ok()) {
      EXPECT_EQ(checked.error().failure, state::Failure::DestinationRefused) << chosen;
    }
  }
  // The message names the file the user chose, "link.sqlite3", not the database it leads to.
  EXPECT_EQ(state::error_text(state::check_destination(live, dir / "elsewhere/link.sqlite3").error()),
            "Emplacement refusé: « link.sqlite3 » est la base de données en service ou l'un de ses fichiers ; "
            "choisissez un autre nom ou un autre dossier");
}

TEST(Destinations, ARefusedChoiceIsToldAndTheDialogComesBack) {
  auto dialogs = std::make_shared<ScriptedDialogs>();
  FakeApp app("app", fs::path("/nowhere"), dialogs);
  const shell::FileDialogOptions options{"Titre", {"Fichier PDF", {"pdf"}}, "ordonnance.pdf"};
  // Only a file named ok.pdf passes; any other choice returns its refusal text, which becomes the
  // message box.
  const shell::DestinationCheck check = [](shell::AppHandle&, const fs::path& chosen) -> std::optional<std::string> {
    if (chosen.filename() == "ok.pdf") return std::nullopt;
    return "refusé: " + chosen.filename().string();
  };
  // a.pdf and b.pdf are refused and ok.pdf is accepted, giving three dialogs and two boxes before
  // the path is returned.
  dialogs->answer_file(fs::path("/tmp/a.pdf"));
  dialogs->answer_file(fs::path("/tmp/b.pdf"));
  dialogs->answer_file(fs::path("/tmp/ok.pdf"));
  EXPECT_EQ(shell::choose_destination(app, options, check), fs::path("/tmp/ok.pdf"));
  // A cancel after a refusal is a cancel.
  dialogs->answer_file(fs::path("/tmp/a.pdf"));
  // The cancel comes after a.pdf is refused, so the call returns nullopt and no box follows it.
  dialogs->answer_file(std::nullopt);
  EXPECT_EQ(shell::choose_destination(app, options, check), std::nullopt);

  // calls() records dialogs and boxes in one list, so their interleaving can be checked in order.
  std::vector<std::string> seen;
  for (const auto& call : dialogs->calls()) {
    if (call.kind == ScriptedDialogs::Kind::Message) {
      EXPECT_EQ(call.title, "MESSAGE IMPORTANT");
      EXPECT_EQ(call.buttons, shell::MessageButtons::Ok);
      seen.push_back("box " + call.text);
    } else {
      EXPECT_EQ(call.options.default_name, "ordonnance.pdf");
      seen.push_back("dialog");
    }
  }
  // Eight calls: the first run is dialog, box, dialog, box, dialog; the second is dialog, box,
  // dialog.
  EXPECT_EQ(seen, (std::vector<std::string>{"dialog", "box refusé: a.pdf", "dialog", "box refusé: b.pdf", "dialog",
                                            "dialog", "box refusé: a.pdf", "dialog"}));
}

}  // namespace
