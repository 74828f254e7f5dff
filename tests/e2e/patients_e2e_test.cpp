// The patients screen in the real window: a document imported into a dossier
// through the file chooser, then opened with a click on its link. The shell
// hands the document to the desktop's default application (scripted here);
// it never becomes a page of the app, and the app's page goes on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "config/app_config.h"
#include "e2e/harness.h"
#include "e2e/ui_steps.h"
#include "e2e/widgets.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e::steps;
using e2e::js_string;

const std::string kFileName = "Nomeny_Luc_analyse.pdf";
const std::string kContent = "%PDF-1.4 analyse de Nomeny Luc";

// A patient registered earlier, stored beside the signed-in account once the
// page has stored its own changes; the page reads it when it is loaded again.
const char* kAddPatient = R"JS(
  if (await window.__TESSAROUNE_PAGE__.settleSaves() !== '') return 'unsaved';
  const invoke = window.__TESSAROUNE__.invoke;
  const state = JSON.parse(await invoke('load_app_state', {}));
  state.db.patients = [{ id: 'p-luc', nom: 'Nomeny', prenom: 'Luc', age: 34, sexe: 'M', telephone: '034 11 222 33',
                         adresse: 'Lot IV Ambohipo', antecedents: '', preuves: [], dateInscription: '2026-01-05' }];
  await invoke('save_app_state', { payload: JSON.stringify(state) });
  return 'stored';)JS";

guint count_toplevels() {
  GList* toplevels = gtk_window_list_toplevels();
  guint count = g_list_length(toplevels);
  g_list_free(toplevels);
  return count;
}

mode_t mode_of(const fs::path& path) {
  struct stat info{};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(PatientsE2e, AnImportedDocumentOpensOutsideTheAppWindowAndThePageGoesOn) {
  e2e::Harness app;
  // What a run that ended without its close left: removed at this start.
  const fs::path documents = app.root() / "runtime" / config::identity().identifier / "documents";
  fs::create_directories(documents / "run-ended/0a17");
  { std::ofstream(documents / "run-ended/0a17" / kFileName) << kContent; }
  app.start();
  EXPECT_FALSE(fs::exists(documents / "run-ended"));
  ASSERT_FALSE(wait_stored(app).empty());
  create_account(app);
  if (HasFatalFailure()) return;
  auto added = app.js(kAddPatient);
  ASSERT_TRUE(added.ok() && *added == "stored") << (added.ok() ? *added : added.error());
  webkit_web_view_reload(app.view());
  ASSERT_TRUE(app.wait_loaded());
  ASSERT_TRUE(shows(app, "Déconnexion", 15s)) << page_text(app);
  open_screen(app, "/patients");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(shows(app, "Nomeny Luc")) << page_text(app);

  click(app, "tbody td:last-child button");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(shows(app, "Aucun fichier importé.")) << page_text(app);

  const fs::path chosen = app.root() / kFileName;
  { std::ofstream(chosen, std::ios::binary) << kContent; }
  e2e::widgets::when_shown(GTK_TYPE_FILE_CHOOSER_DIALOG,
                           [&](GtkWidget* chooser) { e2e::widgets::choose_file(chooser, chosen.string()); });
  click(app, "[role=dialog] input[type=file]");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(app.wait_for("document.querySelectorAll('[role=dialog] a').length === 1")) << page_text(app);
  const std::string document =
      wait_stored(app, [](const std::string& d) { return d.find("Nomeny_Luc_analyse.pdf") != std::string::npos; });
  ASSERT_FALSE(document.empty());

  // The chooser has gone (it is destroyed a little after it is answered).
  ASSERT_TRUE(app.pump_until([] { return e2e::widgets::windows_of(GTK_TYPE_FILE_CHOOSER_DIALOG) == 0; }, 10s));
  const guint windows = count_toplevels();
  click(app, "[role=dialog] a");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(app.pump_until([&] { return !app.dialogs().opened_externally().empty(); }, 10s));
  const fs::path opened = app.dialogs().opened_externally().front();
  std::ifstream in(opened, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, kContent);
  // Under the patient's file name, private to the user, in the runtime folder.
  EXPECT_EQ(opened.filename(), kFileName);
  const fs::path run = opened.parent_path().parent_path();
  EXPECT_EQ(run.parent_path(), documents);
  EXPECT_EQ(mode_of(opened), 0600u);
  for (const auto& folder : {documents, run, opened.parent_path()}) EXPECT_EQ(mode_of(folder), 0700u) << folder;

  // No window and no web view for the document: it never had a page, so
  // never the bridge. The app's page is where it was, and still answers.
  app.pump(300ms);
  EXPECT_EQ(count_toplevels(), windows);
  EXPECT_EQ(app.dialogs().opened_externally().size(), 1u);
  EXPECT_TRUE(app.dialogs().calls().empty());
  EXPECT_EQ(*app.js("return location.href;"), "app://localhost/patients");
  EXPECT_EQ(*app.js("return document.querySelector('[role=dialog] a').rel;"), "noopener noreferrer");
  click(app, "[role=dialog] button[aria-label=Fermer]");
  EXPECT_TRUE(app.wait_for("!document.querySelector('[role=dialog]')"));
  click(app, "tbody td:last-child button");
  EXPECT_TRUE(app.wait_for("document.querySelector('[role=dialog] a')?.textContent.startsWith(" + js_string(kFileName) + ")"))
      << page_text(app);
  EXPECT_EQ(invoke(app, "load_app_state").find("ok:"), 0u);

  // Opened again: the same file.
  click(app, "[role=dialog] a");
  ASSERT_TRUE(app.pump_until([&] { return app.dialogs().opened_externally().size() == 2; }, 10s));
  EXPECT_EQ(app.dialogs().opened_externally().back(), opened);

  // The window closes (no copy asked for): nothing of the documents is left.
  app.request_close();
  ASSERT_TRUE(app.wait_closed(40s));
  EXPECT_FALSE(fs::exists(opened));
  EXPECT_TRUE(fs::is_empty(documents));
}

}  // namespace
