// The top-level rows of a tree model, read for assertions.
#pragma once

#include <gtk/gtk.h>

#include <vector>

// The int in `column` of each top-level row, in the model's order.
inline std::vector<int> model_row_ints(GtkTreeModel *model, int column) {
  std::vector<int> out;
  GtkTreeIter it;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &it); ok; ok = gtk_tree_model_iter_next(model, &it)) {
    gint v = 0;
    gtk_tree_model_get(model, &it, column, &v, -1);
    out.push_back(v);
  }
  return out;
}
