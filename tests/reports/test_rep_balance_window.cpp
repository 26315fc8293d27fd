// The balance window on the small wallet of the statistics tests, driven
// through its own widgets and handlers: running balances per interval
// against the core, the opening balance on the range's first day,
// transfers between ticked accounts, limits and the "under" count, report
// currencies, the detail list and its edit run, and its pictures.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <numeric>
#include <string>
#include <vector>

#include "core/account.h"
#include "core/datatable.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "manage/list-check.h"
#include "reports/rep-balance.h"
#include "repslice_test_util.h"
#include "repstat_test_util.h"
#include "support/gui_shot_screen.h"
#include "widgets/gtk-date-entry.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"

namespace {

// The tests work through the window's widgets, whose handlers recompute at once. What slice_rows
// returns is a copy, so it has to be read again after each change of interval, range, accounts or
// toggles.
class RepBalanceWindowTest : public ReportWindowBase {
 protected:
  StatWallet w;

  void SetUp() override {
    // The wallet and the preferences must be in place before open(), since the window takes its
    // date range and its size from them while opening.
    w.build(env_->globals);
    PREFS->DateRangeRep = FLT_RANGE_ALL_DATE;
    PREFS->Ove = WindowGeometry{0, 0, 900, 560, 0};
  }
  // kacc is the account ticked at the start and again by "Clear filter". With 0 the window chooses
  // by itself, which gives Checking in this wallet.
  BalanceReportWindow *open(uint32_t kacc = 0) { return opened(repbalance_window_open(kacc), repbalance_window_get); }
  // A link is picked by its word: "all" ticks the accounts, "non" unticks them. A false result
  // fails the test but lets it run on.
  static void link(BalanceReportWindow *d, const char *word) { EXPECT_TRUE(link_activate(d->links, word)); }
  // Toggles the account row's check as a click on the check cell does.
  static void toggle_row(BalanceReportWindow *d, int row) {
    // The list keeps its check renderer as object data. Emitting "toggled" on it needs the row's
    // path as text; for a top-level row that is its number, so row 0 gives "0".
    auto *cell = static_cast<GtkCellRenderer *>(g_object_get_data(G_OBJECT(d->lv_acc), LST_CHK_TOGGLE_DATA));
    ASSERT_NE(cell, nullptr);
    const std::string path = std::to_string(row);
    g_signal_emit_by_name(cell, "toggled", path.c_str());
  }
  static void set_interval(BalanceReportWindow *d, int interval) { ui_combo_set_active_id(d->cy_intvl, interval); }
  static std::string label(GtkWidget *l) { return gtk_label_get_text(GTK_LABEL(l)); }
  // The balance of the accounts at the end of the day, from their queues.
  static double balance_at(std::initializer_list<Account *> accounts, uint32_t day) {
    // Adds raw amounts without filter or currency conversion, so the accounts passed must share
    // one currency. It is a second way to the window's running total: with Checking's initial
    // balance at -400, 31 January gives -400 + 1000 - 540 = 60.
    double sum = 0;
    for (Account *acc : accounts) {
      sum += acc->initial;
      for (const auto &t : acc->txn_queue)
        if (t->date <= day) sum += t->amount;
    }
    return sum;
  }
};

// Expense and income are compared with fixed figures, the balance with the transaction queues and,
// for the last month, with the core's future balance.
TEST_F(RepBalanceWindowTest, OneAccountMonthlyRunningBalanceAgreesWithTheCore) {
  BalanceReportWindow *d = open();
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d->window)), "Balance report");
  EXPECT_EQ(GLOBALS->open_windows, 1);
  EXPECT_EQ(d->n_ticked, 1);
  EXPECT_EQ(filter_acc_selection_get(d->filter.get(), w.checking->key), 1);
  EXPECT_EQ(ui_combo_get_active_id(d->cy_intvl), DT_INTVL_DAY);

  set_interval(d, DT_INTVL_MONTH);
  const auto rows = slice_rows(d->a.lv_report);
  ASSERT_EQ(rows.size(), 3u);
  struct Expect {
    double expense, income;
    uint32_t end;
  } expect[] = {{-540, 1000, J(2024, 1, 31)}, {-160, 0, J(2024, 2, 29)}, {-200, 0, J(2024, 3, 31)}};
  // The key is the interval's index from the start of the range, so the months are 0, 1 and 2. The
  // balance runs on from row to row: 1000 - 540 adds 460 in January, then 160 and 200 go off.
  for (size_t i = 0; i < rows.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].key, static_cast<int>(i));
    EXPECT_DOUBLE_EQ(rows[i].expense, expect[i].expense);
    EXPECT_DOUBLE_EQ(rows[i].income, expect[i].income);
    // The transfer to Savings counts with one account ticked.
    EXPECT_DOUBLE_EQ(rows[i].total, balance_at({w.checking}, expect[i].end));
    EXPECT_EQ(rows[i].flags, 0);
  }
  // bal_future is a stored figure, so it is brought up to date before it is compared. It equals
  // March's running balance because the range covers all dates.
  account_balances_compute(false);
  EXPECT_DOUBLE_EQ(rows.back().total, w.checking->bal_future);
  EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(GTK_TREE_VIEW(d->a.lv_report), 0)), "Month");
  // No month ends outside the account's limits, hence 0 of 3. The amount in the label is the
  // account's minimum.
  EXPECT_EQ(label(d->lb_under), "0/3 under " + amount_text(0, GLOBALS->curr));
  EXPECT_TRUE(gtk_widget_get_visible(d->lb_under));
  // With one account ticked a transfer counts in any case, so there is no choice to offer.
  EXPECT_FALSE(gtk_widget_get_visible(d->cm_inxfer));
  EXPECT_EQ(label(d->g.fbox.count), std::to_string(d->filter->n_active));

  // Days: only the days with movements, unless empty lines are shown.
  set_interval(d, DT_INTVL_DAY);
  EXPECT_EQ(slice_rows(d->a.lv_report).size(), 6u);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_showempty), TRUE);
  const auto days = slice_rows(d->a.lv_report);
  // With empty lines shown there is one row per day of the range. The balance is carried through
  // days without movement, so the last row still holds the final one.
  ASSERT_EQ(days.size(), datatable_interval_count_get(DT_INTVL_DAY, d->filter->mindate, d->filter->maxdate));
  EXPECT_DOUBLE_EQ(days.back().total, w.checking->bal_future);
  EXPECT_EQ(label(d->lb_under), "0/" + std::to_string(days.size()) + " under " + amount_text(0, GLOBALS->curr));
}

// A transfer between two ticked accounts is left out unless asked for. Its sides cancel, -200 +
// 200, so the toggle changes expense and income but must leave the balance alone.
TEST_F(RepBalanceWindowTest, TransfersBetweenTickedAccountsAndTheOpeningBalance) {
  BalanceReportWindow *d = open();
  set_interval(d, DT_INTVL_MONTH);
  link(d, "all");
  EXPECT_EQ(d->n_ticked, 2);
  EXPECT_TRUE(gtk_widget_get_visible(d->cm_inxfer));
  EXPECT_FALSE(gtk_widget_get_visible(d->lb_under));
  auto rows = slice_rows(d->a.lv_report);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_DOUBLE_EQ(rows[2].expense, 0);  // both sides of the transfer left out
  EXPECT_DOUBLE_EQ(rows[2].income, 25);
  account_balances_compute(false);
  EXPECT_DOUBLE_EQ(rows[2].total, w.checking->bal_future + w.savings->bal_future);
  EXPECT_DOUBLE_EQ(rows[0].total, balance_at({w.checking, w.savings}, J(2024, 1, 31)));

  // The detail of March without and with the transfer.
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_detail), TRUE);
  EXPECT_TRUE(gtk_widget_get_visible(d->a.sw_detail));
  // Row 2 is March. The detail has to follow the same transfer rule as the sums, or its lines
  // would not add up to the selected row.
  select_slice_row(d->a.lv_report, 2);
  EXPECT_EQ(report_detail_txns(d->a.lv_detail), (std::vector<Transaction *>{w.f}));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_inxfer), TRUE);
  rows = slice_rows(d->a.lv_report);
  EXPECT_DOUBLE_EQ(rows[2].expense, -200);
  // The 25 of before plus the 200 arriving in Savings.
  EXPECT_DOUBLE_EQ(rows[2].income, 225);
  EXPECT_DOUBLE_EQ(rows[2].total, w.checking->bal_future + w.savings->bal_future);  // the same balance
  // March is selected anew, so the check does not depend on the selection surviving the refill.
  select_slice_row(d->a.lv_report, 2);
  auto march = report_detail_txns(d->a.lv_detail);
  // Both sides are sorted by pointer, because the check is about which transactions are listed and
  // not about their order.
  std::sort(march.begin(), march.end());
  std::vector<Transaction *> all_three{w.f, w.g_out, w.g_in};
  std::sort(all_three.begin(), all_three.end());
  EXPECT_EQ(march, all_three);

  // A range from 1 February: January and the opening balances form the start.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_inxfer), FALSE);
  // Setting a date by hand turns the range combo to custom. What lies before the new first day is
  // not lost but moves into start_balance, here the balance at the end of 31 January.
  gtk_date_entry_set_date(GTK_DATE_ENTRY(d->g.dates.from), J(2024, 2, 1));
  EXPECT_EQ(ui_combo_get_active_id(d->g.dates.range), FLT_RANGE_CUSTOM);
  EXPECT_DOUBLE_EQ(d->start_balance, balance_at({w.checking, w.savings}, J(2024, 1, 31)));
  rows = slice_rows(d->a.lv_report);
  ASSERT_EQ(rows.size(), 2u);
  // Keys count from the start of the range: February is 0 now, where it was 1 with all dates.
  EXPECT_EQ(rows[0].key, 0);
  EXPECT_DOUBLE_EQ(rows[0].expense, -160);
  EXPECT_DOUBLE_EQ(rows[0].total, balance_at({w.checking, w.savings}, J(2024, 2, 29)));
  // Transactions after the range never appear in an interval.
  gtk_date_entry_set_date(GTK_DATE_ENTRY(d->g.dates.to), J(2024, 2, 29));
  rows = slice_rows(d->a.lv_report);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_DOUBLE_EQ(rows[0].total, balance_at({w.checking, w.savings}, J(2024, 2, 29)));

  // Inverted range: nothing collected, the list empty.
  gtk_date_entry_set_date(GTK_DATE_ENTRY(d->g.dates.from), J(2024, 3, 1));
  // From is 1 March while To is still 29 February. The collection then has no value at all, which
  // is not the same as one holding no transactions.
  EXPECT_FALSE(d->collection.has_value());
  EXPECT_TRUE(slice_rows(d->a.lv_report).empty());
  EXPECT_EQ(label(d->a.lb_range), "Invalid date range!");

  // No account ticked: empty as well.
  ui_combo_set_active_id(d->g.dates.range, FLT_RANGE_ALL_DATE);
  // The three rows come back first, which shows that the empty list below is due to the unticked
  // accounts and not to the inverted range.
  EXPECT_EQ(slice_rows(d->a.lv_report).size(), 3u);
  link(d, "non");
  EXPECT_FALSE(d->collection.has_value());
  EXPECT_TRUE(slice_rows(d->a.lv_report).empty());
  // Nine characters cover "0/0 under". The amount after it is not compared, as no single account
  // supplies a minimum here.
  EXPECT_EQ(label(d->lb_under).substr(0, 9), "0/0 under");
}

TEST_F(RepBalanceWindowTest, LimitsMarkTheIntervalsOutsideAndCountThem) {
  // Set before the window opens, so that its first computation already starts from -400 and knows
  // the limits.
  w.checking->initial = -400;
  w.checking->minimum = -150;
  w.checking->maximum = 50;
  BalanceReportWindow *d = open();
  set_interval(d, DT_INTVL_MONTH);
  // Balances 60, -100, -300: above the maximum, inside, below the minimum.
  const auto rows = slice_rows(d->a.lv_report);
  ASSERT_EQ(rows.size(), 3u);
  const int expect[] = {LST_TIMESLICE_FLAG_WARN, 0, LST_TIMESLICE_FLAG_WARN};
  for (size_t i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].flags, expect[i]);
    // The mark must agree with the core's own limit check for the same balance, so the two cannot
    // drift apart unnoticed.
    EXPECT_EQ(rows[i].flags != 0, account_balance_outside_limits(rows[i].total, -150, 50));
  }
  // Both sides count: 60 is above 50 and -300 below -150, which makes 2 of 3. The label shows the
  // minimum as its amount.
  EXPECT_EQ(label(d->lb_under), "2/3 under " + amount_text(-150, GLOBALS->curr));
  EXPECT_EQ(d->n_outside, 2);

  // Euro minor reformats the minimum.
  PREFS->EuroActive = true;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->g.cm_minor), TRUE);
  // The amount in the label is formatted text, so the toggle has to rebuild it. The count stays at
  // 2, as the display unit does not touch the balances.
  EXPECT_EQ(label(d->lb_under), "2/3 under " + amount_text(-150, GLOBALS->curr, true));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->g.cm_minor), FALSE);

  // With two accounts ticked nothing is flagged.
  link(d, "all");
  // Limits belong to one account and say nothing about the sum of two, so the marks and the count
  // go away together.
  for (const SliceRow &r : slice_rows(d->a.lv_report)) EXPECT_EQ(r.flags, 0);
  EXPECT_FALSE(gtk_widget_get_visible(d->lb_under));
}

TEST_F(RepBalanceWindowTest, ReportCurrencyFollowsTheTickedAccounts) {
  // The rate is counted in dollars per base unit: at 2.0, 50 dollars are 25 and 150 dollars are 75
  // in the base currency.
  make_currency(2, "USD", 2.0);
  Account *dollars = make_account("Dollars", 2);
  dollars->initial = 100;
  Transaction *t = StatWallet::add(dollars, J(2024, 1, 15), 50, 0, 0);
  (void)t;
  BalanceReportWindow *d = open(dollars->key);
  set_interval(d, DT_INTVL_YEAR);
  // A single ticked account sets the report currency, so its 100 + 50 stay as they are.
  EXPECT_EQ(d->kcur, 2u);
  auto rows = slice_rows(d->a.lv_report);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_DOUBLE_EQ(rows[0].total, 150);  // no conversion
  EXPECT_DOUBLE_EQ(rows[0].income, 50);

  // Dollars and Checking: everything in the base currency.
  toggle_row(d, 0);
  EXPECT_EQ(d->n_ticked, 2);
  EXPECT_EQ(d->kcur, GLOBALS->curr);
  rows = slice_rows(d->a.lv_report);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_DOUBLE_EQ(rows[0].total, balance_at({w.checking}, J(2024, 12, 31)) + 75);
  // Checking's 1000 plus 50 / 2 from the dollar account.
  EXPECT_DOUBLE_EQ(rows[0].income, 1025);

  // Clear filter ticks the opener's account alone again.
  gtk_button_clicked(GTK_BUTTON(d->g.bt_reset));
  // The reset returns to the account given to open(), not to the choice of a plain opening, and
  // the report currency follows it back.
  EXPECT_EQ(d->n_ticked, 1);
  EXPECT_EQ(filter_acc_selection_get(d->filter.get(), w.checking->key), 0);
  EXPECT_EQ(filter_acc_selection_get(d->filter.get(), dollars->key), 1);
  EXPECT_EQ(d->kcur, 2u);
}

TEST_F(RepBalanceWindowTest, DisplayChangesKeepTheCollection) {
  BalanceReportWindow *d = open();
  ASSERT_TRUE(d->collection.has_value());
  // The buffer's address stands for the collection. Interval and empty lines merely regroup
  // transactions already gathered, so the address must stay the same.
  const Transaction *const *data = d->collection->data();
  set_interval(d, DT_INTVL_QUARTER);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_showempty), TRUE);
  EXPECT_EQ(d->collection->data(), data);
  EXPECT_EQ(slice_rows(d->a.lv_report).size(), 1u);
  // Week intervals: the first holds the range's first day.
  set_interval(d, DT_INTVL_WEEK);
  const auto weeks = slice_rows(d->a.lv_report);
  ASSERT_FALSE(weeks.empty());
  char first[64];
  // The expected label is built from the range's first day and index 0, so the test does not fix
  // how a week is written.
  datatable_interval_label_get(first, sizeof first, DT_INTVL_WEEK, d->filter->mindate, 0);
  EXPECT_EQ(weeks[0].label, first);
  EXPECT_DOUBLE_EQ(weeks.back().total, balance_at({w.checking}, J(2024, 12, 31)));

  // The print text of the list.
  GString *text = list_report_timeslice_to_text(3, d->a.lv_report, "Week");
  const std::string csv = text->str;
  g_string_free(text, TRUE);
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "Week;Expense;Income;Balance");
  // A week with 40 spent ends at January's closing balance of 460. The search starts at the
  // separator, which leaves the week's label open.
  EXPECT_NE(csv.find(";-40.00;0.00;460.00\n"), std::string::npos) << csv;

  // The chart page hides the detail toggle and shows the zoom.
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_line), TRUE);
  EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(d->a.notebook)), 1);
  EXPECT_FALSE(gtk_widget_get_visible(d->bt_detail));
  EXPECT_TRUE(gtk_widget_get_visible(d->g.rg_zoom));
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_list), TRUE);
  EXPECT_TRUE(gtk_widget_get_visible(d->bt_detail));
  EXPECT_FALSE(gtk_widget_get_visible(d->g.rg_zoom));
}

TEST_F(RepBalanceWindowTest, EditingADetailTransactionRecomputesAndKeepsTheRow) {
  BalanceReportWindow *d = open();
  set_interval(d, DT_INTVL_MONTH);
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_detail), TRUE);
  select_slice_row(d->a.lv_report, 1);
  std::vector<int> children;
  // The second vector receives the number of child rows of each transaction, in the same order as
  // the result.
  EXPECT_EQ(report_detail_txns(d->a.lv_detail, &children), (std::vector<Transaction *>{w.d, w.e}));
  EXPECT_EQ(children, (std::vector<int>{0, 2}));  // the split's lines
  // The edit makes the window rebuild its list. The row must then be found again by its key, 1 for
  // February, and its detail refilled, so that the user keeps the place.
  EXPECT_EQ(report_detail_edit_first(d->a.lv_detail), 1);
  EXPECT_EQ(rep_timeslice_selected_key(d->a.lv_report), 1);
  EXPECT_EQ(report_detail_txns(d->a.lv_detail).size(), 2u);
}

TEST_F(RepBalanceWindowTest, ClosesStoringItsGeometry) {
  BalanceReportWindow *d = open();
  int width = 0, height = 0;
  // The size is taken from the window while it is open, to be compared with what closing writes to
  // the preferences.
  gtk_window_get_size(GTK_WINDOW(d->window), &width, &height);
  EXPECT_EQ(width, 900);
  ASSERT_TRUE(report_close(d->window));
  EXPECT_EQ(PREFS->Ove.w, width);
  EXPECT_EQ(PREFS->Ove.h, height);
  EXPECT_EQ(GLOBALS->open_windows, 0);
  EXPECT_TRUE(GLOBALS->report_windows.empty());
}

TEST_F(RepBalanceWindowTest, Pictures) {
  // With these two values the balance ends March at -300, below the minimum, so the pictures have
  // marked intervals to show.
  w.checking->initial = -400;
  w.checking->minimum = -150;
  BalanceReportWindow *d = open();
  set_interval(d, DT_INTVL_WEEK);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_showempty), TRUE);
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_detail), TRUE);
  select_slice_row(d->a.lv_report, 1);
  GuiShot shot = gui_shot_screen(d->window, "report-balance-list");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_line), TRUE);
  shot = gui_shot_screen(d->window, "report-balance-line");
  EXPECT_FALSE(shot.blank);
  // Two accounts: "Include transfer" below the list, no under count.
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_list), TRUE);
  // The list page is back in front first, because the toggle for transfers to be pictured here
  // belongs below the list.
  link(d, "all");
  set_interval(d, DT_INTVL_MONTH);
  shot = gui_shot_screen(d->window, "report-balance-accounts");
  EXPECT_FALSE(shot.blank);
}

}  // namespace
