// The budget dialog: loading and writing back amounts with the category's
// sign, the two modes, forced monitoring, clearing, totals, the CSV commands
// and the change count.
#include <gtest/gtest.h>

#include <string>

#include "core/category.h"
#include "support/gui_shot_screen.h"
#include "manage/budget_test_util.h"
#include "manage/manage-services.h"
#include "manage/ui-budget.h"
#include "support/dialog_test_util.h"
#include "widgets/jvtk-switcher.h"
#include "widgets/ui-dialogs.h"
#include "widgets/widgets_test_util.h"

namespace {

// Drives the budget dialog through its own widgets and checks what reaches the categories, the
// totals and the change count. A test usually prepares amounts and flags on the wallet's
// categories, calls open(), and then selects rows, types amounts or switches the type with the
// static helpers. Moving to another row or closing the dialog writes the current input back, so
// the order of selections matters. Changes gather in the dialog's record and show up in the global
// count after the close.
class BudgetDialogTest : public BudgetWalletTest {
 protected:
  // Builds and shows the dialog so that its setup runs.
  BudDialog *open() {
    dialog = ui_bud_dialog_new();
    gtk_widget_show_all(dialog);
    gui_shot_settle(dialog);
    BudDialog *rec = ui_bud_dialog_get(dialog);
    // The setup runs on the "map-event", a round trip to the display later.
    gdk_display_sync(gtk_widget_get_display(dialog));
    while (gtk_events_pending()) gtk_main_iteration();
    // An ASSERT cannot be used here, because it returns without a value and this function returns
    // a pointer. A null record therefore fails the test but is still handed to the caller.
    EXPECT_TRUE(rec && rec->mapped);
    return rec;
  }

  // Searches depth first, testing a row before its children. Rows are recognised by the category
  // pointer in column 1, not by name, so a renamed category is still found. A null parent starts
  // at the top level, and out is written only when the result is true.
  static bool find_row(GtkTreeModel *model, GtkTreeIter *parent, const Category *cat, GtkTreeIter *out) {
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_iter_children(model, &iter, parent); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
      gpointer p = nullptr;
      gtk_tree_model_get(model, &iter, 1, &p, -1);
      if (p == cat) {
        *out = iter;
        return true;
      }
      if (find_row(model, &iter, cat, out)) return true;
    }
    return false;
  }

  // Goes through the view's current model, so the category must belong to the type being shown. A
  // failed ASSERT leaves this helper only; the calling test runs on with the old selection.
  static void select(BudDialog *rec, const Category *cat) {
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(rec->view));
    GtkTreeIter iter;
    ASSERT_TRUE(find_row(model, nullptr, cat, &iter)) << cat->name;
    gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->view)), &iter);
  }

  // Index 0 is the amount for every month and 1 to 12 are the months. Setting the text does not
  // change the spin button's value; the update call parses it, as leaving the field would, and so
  // triggers the value handlers.
  static void type_amount(BudDialog *rec, int index, const char *text) {
    gtk_entry_set_text(GTK_ENTRY(rec->spins[index]), text);
    gtk_spin_button_update(GTK_SPIN_BUTTON(rec->spins[index]));
  }

  // The signal is emitted by hand so that the dialog's handler runs here, whatever the setter does
  // by itself.
  static void switch_type(BudDialog *rec, int index) {
    jvtk_switcher_set_active(JVTK_SWITCHER(rec->switcher), index);
    g_signal_emit_by_name(rec->switcher, "changed");
  }

  // Lists the top level without descending. Each row there must carry a category pointer in column
  // 1, since it is dereferenced unchecked; the root qualifies and gives the empty name.
  static std::vector<std::string> top_names(BudDialog *rec) {
    std::vector<std::string> out;
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(rec->view));
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
      gpointer p = nullptr;
      gtk_tree_model_get(model, &iter, 1, &p, -1);
      out.push_back(static_cast<Category *>(p)->name);
    }
    return out;
  }

};

TEST_F(BudgetDialogTest, StartsOnExpenseWithInputsInsensitive) {
  BudDialog *rec = open();
  EXPECT_EQ(jvtk_switcher_get_active(JVTK_SWITCHER(rec->switcher)), BUD_TYPE_EXPENSE);
  EXPECT_EQ(top_names(rec), (std::vector<std::string>{"", "Car", "Food"}));
  for (GtkWidget *w : {rec->radio_same, rec->spins[0], rec->spins[1], rec->forced, rec->bt_clear})
    EXPECT_FALSE(gtk_widget_get_sensitive(w));
  // The root row: the heading with an empty name, nothing editable.
  select(rec, category_get(0));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(rec->heading)), "Budget for ");
  EXPECT_FALSE(gtk_widget_get_sensitive(rec->spins[0]));
  EXPECT_FALSE(gtk_widget_get_sensitive(rec->radio_same));
  select(rec, groceries);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(rec->heading)), "Budget for Food:Groceries");
  EXPECT_TRUE(gtk_widget_get_sensitive(rec->spins[0]));
  // Groceries is not in the per-month mode, so the single amount is open while the month inputs
  // stay closed.
  EXPECT_FALSE(gtk_widget_get_sensitive(rec->spins[1]));
  // A change of type refills the tree and drops the selection, which closes the inputs again until
  // a row is picked.
  switch_type(rec, BUD_TYPE_INCOME);
  EXPECT_EQ(top_names(rec), (std::vector<std::string>{"", "Salary"}));
  EXPECT_EQ(rec->cat_selected, nullptr);
  EXPECT_FALSE(gtk_widget_get_sensitive(rec->spins[0]));
}

TEST_F(BudgetDialogTest, TypedAmountsTakeTheCategorysSign) {
  BudDialog *rec = open();
  // The typed sign has no effect in this dialog: "150" and "-150" both become -150 for the expense
  // category and 150 for the income one.
  struct {
    Category *cat;
    const char *text;
    double stored;
  } cases[] = {{food, "150", -150}, {food, "-150", -150}, {salary, "150", 150}, {salary, "-150", 150}};
  for (auto &c : cases) {
    switch_type(rec, c.cat == salary ? BUD_TYPE_INCOME : BUD_TYPE_EXPENSE);
    select(rec, c.cat);
    type_amount(rec, 0, c.text);
    EXPECT_EQ(c.cat->budget[0], c.stored) << c.cat->name << " " << c.text;
    EXPECT_TRUE(c.cat->flags & CAT_BUDGET);
  }
  switch_type(rec, BUD_TYPE_EXPENSE);
  select(rec, food);
  // The input shows the stored, signed amount after loading, not the text that was typed.
  EXPECT_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(rec->spins[0])), -150);
  // Totals are per year: -150 * 12 = -1800 for Food and 150 * 12 = 1800 for Salary.
  EXPECT_EQ(rec->total_expense, -1800);
  EXPECT_EQ(rec->total_income, 1800);
  EXPECT_EQ(rec->change, 2);  // the retyped same amounts count nothing
  ui_bud_dialog_close(dialog);
  EXPECT_EQ(GLOBALS->changes_count, 2);
}

// Browsing over categories whose amounts have more decimals than the inputs
// (from the budget table or a CSV file) writes nothing back and counts
// nothing; an amount typed afterwards is stored as typed.
TEST_F(BudgetDialogTest, BrowsingKeepsAmountsOfMoreDecimals) {
  food->budget[0] = -12.345;
  food->flags |= CAT_BUDGET;
  // Gives amounts from -10.004 in month 1 to -120.048 in month 12. Rounded to two decimals they
  // would become -10.00 and -120.05, so writing back a displayed value would show up in the exact
  // comparison below.
  for (int m = 1; m <= 12; ++m) car->budget[m] = -10.004 * m;
  car->flags |= CAT_CUSTOM | CAT_BUDGET;
  const auto food_before = food->budget, car_before = car->budget;
  BudDialog *rec = open();
  // Food comes first and last, so it is left once by a selection and once by the close. Car, in
  // the per-month mode, is loaded and left in between.
  for (Category *cat : {food, groceries, car, fuel, food}) select(rec, cat);
  ui_bud_dialog_close(dialog);
  // The second half needs a fresh dialog; the categories and the global count carry over from the
  // first.
  gtk_widget_destroy(dialog);
  EXPECT_EQ(food->budget, food_before);
  EXPECT_EQ(car->budget, car_before);
  EXPECT_EQ(GLOBALS->changes_count, 0);

  rec = open();
  select(rec, food);
  type_amount(rec, 0, "12.50");
  EXPECT_EQ(food->budget[0], -12.5);
  select(rec, car);
  EXPECT_EQ(car->budget, car_before);
  ui_bud_dialog_close(dialog);
  EXPECT_EQ(GLOBALS->changes_count, 1);
}

TEST_F(BudgetDialogTest, SameEachMonthKeepsTheMonthAmounts) {
  // The total counts the months in this mode: 12 * -10 = -120. The single amount in budget[0]
  // stays 0, which matters once the mode changes.
  for (int m = 1; m <= 12; ++m) car->budget[m] = -10;
  car->flags |= CAT_CUSTOM | CAT_BUDGET;
  BudDialog *rec = open();
  EXPECT_EQ(rec->total_expense, -120);
  select(rec, car);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(rec->radio_month)));
  EXPECT_TRUE(gtk_widget_get_sensitive(rec->spins[5]));
  EXPECT_FALSE(gtk_widget_get_sensitive(rec->spins[0]));
  // The radio button changes which inputs are open at once, while the category keeps its flag
  // until the row is left.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec->radio_same), TRUE);
  EXPECT_TRUE(car->flags & CAT_CUSTOM);  // the mode waits for the write-back
  EXPECT_TRUE(gtk_widget_get_sensitive(rec->spins[0]));
  EXPECT_FALSE(gtk_widget_get_sensitive(rec->month_labels[0]));
  select(rec, food);  // writes Car back
  EXPECT_FALSE(car->flags & CAT_CUSTOM);
  EXPECT_TRUE(car->flags & CAT_BUDGET);
  // The month amounts survive the change of mode but no longer count. The total now comes from
  // budget[0], which is 0, hence 0 instead of -120.
  EXPECT_EQ(car->budget[7], -10);
  EXPECT_EQ(rec->total_expense, 0);
  EXPECT_EQ(rec->change, 1);
}

TEST_F(BudgetDialogTest, TabVisitsTheMonthsInCalendarOrder) {
  // Without the per-month mode the month inputs are insensitive, and keyboard focus would skip
  // them.
  car->flags |= CAT_CUSTOM | CAT_BUDGET;
  BudDialog *rec = open();
  select(rec, car);
  ASSERT_TRUE(gtk_widget_get_sensitive(rec->spins[1]));
  gtk_widget_grab_focus(rec->spins[1]);
  GtkWidget *grid = gtk_widget_get_parent(rec->spins[1]);
  for (int m = 2; m <= 12; ++m) {
    // Focus is moved inside the grid that holds the inputs, one step per month. The ASSERT stops
    // at the first step that finds nowhere to go, so the message names the month where the chain
    // breaks.
    ASSERT_TRUE(gtk_widget_child_focus(grid, GTK_DIR_TAB_FORWARD)) << "after month " << m - 1;
    EXPECT_TRUE(gtk_widget_has_focus(rec->spins[m])) << "month " << m;
  }
}

TEST_F(BudgetDialogTest, TheRootIsNeverWrittenBack) {
  Category *root = category_get(0);
  root->budget[0] = 5;  // an odd value from a file: left as it is
  root->flags |= CAT_BUDGET;
  BudDialog *rec = open();
  // Root is left once through a selection and once through the close, which covers both moments of
  // writing back.
  select(rec, root);
  select(rec, food);
  select(rec, root);
  ui_bud_dialog_close(dialog);
  EXPECT_EQ(root->budget[0], 5);
  EXPECT_EQ(root->flags & (CAT_BUDGET | CAT_CUSTOM), CAT_BUDGET);
  EXPECT_EQ(GLOBALS->changes_count, 0);
}

TEST_F(BudgetDialogTest, ModeOnlyIsStoredOnClose) {
  BudDialog *rec = open();
  select(rec, fuel);
  // Choosing the mode alone counts nothing yet. The close compares it with the category's flag,
  // stores it and counts one change, although no amount was entered.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec->radio_month), TRUE);
  EXPECT_EQ(rec->change, 0);
  ui_bud_dialog_close(dialog);
  EXPECT_TRUE(fuel->flags & CAT_CUSTOM);
  EXPECT_EQ(GLOBALS->changes_count, 1);
}

TEST_F(BudgetDialogTest, ForcedMonitoring) {
  food->budget[0] = -50;
  food->flags |= CAT_BUDGET;
  BudDialog *rec = open();
  select(rec, food);
  // With a budget of -50 the category does not take the forced flag, yet the toggle is counted as
  // a change. Car, which has no budget, takes the flag immediately.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec->forced), TRUE);
  EXPECT_FALSE(food->flags & CAT_FORCED);  // has a budget
  EXPECT_EQ(rec->change, 1);
  select(rec, car);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec->forced), TRUE);
  EXPECT_TRUE(car->flags & CAT_FORCED);
  EXPECT_EQ(rec->change, 2);
  // An amount on a forced category clears the flag at the write-back.
  type_amount(rec, 0, "30");
  EXPECT_EQ(car->budget[0], -30);
  EXPECT_EQ(car->flags & (CAT_FORCED | CAT_BUDGET), CAT_BUDGET);
}

TEST_F(BudgetDialogTest, ClearInputAfterConfirmation) {
  for (int m = 0; m <= 12; ++m) food->budget[m] = -5;
  food->flags |= CAT_CUSTOM | CAT_BUDGET;
  BudDialog *rec = open();
  select(rec, food);
  {
    UiDialogScript script;
    // Each answer is queued before the click, because the confirmation runs inside the click and
    // needs its reply ready. The cancelled question is recorded too, so the confirmed one is at
    // index 1.
    script.answer(GTK_RESPONSE_CANCEL);
    gtk_button_clicked(GTK_BUTTON(rec->bt_clear));
    EXPECT_EQ(food->budget[3], -5);
    script.answer(GTK_RESPONSE_OK);
    gtk_button_clicked(GTK_BUTTON(rec->bt_clear));
    ASSERT_EQ(script.seen().size(), 2u);
    EXPECT_EQ(script.seen()[1].primary, "Are you sure you want to clear input?");
  }
  // Clearing empties all 13 slots, the single amount as well as the months, whichever mode was in
  // use.
  for (double b : food->budget) EXPECT_EQ(b, 0);
  EXPECT_FALSE(food->flags & CAT_BUDGET);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(rec->radio_same)));
  EXPECT_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(rec->spins[4])), 0);
  EXPECT_EQ(rec->change, 1);
  ui_bud_dialog_close(dialog);
  // Clearing switches the radio button back to the single amount, but the flag follows only when
  // the close writes the mode back.
  EXPECT_FALSE(food->flags & CAT_CUSTOM);
}

TEST_F(BudgetDialogTest, SizeFromTheMainWindow) {
  main_window_set(600);
  open();
  // The budget table's test expects the same pair for 600 when it has no stored size.
  EXPECT_EQ(default_size(dialog), std::make_pair(739, 493));
}

TEST_F(BudgetDialogTest, SearchMatchesTheStartOfTheName) {
  category_rename(groceries, "\u00c9picerie");  // É
  BudDialog *rec = open();
  GtkTreeView *view = GTK_TREE_VIEW(rec->view);
  GtkTreeViewSearchEqualFunc equal = gtk_tree_view_get_search_equal_func(view);
  ASSERT_NE(equal, nullptr);
  GtkTreeModel *model = gtk_tree_view_get_model(view);
  auto matches = [&](const Category *cat, const char *key) {
    GtkTreeIter iter;
    EXPECT_TRUE(find_row(model, nullptr, cat, &iter));
    // GTK's search function returns FALSE for a match, hence the negation. Column 1 holds the
    // category pointer rather than text, so the function has to get the name from there.
    return !equal(model, 1, key, &iter, nullptr);
  };
  EXPECT_TRUE(matches(food, "FO"));
  // "od" occurs inside "Food" but not at its start, so it must not match here; the budget table's
  // search does match inside labels.
  EXPECT_FALSE(matches(food, "od"));
  EXPECT_TRUE(matches(groceries, "e"));  // decomposed and folded
  EXPECT_TRUE(matches(groceries, "\u00e9pi"));
}

TEST_F(BudgetDialogTest, ExportWritesTheTreesCategories) {
  food->budget[0] = -250;
  food->flags |= CAT_BUDGET;
  fuel->budget[0] = -40;  // a subcategory: its amount counts, not its flag
  salary->budget[0] = 900;
  salary->flags |= CAT_BUDGET;
  BudDialog *rec = open();
  const std::string folder = tmp_.path;
  UiDialogScript script;
  // The callback fills in the file chooser before the answer is given. The name has no extension,
  // and the file read below shows that ".csv" is added.
  script.answer(GTK_RESPONSE_ACCEPT, [&](GtkDialog *d) { filechooser_choose(d, folder, "out"); });
  g_action_group_activate_action(G_ACTION_GROUP(rec->actions), "exp", nullptr);
  // Salary is absent because the tree shows expenses. Car and Groceries have no amount and give no
  // line, while Car:Fuel is written with level 2 despite its missing budget flag.
  EXPECT_EQ(TempDir::read(tmp_.file("out.csv")), "2;*;Car:Fuel;-40.00\n1;*;Food;-250.00\n");
}

TEST_F(BudgetDialogTest, ImportFindsOnlyTheTreesRows) {
  const std::string path = tmp_.write("in.csv",
                                      "1;*;food;-20\n"        // expense: not listed under "Income"
                                      "1;*;SALARY;700\n"      // found ignoring case
                                      "1;*;Car:Fuel;-9\n"     // a subcategory asked at level 1
                                      "2;*;Salary:Bonus;5\n"  // not in the wallet
                                      "\n");                  // a format error at the end
  BudDialog *rec = open();
  switch_type(rec, BUD_TYPE_INCOME);
  select(rec, salary);
  UiDialogScript script;
  // Two dialogs follow each other during the import: the file chooser and then the error message.
  // Both answers must be queued in that order before the action starts.
  script.answer(GTK_RESPONSE_ACCEPT, [&](GtkDialog *d) { filechooser_choose(d, tmp_.path, "in.csv"); });
  script.answer(GTK_RESPONSE_OK);
  g_action_group_activate_action(G_ACTION_GROUP(rec->actions), "imp", nullptr);
  ASSERT_EQ(script.seen().size(), 2u);
  EXPECT_EQ(script.seen()[1].primary, "File format error");
  EXPECT_NE(script.seen()[1].secondary.find("line 5"), std::string::npos) << script.seen()[1].secondary;
  EXPECT_EQ(salary->budget[0], 700);
  EXPECT_TRUE(salary->flags & CAT_BUDGET);
  EXPECT_EQ(food->budget[0], 0);
  EXPECT_EQ(fuel->budget[0], 0);
  EXPECT_EQ(rec->cat_selected, nullptr);
  EXPECT_EQ(rec->total_income, 8400);
  ui_bud_dialog_close(dialog);  // no stale input written over the import
  EXPECT_EQ(salary->budget[0], 700);
  EXPECT_EQ(GLOBALS->changes_count, 1);
}

TEST_F(BudgetDialogTest, RunAddsTheChangesAndPictures) {
  food->budget[0] = -250;
  food->flags |= CAT_BUDGET;
  car->flags |= CAT_FORCED;
  UiDialogScript script;
  // The call below runs the dialog until it is answered, so the user's steps have to happen in
  // this callback, before ACCEPT ends it. The record is taken from the dialog passed in, as open()
  // is not used.
  script.answer(GTK_RESPONSE_ACCEPT, [&](GtkDialog *d) {
    BudDialog *rec = ui_bud_dialog_get(GTK_WIDGET(d));
    select(rec, fuel);
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(rec->radio_month), TRUE);
    type_amount(rec, 2, "12.5");
  });
  ui_bud_manage_dialog();
  EXPECT_EQ(fuel->budget[2], -12.5);
  EXPECT_TRUE(fuel->flags & CAT_CUSTOM);
  // Mode and amount were both changed on the same category, and together they count as one change.
  EXPECT_EQ(GLOBALS->changes_count, 1);
}

TEST_F(BudgetDialogTest, Pictures) {
  food->budget[0] = -250;
  food->flags |= CAT_BUDGET;
  car->flags |= CAT_FORCED;
  // Different amounts per month, -10 to -120, make swapped or repeated months visible in the
  // picture.
  for (int m = 1; m <= 12; ++m) fuel->budget[m] = -m * 10.0;
  fuel->flags |= CAT_CUSTOM | CAT_BUDGET;
  salary->budget[0] = 2400;
  salary->flags |= CAT_BUDGET;
  gui_shot_icons_register();
  BudDialog *rec = open();
  gtk_window_resize(GTK_WINDOW(dialog), 900, 560);
  select(rec, food);
  // The shot is checked for being written and not blank; its content is not compared here, so
  // layout changes need a look at the picture.
  GuiShot shot = gui_shot_screen(dialog, "budget-dialog-same");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
  select(rec, fuel);
  shot = gui_shot_screen(dialog, "budget-dialog-month");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
}

}  // namespace
