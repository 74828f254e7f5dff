// The GTK dialogs themselves, answered by synthetic keys and responses.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "keys.h"
#include "shell/gtk/gobject_ptr.h"
#include "shell/shell.h"
#include "widgets.h"

namespace {

using e2e::keys::press;
using e2e::widgets::when_shown;
using shell::gtk::GCharPtr;

class NativeDialogs : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }
  std::shared_ptr<shell::Dialogs> dialogs = shell::native_dialogs();
};

TEST_F(NativeDialogs, MessageBoxKeysAndButtons) {
  // The labels are French whatever the system's language (this process runs
  // under the C locale, where GTK's stock labels read "_Cancel").
  const std::string ok_cancel = "_Annuler|_OK", ok = "_OK";
  struct Case {
    shell::MessageButtons buttons;
    guint key;
    shell::MessageAnswer expected;
    const std::string& labels;
  } cases[] = {
      {shell::MessageButtons::OkCancel, GDK_KEY_Return, shell::MessageAnswer::Ok, ok_cancel},
      {shell::MessageButtons::OkCancel, GDK_KEY_Escape, shell::MessageAnswer::Cancel, ok_cancel},
      {shell::MessageButtons::Ok, GDK_KEY_Return, shell::MessageAnswer::Ok, ok},
      {shell::MessageButtons::Ok, GDK_KEY_Escape, shell::MessageAnswer::Cancel, ok},
  };
  for (const auto& c : cases) {
    std::string title, labels;
    when_shown(GTK_TYPE_MESSAGE_DIALOG, [&](GtkWidget* box) {
      title = gtk_window_get_title(GTK_WINDOW(box));
      EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(box)), nullptr);
      for (int response : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_OK})
        if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), response))
          labels += (labels.empty() ? "" : "|") + std::string(gtk_button_get_label(GTK_BUTTON(button)));
      press(box, c.key);
    });
    EXPECT_EQ(dialogs->message("MESSAGE IMPORTANT", "texte", c.buttons), c.expected) << c.key;
    EXPECT_EQ(title, "MESSAGE IMPORTANT");
    EXPECT_EQ(labels, c.labels);
  }
}

TEST_F(NativeDialogs, SaveDialogOffersOneFilterAndAddsTheDefaultExtension) {
  char pattern[] = "/tmp/tessaroune-dialog-XXXXXX";
  std::string dir = mkdtemp(pattern);
  shell::FileDialogOptions options{"Choisir", {"Base SQLite Tessaroune", {"sqlite3", "db"}}, "copie.sqlite3"};
  struct Case {
    const char* typed;
    const char* expected;
  } cases[] = {{"sans_extension", "sans_extension.sqlite3"}, {"autre.db", "autre.db"}, {"copie.sqlite3", "copie.sqlite3"}};
  for (const auto& c : cases) {
    std::string default_name;
    int filters = -1;
    when_shown(GTK_TYPE_FILE_CHOOSER_DIALOG, [&](GtkWidget* dialog) {
      GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
      GCharPtr name(gtk_file_chooser_get_current_name(chooser));
      default_name = name ? name.get() : "";
      GSList* list = gtk_file_chooser_list_filters(chooser);
      filters = static_cast<int>(g_slist_length(list));
      g_slist_free(list);
      gtk_file_chooser_set_current_folder(chooser, dir.c_str());
      gtk_file_chooser_set_current_name(chooser, c.typed);
      // The chooser loads the folder first; answer once it has.
      g_timeout_add(300, [](gpointer d) -> gboolean {
        gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
        return G_SOURCE_REMOVE;
      }, dialog);
    });
    auto chosen = dialogs->save_file(options);
    ASSERT_TRUE(chosen.has_value()) << c.typed;
    EXPECT_EQ(chosen->string(), dir + "/" + c.expected);
    EXPECT_EQ(default_name, "copie.sqlite3");
    EXPECT_EQ(filters, 1);
  }
  when_shown(GTK_TYPE_FILE_CHOOSER_DIALOG, [](GtkWidget* dialog) {
    press(dialog, GDK_KEY_Escape);
  });
  EXPECT_FALSE(dialogs->open_file(options).has_value());
  std::filesystem::remove_all(dir);
}

// The backup, restore and close-copy dialogs and the downloads' open in the
// user's documents folder (XDG's), else in the home folder; never in the
// program's working folder, nor on the recent files.
TEST_F(NativeDialogs, SaveAndOpenDialogsOpenInTheDocumentsFolderElseHome) {
  char pattern[] = "/tmp/tessaroune-dialog-XXXXXX";
  const std::filesystem::path root = mkdtemp(pattern), documents = root / "Mes documents";
  std::filesystem::create_directories(documents);
  { std::ofstream(root / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << documents.string() << "\"\n"; }
  setenv("XDG_CONFIG_HOME", root.c_str(), 1);
  g_reload_user_special_dirs_cache();
  shell::FileDialogOptions options{"Choisir", {"Base SQLite Tessaroune", {"sqlite3", "db"}}, "copie.sqlite3"};
  // Each dialog as it first shows its folder, then closed.
  auto shown_folder = [&](bool save) {
    std::string folder;
    when_shown(GTK_TYPE_FILE_CHOOSER_DIALOG, [&](GtkWidget* dialog) {
      e2e::widgets::when_in_folder(dialog, [&, dialog](const std::string& shown) {
        folder = shown;
        press(dialog, GDK_KEY_Escape);
      });
    });
    EXPECT_FALSE(save ? dialogs->save_file(options) : dialogs->open_file(options));
    return std::filesystem::path(folder);
  };
  EXPECT_EQ(shown_folder(true), documents);
  EXPECT_EQ(shown_folder(false), documents);

  std::filesystem::remove_all(documents);  // named by XDG, but not there
  g_reload_user_special_dirs_cache();
  EXPECT_EQ(shown_folder(true), std::filesystem::path(g_get_home_dir()));
  EXPECT_EQ(shown_folder(false), std::filesystem::path(g_get_home_dir()));
  unsetenv("XDG_CONFIG_HOME");
  g_reload_user_special_dirs_cache();
  std::filesystem::remove_all(root);
}

// The chooser widget inside a chooser dialog.
GtkWidget* chooser_widget(GtkWidget* widget) {
  if (GTK_IS_FILE_CHOOSER_WIDGET(widget)) return widget;
  GtkWidget* found = nullptr;
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* l = children; l && !found; l = l->next) found = chooser_widget(GTK_WIDGET(l->data));
    g_list_free(children);
  }
  return found;
}

// A chooser answered at once, while its name field's timer (started as the
// dialog set its name) is still to run, and kept alive past its end as GTK
// keeps one that still reads its folder: nothing runs on it once it is
// disposed, so GTK reports no critical.
TEST_F(NativeDialogs, AChooserAnsweredAtOnceLeavesNothingRunningOnIt) {
  int criticals = 0;
  const guint handler = g_log_set_handler(
      "Gtk", G_LOG_LEVEL_CRITICAL,
      [](const gchar*, GLogLevelFlags, const gchar*, gpointer count) { ++*static_cast<int*>(count); }, &criticals);
  shell::FileDialogOptions options{"Choisir", {"Base SQLite Tessaroune", {"sqlite3", "db"}}, "copie.sqlite3"};
  for (const bool save : {true, false}) {
    GtkWidget* chooser = nullptr;
    when_shown(GTK_TYPE_FILE_CHOOSER_DIALOG, [&](GtkWidget* dialog) {
      chooser = chooser_widget(dialog);
      if (chooser) g_object_ref(chooser);
      press(dialog, GDK_KEY_Escape);
    });
    EXPECT_FALSE(save ? dialogs->save_file(options) : dialogs->open_file(options));
    ASSERT_NE(chooser, nullptr);
    // Until GTK's own sources on the chooser have run.
    while (g_main_context_find_source_by_user_data(nullptr, chooser)) g_main_context_iteration(nullptr, TRUE);
    g_object_unref(chooser);
  }
  g_log_remove_handler("Gtk", handler);
  EXPECT_EQ(criticals, 0);
}

// Choosing a file that exists asks first, in a box of ours with French
// buttons; "Annuler" goes back to the chooser.
TEST_F(NativeDialogs, SaveDialogAsksBeforeReplacingAnExistingFile) {
  char pattern[] = "/tmp/tessaroune-dialog-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string existing = dir + "/existe.sqlite3";
  g_file_set_contents(existing.c_str(), "x", 1, nullptr);
  shell::FileDialogOptions options{"Choisir", {"Base SQLite Tessaroune", {"sqlite3", "db"}}, "copie.sqlite3"};
  for (const guint key : {GDK_KEY_Return, GDK_KEY_Escape}) {
    GtkWidget* chooser = nullptr;
    when_shown(GTK_TYPE_FILE_CHOOSER_DIALOG, [&](GtkWidget* dialog) {
      chooser = dialog;
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), dir.c_str());
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), "existe.sqlite3");
      g_timeout_add(300, [](gpointer d) -> gboolean {
        gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
        return G_SOURCE_REMOVE;
      }, dialog);
    });
    std::string asked, labels;
    when_shown(GTK_TYPE_MESSAGE_DIALOG, [&](GtkWidget* box) {
      gchar* raw = nullptr;
      g_object_get(box, "text", &raw, nullptr);  // a variadic out-parameter: owned at once
      GCharPtr text(raw);
      asked = text ? text.get() : "";
      for (int response : {GTK_RESPONSE_CANCEL, GTK_RESPONSE_OK})
        if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(box), response))
          labels += (labels.empty() ? "" : "|") + std::string(gtk_button_get_label(GTK_BUTTON(button)));
      press(box, key);
      // Back in the chooser after "Annuler": leave it too.
      if (key == GDK_KEY_Escape) gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    });
    auto chosen = dialogs->save_file(options);
    EXPECT_EQ(asked, "Le fichier « existe.sqlite3 » existe déjà. Le remplacer ?");
    EXPECT_EQ(labels, "_Annuler|_OK");
    if (key == GDK_KEY_Return) {
      EXPECT_EQ(chosen, std::filesystem::path(existing));
    } else {
      EXPECT_FALSE(chosen.has_value());
    }
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
