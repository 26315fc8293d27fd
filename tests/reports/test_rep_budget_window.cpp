// The budget report window on the small budget wallet, driven through its
// own widgets, handlers and actions: registration and geometry, the month
// range with "U_ntil today", the rows of both modes against the figures
// worked out by hand, type and "Only out of budget", the summary labels,
// sorting, the detail list, the exports read back, the warning without
// budget accounts, and its pictures.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/jv-utils.h"
#include "core/prefs.h"
#include "reports/rep-budget-list.h"
#include "reports/rep-budget.h"
#include "report_window_test_util.h"
#include "repbudget_test_util.h"
#include "shell/list-operation.h"
#include "support/dialog_test_util.h"
#include "support/gui_shot_screen.h"
#include "widgets/jvtk-switcher.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"

namespace {

// One row as the model holds it: raw numbers instead of formatted cell text, and strings of its
// own that outlive the GTK copies. Depth is 0 for a top-level row and 1 for a subcategory.
struct RowSeen {
  int key;
  int depth;
  std::string name;
  double spent, budget;
  int percent;
  double result;
  std::string status;
};

// Month counter of the month spins.
double month_value(int year, int month) { return (year - 1900) * 12 + month - 1; }

// The base template takes the window's type, its open function and its lookup, and supplies
// open(). Tests mostly call open() and then quarter(), since the range decides the figures.
// Handlers recompute at once, so rows() is read again after a change.
class RepBudgetWindowTest : public ReportWindowTest<BudgetReportWindow, repbudget_window_open, repbudget_window_get> {
 protected:
  BudgetWallet w;
  void SetUp() override {
    w.build(env_->globals);
    PREFS->DateRangeRep = FLT_RANGE_ALL_DATE;
    // Exports go to the test's own directory, where they are read back by name. Like the range and
    // the size, this is set before a window opens.
    PREFS->ExportPath = dir.path;
    PREFS->Bud = WindowGeometry{0, 0, 900, 520, 0};
  }
  // The first quarter of 2024 through the two spins.
  static void quarter(BudgetReportWindow *d) {
    // Spins count months from January 1900 as 0, so March 2024 is 124 * 12 + 2 = 1490 and January
    // 1488. To goes first because a From beyond To is pulled back to To's month: with an earlier
    // To, 1488 would not stay.
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(d->sp_to), month_value(2024, 3));
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(d->sp_from), month_value(2024, 1));
  }
  static void set_mode(BudgetReportWindow *d, int mode) {
    jvtk_switcher_set_active(JVTK_SWITCHER(d->sw_mode), mode);
    // The signal is emitted by hand, so that the window's handler runs and the rows are computed
    // for the new mode whatever the setter does by itself.
    g_signal_emit_by_name(d->sw_mode, "changed");
  }

  // Reads the rows in tree order, a parent before its subcategories, so tests can compare both the
  // sorting and the nesting.
  static std::vector<RowSeen> rows(BudgetReportWindow *d) {
    return report_tree_rows<RowSeen>(d->lv_report, [](GtkTreeModel *model, GtkTreeIter *it, int depth) {
      RowSeen r{};
      gchar *name = nullptr, *status = nullptr;
      // For text columns GTK hands out allocated copies, which are freed below once they are in
      // the row. A null text becomes an empty string. The -1 ends the column list.
      gtk_tree_model_get(model, it, LST_BUDGET_KEY, &r.key, LST_BUDGET_NAME, &name, LST_BUDGET_SPENT, &r.spent,
                         LST_BUDGET_BUDGET, &r.budget, LST_BUDGET_FULFILLED, &r.percent, LST_BUDGET_RESULT, &r.result,
                         LST_BUDGET_STATUS, &status, -1);
      r.name = name ? name : "";
      r.status = status ? status : "";
      g_free(name);
      g_free(status);
      r.depth = depth;
      return r;
    });
  }
  // Subcategories are included, each after its parent: Car and Fuel give 3, 4.
  static std::vector<int> keys(BudgetReportWindow *d) {
    std::vector<int> out;
    for (const RowSeen &r : rows(d)) out.push_back(r.key);
    return out;
  }
  // The result tells whether the key was found. Tests assert it, since a detail check without a
  // selected row would mean nothing.
  static bool select_key(BudgetReportWindow *d, int key) { return report_select_key(d->lv_report, LST_BUDGET_KEY, key); }
  // If children is given, it receives the number of split lines shown under each transaction, in
  // the order of the result.
  static std::vector<Transaction *> detail_txns(BudgetReportWindow *d, std::vector<int> *children = nullptr) {
    return report_detail_txns(d->lv_detail, children);
  }
  static bool action_enabled(BudgetReportWindow *d, const char *name) {
    return g_action_group_get_action_enabled(G_ACTION_GROUP(d->actions), name);
  }
  // Runs the action by name, without its menu. These actions take no parameter, hence the null.
  static void activate(BudgetReportWindow *d, const char *name) {
    g_action_group_activate_action(G_ACTION_GROUP(d->actions), name, nullptr);
  }
};

TEST_F(RepBudgetWindowTest, OpensRegisteredAndClosesStoringItsGeometry) {
  BudgetReportWindow *d = open();
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d->window)), "Budget report");
  EXPECT_EQ(GLOBALS->open_windows, 1);
  ASSERT_EQ(GLOBALS->report_windows.size(), 1u);
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(d->window), &width, &height);
  EXPECT_EQ(width, 900);
  EXPECT_EQ(height, 520);
  // The stored geometry is cleared while the window is open, so that the size found afterwards can
  // come from the close alone.
  PREFS->Bud = WindowGeometry{};
  EXPECT_TRUE(report_close(d->window));
  EXPECT_EQ(PREFS->Bud.w, width);
  EXPECT_EQ(PREFS->Bud.h, height);
  EXPECT_EQ(GLOBALS->open_windows, 0);
  EXPECT_TRUE(GLOBALS->report_windows.empty());
}

TEST_F(RepBudgetWindowTest, AllDateInWholeMonthsAndTheMonthSpins) {
  BudgetReportWindow *d = open();
  // All dates of the wallet (5 January to 25 March) in whole months.
  EXPECT_EQ(d->filter->mindate, J(2024, 1, 1));
  EXPECT_EQ(d->filter->maxdate, J(2024, 3, 31));
  EXPECT_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(d->sp_from)), month_value(2024, 1));
  EXPECT_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(d->sp_to)), month_value(2024, 3));
  EXPECT_EQ(ui_combo_get_active_id(d->cy_range), FLT_RANGE_ALL_DATE);
  EXPECT_EQ(keys(d).size(), 6u);

  // The To spin ends at January 2200.
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(d->sp_to), 5000);
  EXPECT_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(d->sp_to)), 3600);
  EXPECT_EQ(d->filter->maxdate, J(2200, 1, 31));

  quarter(d);
  EXPECT_EQ(d->filter->mindate, J(2024, 1, 1));
  EXPECT_EQ(d->filter->maxdate, J(2024, 3, 31));
  EXPECT_EQ(ui_combo_get_active_id(d->cy_range), FLT_RANGE_CUSTOM);

  // From beyond To takes To's month; the range never inverts.
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(d->sp_from), month_value(2024, 6));
  EXPECT_EQ(gtk_spin_button_get_value(GTK_SPIN_BUTTON(d->sp_from)), month_value(2024, 3));
  EXPECT_EQ(d->filter->mindate, J(2024, 3, 1));
  EXPECT_EQ(d->filter->maxdate, J(2024, 3, 31));

  // A preset keeps its exact dates.
  ui_combo_set_active_id(d->cy_range, FLT_RANGE_THIS_MONTH);
  EXPECT_EQ(d->filter->mindate, J(2024, 3, 1));
  EXPECT_EQ(d->filter->maxdate, J(2024, 3, 31));
}

TEST_F(RepBudgetWindowTest, UntilTodayCutsARangeThatHoldsToday) {
  BudgetReportWindow *d = open();
  quarter(d);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_untiltoday), TRUE);
  // Today is 15 March 2024 and lies inside the quarter, so the range ends there instead of on the
  // 31st. To no longer decides the end, hence its spin and label are greyed out.
  EXPECT_EQ(d->filter->maxdate, J(2024, 3, 15));
  EXPECT_FALSE(gtk_widget_get_sensitive(d->sp_to));
  EXPECT_FALSE(gtk_widget_get_sensitive(d->lb_to));
  // The last transactions after today drop out: j (20 Mar, Fuel).
  const auto r = rows(d);
  auto fuel = std::find_if(r.begin(), r.end(), [](const RowSeen &x) { return x.key == 4; });
  ASSERT_NE(fuel, r.end());
  // Fuel has -130 in the whole quarter; without the -60 of 20 March, -70 remain.
  EXPECT_DOUBLE_EQ(fuel->spent, -70);

  // A range wholly in the past stays as it is.
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(d->sp_from), month_value(2023, 1));
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(d->sp_to), month_value(2023, 6));
  EXPECT_EQ(d->filter->maxdate, J(2023, 6, 30));

  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_untiltoday), FALSE);
  EXPECT_TRUE(gtk_widget_get_sensitive(d->sp_to));
}

TEST_F(RepBudgetWindowTest, TotalModeRowsAndSummary) {
  BudgetReportWindow *d = open();
  quarter(d);
  const auto r = rows(d);
  // Sorted by name, subcategories under their parent, "(unbudgeted)" last.
  ASSERT_EQ(r.size(), 6u);
  // The result is spent minus budget and the percentage their ratio: for Car -130 + 190 = 60 and
  // 130 / 190 = 68 %. Car has Fuel's figures because a parent sums up its subcategories. Fees has
  // no budget, so its percentage is 0, and half a unit is too little for a status word.
  struct Want {
    int key, depth;
    const char *name;
    double spent, budget;
    int percent;
    double result;
    const char *status;
  } want[] = {
      {3, 0, "Car", -130, -190, 68, 60, " left"},
      {4, 1, "Fuel", -130, -190, 68, 60, " left"},
      {7, 0, "Fees", -0.5, 0, 0, -0.5, ""},
      {1, 0, "Food", -330, -600, 55, 270, " left"},
      {5, 0, "Salary", 1900, 3000, 63, -1100, " under"},
      {REPBUDGET_UNBUDGETED_KEY, 0, "(unbudgeted)", -120, 0, 0, 0, ""},
  };
  for (size_t n = 0; n < r.size(); ++n) {
    SCOPED_TRACE(want[n].name);
    EXPECT_EQ(r[n].key, want[n].key);
    EXPECT_EQ(r[n].depth, want[n].depth);
    EXPECT_EQ(r[n].name, want[n].name);
    EXPECT_DOUBLE_EQ(r[n].spent, want[n].spent);
    EXPECT_DOUBLE_EQ(r[n].budget, want[n].budget);
    EXPECT_EQ(r[n].percent, want[n].percent);
    EXPECT_DOUBLE_EQ(r[n].result, want[n].result);
    EXPECT_EQ(r[n].status, want[n].status);
  }
  // The summary adds top-level rows and leaves "(unbudgeted)" out: -130 - 0.5 - 330 + 1900 =
  // 1439.5. Adding Fuel would count it twice, as Car contains it. The budgets give -190 - 600 +
  // 3000 = 2210, and the difference is -770.5.
  EXPECT_EQ(report_label_text(d->lb_spent), amount(1439.5));
  EXPECT_EQ(report_label_text(d->lb_budget), amount(2210));
  EXPECT_EQ(report_label_text(d->lb_result), amount(-770.5));
  EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(GTK_TREE_VIEW(d->lv_report), 0)), "Category");
  // Two criteria active: the dates, and the type leaving out the internal
  // transfer.
  EXPECT_EQ(report_label_text(d->fbox.count), "2");
}

TEST_F(RepBudgetWindowTest, TypeAndOnlyOutOfBudget) {
  BudgetReportWindow *d = open();
  quarter(d);
  ui_combo_set_active_id(d->cy_type, REPBUDGET_TYPE_EXPENSE);
  // Salary disappears as income. The spent total then covers the expense rows alone: -130 - 0.5 -
  // 330 = -460.5.
  EXPECT_EQ(keys(d), (std::vector<int>{3, 4, 7, 1, REPBUDGET_UNBUDGETED_KEY}));
  EXPECT_EQ(report_label_text(d->lb_spent), amount(-460.5));
  ui_combo_set_active_id(d->cy_type, REPBUDGET_TYPE_INCOME);
  EXPECT_EQ(keys(d), (std::vector<int>{5, REPBUDGET_UNBUDGETED_KEY}));

  // The type goes back to all first, so that the next toggle is tested on the full list. Salary,
  // at 1900 of 3000, is the one category out of its budget.
  ui_combo_set_active_id(d->cy_type, REPBUDGET_TYPE_ALL);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_onlyout), TRUE);
  EXPECT_EQ(keys(d), (std::vector<int>{5, REPBUDGET_UNBUDGETED_KEY}));
  // In this mode the summary follows the rows that are left, so the budgets of Car and Food no
  // longer count.
  EXPECT_EQ(report_label_text(d->lb_budget), amount(3000));
}

TEST_F(RepBudgetWindowTest, TimeModeByMonth) {
  BudgetReportWindow *d = open();
  quarter(d);
  set_mode(d, REPBUDGET_MODE_TIME);
  const auto r = rows(d);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].name, "2024-Jan");
  EXPECT_EQ(r[0].status, "");
  // February has 750 against 720, which is 104 % and 30 over. March has -60.5 against 740, so the
  // result is -800.5 and the word " under".
  EXPECT_EQ(r[1].status, " over");
  EXPECT_EQ(r[1].percent, 104);
  EXPECT_EQ(r[2].status, " under");
  EXPECT_DOUBLE_EQ(r[2].result, -800.5);
  EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(GTK_TREE_VIEW(d->lv_report), 0)), "Month");
  // Months form a flat list, so there is nothing to expand or collapse. The buttons must return
  // with the category tree.
  EXPECT_FALSE(gtk_widget_get_visible(d->tb_inline));
  set_mode(d, REPBUDGET_MODE_TOTAL);
  EXPECT_TRUE(gtk_widget_get_visible(d->tb_inline));
}

TEST_F(RepBudgetWindowTest, ExpandCollapseAndEuroMinor) {
  BudgetReportWindow *d = open();
  quarter(d);
  EXPECT_FALSE(gtk_widget_get_visible(d->cm_minor));  // the euro option is off
  GtkTreeView *view = GTK_TREE_VIEW(d->lv_report);
  // The first row is Car, as the list is sorted by name, and it has Fuel below it. The test needs
  // such a row, because one without children cannot be expanded.
  GtkTreePath *car = gtk_tree_path_new_first();
  EXPECT_TRUE(gtk_tree_view_row_expanded(view, car));
  // The toolbar keeps its two buttons as object data under "collapse" and "expand", so they are
  // fetched by these names.
  g_signal_emit_by_name(g_object_get_data(G_OBJECT(d->tb_inline), "collapse"), "clicked");
  EXPECT_FALSE(gtk_tree_view_row_expanded(view, car));
  g_signal_emit_by_name(g_object_get_data(G_OBJECT(d->tb_inline), "expand"), "clicked");
  EXPECT_TRUE(gtk_tree_view_row_expanded(view, car));
  gtk_tree_path_free(car);

  // The minor toggle is shared; the rows stay as computed.
  const size_t before = rows(d).size();
  // A hidden toggle still emits its signal when set from code, so the handler runs although the
  // user would not see the button here. The setting is global and is therefore switched back
  // below.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_minor), TRUE);
  EXPECT_TRUE(GLOBALS->minor_display);
  EXPECT_EQ(rows(d).size(), before);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_minor), FALSE);
  EXPECT_FALSE(GLOBALS->minor_display);
  EXPECT_EQ(report_label_text(d->lb_spent), amount(1439.5));
}

TEST_F(RepBudgetWindowTest, SortKeepsUnbudgetedLast) {
  BudgetReportWindow *d = open();
  quarter(d);
  GtkTreeSortable *sortable = GTK_TREE_SORTABLE(gtk_tree_view_get_model(GTK_TREE_VIEW(d->lv_report)));
  // Sorting is compared on the top level alone, since Fuel moves with Car.
  auto top_keys = [&] {
    std::vector<int> out;
    for (const RowSeen &r : rows(d))
      if (r.depth == 0) out.push_back(r.key);
    return out;
  };
  gtk_tree_sortable_set_sort_column_id(sortable, LST_BUDGET_FULFILLED, GTK_SORT_ASCENDING);
  // The percentages are 0, 55, 63 and 68. "(unbudgeted)" also has 0 but must stay at the end.
  EXPECT_EQ(top_keys(), (std::vector<int>{7, 1, 5, 3, REPBUDGET_UNBUDGETED_KEY}));
  gtk_tree_sortable_set_sort_column_id(sortable, LST_BUDGET_FULFILLED, GTK_SORT_DESCENDING);
  // GTK reverses the comparison for descending order. A compare function that merely ranks
  // "(unbudgeted)" highest would bring it to the top here, so it has to take the direction into
  // account.
  EXPECT_EQ(top_keys(), (std::vector<int>{3, 5, 1, 7, REPBUDGET_UNBUDGETED_KEY}));
  gtk_tree_sortable_set_sort_column_id(sortable, LST_BUDGET_SPENT, GTK_SORT_ASCENDING);
  // By its -120 the unbudgeted row would fall between Car at -130 and Fees at -0.5.
  EXPECT_EQ(top_keys(), (std::vector<int>{1, 3, 7, 5, REPBUDGET_UNBUDGETED_KEY}));
}

TEST_F(RepBudgetWindowTest, DetailOfTheSelectedRow) {
  // The preference is set before opening, so the detail list is shown from the start and fills as
  // soon as a row is selected.
  PREFS->BudgDetail = true;
  BudgetReportWindow *d = open();
  quarter(d);
  // No row is selected yet, so there is no detail to copy.
  EXPECT_FALSE(action_enabled(d, "detclip"));
  ASSERT_TRUE(select_key(d, REPBUDGET_UNBUDGETED_KEY));
  std::vector<int> children;
  EXPECT_EQ(detail_txns(d, &children), (std::vector<Transaction *>{w.b, w.e, w.g, w.i}));
  // The split shows one line only, the unbudgeted one. Its other line belongs to Food, which has a
  // budget.
  EXPECT_EQ(children, (std::vector<int>{0, 1, 0, 0}));
  EXPECT_TRUE(action_enabled(d, "detclip"));
  EXPECT_TRUE(action_enabled(d, "detcsv"));

  activate(d, "detclip");
  const std::string clip = report_clipboard_text();
  // The header and four transactions. The split takes one line of text and gets no extra line for
  // its part.
  EXPECT_EQ(std::count(clip.begin(), clip.end(), '\n'), 5) << clip;
  EXPECT_NE(clip.find("-40.00"), std::string::npos) << clip;  // the split's unbudgeted line only

  ASSERT_TRUE(select_key(d, 4));
  EXPECT_EQ(detail_txns(d), (std::vector<Transaction *>{w.d, w.j}));

  // Hiding the detail empties it and disables its actions.
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_detail), FALSE);
  EXPECT_TRUE(detail_txns(d).empty());
  EXPECT_FALSE(action_enabled(d, "detclip"));
  EXPECT_FALSE(gtk_widget_get_visible(d->sw_detail));
}

TEST_F(RepBudgetWindowTest, EditingADetailTransactionRecomputes) {
  PREFS->BudgDetail = true;
  BudgetReportWindow *d = open();
  quarter(d);
  ASSERT_TRUE(select_key(d, 4));
  // The edit recomputes the whole report, during which the selection would be lost if the window
  // did not restore it by key.
  EXPECT_EQ(report_detail_edit_first(d->lv_detail), 1);
  // The same row is selected again and its detail refilled.
  EXPECT_EQ(detail_txns(d).size(), 2u);
}

TEST_F(RepBudgetWindowTest, ResultTextsWithoutTheUnbudgetedRow) {
  BudgetReportWindow *d = open();
  quarter(d);
  activate(d, "resclip");
  const std::string clip = report_clipboard_text();
  // The status column has no title, so the header ends with a tab. Subcategories carry their
  // parent's name, "Car:Fuel", because plain text has no tree to show it.
  EXPECT_EQ(clip,
            "Category\tSpent\tBudget\tFulfilled\tResult\t\n"
            "Car\t-130.00\t-190.00\t68 %\t60.00\t left\n"
            "Car:Fuel\t-130.00\t-190.00\t68 %\t60.00\t left\n"
            "Fees\t-0.50\t0.00\t0 %\t-0.50\t\n"
            "Food\t-330.00\t-600.00\t55 %\t270.00\t left\n"
            "Salary\t1900.00\t3000.00\t63 %\t-1100.00\t under\n");

  set_mode(d, REPBUDGET_MODE_TIME);
  // The proposed name contains the title of the first column, which depends on the mode. The test
  // saves under a name of its own, so the text is read from budget.csv.
  EXPECT_EQ(report_save_as(dir.path, "budget", [&] { activate(d, "rescsv"); }), "jv-repbudget_Month.csv");
  // The file uses semicolons where the clipboard has tabs. March keeps its sign in the percentage:
  // -60.5 / 740 gives -8 %.
  EXPECT_EQ(TempDir::read(dir.file("budget.csv")),
            "Month;Spent;Budget;Fulfilled;Result;\n"
            "2024-Jan;750.00;750.00;100 %;0.00;\n"
            "2024-Feb;750.00;720.00;104 %;30.00; over\n"
            "2024-Mar;-60.50;740.00;-8 %;-800.50; under\n");
}

TEST_F(RepBudgetWindowTest, DetailCsvThroughTheExportDialog) {
  PREFS->BudgDetail = true;
  BudgetReportWindow *d = open();
  quarter(d);
  ASSERT_TRUE(select_key(d, 1));
  {
    // The script must exist before the action starts, as the dialog is answered while the action
    // runs. No answer left over means that the dialog really came up.
    UiDialogScript script;
    script.answer(GTK_RESPONSE_ACCEPT);
    activate(d, "detcsv");
    EXPECT_EQ(script.pending(), 0u);
  }
  const std::string csv = TempDir::read(dir.file("jv-repbudget-detail_Category.csv"));
  // Food as a top-level category also takes Groceries, which is b, and the split with a Food line,
  // which is e.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4) << csv;  // header, a, b, e
  EXPECT_NE(csv.find("-150.00"), std::string::npos) << csv;
}

TEST_F(RepBudgetWindowTest, WarnsOnceWithoutBudgetAccounts) {
  // The accounts are excluded before the window opens, because the warning appears during open()
  // and the script has to be ready for it.
  for (auto &[key, acc] : GLOBALS->account_table) acc->flags |= ACC_NOBUDGET;
  UiDialogScript script;
  script.answer(GTK_RESPONSE_OK);
  BudgetReportWindow *d = open();
  ASSERT_EQ(script.seen().size(), 1u);
  EXPECT_EQ(script.seen()[0].primary, "No account is defined to be part of the budget.");
  EXPECT_EQ(script.seen()[0].secondary, "You should include some accounts from the account dialog.");
  quarter(d);
  // The change of range computes the report again, but the warning must not come a second time.
  EXPECT_EQ(script.seen().size(), 1u);
  // The budgets stay; nothing is spent.
  const auto r = rows(d);
  // Budgets belong to the categories and not to the accounts, so rows remain although no
  // transaction counts.
  EXPECT_FALSE(r.empty());
  for (const RowSeen &row : r) EXPECT_EQ(row.spent, 0) << row.name;
}

TEST_F(RepBudgetWindowTest, Pictures) {
  PREFS->BudgDetail = true;
  BudgetReportWindow *d = open();
  gtk_window_resize(GTK_WINDOW(d->window), 1100, 640);
  quarter(d);
  ASSERT_TRUE(select_key(d, 1));
  GuiShot shot = gui_shot_screen(d->window, "report-budget-list");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);

  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_stack), TRUE);
  EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(d->notebook)), 1);
  // Page 1 is the chart, where there are no list rows to copy.
  EXPECT_FALSE(gtk_widget_get_visible(d->ti_copy));
  shot = gui_shot_screen(d->window, "report-budget-stack");
  EXPECT_FALSE(shot.blank);

  // The list page is brought back before the mode changes, so that the last picture shows the
  // months as rows.
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_list), TRUE);
  set_mode(d, REPBUDGET_MODE_TIME);
  shot = gui_shot_screen(d->window, "report-budget-time");
  EXPECT_FALSE(shot.blank);
}

}  // namespace
