// Where every file dialog opens: the user's documents folder when it names a
// folder that exists, else the home folder.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "host_test_support.h"
#include "shell/gtk/native_dialogs.h"

namespace {

namespace fs = std::filesystem;
using shell::gtk::start_folder;

TEST(DialogStartFolder, TheDocumentsFolderWhenItExistsElseHome) {
  test_support::TempDir root;
  const fs::path home = root / "home", documents = root / "home/Documents", file = root / "home/notes.txt";
  fs::create_directories(documents);
  { std::ofstream(file) << "x"; }
  const std::string missing = (root / "home/Absent").string(), folder = documents.string(), plain = file.string();
  struct Case {
    const char* documents;
    fs::path expected;
  } cases[] = {
      {nullptr, home},           // XDG names no documents folder
      {"", home},                //
      {missing.c_str(), home},   // named, but never created
      {plain.c_str(), home},     // a file of that name
      {folder.c_str(), documents},
  };
  for (const auto& c : cases)
    EXPECT_EQ(start_folder(c.documents, home), c.expected) << (c.documents ? c.documents : "(unset)");
}

}  // namespace
