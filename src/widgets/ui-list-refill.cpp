/*
 * Brackets a bulk fill of a list: the constructor takes the model off the view and the sort off
 * the store, and the destructor puts both back. The caller appends its rows in between.
 */
#include "widgets/ui-list-refill.h"

namespace {

GtkTreeModel *view_model(GtkWidget *view) {
  if (GTK_IS_TREE_VIEW(view)) return gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  if (GTK_IS_COMBO_BOX(view)) return gtk_combo_box_get_model(GTK_COMBO_BOX(view));
  return nullptr;
}

void view_model_set(GtkWidget *view, GtkTreeModel *model) {
  if (GTK_IS_TREE_VIEW(view))
    gtk_tree_view_set_model(GTK_TREE_VIEW(view), model);
  else
    gtk_combo_box_set_model(GTK_COMBO_BOX(view), model);
}

}  // namespace

UiListRefill::UiListRefill(GtkWidget *view, bool clear, bool detach) : view_(view), detach_(detach) {
  GtkTreeModel *model = view_model(view);
  g_return_if_fail(model != nullptr);
  // This reference keeps the model, and the store under it, alive while the view has none. A view
  // without a model leaves this null, and the destructor then does nothing.
  model_ = GTK_TREE_MODEL(g_object_ref(model));
  if (detach_) view_model_set(view_, nullptr);
  GtkTreeModel *store = GTK_IS_TREE_MODEL_FILTER(model_)
                            ? gtk_tree_model_filter_get_model(GTK_TREE_MODEL_FILTER(model_))
                            : model_;
  if (GTK_IS_TREE_SORTABLE(store)) {
    sortable_ = GTK_TREE_SORTABLE(store);
    gtk_tree_sortable_get_sort_column_id(sortable_, &sort_id_, &order_);
    gtk_tree_sortable_set_sort_column_id(sortable_, GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID, order_);
  }
  if (clear) {
    // Both getters go through sortable_, so clearing has to come after it is set.
    if (GtkListStore *list = list_store()) gtk_list_store_clear(list);
    if (GtkTreeStore *tree = tree_store()) gtk_tree_store_clear(tree);
  }
}

UiListRefill::~UiListRefill() {
  if (!model_) return;
  if (sortable_) {
    gint now = 0;
    GtkSortType order = GTK_SORT_ASCENDING;
    gtk_tree_sortable_get_sort_column_id(sortable_, &now, &order);
    // A sort set on the store during the fill is kept; the saved one returns only if the store is
    // still unsorted.
    if (now == GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID)
      gtk_tree_sortable_set_sort_column_id(sortable_, sort_id_, order_);
  }
  // Attached after the sort, so the view meets the rows in their final order.
  if (detach_) view_model_set(view_, model_);
  g_object_unref(model_);
}

GtkListStore *UiListRefill::list_store() const {
  return sortable_ && GTK_IS_LIST_STORE(sortable_) ? GTK_LIST_STORE(sortable_) : nullptr;
}

GtkTreeStore *UiListRefill::tree_store() const {
  return sortable_ && GTK_IS_TREE_STORE(sortable_) ? GTK_TREE_STORE(sortable_) : nullptr;
}

void UiListRefill::sort_at_end(gint sort_id, GtkSortType order) {
  sort_id_ = sort_id;
  order_ = order;
}

void ui_list_resort(GtkTreeSortable *sortable) {
  g_return_if_fail(GTK_IS_TREE_SORTABLE(sortable));
  gint id = 0;
  GtkSortType order = GTK_SORT_ASCENDING;
  gtk_tree_sortable_get_sort_column_id(sortable, &id, &order);
  // GTK's stores ignore a request for the sort they already have, so the detour through unsorted
  // is what forces the new sort.
  gtk_tree_sortable_set_sort_column_id(sortable, GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID, order);
  gtk_tree_sortable_set_sort_column_id(sortable, id, order);
}
