// The page's file fields in the real window: the application's own chooser,
// opened in the documents folder with the field's types; what is chosen
// reaches the page, and a cancel leaves the field ready for the next choice.
#include <gtest/gtest.h>

#include <fstream>

#include "e2e/harness.h"
#include "e2e/keys.h"
#include "e2e/ui_steps.h"
#include "e2e/widgets.h"
#include "shell/gtk/gobject_ptr.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e::steps;
using e2e::js_string;
using shell::gtk::GCharPtr;

// A 1 × 1 PNG image.
const unsigned char kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                              0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                              0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
                              0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
                              0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// The documents folder of this test, as XDG names it.
fs::path make_documents_folder(const e2e::Harness& app) {
  // Writes a user-dirs.dirs that names the folder, points XDG_CONFIG_HOME at it for the whole
  // process, and reloads GLib's cached special folders. Without the reload, GLib would keep the
  // documents folder it had already read.
  const fs::path documents = app.root() / "Documents", config = app.root() / "config";
  fs::create_directories(documents);
  fs::create_directories(config);
  std::ofstream(config / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << documents.string() << "\"\n";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  g_reload_user_special_dirs_cache();
  return documents;
}

// Declares that the filename, display name and MIME type are all filled in, so rules of any of
// those kinds can be tested. The result is whether the chooser's current filter would list the
// file, for example "photo.jpg" typed image/jpeg.
bool lets_through(GtkFileFilter* filter, const char* name, const char* type) {
  GtkFileFilterInfo info{};
  info.contains = static_cast<GtkFileFilterFlags>(GTK_FILE_FILTER_FILENAME | GTK_FILE_FILTER_DISPLAY_NAME |
                                                  GTK_FILE_FILTER_MIME_TYPE);
  info.filename = name;
  info.display_name = name;
  info.mime_type = type;
  return gtk_file_filter_filter(filter, &info);
}

// The chooser has gone once it is destroyed (a little after it is answered).
bool no_chooser_left() { return e2e::widgets::windows_of(GTK_TYPE_FILE_CHOOSER_DIALOG) == 0; }

// A person's click on the settings' "MODIFIER LOGO", brought into view first.
void click_logo_button(e2e::Harness& app) {
  // The button must exist before it can be tagged. Tagging it with data-e2e lets click find it,
  // and centring it first puts it inside the visible window.
  ASSERT_TRUE(app.wait_for("document.body.textContent.includes('MODIFIER LOGO')")) << page_text(app);
  ASSERT_TRUE(app.js("const b = [...document.querySelectorAll('button')].find((b) => b.textContent.includes("
                     "'MODIFIER LOGO')); b.dataset.e2e = 'logo'; b.scrollIntoView({ block: 'center' }); return 'ok';")
                  .ok());
  click(app, "[data-e2e=logo]");
}

TEST(FileFieldsE2e, TheLogoIsChosenInTheDocumentsFolderAmongImagesAndReachesThePage) {
  e2e::Harness app;
  const fs::path documents = make_documents_folder(app);
  const fs::path logo = documents / "logo.png";
  // The image is placed in the documents folder, so choosing it needs no navigation in the
  // chooser.
  std::ofstream(logo, std::ios::binary).write(reinterpret_cast<const char*>(kPng), sizeof kPng);
  sign_in(app);
  if (HasFatalFailure()) return;
  open_screen(app, "/settings");
  if (HasFatalFailure()) return;

  std::string title, folder;
  // text starts true and images false, so a chooser with no filter fails both checks below.
  bool parentless = false, single = false, images = false, text = true;
  // The handler is registered before the click, so it runs when the chooser is shown. Choosing
  // waits until the chooser has opened a folder, and that folder is recorded for the check below.
  e2e::widgets::when_shown(GTK_TYPE_FILE_CHOOSER_DIALOG, [&](GtkWidget* dialog) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    title = gtk_window_get_title(GTK_WINDOW(dialog));
    parentless = gtk_window_get_transient_for(GTK_WINDOW(dialog)) == nullptr;
    single = !gtk_file_chooser_get_select_multiple(chooser);
    if (GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser)) {
      images = lets_through(filter, "photo.jpg", "image/jpeg");
      text = lets_through(filter, "notes.txt", "text/plain");
    }
    e2e::widgets::when_in_folder(dialog, [&, dialog](const std::string& shown) {
      folder = shown;
      e2e::widgets::choose_file(dialog, logo.string());
    });
  });
  click_logo_button(app);
  if (HasFatalFailure()) return;

  // The expected src is the same bytes in base64, which proves the page received the file
  // unaltered. GCharPtr frees the GLib string.
  GCharPtr base64(g_base64_encode(kPng, sizeof kPng));
  EXPECT_TRUE(app.wait_for("document.querySelector('img[alt=\"Logo cabinet\"]')?.src === " +
                           js_string(std::string("data:image/png;base64,") + base64.get())))
      << page_text(app);
  EXPECT_EQ(title, "Sélectionner le fichier");
  EXPECT_EQ(fs::path(folder), documents);
  EXPECT_TRUE(parentless);
  EXPECT_TRUE(single);
  EXPECT_TRUE(images);
  EXPECT_FALSE(text);
  // The chooser window is destroyed only a little after it is answered, hence the pump.
  EXPECT_TRUE(app.pump_until(no_chooser_left, 10s));
}

TEST(FileFieldsE2e, ACancelledChooserLeavesThePageAsItWasAndTheFieldOpensAgain) {
  e2e::Harness app;
  make_documents_folder(app);
  sign_in(app);
  if (HasFatalFailure()) return;
  open_screen(app, "/settings");
  if (HasFatalFailure()) return;

  int shown = 0;
  for (int round = 0; round < 2; ++round) {
    // Each round registers a fresh handler that counts the chooser and dismisses it with Escape.
    e2e::widgets::when_shown(GTK_TYPE_FILE_CHOOSER_DIALOG, [&](GtkWidget* dialog) {
      ++shown;
      e2e::keys::press(dialog, GDK_KEY_Escape);
    });
    click_logo_button(app);
    if (HasFatalFailure()) return;
    // A field whose chooser was not answered would open no other.
    ASSERT_TRUE(app.pump_until([&] { return shown == round + 1 && no_chooser_left(); }, 60s)) << round;
  }
  // String(null) is "null", so no logo image was added, and the stored state still loads
  // afterwards.
  EXPECT_EQ(*app.js("return String(document.querySelector('img[alt=\"Logo cabinet\"]'));"), "null");
  EXPECT_EQ(invoke(app, "load_app_state").find("ok:"), 0u);
}

}  // namespace
