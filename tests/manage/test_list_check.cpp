// The account, category, payee and tag list views: what they list, ticks and
// quick selection, copying ticks into a filter, sorting and status cells.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/category.h"
#include "core/filter.h"
#include "manage/list-check.h"
#include "widgets/widgets_test_util.h"

namespace {

// Fills the category, account, payee and tag list views from a small wallet and checks what their
// models and cells hold. The fixture's helpers read a view in two ways: rows flattens the model
// into Row values that can be compared as a list, and cell_text asks a column's renderer what it
// would draw. Ticks go in through the renderer's own signal or by record key, and come out through
// the model or a filter. A view has to be populated before it is read, and populating it again
// replaces its rows.
struct Row {
  std::string name;
  bool checked;
  int depth;
  bool operator==(const Row &o) const { return name == o.name && checked == o.checked && depth == o.depth; }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Row.
// Without it a failed comparison would print the raw bytes of the struct.
void PrintTo(const Row &r, std::ostream *os) { *os << "{" << r.name << "," << r.checked << "," << r.depth << "}"; }

// Sets up the category tree the tests share. Accounts, payees and tags are added by the tests that
// need them.
class ListCheckTest : public GtkWalletTest {
 protected:
  void SetUp() override {
    // The third argument of put_category is the parent's key, so Groceries and Restaurant sit
    // under Food, and Fuel under Car. Sorted by name the roots become Car, Food, Salary, which the
    // row paths in the tests rely on.
    food = put_category(1, "Food");
    groceries = put_category(2, "Groceries", 1);
    restaurant = put_category(3, "Restaurant", 1);
    salary = put_category(4, "Salary");
    category_type_set(salary, true, true);
    car = put_category(5, "Car");
    fuel = put_category(6, "Fuel", 5);
  }

  // Every row of a view (name, tick, depth), roots followed by their children.
  template <class T>
  static std::vector<Row> rows(GtkWidget *view) {
    // T must be the record type the view stores, because the pointer is cast without a check. Two
    // levels are walked, which is enough for categories with one level of children; a deeper row
    // would be missed.
    std::vector<Row> out;
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
    auto add = [&](GtkTreeIter *iter, int depth) {
      gboolean on = FALSE;
      gpointer rec = nullptr;
      // The pointer column hands out the record's address itself, so there is nothing to free.
      gtk_tree_model_get(model, iter, LST_CHK_TOGGLE, &on, LST_CHK_DATAS, &rec, -1);
      // This takes the record's own name, not the text drawn in the cell: the row for "no
      // category" appears here as an empty name.
      out.push_back({static_cast<T *>(rec)->name, on != FALSE, depth});
    };
    GtkTreeIter iter, child;
    for (bool ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
      add(&iter, 0);
      // For a row without children this returns false at once, so flat lists such as accounts give
      // rows of depth 0.
      for (bool c = gtk_tree_model_iter_children(model, &child, &iter); c; c = gtk_tree_model_iter_next(model, &child))
        add(&child, 1);
    }
    return out;
  }

  static std::vector<std::string> names(const std::vector<Row> &rows) {
    std::vector<std::string> out;
    for (const Row &r : rows) out.push_back(r.name);
    return out;
  }

  // Clicks the tick box of the row at the path.
  static void toggle(GtkWidget *view, const char *path) {
    // The view keeps its tick renderer as object data under this key. Emitting the signal runs the
    // same handler as a mouse click, without needing a window on screen. Paths count from 0, so
    // "2:1" is the second child of the third root.
    auto *cell = static_cast<GtkCellRendererToggle *>(g_object_get_data(G_OBJECT(view), LST_CHK_TOGGLE_DATA));
    g_signal_emit_by_name(cell, "toggled", path);
  }

  // The text a column's first cell shows for the row at the path.
  static std::string cell_text(GtkWidget *view, int column, const char *path) {
    GtkTreeViewColumn *col = gtk_tree_view_get_column(GTK_TREE_VIEW(view), column);
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
    GtkTreeIter iter;
    // A wrong path gives a marker text, so it can't be mistaken for a cell that is rightly blank.
    if (!gtk_tree_model_get_iter_from_string(model, &iter, path)) return "<no row>";
    // Renderers hold the values of one row at a time. This call loads the wanted row into them;
    // without it the text read below would belong to whichever row was loaded last.
    gtk_tree_view_column_cell_set_cell_data(col, model, &iter, FALSE, FALSE);
    g_autoptr(GList) cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(col));
    g_autofree gchar *text = nullptr;
    // g_object_get returns a copy of the string, which is why it is freed automatically, while the
    // list above frees its links and not the renderers.
    g_object_get(cells->data, "text", &text, nullptr);
    return text ? text : "";
  }

  Category *food, *groceries, *restaurant, *salary, *car, *fuel;
};

using Names = std::vector<std::string>;

// The search ignores letter case and matches inside a name: "ST" finds Restaurant and brings its
// parent Food along. It doesn't work downwards, so "car" lists Car without Fuel. A single letter
// counts as no search, and a real search also drops the unnamed row.
TEST_F(ListCheckTest, CategorySearchNeedsTwoBytesAndKeepsParentsOfMatches) {
  GtkWidget *view = owned(ui_cat_listview_new(true, false));
  struct Case {
    const char *search;
    Names shown;
  } cases[] = {
      {nullptr, {"", "Car", "Fuel", "Food", "Groceries", "Restaurant", "Salary"}},
      {"r", {"", "Car", "Fuel", "Food", "Groceries", "Restaurant", "Salary"}},
      {"ST", {"Food", "Restaurant"}},
      {"ro", {"Food", "Groceries"}},
      {"car", {"Car"}},
  };
  for (const Case &c : cases) {
    ui_cat_listview_populate(view, 0, c.search, false);
    EXPECT_EQ(names(rows<Category>(view)), c.shown) << (c.search ? c.search : "(none)");
  }
  // Destroying comes before the unref because the pointer may no longer be valid once the test's
  // own reference is gone.
  gtk_widget_destroy(view);
  g_object_unref(view);
}

// Type 1 lists expense categories and type 2 income. A mixed parent brings its children of both
// types, so Fuel shows up in the income list beside Refund.
TEST_F(ListCheckTest, CategoryTypeFilterHiddenParentsAndMixedParents) {
  GtkWidget *view = owned(ui_cat_listview_new(true, false));
  // Car gets an income subcategory: a mixed parent listed under both types.
  Category *refund = put_category(7, "Refund", 5);
  category_type_set(refund, true, false);
  // The flag was not set by the test: giving the child the other type marks its parent. The lists
  // below depend on it, hence the assertion.
  ASSERT_TRUE(car->flags & CAT_MIXED);

  ui_cat_listview_populate(view, 2, nullptr, false);
  EXPECT_EQ(names(rows<Category>(view)), (Names{"", "Car", "Fuel", "Refund", "Salary"}));
  ui_cat_listview_populate(view, 1, nullptr, false);
  EXPECT_EQ(names(rows<Category>(view)), (Names{"", "Car", "Fuel", "Refund", "Food", "Groceries", "Restaurant"}));

  // Only Food gets the flag, yet Groceries and Restaurant leave the list with it.
  food->flags |= CAT_HIDDEN;
  ui_cat_listview_populate(view, 1, nullptr, false);
  EXPECT_EQ(names(rows<Category>(view)), (Names{"", "Car", "Fuel", "Refund"}));
  ui_cat_listview_populate(view, 1, nullptr, true);
  // With hidden ones included, the four rows above are joined by Food and its two children: 4 + 3
  // = 7.
  EXPECT_EQ(names(rows<Category>(view)).size(), 7u);
  gtk_widget_destroy(view);
  g_object_unref(view);
}

TEST_F(ListCheckTest, TickingAParentTicksItsChildrenAndQuickSelectTreatsEachRow) {
  GtkWidget *view = owned(ui_cat_listview_new(true, false));
  ui_cat_listview_populate(view, 1, nullptr, false);
  // Rows: "" 0, Car 1 (Fuel 1:0), Food 2 (Groceries 2:0, Restaurant 2:1)
  toggle(view, "2");
  // The first click ticks Food, Groceries and Restaurant. This one clears Restaurant alone and
  // leaves the parent ticked, so a child's tick doesn't spread upwards.
  toggle(view, "2:1");
  EXPECT_EQ(rows<Category>(view), (std::vector<Row>{{"", false, 0},
                                                    {"Car", false, 0},
                                                    {"Fuel", false, 1},
                                                    {"Food", true, 0},
                                                    {"Groceries", true, 1},
                                                    {"Restaurant", false, 1}}));
  // Inverting must flip rows one by one. If Food passed its new state on to its children,
  // Restaurant would not end up ticked while Food is clear.
  ui_cat_listview_quick_select(view, "inv");
  EXPECT_EQ(rows<Category>(view), (std::vector<Row>{{"", true, 0},
                                                    {"Car", true, 0},
                                                    {"Fuel", true, 1},
                                                    {"Food", false, 0},
                                                    {"Groceries", false, 1},
                                                    {"Restaurant", true, 1}}));
  ui_cat_listview_quick_select(view, "bogus");
  // An unknown command must change nothing. The first row is still ticked from the inversion,
  // which "non" or a second "inv" would have cleared.
  EXPECT_TRUE(rows<Category>(view)[0].checked);
  ui_cat_listview_quick_select(view, "non");
  for (const Row &r : rows<Category>(view)) EXPECT_FALSE(r.checked) << r.name;
  ui_cat_listview_quick_select(view, "all");
  for (const Row &r : rows<Category>(view)) EXPECT_TRUE(r.checked) << r.name;
  gtk_widget_destroy(view);
  g_object_unref(view);
}

// The return value is the number of selections that differ from what the filter held, so copying
// the same ticks a second time gives 0.
TEST_F(ListCheckTest, TicksCopiedIntoTheFilterCountOnlyChanges) {
  std::unique_ptr<Filter> owner = filter_new();
  // The filter stays owned by the smart pointer; this is a plain pointer for the calls below.
  Filter *flt = owner.get();
  GtkWidget *view = owned(ui_cat_listview_new(true, false));
  ui_cat_listview_populate(view, 0, nullptr, false);
  EXPECT_EQ(ui_cat_listview_toggle_to_filter(view, flt), 0);  // nothing ticked, nothing selected
  toggle(view, "2");                                          // Food and its two subcategories
  EXPECT_EQ(ui_cat_listview_toggle_to_filter(view, flt), 3);
  EXPECT_EQ(ui_cat_listview_toggle_to_filter(view, flt), 0);
  EXPECT_EQ(filter_cat_selection_get(flt, groceries->key), 1);
  // Path 1:0 is Fuel. A child's tick leaves its parent Car alone, so one change is counted.
  toggle(view, "1:0");
  EXPECT_EQ(ui_cat_listview_toggle_to_filter(view, flt), 1);
  // Rows left out by the search keep their selection.
  ui_cat_listview_populate(view, 0, "car", false);
  EXPECT_EQ(ui_cat_listview_toggle_to_filter(view, flt), 0);
  // Food is not in the list after the search for "car", so its earlier selection must not be read
  // as unticked.
  EXPECT_EQ(filter_cat_selection_get(flt, food->key), 1);

  Account *a = add_account("Checking");
  Account *b = add_account("Savings");
  GtkWidget *accounts = owned(ui_acc_listview_new(true));
  ui_acc_listview_populate(accounts, 0, nullptr, false);
  // No account has this key, so nothing is ticked and the copy below finds no change.
  ui_acc_listview_toggle_key(accounts, 999);
  EXPECT_EQ(ui_acc_listview_toggle_to_filter(accounts, flt), 0);
  ui_acc_listview_toggle_key(accounts, b->key);
  // The second call with the same key must not undo the first: the row stays ticked and one change
  // is counted. Unlike a click on the tick box, this call sets the tick.
  ui_acc_listview_toggle_key(accounts, b->key);
  EXPECT_EQ(ui_acc_listview_toggle_to_filter(accounts, flt), 1);
  EXPECT_EQ(filter_acc_selection_get(flt, a->key), 0);
  EXPECT_EQ(filter_acc_selection_get(flt, b->key), 1);
  for (GtkWidget *v : {view, accounts}) {
    gtk_widget_destroy(v);
    g_object_unref(v);
  }
}

TEST_F(ListCheckTest, AccountListByPositionWithSearchClosedAndReportRules) {
  // The accounts are added out of alphabetical order, so the first expectation can tell position
  // order from name order.
  add_account("Savings");
  add_account("Checking", ACC_CLOSED);
  add_account("Cash", ACC_NOREPORT | ACC_NOBUDGET);
  GtkWidget *view = owned(ui_acc_listview_new(false));
  ui_acc_listview_populate(view, 0, nullptr, false);
  EXPECT_EQ(names(rows<Account>(view)), (Names{"Savings", "Checking", "Cash"}));
  // This combination leaves out both the closed Checking and the flagged Cash, which the plain
  // list above still shows.
  ui_acc_listview_populate(view, 1, nullptr, true);
  EXPECT_EQ(names(rows<Account>(view)), (Names{"Savings"}));
  ui_acc_listview_populate(view, 0, "CH", false);
  EXPECT_EQ(names(rows<Account>(view)), (Names{"Checking"}));

  // The status column: closed icon and budget icon, both may show.
  ui_acc_listview_populate(view, 0, nullptr, false);
  GtkTreeViewColumn *status = gtk_tree_view_get_column(GTK_TREE_VIEW(view), 0);
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  g_autoptr(GList) cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(status));
  // The loop below follows the list to its second link, so a missing renderer has to stop the test
  // here.
  ASSERT_EQ(g_list_length(cells), 2u);
  struct Want {
    const char *path, *closed, *budget;
  } wants[] = {{"0", "", "jv-item-budget"}, {"1", "jv-item-closed", "jv-item-budget"}, {"2", "", ""}};
  for (const Want &w : wants) {
    GtkTreeIter iter;
    ASSERT_TRUE(gtk_tree_model_get_iter_from_string(model, &iter, w.path));
    // The same two renderers serve all three rows. The last row expects both icons blank, so the
    // closed icon set for the row before has to be cleared again when this one is loaded.
    gtk_tree_view_column_cell_set_cell_data(status, model, &iter, FALSE, FALSE);
    g_autofree gchar *closed = nullptr;
    g_autofree gchar *budget = nullptr;
    g_object_get(cells->data, "icon-name", &closed, nullptr);
    g_object_get(cells->next->data, "icon-name", &budget, nullptr);
    EXPECT_STREQ(closed ? closed : "", w.closed) << w.path;
    EXPECT_STREQ(budget ? budget : "", w.budget) << w.path;
  }
  // Path "1" is the second account and the column shows its position, counted from 1.
  EXPECT_EQ(cell_text(view, 1, "1"), "2");
  gtk_widget_destroy(view);
  g_object_unref(view);
}

TEST_F(ListCheckTest, UsageColumnsSortByEveryUseAndShowOwnCounts) {
  Payee *few = add_payee("Few");
  Payee *many = add_payee("Many");
  few->nb_use_txn = 2;
  // nb_use_all includes the transactions, so the second count column shows the difference, 7 - 2 =
  // 5.
  few->nb_use_all = 7;  // 2 transactions, 5 other uses
  many->nb_use_txn = 4;
  many->nb_use_all = 4;
  GtkWidget *view = owned(ui_pay_listview_new(false, true));
  ui_pay_listview_populate(view, nullptr, false);
  GtkTreeSortable *sortable = GTK_TREE_SORTABLE(gtk_tree_view_get_model(GTK_TREE_VIEW(view)));
  gtk_tree_sortable_set_sort_column_id(sortable, LST_PAY_SORT_USETXN, GTK_SORT_ASCENDING);
  // Sorting goes by total use, 4 for Many before 7 for Few. By transactions alone the order would
  // be reversed, 2 before 4.
  EXPECT_EQ(names(rows<Payee>(view)), (Names{"", "Many", "Few"}));
  // Back to name order, so that path "1" is Few and path "2" is Many in the checks below.
  gtk_tree_sortable_set_sort_column_id(sortable, LST_PAY_SORT_NAME, GTK_SORT_ASCENDING);
  // Columns: status, # txn, # cfg, Payee, ...
  EXPECT_EQ(cell_text(view, 1, "1"), "2");
  EXPECT_EQ(cell_text(view, 2, "1"), "5");
  // Many has 4 - 4 = 0 other uses, and a zero is shown as blank.
  EXPECT_EQ(cell_text(view, 2, "2"), "");
  // The count columns start hidden, but their renderers can still be loaded and read.
  EXPECT_FALSE(gtk_tree_view_column_get_visible(gtk_tree_view_get_column(GTK_TREE_VIEW(view), 1)));
  EXPECT_EQ(cell_text(view, 3, "0"), "(no payee)");

  // A parent's totals include its children: 5 transactions, of which 2 are Food's own and 3 come
  // from Groceries. The own count follows in brackets when it differs. Other uses are 6 - 5 = 1 in
  // total and 3 - 2 = 1 of its own, so that cell shows a plain "1".
  food->nb_use_txn = 5;
  food->nb_use_txn_own = 2;
  food->nb_use_all = 6;
  food->nb_use_all_own = 3;
  groceries->nb_use_txn = groceries->nb_use_txn_own = 3;
  GtkWidget *cats = owned(ui_cat_listview_new(false, true));
  ui_cat_listview_populate(cats, 0, nullptr, false);
  // "" 0, Car 1, Food 2
  EXPECT_EQ(cell_text(cats, 1, "2"), "5 (2)");
  EXPECT_EQ(cell_text(cats, 2, "2"), "1");
  EXPECT_EQ(cell_text(cats, 1, "2:0"), "3");
  for (GtkWidget *v : {view, cats}) {
    gtk_widget_destroy(v);
    g_object_unref(v);
  }
}

TEST_F(ListCheckTest, RowsAddedSelectedAndRemovedWithTheirChildren) {
  GtkWidget *view = owned(ui_cat_listview_new(false, false));
  ui_cat_listview_populate(view, 0, nullptr, false);
  GtkTreeIter parent;
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  ASSERT_TRUE(gtk_tree_model_get_iter_from_string(model, &parent, "1"));  // Car
  Category *wash = put_category(8, "Wash", car->key);
  // The parent's position puts the new row beneath Car, and adding it also selects it.
  ui_cat_listview_add(view, wash, &parent);
  EXPECT_EQ(ui_cat_listview_get_selected(view), wash);
  GtkTreeIter top;
  // Besides returning the parent's record, this fills in the position of its row, which is used
  // below to select Car.
  EXPECT_EQ(ui_cat_listview_get_selected_parent(view, &top), car);
  ui_cat_listview_add(view, category_get(0), nullptr);  // no name: not added
  // The refused row must not disturb the selection either.
  EXPECT_EQ(ui_cat_listview_get_selected(view), wash);

  gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &top);
  // Removing Car takes Fuel and the new Wash out of the list with it.
  ui_cat_listview_remove_selected(view);
  EXPECT_EQ(names(rows<Category>(view)), (Names{"", "Food", "Groceries", "Restaurant", "Salary"}));

  Tag *tag = put_tag(1, "home");
  GtkWidget *tags = owned(ui_tag_listview_new(false, false));
  ui_tag_listview_populate(tags, 0);
  EXPECT_EQ(names(rows<Tag>(tags)), (Names{"", "home"}));
  EXPECT_EQ(cell_text(tags, 0, "0"), "(no tag)");
  // No tag has been selected yet, which is reported as key 0.
  EXPECT_EQ(ui_tag_listview_get_selected_key(tags), 0u);
  Tag *more = put_tag(2, "away");
  ui_tag_listview_add(tags, more);
  EXPECT_EQ(ui_tag_listview_get_selected_key(tags), more->key);
  // Adding the second tag selected it, so this removes that one and leaves "home" in place.
  ui_tag_listview_remove_selected(tags);
  EXPECT_EQ(names(rows<Tag>(tags)), (Names{"", "home"}));
  (void)tag;
  for (GtkWidget *v : {view, tags}) {
    gtk_widget_destroy(v);
    g_object_unref(v);
  }
}

}  // namespace
