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
