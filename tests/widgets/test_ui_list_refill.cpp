// Refilling a list with its model detached and unsorted: what the view and
// the store are while the rows go in, and the sort they have afterwards.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <vector>

#include "support/model_rows.h"
#include "widgets/ui-list-refill.h"
#include "widgets_test_util.h"

namespace {

// Builds a view over a one-column integer store, refills it through a UiListRefill held in an
// inner scope, and checks view and store both inside that scope and after its closing brace, where
// the fill ends. build makes the pair, add writes rows through whichever store the fill exposes,
// and sort_of and values read the outcome back. The store pointer in Built is borrowed, so a test
// must release the view only after its last check. The final test needs no fill and exercises
// ui_list_resort alone.
class ListRefillTest : public GtkWalletTest {};

constexpr int kValueSort = 7;  // a sort id with a function of its own, as the lists have

// Compares in ascending terms only; GTK turns the result round for a descending sort, so one
// function serves both orders.
gint value_compare(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer) {
  gint x = 0, y = 0;
  gtk_tree_model_get(model, a, 0, &x, -1);
  gtk_tree_model_get(model, b, 0, &y, -1);
  return x < y ? -1 : x > y ? 1 : 0;
}

// Both getters return null when no model is set, which is how the tests see that the view is
// detached.
GtkTreeModel *view_model(GtkWidget *view) {
  return GTK_IS_COMBO_BOX(view) ? gtk_combo_box_get_model(GTK_COMBO_BOX(view))
                                : gtk_tree_view_get_model(GTK_TREE_VIEW(view));
}

std::vector<int> values(GtkTreeModel *model) { return model_row_ints(model, 0); }

// Reads the id, not the call's return value: for an unsorted store GTK returns FALSE but still
// writes the unsorted id, which the tests compare against.
std::pair<gint, GtkSortType> sort_of(GtkTreeSortable *sortable) {
  gint id = 0;
  GtkSortType order = GTK_SORT_ASCENDING;
  gtk_tree_sortable_get_sort_column_id(sortable, &id, &order);
  return {id, order};
}

// A null list_store() means the fill is over a tree store. Position -1 appends, so without a sort
// the rows keep the order of the calls.
void add(const UiListRefill &fill, int v) {
  if (GtkListStore *list = fill.list_store())
    gtk_list_store_insert_with_values(list, nullptr, -1, 0, v, -1);
  else
    gtk_tree_store_insert_with_values(fill.tree_store(), nullptr, nullptr, -1, 0, v, -1);
}

// The view and the store each kind of list is made of.
struct Kind {
  const char *name;
  bool tree, combo, filter;
};

struct Built {
  GtkWidget *view;
  GtkTreeSortable *store;  // borrowed from the view's model
};

Built build(const Kind &k) {
  GtkTreeModel *store = k.tree ? GTK_TREE_MODEL(gtk_tree_store_new(1, G_TYPE_INT))
                               : GTK_TREE_MODEL(gtk_list_store_new(1, G_TYPE_INT));
  // Registers the function without selecting it, so a built store stays unsorted until a test
  // picks kValueSort.
  gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(store), kValueSort, value_compare, nullptr, nullptr);
  // The extra reference in the plain case gives both branches a model reference to drop below.
  // After that the view keeps the model, and a filter its store, alive.
  GtkTreeModel *model = k.filter ? gtk_tree_model_filter_new(store, nullptr) : GTK_TREE_MODEL(g_object_ref(store));
  GtkWidget *view = owned(k.combo ? gtk_combo_box_new_with_model(model) : gtk_tree_view_new_with_model(model));
  g_object_unref(model);
  g_object_unref(store);
  return {view, GTK_TREE_SORTABLE(store)};
}

// Tests that need only one kind take kKinds[0], so the plain list store in a tree view has to stay
// first.
const Kind kKinds[] = {
    {"list store in a tree view", false, false, false},
    {"tree store in a tree view", true, false, false},
    {"list store in a combo box", false, true, false},
    {"list store under a filter model", false, false, true},
};

}  // namespace

TEST_F(ListRefillTest, RowsGoInDetachedAndUnsortedAndComeOutInTheChosenOrder) {
  for (const Kind &k : kKinds) {
    SCOPED_TRACE(k.name);
    Built b = build(k);
    GtkTreeModel *model = view_model(b.view);
    gtk_tree_sortable_set_sort_column_id(b.store, kValueSort, GTK_SORT_DESCENDING);
    {
      UiListRefill fill(b.view);
      add(fill, 9);  // cleared by the fill
    }
    {
      UiListRefill fill(b.view);
      EXPECT_EQ(fill.model(), model);
      EXPECT_EQ(view_model(b.view), nullptr);
      EXPECT_EQ(sort_of(b.store).first, GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID);
      for (int v : {3, 1, 4, 5, 2}) add(fill, v);
      // Read from the store, as the view has no model now. The 9 from the earlier fill is gone.
      EXPECT_EQ(values(GTK_TREE_MODEL(b.store)), (std::vector<int>{3, 1, 4, 5, 2}));
    }
    EXPECT_EQ(view_model(b.view), model);
    EXPECT_EQ(sort_of(b.store), std::make_pair(kValueSort, GTK_SORT_DESCENDING));
    EXPECT_EQ(values(model), (std::vector<int>{5, 4, 3, 2, 1}));
    g_object_unref(b.view);
  }
}

TEST_F(ListRefillTest, TheSortAtTheEndIsTheOneTheFillChose) {
  struct Case {
    const char *name;
    bool at_end, during;  // sort_at_end(value, ascending); a sort set while filling
    std::pair<gint, GtkSortType> sort;
    std::vector<int> rows;
  };
  const Case cases[] = {
      {"the one it had", false, false, {kValueSort, GTK_SORT_DESCENDING}, {3, 2, 1}},
      {"one given for the end", true, false, {kValueSort, GTK_SORT_ASCENDING}, {1, 2, 3}},
      {"one set while filling", false, true, {0, GTK_SORT_ASCENDING}, {1, 2, 3}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Built b = build(kKinds[0]);
    gtk_tree_sortable_set_sort_column_id(b.store, kValueSort, GTK_SORT_DESCENDING);
    {
      UiListRefill fill(b.view);
      for (int v : {2, 3, 1}) add(fill, v);
      if (c.at_end) fill.sort_at_end(kValueSort, GTK_SORT_ASCENDING);
      // Id 0 is column 0 with the store's built-in integer comparison; the end of the fill must
      // not put the earlier descending sort back over it.
      if (c.during) gtk_tree_sortable_set_sort_column_id(b.store, 0, GTK_SORT_ASCENDING);
    }
    EXPECT_EQ(sort_of(b.store), c.sort);
    EXPECT_EQ(values(view_model(b.view)), c.rows);
    g_object_unref(b.view);
  }
}

TEST_F(ListRefillTest, AnUnsortedListStaysUnsortedAndKeepsItsRowsWhenNotCleared) {
  Built b = build(kKinds[0]);
  {
    UiListRefill fill(b.view);
    for (int v : {2, 3}) add(fill, v);
  }
  {
    // The two rows stay and 1 lands last; a sort by value would give 1, 2, 3 or 3, 2, 1 instead.
    UiListRefill fill(b.view, false);
    add(fill, 1);
  }
  EXPECT_EQ(sort_of(b.store).first, GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID);
  EXPECT_EQ(values(view_model(b.view)), (std::vector<int>{2, 3, 1}));
  g_object_unref(b.view);
}

TEST_F(ListRefillTest, LeftAttachedTheModelStaysOnTheViewWithItsSortOff) {
  Built b = build(kKinds[0]);
  GtkTreeModel *model = view_model(b.view);
  gtk_tree_sortable_set_sort_column_id(b.store, kValueSort, GTK_SORT_ASCENDING);
  {
    UiListRefill fill(b.view, true, false);
    EXPECT_EQ(view_model(b.view), model);
    EXPECT_EQ(sort_of(b.store).first, GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID);
    for (int v : {2, 3, 1}) add(fill, v);
  }
  EXPECT_EQ(view_model(b.view), model);
  EXPECT_EQ(sort_of(b.store), std::make_pair(kValueSort, GTK_SORT_ASCENDING));
  EXPECT_EQ(values(model), (std::vector<int>{1, 2, 3}));
  g_object_unref(b.view);
}

TEST_F(ListRefillTest, ResortPutsRowsWhoseRecordsChangedBackInOrder) {
  // Rows hold an index into records the store does not see change.
  static std::vector<int> records;
  // Assigned apart from the definition, since the static keeps its value if the test runs again in
  // one process.
  records = {30, 10, 20};
  GtkListStore *store = gtk_list_store_new(1, G_TYPE_INT);
  auto by_record = +[](GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer) {
    gint x = 0, y = 0;
    gtk_tree_model_get(model, a, 0, &x, -1);
    gtk_tree_model_get(model, b, 0, &y, -1);
    return records[static_cast<size_t>(x)] - records[static_cast<size_t>(y)];
  };
  gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(store), kValueSort, by_record, nullptr, nullptr);
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), kValueSort, GTK_SORT_DESCENDING);
  for (int i : {0, 1, 2}) gtk_list_store_insert_with_values(store, nullptr, -1, 0, i, -1);
  // Descending records 30, 20, 10 belong to rows 0, 2, 1.
  EXPECT_EQ(values(GTK_TREE_MODEL(store)), (std::vector<int>{0, 2, 1}));
  records = {5, 10, 20};
  // The rows still stand as 0, 2, 1 here. Selecting the same id and order again would not move
  // them, as GTK returns early when neither changes.
  ui_list_resort(GTK_TREE_SORTABLE(store));
  EXPECT_EQ(values(GTK_TREE_MODEL(store)), (std::vector<int>{2, 1, 0}));
  EXPECT_EQ(sort_of(GTK_TREE_SORTABLE(store)), std::make_pair(kValueSort, GTK_SORT_DESCENDING));
  g_object_unref(store);
}
