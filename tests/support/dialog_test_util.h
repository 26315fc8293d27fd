// Reading dialogs in tests: the label and style of the button of a response,
// the buttons in their order, and widgets found by type.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

inline GtkWidget *dialog_button(GtkDialog *dialog, int response) {
  return gtk_dialog_get_widget_for_response(dialog, response);
}

inline std::string dialog_button_label(GtkDialog *dialog, int response) {
  GtkWidget *b = dialog_button(dialog, response);
  if (!b || !GTK_IS_BUTTON(b)) return "<none>";
  const char *l = gtk_button_get_label(GTK_BUTTON(b));
  return l ? l : "";
}

inline bool dialog_button_has_class(GtkDialog *dialog, int response, const char *name) {
  GtkWidget *b = dialog_button(dialog, response);
  return b && gtk_style_context_has_class(gtk_widget_get_style_context(b), name);
}

inline void widgets_of_type(GtkWidget *root, GType type, std::vector<GtkWidget *> &out) {
  if (G_TYPE_CHECK_INSTANCE_TYPE(root, type)) out.push_back(root);
  if (GTK_IS_CONTAINER(root)) {
    GList *children = gtk_container_get_children(GTK_CONTAINER(root));
    for (GList *l = children; l; l = l->next) widgets_of_type(GTK_WIDGET(l->data), type, out);
    g_list_free(children);
  }
}

inline std::vector<GtkWidget *> widgets_of_type(GtkWidget *root, GType type) {
  std::vector<GtkWidget *> out;
  widgets_of_type(root, type, out);
  return out;
}

// The responses of the dialog's buttons in their order.
inline std::vector<int> dialog_responses(GtkDialog *dialog) {
  std::vector<int> out;
  for (GtkWidget *b : widgets_of_type(GTK_WIDGET(dialog), GTK_TYPE_BUTTON)) {
    int r = gtk_dialog_get_response_for_widget(dialog, b);
    if (r != GTK_RESPONSE_NONE) out.push_back(r);
  }
  return out;
}

// The texts of one column of a model's top-level rows.
inline std::vector<std::string> model_texts(GtkTreeModel *model, int column) {
  std::vector<std::string> out;
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    gchar *text = nullptr;
    gtk_tree_model_get(model, &iter, column, &text, -1);
    out.emplace_back(text ? text : "");
    g_free(text);
  }
  return out;
}

// The texts of every label below root, in tree order.
inline std::vector<std::string> label_texts(GtkWidget *root) {
  std::vector<std::string> out;
  for (GtkWidget *w : widgets_of_type(root, GTK_TYPE_LABEL)) out.push_back(gtk_label_get_text(GTK_LABEL(w)));
  return out;
}

// The first label below root whose text is exactly text.
inline GtkWidget *label_with_text(GtkWidget *root, const std::string &text) {
  for (GtkWidget *w : widgets_of_type(root, GTK_TYPE_LABEL))
    if (text == gtk_label_get_text(GTK_LABEL(w))) return w;
  return nullptr;
}

// Points a file chooser at a folder and types a name there. The chooser
// changes folder asynchronously: the main loop runs until it has.
inline void filechooser_choose(GtkDialog *dialog, const std::string &folder, const std::string &name) {
  GtkFileChooser *fc = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_current_folder(fc, folder.c_str());
  const gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  for (;;) {
    gchar *current = gtk_file_chooser_get_current_folder(fc);
    const bool there = current && folder == current;
    g_free(current);
    if (there || g_get_monotonic_time() > end) break;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  if (gtk_file_chooser_get_action(fc) == GTK_FILE_CHOOSER_ACTION_SAVE)
    gtk_file_chooser_set_current_name(fc, name.c_str());
  else
    gtk_file_chooser_set_filename(fc, (folder + "/" + name).c_str());
  // The folder's listing arrives later still: let it land while the chooser
  // lives.
  const gint64 settle = g_get_monotonic_time() + G_USEC_PER_SEC / 5;
  while (g_get_monotonic_time() < settle) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
}
