// Refilling a list: the model is detached from its view while rows go in,
// so the view neither draws nor measures them one by one, and the store is
// unsorted, so that a row costs one append and the whole list one sort.
#pragma once

#include <gtk/gtk.h>

// While it lives the view (a tree view or a combo box) has no model and the
// store under the view's model (the model itself, or the child of a filter
// model) is unsorted. At its end the store sorts again on the column and
// order it had, unless the fill chose a sort of its own, and the model is
// attached again. `clear` empties a list or tree store first; without
// `detach` the model stays on the view and only the sort is off.
class UiListRefill {
 public:
  explicit UiListRefill(GtkWidget *view, bool clear = true, bool detach = true);
  ~UiListRefill();
  UiListRefill(const UiListRefill &) = delete;
  UiListRefill &operator=(const UiListRefill &) = delete;

  // The view's model, and the store under it when it is a list or tree
  // store (nullptr otherwise).
  GtkTreeModel *model() const { return model_; }
  GtkListStore *list_store() const;
  GtkTreeStore *tree_store() const;

  // The sort the store takes at the end in place of the one it had.
  void sort_at_end(gint sort_id, GtkSortType order);

 private:
  GtkWidget *view_;
  bool detach_;
  GtkTreeModel *model_ = nullptr;
  GtkTreeSortable *sortable_ = nullptr;
  gint sort_id_ = GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID;
  GtkSortType order_ = GTK_SORT_ASCENDING;
};

// Sorts the store again on its own column and order, for rows whose
// records changed behind it: unsorted, then that sort back.
void ui_list_resort(GtkTreeSortable *sortable);
