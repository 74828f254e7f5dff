// The toolkit's windows of this process as a person sees them: a dialog once
// it is shown, and the texts a window shows.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <set>
#include <string>

namespace e2e::widgets {

// Runs `act` on the first dialog of type `type` once it is shown.
inline void when_shown(GType type, std::function<void(GtkWidget*)> act) {
  struct Job {
    GType type;
    std::function<void(GtkWidget*)> act;
  };
  g_timeout_add(
      50,
      [](gpointer data) -> gboolean {
        auto* job = static_cast<Job*>(data);
        GList* toplevels = gtk_window_list_toplevels();
        GtkWidget* found = nullptr;
        for (GList* l = toplevels; l; l = l->next)
          if (G_TYPE_CHECK_INSTANCE_TYPE(l->data, job->type) && gtk_widget_get_mapped(GTK_WIDGET(l->data)))
            found = GTK_WIDGET(l->data);
        g_list_free(toplevels);
        if (!found) return G_SOURCE_CONTINUE;
        job->act(found);
        delete job;
        return G_SOURCE_REMOVE;
      },
      new Job{type, std::move(act)});
}

// How many windows of type `type` this process has, shown or not.
inline guint windows_of(GType type) {
  GList* toplevels = gtk_window_list_toplevels();
  guint count = 0;
  for (GList* l = toplevels; l; l = l->next) count += G_TYPE_CHECK_INSTANCE_TYPE(l->data, type) ? 1 : 0;
  g_list_free(toplevels);
  return count;
}

// Runs `act` with the folder a chooser shows, once it has read where it is
// (GTK checks a folder it is given before it goes there).
inline void when_in_folder(GtkWidget* chooser, std::function<void(const std::string&)> act) {
  struct Job {
    GtkWidget* chooser;
    std::function<void(const std::string&)> act;
  };
  g_timeout_add(
      20,
      [](gpointer data) -> gboolean {
        auto* job = static_cast<Job*>(data);
        gchar* folder = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(job->chooser));
        if (!folder) return G_SOURCE_CONTINUE;
        const std::string shown = folder;
        g_free(folder);
        job->act(shown);
        delete job;
        return G_SOURCE_REMOVE;
      },
      new Job{chooser, std::move(act)});
}

// Chooses `file` in an open chooser as a person does: the chooser goes to its
// folder and selects it once the folder is read, then "Ouvrir" answers it.
inline void choose_file(GtkWidget* chooser, const std::string& file) {
  struct Job {
    GtkWidget* chooser;
    std::string file;
  };
  gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(chooser), file.c_str());
  g_timeout_add(
      20,
      [](gpointer data) -> gboolean {
        auto* job = static_cast<Job*>(data);
        gchar* selected = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(job->chooser));
        const bool chosen = selected && job->file == selected;
        g_free(selected);
        if (!chosen) return G_SOURCE_CONTINUE;
        gtk_dialog_response(GTK_DIALOG(job->chooser), GTK_RESPONSE_ACCEPT);
        delete job;
        return G_SOURCE_REMOVE;
      },
      new Job{chooser, file});
}

// The texts of the labels shown in `widget` and inside it, the toolkit's
// own parts (buttons, column headers, popovers, the places of a file
// chooser) included.
inline std::set<std::string> shown_texts(GtkWidget* widget) {
  std::set<std::string> texts;
  std::function<void(GtkWidget*)> visit = [&](GtkWidget* w) {
    if (!gtk_widget_get_mapped(w)) return;
    if (GTK_IS_LABEL(w)) texts.insert(gtk_label_get_text(GTK_LABEL(w)));
    if (GTK_IS_CONTAINER(w))
      gtk_container_forall(GTK_CONTAINER(w), [](GtkWidget* child, gpointer v) {
        (*static_cast<std::function<void(GtkWidget*)>*>(v))(child);
      }, &visit);
  };
  visit(widget);
  return texts;
}

}  // namespace e2e::widgets
