// The top-level rows of a tree model, read for assertions.
#pragma once

#include <gtk/gtk.h>

#include <vector>

// The value in `column` (an int or a uint column) of each top-level row,
// in the model's order.
template <class T = int>
std::vector<T> model_row_ints(GtkTreeModel *model, int column) {
  std::vector<T> out;
  GtkTreeIter it;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &it); ok; ok = gtk_tree_model_iter_next(model, &it)) {
    T v = 0;
    gtk_tree_model_get(model, &it, column, &v, -1);
    out.push_back(v);
  }
  return out;
}
