// Files that leave the page: blob downloads through the save dialog, data:
// documents opened outside the app.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "e2e/harness.h"
#include "e2e/ui_steps.h"

namespace {

using e2e::js_string;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, so the
// polling predicates below can run before the file exists.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Page script with the placeholders CONTENT and NAME: it wraps the content in a JSON Blob and
// clicks a temporary anchor carrying the download attribute, so the file leaves through the
// application's download path. The anchor is removed right after the click.
const char* kDownload = R"JS(
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([CONTENT], { type: 'application/json' }));
  a.download = NAME;
  document.body.append(a);
  a.click();
  a.remove();
  return 'clicked';)JS";

// Replaces the first CONTENT and then the first NAME (7 and 4 are their lengths) with JSON-quoted
// literals, so quotes, backslashes and accented letters reach the page intact.
std::string download_script(const std::string& content, const std::string& name) {
  std::string script = kDownload;
  script.replace(script.find("CONTENT"), 7, js_string(content));
  script.replace(script.find("NAME"), 4, js_string(name));
  return script;
}

TEST(DocumentsE2e, ABlobDownloadIsOfferedInTheSaveDialogAndWrittenThere) {
  e2e::Harness app;
  auto target = app.root() / "chosen" / "sauvegarde.json";
  std::filesystem::create_directories(target.parent_path());
  { std::ofstream(target) << "older content, replaced"; }
  // Answers are queued before start, so the first save dialog the app opens receives this path.
  app.dialogs().answer_file(target);
  app.start();
  // The C++ escapes give {"db":{},"texte":"é \"q\""}, which checks that a non-ASCII letter and
  // quotes arrive unchanged.
  const std::string content = "{\"db\":{},\"texte\":\"é \\\"q\\\"\"}";
  ASSERT_TRUE(app.js(download_script(content, "tessaroune_sauvegarde_2026-01-02.json")).ok());
  EXPECT_TRUE(app.pump_until([&] { return read_text(target) == content; }, std::chrono::seconds(10)))
      << read_text(target);
  // Exactly one dialog was asked. Its suggested name is the anchor's download value, and its
  // filter offers only json.
  auto calls = app.dialogs().calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, doubles::ScriptedDialogs::Kind::Save);
  EXPECT_EQ(calls[0].options.default_name, "tessaroune_sauvegarde_2026-01-02.json");
  EXPECT_EQ(calls[0].options.filter.name, "Fichier JSON");
  EXPECT_EQ(calls[0].options.filter.extensions, std::vector<std::string>{"json"});
}

// The blank prescription's save dialog once took the live database as its
// destination, and the PDF replaced the clinic's data. A download onto it,
// or onto a file SQLite keeps beside it, is refused and the dialog comes back.
TEST(DocumentsE2e, ADownloadOntoTheLiveDatabaseIsRefusedAndTheDialogComesBack) {
  e2e::Harness app;
  app.start();
  // Waits until the database holds a first document, so the bytes captured next are the settled
  // live file.
  ASSERT_FALSE(e2e::steps::wait_stored(app).empty());
  const auto live = e2e::steps::database(app);
  const std::string before = read_text(live);
  const auto target = app.root() / "ordonnance.pdf";
  // Queued answers give this order: the live file, then OK on the refusal box; the journal path
  // beside it, then OK; then the real target. That yields the five calls checked below.
  for (const auto& refused : {live, std::filesystem::path(live.string() + "-journal")}) {
    app.dialogs().answer_file(refused);
    app.dialogs().answer_message(shell::MessageAnswer::Ok);
  }
  app.dialogs().answer_file(target);
  ASSERT_TRUE(app.js(download_script("%PDF-1.4 ordonnance", "ordonnance.pdf")).ok());
  EXPECT_TRUE(app.pump_until([&] { return read_text(target) == "%PDF-1.4 ordonnance"; }, std::chrono::seconds(10)));

  std::vector<std::string> seen;
  // Message calls are recorded by their text and the others by their title, so the list
  // interleaves dialog titles and refusal texts.
  for (const auto& call : app.dialogs().calls())
    seen.push_back(call.kind == doubles::ScriptedDialogs::Kind::Message ? call.text : call.title);
  const std::string refusal = " » est la base de données en service ou l'un de ses fichiers ; choisissez un autre nom ou un autre dossier";
  EXPECT_EQ(seen, (std::vector<std::string>{"Enregistrer le fichier", "Emplacement refusé: « tessaroune.sqlite3" + refusal,
                                            "Enregistrer le fichier",
                                            "Emplacement refusé: « tessaroune.sqlite3-journal" + refusal,
                                            "Enregistrer le fichier"}));
  // The refused choices left the database bytes as they were and created no journal file, and the
  // stored state still loads.
  EXPECT_EQ(read_text(live), before);
  EXPECT_FALSE(std::filesystem::exists(live.string() + "-journal"));
  EXPECT_EQ(e2e::steps::invoke(app, "load_app_state").find("ok:"), 0u);
}

TEST(DocumentsE2e, ACancelledDownloadWritesNothing) {
  e2e::Harness app;
  // An empty answer stands for a cancelled save dialog.
  app.dialogs().answer_file(std::nullopt);
  app.start();
  ASSERT_TRUE(app.js(download_script("{}", "x.json")).ok());
  EXPECT_TRUE(app.pump_until([&] { return app.dialogs().calls().size() == 1; }, std::chrono::seconds(10)));
  // Extra time after the single call, so a failure box raised late would still be counted.
  app.pump(std::chrono::milliseconds(300));
  // No failure box for a cancel, and the page stays.
  EXPECT_EQ(app.dialogs().calls().size(), 1u);
  // The page is still at the application's origin, so the download did not navigate away.
  EXPECT_EQ(*app.js("return location.origin;"), "app://localhost");
}

TEST(DocumentsE2e, ADataDocumentOpensOutsideTheAppWithoutAWindow) {
  e2e::Harness app;
  app.start();
  // Counts GTK toplevel windows. g_list_free frees only the list, not the windows in it.
  auto count_toplevels = [] {
    GList* toplevels = gtk_window_list_toplevels();
    guint count = g_list_length(toplevels);
    g_list_free(toplevels);
    return count;
  };
  guint before = count_toplevels();
  ASSERT_TRUE(app.js(R"JS(
    const a = document.createElement('a');
    a.href = 'data:application/pdf;base64,' + btoa('%PDF-1.4 fake');
    a.target = '_blank';
    document.body.append(a);
    a.click();
    return 'clicked';)JS").ok());
  // The data: document is handed to the scripted external opener, which records the path it was
  // given.
  ASSERT_TRUE(app.pump_until([&] { return !app.dialogs().opened_externally().empty(); }, std::chrono::seconds(5)));
  auto opened = app.dialogs().opened_externally().front();
  EXPECT_EQ(opened.filename(), "document.pdf");  // an address that names no file
  EXPECT_EQ(read_text(opened), "%PDF-1.4 fake");
  // Same toplevel count as before: opening the document created no window.
  EXPECT_EQ(count_toplevels(), before);
  EXPECT_EQ(*app.js("return location.origin;"), "app://localhost");
}

TEST(DocumentsE2e, ADataDocumentThatCannotBeReadIsReportedInABox) {
  e2e::Harness app;
  app.start();
  // The address is malformed, so it cannot be decoded.
  ASSERT_TRUE(app.js(R"JS(
    const a = document.createElement('a');
    a.href = 'data:%%%,x';
    a.target = '_blank';
    document.body.append(a);
    a.click();
    return 'clicked';)JS").ok());
  ASSERT_TRUE(app.pump_until([&] { return !app.dialogs().calls().empty(); }, std::chrono::seconds(5)));
  auto calls = app.dialogs().calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kind, doubles::ScriptedDialogs::Kind::Message);
  EXPECT_EQ(calls[0].title, "MESSAGE IMPORTANT");
  EXPECT_EQ(calls[0].text, "Ouverture du document impossible: adresse data: illisible");
  // The box is a single-OK message, and nothing was passed to the external opener.
  EXPECT_EQ(calls[0].buttons, shell::MessageButtons::Ok);
  EXPECT_TRUE(app.dialogs().opened_externally().empty());
  EXPECT_EQ(*app.js("return location.origin;"), "app://localhost");
}

}  // namespace
