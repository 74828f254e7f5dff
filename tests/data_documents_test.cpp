// data: documents that the page opens in a new window, written out to be
// shown by the desktop's default application: private to the user, under the
// document's own name, and gone with the window.
#include "shell/gtk/data_documents.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "doubles/scripted_dialogs.h"
#include "host_test_support.h"

namespace {

namespace fs = std::filesystem;
using shell::gtk::document_file_name;
using shell::gtk::documents_base;
using shell::gtk::OpenedDocuments;
using test_support::read_bytes;
using test_support::TempDir;
using test_support::write_bytes;

mode_t mode_of(const fs::path& path) {
  struct stat info{};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

ino_t inode_of(const fs::path& path) {
  struct stat info{};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_ino;
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST(DataDocuments, AreNamedAfterThePagesFileNameWhichNeverPicksAPathOrAProgram) {
  struct Case {
    std::string name;
    std::string type;
    std::string expected;
  } cases[] = {
      {"Nomeny_Luc_analyse.pdf", "application/pdf", "Nomeny_Luc_analyse.pdf"},
      {"luc-nomeny-radio.JPG", "image/jpeg", "luc-nomeny-radio.JPG"},
      {"Héry Vola compte rendu.docx", "fichier", "Héry Vola compte rendu.docx"},
      {"scan sans extension", "image/png", "scan sans extension.png"},
      {"", "application/pdf", "document.pdf"},
      {"", "application/x-unknown", "document"},
      // No folder, nothing hidden, nothing but a plain name.
      {"../../.bashrc", "text/plain", "_..__bashrc.txt"},
      {"/etc/passwd", "text/plain", "_etc_passwd.txt"},
      {"..", "application/pdf", "document.pdf"},
      {".cache.pdf", "application/pdf", "cache.pdf"},
      {"  . espace.pdf  ", "application/pdf", "espace.pdf"},
      {"a\\b\nc\x7f.pdf", "application/pdf", "a_b_c_.pdf"},
      {"\xff\xfe.pdf", "application/pdf", "document.pdf"},
      // An extension of a program loses its dot; the type gives the one kept.
      {"Nomeny_Luc.exe", "image/jpeg", "Nomeny_Luc_exe.jpg"},
      {"Nomeny_Luc.desktop", "fichier", "Nomeny_Luc_desktop"},
      {"Luc.Nomeny", "application/pdf", "Luc_Nomeny.pdf"},
      {"radio.sh", "text/plain;charset=utf-8", "radio_sh.txt"},
      // At most 200 bytes, cut at a character's start, the extension kept.
      {std::string(300, 'e') + ".pdf", "application/pdf", std::string(196, 'e') + ".pdf"},
      {"a" + repeated("é", 100) + ".pdf", "application/pdf", "a" + repeated("é", 97) + ".pdf"},
  };
  for (const auto& c : cases) {
    const std::string name = document_file_name(c.name, c.type);
    EXPECT_EQ(name, c.expected) << c.name;
    EXPECT_LE(name.size(), 200u) << c.name;
  }
}

TEST(DataDocuments, GoInTheRuntimeFolderWhenItIsTheUsersElseInTheCache) {
  TempDir dir;
  const fs::path runtime = dir / "runtime";
  fs::create_directory(runtime);
  ::chmod(runtime.c_str(), 0700);
  fs::create_directory(dir / "shared");
  ::chmod((dir / "shared").c_str(), 01777);
  fs::create_directory(dir / "someone-elses");
  ::chmod((dir / "someone-elses").c_str(), 0700);
  const bool can_chown = ::chown((dir / "someone-elses").c_str(), ::geteuid() + 1, ::getegid()) == 0;
  const std::string cache = (dir / "cache").string();
  const std::string home = (dir / "home").string();
  struct Case {
    const char* runtime;
    const char* cache;
    fs::path expected;
  } cases[] = {
      {runtime.c_str(), cache.c_str(), runtime},
      {nullptr, cache.c_str(), dir / "cache"},
      {"", cache.c_str(), dir / "cache"},
      {"relative/runtime", cache.c_str(), dir / "cache"},
      {(dir / "missing").c_str(), cache.c_str(), dir / "cache"},
      {(dir / "shared").c_str(), cache.c_str(), dir / "cache"},
      {runtime.c_str(), nullptr, runtime},
      {nullptr, nullptr, dir / "home/.cache"},
      {nullptr, "relative/cache", dir / "home/.cache"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(documents_base(c.runtime, c.cache, home.c_str()), c.expected) << (c.runtime ? c.runtime : "(unset)");
  if (can_chown) {
    EXPECT_EQ(documents_base((dir / "someone-elses").c_str(), cache.c_str(), home.c_str()), dir / "cache");
  }
}

class OpenedDocumentsTest : public ::testing::Test {
 protected:
  fs::path documents_folder() const { return dir_ / "base/app.test/documents"; }

  TempDir dir_;
  doubles::ScriptedDialogs dialogs_;
};

TEST_F(OpenedDocumentsTest, AreWrittenPrivateUnderTheirNameAndReusedWhenOpenedAgain) {
  OpenedDocuments documents(dir_ / "base", "app.test", dialogs_);
  const std::string pdf = "data:application/pdf;name=Nomeny_Luc_analyse.pdf;base64,JVBERi0xLjQgYW5hbHlzZQ==";
  auto first = documents.write(pdf);
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(first->filename(), "Nomeny_Luc_analyse.pdf");
  EXPECT_EQ(read_bytes(*first), "%PDF-1.4 analyse");
  // documents/run-XXXXXX/<digest>/<name>, each folder the user's alone.
  const fs::path run = first->parent_path().parent_path();
  EXPECT_EQ(run.parent_path(), documents_folder());
  EXPECT_TRUE(run.filename().string().starts_with("run-")) << run;
  for (const auto& folder : {documents_folder(), run, first->parent_path()}) EXPECT_EQ(mode_of(folder), 0700u) << folder;
  EXPECT_EQ(mode_of(*first), 0600u);

  // Opened again: the same file, not written again.
  const ino_t inode = inode_of(*first);
  EXPECT_EQ(documents.write(pdf).value(), *first);
  EXPECT_EQ(inode_of(*first), inode);
  // Changed meanwhile by the application that showed it: the stored bytes again.
  write_bytes(*first, "edited in the viewer");
  EXPECT_EQ(documents.write(pdf).value(), *first);
  EXPECT_EQ(read_bytes(*first), "%PDF-1.4 analyse");
  EXPECT_EQ(mode_of(*first), 0600u);

  // Another document of the same name has a file of its own; both stay whole.
  auto other = documents.write("data:application/pdf;name=Nomeny_Luc_analyse.pdf,%25PDF-1.4%20radio");
  ASSERT_TRUE(other.ok()) << other.error();
  EXPECT_EQ(other->filename(), "Nomeny_Luc_analyse.pdf");
  EXPECT_NE(*other, *first);
  EXPECT_EQ(read_bytes(*other), "%PDF-1.4 radio");
  EXPECT_EQ(read_bytes(*first), "%PDF-1.4 analyse");

  // A name that tries to leave the folder stays in it; an address without a name gets one.
  auto escaping = documents.write("data:text/plain;name=..%2F..%2F..%2Fescape.txt,x");
  ASSERT_TRUE(escaping.ok()) << escaping.error();
  EXPECT_EQ(escaping->parent_path().parent_path(), run);
  EXPECT_EQ(escaping->filename(), "_.._.._escape.txt");
  auto unnamed = documents.write("data:image/jpeg;base64,/9j/");
  ASSERT_TRUE(unnamed.ok());
  EXPECT_EQ(unnamed->filename(), "document.jpg");
  EXPECT_EQ(read_bytes(*unnamed), "\xFF\xD8\xFF");

  // The window closes: nothing is left.
  documents.remove_all();
  EXPECT_FALSE(fs::exists(run));
  EXPECT_TRUE(fs::is_empty(documents_folder()));
}

TEST_F(OpenedDocumentsTest, GoWhenTheyAreDroppedAndAnAddressThatIsNoDataDocumentIsRefused) {
  fs::path run;
  {
    OpenedDocuments documents(dir_ / "base", "app.test", dialogs_);
    for (const char* uri : {"data:%%%,x", "https://example.org/x.pdf", ""}) {
      auto written = documents.write(uri);
      ASSERT_FALSE(written.ok()) << uri;
      EXPECT_EQ(written.error(), "adresse data: illisible");
    }
    run = documents.write("data:,abc").value().parent_path().parent_path();
  }
  EXPECT_FALSE(fs::exists(run));
}

// A run that ended without removing its folder (a crash) leaves it for the
// next start, which removes it; a run that still goes keeps its lock on its
// folder, and its files.
TEST_F(OpenedDocumentsTest, AStartRemovesWhatEndedRunsLeftAndNothingElse) {
  fs::create_directories(documents_folder() / "run-crashd/0123");
  write_bytes(documents_folder() / "run-crashd/0123/Nomeny_Luc_analyse.pdf", "left by a crash");
  fs::create_directories(documents_folder() / "run-going/4567");
  write_bytes(documents_folder() / "run-going/4567/radio.png", "opened by a running window");
  auto running = shell::gtk::FolderLock::take(documents_folder() / "run-going");
  ASSERT_TRUE(running.ok());
  write_bytes(documents_folder() / "notes.txt", "not a run's");
  fs::create_directories(dir_ / "elsewhere");
  write_bytes(dir_ / "elsewhere/kept.pdf", "a link's target");
  fs::create_directory_symlink(dir_ / "elsewhere", documents_folder() / "run-link");

  OpenedDocuments documents(dir_ / "base", "app.test", dialogs_);
  EXPECT_FALSE(fs::exists(documents_folder() / "run-crashd"));
  EXPECT_EQ(read_bytes(documents_folder() / "run-going/4567/radio.png"), "opened by a running window");
  EXPECT_EQ(read_bytes(documents_folder() / "notes.txt"), "not a run's");
  EXPECT_TRUE(fs::is_symlink(documents_folder() / "run-link"));
  EXPECT_EQ(read_bytes(dir_ / "elsewhere/kept.pdf"), "a link's target");
}

TEST_F(OpenedDocumentsTest, ADocumentsFolderThatIsNotTheUsersOwnIsRefused) {
  fs::create_directories(dir_ / "base/app.test");
  fs::create_directories(dir_ / "elsewhere");
  fs::create_directory_symlink(dir_ / "elsewhere", documents_folder());
  OpenedDocuments documents(dir_ / "base", "app.test", dialogs_);
  auto written = documents.write("data:,abc");
  ASSERT_FALSE(written.ok());
  EXPECT_NE(written.error().find(documents_folder().string()), std::string::npos) << written.error();
  EXPECT_TRUE(fs::is_empty(dir_ / "elsewhere"));
}

}  // namespace
