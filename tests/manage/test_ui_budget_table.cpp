// The budget table dialog: typed amounts and their signs, the cells each
// row shows, the totals, the views, forced monitoring, clearing, the CSV
// commands, the stored size and the change count.
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>

#include <string>

#include "core/category.h"
#include "core/prefs.h"
#include "manage/budget_test_util.h"
#include "manage/manage-services.h"
#include "manage/ui-budget-table.h"
#include "support/dialog_test_util.h"
#include "support/gui_shot_screen.h"
#include "widgets/jvtk-switcher.h"
#include "widgets/ui-dialogs.h"
#include "widgets/widgets_test_util.h"

namespace {

// View columns.
enum : int { COL_ANNUAL = 2, COL_AVERAGE = 3, COL_MONTHLY = 4, COL_JAN = 5 };

// Holds what one cell shows for one row. The defaults describe a hidden cell, and state() returns
// them for a path that does not exist, so a test expecting a hidden cell should use a row known to
// be in the view.
struct CellState {
  bool visible = false;
  bool editable = false;
  std::string text;
};

// Works on the table dialog through rec, which a test must set from open() before it uses the
// helpers. Rows are addressed by paths in the filtered model, which change with the view: a row
// may move or vanish after switch_view(), so look its path up again. Edits are sent as the
// renderers' own signals, and totals are read from the unfiltered store, where they can be found
// in any view.
class BudgetTableTest : public BudgetWalletTest {
 protected:

  BudTabviewDialog *open() {
    dialog = ui_bud_tabview_dialog_new();
    gtk_widget_show_all(dialog);
    gui_shot_settle(dialog);
    return ui_bud_tabview_dialog_get(dialog);
  }

  // The view path of the row with that key (or, for key 0, that label).
  static bool find(GtkTreeModel *model, GtkTreeIter *parent, uint32_t key, const char *label, GtkTreeIter *out) {
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_iter_children(model, &iter, parent); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
      guint k = 0;
      // Declared inside the loop so that each row's label is freed before the next one is fetched.
      g_autofree gchar *l = nullptr;
      gtk_tree_model_get(model, &iter, BUDTV_KEY, &k, BUDTV_LABEL, &l, -1);
      // Group and total rows share key 0 and are told apart by label. The search is depth first,
      // so "Income" gives the group when it is shown and otherwise the total row of the same name.
      if (k == key && (key != 0 || g_strcmp0(l, label) == 0)) {
        *out = iter;
        return true;
      }
      if (find(model, &iter, key, label, out)) return true;
    }
    return false;
  }

  // An empty string means that the current view does not show the row, and the tests use this as
  // their visibility check.
  std::string path_of(uint32_t key, const char *label = nullptr) {
    GtkTreeIter iter;
    if (!find(rec->filter, nullptr, key, label, &iter)) return {};
    g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(rec->filter, &iter);
    return take(gtk_tree_path_to_string(path));
  }
  // Takes over a string allocated by GLib: copies it, frees it and turns null into an empty
  // string.
  static std::string take(gchar *s) {
    std::string out = s ? s : "";
    g_free(s);
    return out;
  }

  GtkCellRenderer *cell(int column, int index) {
    GtkTreeViewColumn *col = gtk_tree_view_get_column(GTK_TREE_VIEW(rec->view), column);
    // The list belongs to the caller but the renderers belong to the column, so freeing the list
    // leaves the returned cell valid.
    g_autoptr(GList) cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(col));
    return GTK_CELL_RENDERER(g_list_nth_data(cells, index));
  }
  // The Monthly column holds the check at index 0 and the amount at index 1; the other columns
  // have their amount first.
  GtkCellRenderer *amount_cell(int column) { return cell(column, column == COL_MONTHLY ? 1 : 0); }

  CellState state(int column, const std::string &path, int index = -1) {
    CellState s;
    GtkTreeIter iter;
    if (!gtk_tree_model_get_iter_from_string(rec->filter, &iter, path.c_str())) return s;
    GtkTreeViewColumn *col = gtk_tree_view_get_column(GTK_TREE_VIEW(rec->view), column);
    // A renderer is shared by all rows of its column and keeps the values of the last one. This
    // call loads it with the wanted row and must come before the properties are read.
    gtk_tree_view_column_cell_set_cell_data(col, rec->filter, &iter, FALSE, FALSE);
    GtkCellRenderer *c = index < 0 ? amount_cell(column) : cell(column, index);
    // GLib writes a gboolean, which is an int, through these pointers, so they cannot point
    // straight at the bool fields.
    gboolean visible = FALSE, editable = FALSE;
    g_autofree gchar *text = nullptr;
    g_object_get(c, "visible", &visible, nullptr);
    // A check renderer has no "editable" or "text" property, so these are asked of text renderers
    // only.
    if (GTK_IS_CELL_RENDERER_TEXT(c)) g_object_get(c, "editable", &editable, "text", &text, nullptr);
    s.visible = visible;
    s.editable = editable;
    s.text = text ? text : "";
    return s;
  }

  // Emits the signal directly, without opening an editor, so the cell's editable state is not
  // consulted. The row must be visible in the current view, or the ASSERT ends the helper without
  // an edit.
  void edit(const Category *cat, int column, const char *text) {
    const std::string path = path_of(cat->key);
    ASSERT_FALSE(path.empty()) << cat->name;
    g_signal_emit_by_name(amount_cell(column), "edited", path.c_str(), text);
  }

  void select(const Category *cat) {
    GtkTreeIter iter;
    ASSERT_TRUE(find(rec->filter, nullptr, cat->key, nullptr, &iter)) << cat->name;
    gtk_tree_selection_select_iter(rec->selection, &iter);
  }

  void switch_view(int index) {
    jvtk_switcher_set_active(JVTK_SWITCHER(rec->switcher), index);
    g_signal_emit_by_name(rec->switcher, "changed");
  }

  // The type is 1 for income, -1 for expense and 0 for the balance. The column must hold a double,
  // because the value is written into one.
  double total_row(int type, int column) {
    GtkTreeIter iter;
    GtkTreeModel *model = GTK_TREE_MODEL(rec->store);
    GtkTreeIter totals = rec->groups[2];
    for (gboolean ok = gtk_tree_model_iter_children(model, &iter, &totals); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
      gint t = 0;
      double v = 0;
      gtk_tree_model_get(model, &iter, BUDTV_TYPE, &t, column, &v, -1);
      if (t == type) return v;
    }
    // No test expects this number, so a missing total row shows up as a failed comparison and not
    // as a plausible 0.
    return -999999;
  }

  BudTabviewDialog *rec = nullptr;
};

TEST_F(BudgetTableTest, TypedSignFollowsTheTextAndTheType) {
  rec = open();
  // The dialog opens with the summary, which hides categories without a budget; edit() would not
  // find their rows there.
  switch_view(BUDTV_VIEW_EXPENSE);
  struct {
    Category *cat;
    const char *text;
    // Unlike in the budget dialog, a typed sign is kept: "+20" stores 20 on an expense and "-20"
    // stores -20 on an income. Text without a sign takes the sign of the category's type.
    double stored;
  } cases[] = {{food, "20", -20},   {food, "+20", 20},   {food, "-20", -20},
               {salary, "20", 20},  {salary, "+20", 20}, {salary, "-20", -20}};
  int n = 0;
  for (auto &c : cases) {
    switch_view(c.cat == salary ? BUDTV_VIEW_INCOME : BUDTV_VIEW_EXPENSE);
    edit(c.cat, COL_MONTHLY, c.text);
    EXPECT_EQ(c.cat->budget[0], c.stored) << c.cat->name << " " << c.text;
    EXPECT_TRUE(c.cat->flags & CAT_BUDGET);
    // Every edit counts, even one that stores the same value again, as "+20" after "20" on Salary
    // does.
    EXPECT_EQ(rec->change, ++n);
  }
  // A month cell writes its own month.
  edit(salary, COL_JAN + 2, "7");
  // January is column 5 and budget[1], so column COL_JAN + 2 is March and lands in budget[3].
  EXPECT_EQ(salary->budget[3], 7);
  ui_bud_tabview_dialog_close(dialog);
  EXPECT_EQ(GLOBALS->changes_count, 7);
}

TEST_F(BudgetTableTest, SameEachMonthCellsAndTotals) {
  salary->budget[0] = 100;
  salary->flags |= CAT_BUDGET;
  // A single month with an amount lets the checks below tell a per-month zero, which stays visible
  // for editing, from a read-only zero.
  for (int m = 1; m <= 12; ++m) fuel->budget[m] = m == 1 ? -30 : 0;
  fuel->flags |= CAT_CUSTOM | CAT_BUDGET;
  rec = open();
  const std::string sal = path_of(salary->key);
  CellState monthly = state(COL_MONTHLY, sal);
  EXPECT_TRUE(monthly.visible && monthly.editable);
  EXPECT_EQ(monthly.text, "100.00");
  for (int m = 0; m < 12; ++m) {
    CellState month = state(COL_JAN + m, sal);
    EXPECT_TRUE(month.visible);
    EXPECT_FALSE(month.editable);
    EXPECT_EQ(month.text, "100.00");
  }
  // In the single-amount mode the year is 100 * 12 = 1200 and the average comes back to 100.
  EXPECT_EQ(state(COL_ANNUAL, sal, 0).text, "1200.00");
  EXPECT_EQ(state(COL_AVERAGE, sal, 0).text, "100.00");
  EXPECT_TRUE(state(COL_MONTHLY, sal, 0).visible);  // the check

  // A per-month row: editable months, a zero month still shown, no Monthly amount.
  const std::string fu = path_of(fuel->key);
  EXPECT_FALSE(state(COL_MONTHLY, fu).visible);
  CellState jan = state(COL_JAN, fu), feb = state(COL_JAN + 1, fu);
  EXPECT_TRUE(jan.editable);
  EXPECT_EQ(jan.text, "-30.00");
  EXPECT_TRUE(feb.visible && feb.editable);
  // The parent row sums its subcategory; a read-only zero is hidden.
  const std::string ca = path_of(car->key);
  EXPECT_EQ(state(COL_ANNUAL, ca, 0).text, "-30.00");
  EXPECT_FALSE(state(COL_JAN, ca).visible);
  // Group rows show nothing; the Monthly check is on category rows only.
  const std::string group = path_of(0, "Income");
  EXPECT_FALSE(state(COL_ANNUAL, group, 0).visible);
  EXPECT_FALSE(state(COL_JAN, group).visible);
  EXPECT_FALSE(state(COL_MONTHLY, group, 0).visible);

  EXPECT_EQ(total_row(1, BUDTV_TOTAL), 1200);
  EXPECT_EQ(total_row(1, BUDTV_BUDGET0 + 5), 100);
  EXPECT_EQ(total_row(-1, BUDTV_TOTAL), -30);
  // The balance adds the signed totals: 100 - 30 = 70 for January and 1200 - 30 = 1170 for the
  // year. The slot for budget[0] stays 0 in this row.
  EXPECT_EQ(total_row(0, BUDTV_BUDGET0 + 1), 70);
  EXPECT_EQ(total_row(0, BUDTV_BUDGET0), 0);
  EXPECT_EQ(total_row(0, BUDTV_TOTAL), 1170);
}

TEST_F(BudgetTableTest, MonthlyCheckSwitchesTheMode) {
  car->budget[0] = -10;
  car->flags |= CAT_BUDGET;
  rec = open();
  g_signal_emit_by_name(cell(COL_MONTHLY, 0), "toggled", path_of(car->key).c_str());
  EXPECT_TRUE(car->flags & CAT_CUSTOM);
  EXPECT_EQ(total_row(-1, BUDTV_TOTAL), 0);  // the months count now, all 0
  g_signal_emit_by_name(cell(COL_MONTHLY, 0), "toggled", path_of(car->key).c_str());
  EXPECT_FALSE(car->flags & CAT_CUSTOM);
  // The single amount survived the trip through the other mode, so the total returns to -10 * 12 =
  // -120. Each toggle counts as one change.
  EXPECT_EQ(total_row(-1, BUDTV_TOTAL), -120);
  EXPECT_EQ(rec->change, 2);
}

TEST_F(BudgetTableTest, ForcedMonitoringCountsAsBudgetUntilCleared) {
  rec = open();
  switch_view(BUDTV_VIEW_EXPENSE);
  EXPECT_FALSE(gtk_widget_get_sensitive(rec->forced));
  select(food);
  EXPECT_TRUE(gtk_widget_get_sensitive(rec->forced));
  EXPECT_TRUE(gtk_widget_get_sensitive(rec->bt_clear));
  // In the table, forcing also sets the budget flag, so both are expected although no amount was
  // entered.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec->forced), TRUE);
  EXPECT_EQ(food->flags & (CAT_FORCED | CAT_BUDGET), CAT_FORCED | CAT_BUDGET);
  // A zero amount does not remove the budget flag while the category is forced.
  edit(food, COL_MONTHLY, "0");
  EXPECT_EQ(food->flags & (CAT_FORCED | CAT_BUDGET), CAT_FORCED | CAT_BUDGET);
  select(food);
  {
    UiDialogScript script;
    script.answer(GTK_RESPONSE_OK);
    gtk_button_clicked(GTK_BUTTON(rec->bt_clear));
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen()[0].primary, "Are you sure you want to clear inputs for 'Food'?");
  }
  // Clearing removes the budget flag but leaves the forced one. The three changes counted are the
  // toggle, the edit to 0 and the clearing.
  EXPECT_EQ(food->flags & (CAT_FORCED | CAT_BUDGET), CAT_FORCED);
  EXPECT_EQ(rec->change, 3);
  // Selecting a group row makes the controls insensitive again.
  GtkTreeIter iter;
  // The first top-level row is a group, which has no category behind it to force or clear.
  ASSERT_TRUE(gtk_tree_model_get_iter_first(rec->filter, &iter));
  gtk_tree_selection_select_iter(rec->selection, &iter);
  EXPECT_FALSE(gtk_widget_get_sensitive(rec->forced));
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(rec->forced)));
}

TEST_F(BudgetTableTest, ViewsShowWhatTheyShould) {
  groceries->budget[0] = -50;
  groceries->flags |= CAT_BUDGET;
  rec = open();
  // Summary: Food only through its subcategory; Car and Salary hidden.
  EXPECT_FALSE(path_of(food->key).empty());
  EXPECT_FALSE(path_of(groceries->key).empty());
  EXPECT_TRUE(path_of(car->key).empty());
  EXPECT_TRUE(path_of(salary->key).empty());
  for (const char *group : {"Income", "Expense", "Totals"}) EXPECT_FALSE(path_of(0, group).empty()) << group;
  // All three groups are shown in the summary, so Totals is third and its path is "2". In the
  // expense view the Income group is gone and Totals moves up to "1".
  EXPECT_EQ(path_of(0, "Totals"), "2");
  switch_view(BUDTV_VIEW_EXPENSE);
  EXPECT_FALSE(path_of(car->key).empty());
  EXPECT_TRUE(path_of(salary->key).empty());
  EXPECT_EQ(path_of(0, "Income"), "1:0");  // the total row under "Totals"
  switch_view(BUDTV_VIEW_INCOME);
  EXPECT_FALSE(path_of(salary->key).empty());
  EXPECT_TRUE(path_of(food->key).empty());
  EXPECT_EQ(gtk_tree_selection_count_selected_rows(rec->selection), 0);
}

TEST_F(BudgetTableTest, CollapseKeepsTheTopLevelRowsVisible) {
  rec = open();
  switch_view(BUDTV_VIEW_EXPENSE);
  gtk_button_clicked(GTK_BUTTON(rec->bt_collapse));
  EXPECT_FALSE(rec->expanded);
  // In the expense view the first row is the Expense group. Collapsing closes the categories but
  // keeps this group open, or the top-level categories would disappear with it.
  g_autoptr(GtkTreePath) group = gtk_tree_path_new_from_string("0");
  g_autoptr(GtkTreePath) food_row = gtk_tree_path_new_from_string(path_of(food->key).c_str());
  EXPECT_TRUE(gtk_tree_view_row_expanded(GTK_TREE_VIEW(rec->view), group));
  EXPECT_FALSE(gtk_tree_view_row_expanded(GTK_TREE_VIEW(rec->view), food_row));
  gtk_button_clicked(GTK_BUTTON(rec->bt_expand));
  EXPECT_TRUE(gtk_tree_view_row_expanded(GTK_TREE_VIEW(rec->view), food_row));
}

TEST_F(BudgetTableTest, ClearAllEmptiesEveryBudget) {
  food->budget[0] = -5;
  fuel->budget[3] = -9;
  fuel->flags |= CAT_CUSTOM | CAT_BUDGET | CAT_FORCED;
  food->flags |= CAT_BUDGET;
  rec = open();
  UiDialogScript script;
  script.answer(GTK_RESPONSE_CANCEL);
  g_action_group_activate_action(G_ACTION_GROUP(rec->actions), "del", nullptr);
  EXPECT_EQ(food->budget[0], -5);
  script.answer(GTK_RESPONSE_OK);
  g_action_group_activate_action(G_ACTION_GROUP(rec->actions), "del", nullptr);
  // The cancelled question is recorded as well, so the last entry is the confirmed one.
  EXPECT_EQ(script.seen().back().primary, "Clear the entire Budget");
  EXPECT_EQ(food->budget[0], 0);
  EXPECT_EQ(fuel->budget[3], 0);
  EXPECT_EQ(food->flags & CAT_BUDGET, 0);
  // Clearing everything empties amounts and budget flags but keeps the mode and the forced flag.
  // It counts as one change for the whole wallet, and the cancelled attempt counts nothing.
  EXPECT_EQ(fuel->flags & (CAT_CUSTOM | CAT_BUDGET | CAT_FORCED), CAT_CUSTOM | CAT_FORCED);
  EXPECT_EQ(rec->change, 1);
  EXPECT_FALSE(path_of(fuel->key).empty());  // refilled and still forced
  EXPECT_EQ(total_row(-1, BUDTV_TOTAL), 0);
}

TEST_F(BudgetTableTest, CsvExportAndImportOverBothTypes) {
  food->budget[0] = -250;
  food->flags |= CAT_BUDGET;
  salary->budget[0] = 900;
  salary->flags |= CAT_BUDGET;
  rec = open();
  {
    UiDialogScript script;
    script.answer(GTK_RESPONSE_ACCEPT, [&](GtkDialog *d) { filechooser_choose(d, tmp_.path, "all"); });
    g_action_group_activate_action(G_ACTION_GROUP(rec->actions), "exp", nullptr);
  }
  // The table writes expenses and incomes into one file, whichever view is shown, while the budget
  // dialog exports just the type in its tree.
  EXPECT_EQ(TempDir::read(tmp_.file("all.csv")), "1;*;Food;-250.00\n1;*;Salary;900.00\n");
  // Here "Car:Fuel" is found although it is given at level 1, a line that the budget dialog's
  // import passes over. "salary" is matched ignoring case.
  tmp_.write("in.csv", "1;*;Car:Fuel;-15\n1;*;salary;1000\n");
  {
    UiDialogScript script;
    script.answer(GTK_RESPONSE_ACCEPT, [&](GtkDialog *d) { filechooser_choose(d, tmp_.path, "in.csv"); });
    g_action_group_activate_action(G_ACTION_GROUP(rec->actions), "imp", nullptr);
    EXPECT_EQ(script.seen().size(), 1u);  // no message
  }
  EXPECT_EQ(fuel->budget[0], -15);
  EXPECT_EQ(salary->budget[0], 1000);
  // Each of the two imported lines counts as a change.
  EXPECT_EQ(rec->change, 2);
  EXPECT_FALSE(path_of(fuel->key).empty());  // the grid was rebuilt
  EXPECT_EQ(total_row(1, BUDTV_TOTAL), 12000);
}

TEST_F(BudgetTableTest, SizeFromThePreferenceStoredOnClose) {
  // The third and fourth values are the width and height used for the new window; the first is x,
  // which the close must leave alone.
  PREFS->DBud = {5, 6, 820, 430, 0};
  rec = open();
  int w = 0, h = 0;
  gtk_window_get_default_size(GTK_WINDOW(dialog), &w, &h);
  EXPECT_EQ(w, 820);
  EXPECT_EQ(h, 430);
  gtk_window_resize(GTK_WINDOW(dialog), 900, 500);
  // The resize takes effect only once events have been handled, and the close stores the size the
  // window has by then.
  gui_shot_settle(dialog);
  ui_bud_tabview_dialog_close(dialog);
  // Compares with the actual size and not with 900 by 500, since a window manager may grant
  // something else.
  gtk_window_get_size(GTK_WINDOW(dialog), &w, &h);
  EXPECT_EQ(PREFS->DBud.w, w);
  EXPECT_EQ(PREFS->DBud.h, h);
  EXPECT_EQ(PREFS->DBud.x, 5);  // position untouched
}

TEST_F(BudgetTableTest, SizeFromTheMainWindowWhenNoneIsStored) {
  // A zero width and height mean that no size is stored, so the main window's height decides.
  PREFS->DBud = {};
  main_window_set(600);  // b = 600 * 1.33 / 1.61803399 = 493
  rec = open();
  EXPECT_EQ(default_size(dialog), std::make_pair(739, 493));
}

TEST_F(BudgetTableTest, SearchMatchesInsideLabelsButNotGroupRows) {
  rec = open();
  switch_view(BUDTV_VIEW_EXPENSE);
  GtkTreeViewSearchEqualFunc equal = gtk_tree_view_get_search_equal_func(GTK_TREE_VIEW(rec->view));
  ASSERT_NE(equal, nullptr);
  auto matches = [&](const std::string &path, const char *key) {
    GtkTreeIter iter;
    EXPECT_TRUE(gtk_tree_model_get_iter_from_string(rec->filter, &iter, path.c_str())) << path;
    // A match is reported as FALSE by GTK's convention, so the result is negated.
    return !equal(rec->filter, BUDTV_LABEL, key, &iter, nullptr);
  };
  EXPECT_TRUE(matches(path_of(groceries->key), "ROCER"));
  EXPECT_TRUE(matches(path_of(food->key), "foo"));
  EXPECT_FALSE(matches(path_of(food->key), "car"));
  // "exp" would match the label "Expense" by its text, so this shows that group rows are left out
  // of the search.
  EXPECT_FALSE(matches(path_of(0, "Expense"), "exp"));
}

TEST_F(BudgetTableTest, ControlFFocusesTheSearch) {
  rec = open();
  // Focus starts on the tree, so finding it in the search field afterwards proves that the
  // shortcut moved it.
  gtk_widget_grab_focus(rec->view);
  EXPECT_TRUE(test_key_press(dialog, GDK_KEY_f, GDK_CONTROL_MASK));
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(dialog)), rec->search);
}

TEST_F(BudgetTableTest, RunAddsTheChangesAndPictures) {
  gui_shot_icons_register();
  food->budget[0] = -250;
  food->flags |= CAT_BUDGET;
  groceries->budget[0] = -120;
  groceries->flags |= CAT_BUDGET;
  car->flags |= CAT_FORCED;
  for (int m = 1; m <= 12; ++m) fuel->budget[m] = -m * 10.0;
  fuel->flags |= CAT_CUSTOM | CAT_BUDGET;
  salary->budget[0] = 2400;
  salary->flags |= CAT_BUDGET;
  PREFS->DBud = {0, 0, 1280, 520, 0};
  UiDialogScript script;
  script.answer(GTK_RESPONSE_ACCEPT, [&](GtkDialog *d) {
    // The helpers work on the member rec, so it has to be set to the running dialog before edit()
    // is called.
    rec = ui_bud_tabview_dialog_get(GTK_WIDGET(d));
    edit(salary, COL_MONTHLY, "2500");
  });
  ui_bud_tabview_manage_dialog();
  EXPECT_EQ(salary->budget[0], 2500);
  EXPECT_EQ(GLOBALS->changes_count, 1);

  // Until this point rec refers to the dialog that was just run; it must be replaced before the
  // helpers are used again.
  rec = open();
  GuiShot shot = gui_shot_screen(dialog, "budget-table-summary");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
  // The second picture needs the expense view, with the per-month Fuel row selected so that its
  // controls are shown active.
  switch_view(BUDTV_VIEW_EXPENSE);
  select(fuel);
  shot = gui_shot_screen(dialog, "budget-table-expense");
  EXPECT_TRUE(shot.written);
}

}  // namespace
