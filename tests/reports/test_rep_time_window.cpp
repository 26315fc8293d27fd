// The trend time window on the small wallet of the statistics tests, driven
// through its own widgets, handlers and actions: the amounts per interval
// of the ticked items against the core's report table, cumulated with the
// average, empty lines, the item kinds and their check lists, the links,
// Clear filter, the exports read back, the detail list and its edit run,
// the views, and its pictures.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/datatable.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/wallet.h"
#include "manage/list-check.h"
#include "reports/rep-time.h"
#include "repslice_test_util.h"
#include "repstat_test_util.h"
#include "support/dialog_test_util.h"
#include "support/gui_shot_screen.h"
#include "widgets/gtk-date-entry.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"

namespace {

// Every test opens the window through open(), works one widget or action at a time and reads the
// list model back right after it, so a handler has to refill the list before it returns.
class RepTimeWindowTest : public ReportWindowBase {
 protected:
  StatWallet w;

  void SetUp() override {
    w.build(env_->globals);
    // The range then spans the whole wallet, so the expected months of 2024 do not depend on the
    // day the test runs.
    PREFS->DateRangeRep = FLT_RANGE_ALL_DATE;
    // Exports land in the test's temporary directory, where they are read back by name.
    PREFS->ExportPath = dir.path;
    PREFS->Tme = WindowGeometry{0, 0, 900, 600, 0};
  }
  // With kacc 0 no account is asked for. The tests below then see the checking account ticked,
  // with 460, -160 and -200 as its monthly totals.
  TrendReportWindow *open(uint32_t kacc = 0) { return opened(reptime_window_open(kacc), reptime_window_get); }
  // Toggles the check of the record's row as a click on the check cell does.
  template <class T>
  static void toggle_key(GtkWidget *view, uint32_t key) {
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
    // Carries the key into the callback and the path out of it: a lambda turned into a plain
    // function pointer cannot capture.
    struct Find {
      uint32_t key;
      std::string path;
    } find{key, {}};
    // The walk also goes down into child rows, so subcategories are found too. Returning TRUE
    // stops it at the first match.
    gtk_tree_model_foreach(model,
                           +[](GtkTreeModel *m, GtkTreePath *p, GtkTreeIter *it, gpointer data) -> gboolean {
                             auto *f = static_cast<Find *>(data);
                             gpointer rec = nullptr;
                             gtk_tree_model_get(m, it, LST_CHK_DATAS, &rec, -1);
                             // T has to be the record type that this view's rows carry, since the
                             // untyped pointer is cast without a check. Rows without a record are
                             // passed over.
                             if (!rec || static_cast<T *>(rec)->key != f->key) return FALSE;
                             g_autofree gchar *s = gtk_tree_path_to_string(p);
                             // The std::string takes a copy, because g_autofree releases the path
                             // text when the callback returns.
                             f->path = s;
                             return TRUE;
                           },
                           &find);
    // Keeps an empty path from reaching the toggle handler. A fatal assertion leaves only this
    // helper, so the calling test still runs on.
    ASSERT_FALSE(find.path.empty()) << "no row of key " << key;
    // The check renderer is found through the data attached to the view. Emitting its signal runs
    // the connected handler before the call returns, as a real click would.
    g_signal_emit_by_name(g_object_get_data(G_OBJECT(view), LST_CHK_TOGGLE_DATA), "toggled", find.path.c_str());
  }
  static void set_by(TrendReportWindow *d, int by) { ui_combo_set_active_id(d->cy_by, by); }
  // Returns a copy, so a text read earlier can still be compared after the label has changed.
  static std::string label(GtkWidget *l) { return gtk_label_get_text(GTK_LABEL(l)); }
  static void activate(TrendReportWindow *d, const char *name) {
    g_action_group_activate_action(G_ACTION_GROUP(d->actions), name, nullptr);
  }
  static bool action_enabled(TrendReportWindow *d, const char *name) {
    return g_action_group_get_action_enabled(G_ACTION_GROUP(d->actions), name);
  }
};

TEST_F(RepTimeWindowTest, MonthlyTotalsOfTheTickedAccountAgreeWithTheCore) {
  // Checking has to come first: its window stays open while the one for savings is opened, and
  // windows[0] after the loop refers to it.
  for (Account *acc : {w.checking, w.savings}) {
    SCOPED_TRACE(acc->name);
    TrendReportWindow *d = open(acc->key);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d->window)), "Trend Time Report");
    EXPECT_EQ(filter_acc_selection_get(d->filter.get(), acc->key), 1);
    EXPECT_EQ(d->filter->acc_sel.size(), 1u);
    EXPECT_EQ(ui_combo_get_active_id(d->cy_intvl), DT_INTVL_MONTH);
    EXPECT_EQ(d->kacc, 0u);  // used up by the first computation

    // The reference table is built from the window's own filter and dates, so both sides count the
    // same transactions.
    auto table = datatable_build(DT_GRP_ACCOUNT, DT_INTVL_MONTH, d->filter.get(),
                                 wallet_report_txn_queue_get(d->filter->mindate, d->filter->maxdate), 0);
    ASSERT_TRUE(table);
    const DataRow *row = datatable_row_get_by_key(table.get(), acc->key);
    ASSERT_NE(row, nullptr);
    const auto rows = slice_rows(d->a.lv_report);
    // Without a row the loop below would pass without having compared anything.
    ASSERT_FALSE(rows.empty());
    for (const SliceRow &r : rows) {
      // A row's key is the index of its interval, which is also the column of that interval in the
      // core's table.
      EXPECT_DOUBLE_EQ(r.total, datatable_row_cell_value_get(row, r.key)) << r.label;
      // Expenses are stored negative, so the total is a plain sum: -540 + 1000 = 460 for January.
      EXPECT_DOUBLE_EQ(r.total, r.expense + r.income) << r.label;
    }
    EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(GTK_TREE_VIEW(d->a.lv_report), 0)), "Month");
    // The average belongs to the cumulated display, so its label is empty until that is switched
    // on.
    EXPECT_EQ(label(d->lb_avg), "");
    EXPECT_EQ(label(d->g.fbox.count), std::to_string(d->filter->n_active));
  }
  // Checking: January, February and the transfer of March.
  TrendReportWindow *d = reptime_window_get(windows[0]);
  const auto rows = slice_rows(d->a.lv_report);
  ASSERT_EQ(rows.size(), 3u);
  // The January expense is made of -500 for the landlord and -40 at the shop.
  EXPECT_DOUBLE_EQ(rows[0].expense, -540);
  EXPECT_DOUBLE_EQ(rows[0].income, 1000);
  // February holds two expenses, -60 and -100.
  EXPECT_DOUBLE_EQ(rows[1].total, -160);
  EXPECT_DOUBLE_EQ(rows[2].total, -200);
}

TEST_F(RepTimeWindowTest, CumulatedTotalsTheAverageAndEmptyLines) {
  TrendReportWindow *d = open();
  // The first date stays in January, so the range now covers six months. Editing a date by hand
  // also moves the range combo to custom.
  gtk_date_entry_set_date(GTK_DATE_ENTRY(d->g.dates.to), J(2024, 6, 30));
  EXPECT_EQ(ui_combo_get_active_id(d->g.dates.range), FLT_RANGE_CUSTOM);
  auto rows = slice_rows(d->a.lv_report);
  ASSERT_EQ(rows.size(), 3u);  // April to June have no amounts
  // Summed while the list still shows plain monthly totals: 460 - 160 - 200 = 100.
  double sum = 0;
  for (const SliceRow &r : rows) sum += r.total;

  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_cumul), TRUE);
  rows = slice_rows(d->a.lv_report);
  ASSERT_EQ(rows.size(), 3u);
  // Each total now includes the ones before it: 460, then 460 - 160 = 300, then 300 - 200 = 100.
  EXPECT_DOUBLE_EQ(rows[0].total, 460);
  EXPECT_DOUBLE_EQ(rows[1].total, 300);
  EXPECT_DOUBLE_EQ(rows.back().total, sum);
  // The average runs over every interval of the range, listed or not.
  const uint32_t n = datatable_interval_count_get(DT_INTVL_MONTH, d->filter->mindate, d->filter->maxdate);
  // Both end months count, January to June. Dividing the sum of 100 by the three listed rows would
  // give 33.33 instead of 16.67.
  EXPECT_EQ(n, 6u);
  EXPECT_DOUBLE_EQ(d->average, sum / n);
  EXPECT_EQ(label(d->lb_avg), "Average: " + amount_text(sum / n, GLOBALS->curr));

  // Every interval with empty lines; the cumulated value carries on.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_showempty), TRUE);
  rows = slice_rows(d->a.lv_report);
  ASSERT_EQ(rows.size(), 6u);
  // With no interval left out, the list position and the interval index are the same.
  for (int i = 0; i < 6; i++) EXPECT_EQ(rows[static_cast<size_t>(i)].key, i);
  // June has no amounts of its own and still shows the 100 reached in March.
  EXPECT_DOUBLE_EQ(rows[5].total, sum);
  // Only the total is cumulated; the expense of May stays that of May alone.
  EXPECT_DOUBLE_EQ(rows[4].expense, 0);

  // Switching back has to clear the average and return June to its own total of 0.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_cumul), FALSE);
  EXPECT_EQ(label(d->lb_avg), "");
  EXPECT_DOUBLE_EQ(slice_rows(d->a.lv_report)[5].total, 0);

  // An inverted range empties the list.
  gtk_date_entry_set_date(GTK_DATE_ENTRY(d->g.dates.from), J(2024, 7, 1));
  // 1 July lies one day after the end date of 30 June set above. The range label then carries the
  // message, and no old rows may stay behind.
  EXPECT_TRUE(slice_rows(d->a.lv_report).empty());
  EXPECT_EQ(label(d->a.lb_range), "Invalid date range!");
}

TEST_F(RepTimeWindowTest, ItemKindsAndTheirCheckLists) {
  TrendReportWindow *d = open();
  // Categories: only "no category" at first, so the uncategorized transfer.
  set_by(d, REPTIME_BY_CATEGORY);
  // Each item kind has its own notebook page with its check list: categories on 1, payees on 2 and
  // tags on 3.
  EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(d->nb_items)), 1);
  // Only the group of the chosen kind filters. With the account group off, transactions of both
  // accounts count.
  EXPECT_EQ(d->filter->option[FLT_GRP_ACCOUNT], FLT_OFF);
  EXPECT_EQ(d->filter->option[FLT_GRP_CATEGORY], FLT_INCLUDE);
  auto rows = slice_rows(d->a.lv_report);
  ASSERT_EQ(rows.size(), 1u);
  // Both sides of the transfer fall into March. They cancel out to a total of 0, yet the row is
  // listed without "empty lines", because it has amounts.
  EXPECT_DOUBLE_EQ(rows[0].expense, -200);
  EXPECT_DOUBLE_EQ(rows[0].income, 200);

  // Shop ticked: its own transaction and the split's Shop line only.
  toggle_key<Category>(d->lv_cat, 2);
  // A tick in the list has to arrive in the filter, which is what the computation reads.
  EXPECT_EQ(filter_cat_selection_get(d->filter.get(), 2), 1);
  rows = slice_rows(d->a.lv_report);
  // The list's checks replace the key-0 selection: no uncategorized transfer.
  EXPECT_EQ(d->filter->cat_sel, (std::set<uint32_t>{2}));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_DOUBLE_EQ(rows[0].total, -40);
  EXPECT_DOUBLE_EQ(rows[1].total, -30);
  // The detail is shown before a row is selected, so the selection has something to fill.
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_detail), TRUE);
  select_slice_row(d->a.lv_report, 1);
  std::vector<int> children;
  // A split is listed through its matching line, so the transaction comes together with the number
  // of a child line.
  EXPECT_EQ(report_detail_txns(d->a.lv_detail, &children), (std::vector<Transaction *>{w.e}));
  EXPECT_EQ(children, (std::vector<int>{2}));
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(d->a.lv_detail));
  GtkTreeIter first;
  ASSERT_TRUE(gtk_tree_model_get_iter_first(model, &first));
  // The detail row shows the -30 of the line, equal to the report row above it, and not the amount
  // of the whole transaction.
  EXPECT_DOUBLE_EQ(list_txn_model_get_amount(model, &first), -30);

  // Tags: trip.
  set_by(d, REPTIME_BY_TAG);
  EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(d->nb_items)), 3);
  toggle_key<Tag>(d->lv_tag, 1);
  rows = slice_rows(d->a.lv_report);
  ASSERT_EQ(rows.size(), 2u);
  // The categories ticked before no longer limit anything: the February row is back to -60, where
  // the Shop line alone gave -30.
  EXPECT_DOUBLE_EQ(rows[0].total, -40);
  EXPECT_DOUBLE_EQ(rows[1].total, -60);

  // Payees: "All" ticks every payee, "None" empties the list.
  set_by(d, REPTIME_BY_PAYEE);
  EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(d->nb_items)), 2);
  // The links work on the check list of the current item kind, so here on the payees and further
  // down on the accounts.
  EXPECT_TRUE(link_activate(d->links, "all"));
  double sum = 0;
  for (const SliceRow &r : slice_rows(d->a.lv_report)) sum += r.total;
  // Adds up to 325. The 25 is not part of the checking account, whose months add up to 100, so
  // payees are counted across accounts.
  EXPECT_DOUBLE_EQ(sum, -40 - 500 + 1000 - 60 - 100 + 25);  // the transfer carries no payee
  EXPECT_TRUE(link_activate(d->links, "non"));
  // No tick at all means no rows. It is not read as "no restriction".
  EXPECT_TRUE(slice_rows(d->a.lv_report).empty());

  // Accounts again: the account checks were kept.
  set_by(d, REPTIME_BY_ACCOUNT);
  EXPECT_EQ(slice_rows(d->a.lv_report).size(), 3u);
  // Only checking was ticked, so inverting leaves savings as the only one.
  EXPECT_TRUE(link_activate(d->links, "inv"));
  EXPECT_EQ(filter_acc_selection_get(d->filter.get(), w.savings->key), 1);
  EXPECT_EQ(filter_acc_selection_get(d->filter.get(), w.checking->key), 0);
  EXPECT_EQ(slice_rows(d->a.lv_report).size(), 1u);
}

TEST_F(RepTimeWindowTest, ClearFilterTicksTheFirstAccountAndTheDefaults) {
  // The window starts on savings, and an end date, an item kind and a tag are changed as well, so
  // each value checked after the reset differs from where it stood before.
  TrendReportWindow *d = open(w.savings->key);
  gtk_date_entry_set_date(GTK_DATE_ENTRY(d->g.dates.to), J(2024, 1, 31));
  set_by(d, REPTIME_BY_TAG);
  toggle_key<Tag>(d->lv_tag, 2);
  gtk_button_clicked(GTK_BUTTON(d->g.bt_reset));
  EXPECT_EQ(ui_combo_get_active_id(d->cy_by), REPTIME_BY_ACCOUNT);
  EXPECT_EQ(ui_combo_get_active_id(d->g.dates.range), FLT_RANGE_ALL_DATE);
  // The date entry and the filter are separate copies of the date, and the reset has to bring both
  // in line.
  EXPECT_EQ(gtk_date_entry_get_date(GTK_DATE_ENTRY(d->g.dates.to)), d->filter->maxdate);
  // The end date of 31 January must be gone, or the transactions of February and March would stay
  // out.
  EXPECT_GE(d->filter->maxdate, J(2024, 3, 5));
  // Comparing the whole set also proves that savings is no longer ticked.
  EXPECT_EQ(d->filter->acc_sel, (std::set<uint32_t>{w.checking->key}));
  EXPECT_TRUE(d->filter->tag_sel.empty());
  EXPECT_EQ(d->filter->option[FLT_GRP_TAG], FLT_OFF);
  EXPECT_EQ(slice_rows(d->a.lv_report).size(), 3u);
}

TEST_F(RepTimeWindowTest, ResultAndDetailExportsReadBack) {
  TrendReportWindow *d = open();
  // The exports have to follow the display, so the totals expected below are the cumulated 460,
  // 300 and 100.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_cumul), TRUE);
  activate(d, "resclip");
  const std::string clip = report_clipboard_text();
  EXPECT_EQ(clip.substr(0, clip.find('\n')), "Month\tExpense\tIncome\tTotal");
  // The search begins at the tab after the month, which leaves the wording of the month out of the
  // check.
  EXPECT_NE(clip.find("\t-540.00\t1000.00\t460.00\n"), std::string::npos) << clip;
  EXPECT_NE(clip.find("\t-200.00\t0.00\t100.00\n"), std::string::npos) << clip;
  // One heading line and three months, each ended by a newline.
  EXPECT_EQ(std::count(clip.begin(), clip.end(), '\n'), 4) << clip;

  // The returned name is the one the dialog proposed, with the item kind in it. The file itself is
  // saved under the name given here, as trend.csv.
  EXPECT_EQ(report_save_as(dir.path, "trend", [&] { activate(d, "rescsv"); }), "jv-reptime_Account.csv");
  const std::string csv = TempDir::read(dir.file("trend.csv"));
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "Month;Expense;Income;Total");
  EXPECT_NE(csv.find(";-160.00;0.00;300.00\n"), std::string::npos) << csv;

  // The detail actions need the detail shown and filled.
  EXPECT_FALSE(action_enabled(d, "detclip"));
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_detail), TRUE);
  // Showing the detail is not enough: no result row is selected yet, so there is nothing to
  // export.
  EXPECT_FALSE(action_enabled(d, "detclip"));
  select_slice_row(d->a.lv_report, 0);
  // The first row is January, with its three transactions.
  EXPECT_EQ(report_detail_txns(d->a.lv_detail), (std::vector<Transaction *>{w.a, w.b, w.c}));
  EXPECT_TRUE(action_enabled(d, "detclip"));
  EXPECT_TRUE(action_enabled(d, "detcsv"));
  activate(d, "detclip");
  const std::string det = report_clipboard_text();
  EXPECT_NE(det.find("2024-01-10\t0\t\tLandlord\t\t-500.00"), std::string::npos) << det;
  {
    // The answer has to be in place before the action runs, because the dialog is answered while
    // activate() is still at work. Accepting without another name keeps the proposed file name.
    UiDialogScript script;
    script.answer(GTK_RESPONSE_ACCEPT);
    activate(d, "detcsv");
  }
  const std::string detcsv = TempDir::read(dir.file("jv-reptime-detail_Account.csv"));
  EXPECT_NE(detcsv.find("Employer"), std::string::npos) << detcsv;
  // Three transactions and one line more.
  EXPECT_EQ(std::count(detcsv.begin(), detcsv.end(), '\n'), 4) << detcsv;
}

TEST_F(RepTimeWindowTest, ViewsAndTheirVisibility) {
  TrendReportWindow *d = open();
  // The window opens on the list. Zoom is only for the charts, while copy, export and detail are
  // only for the list.
  EXPECT_FALSE(gtk_widget_get_visible(d->g.rg_zoom));
  EXPECT_TRUE(gtk_widget_get_visible(d->ti_copy));
  EXPECT_FALSE(gtk_widget_get_visible(d->a.sw_detail));
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_column), TRUE);
  EXPECT_EQ(d->charttype, REPTIME_VIEW_COLUMN);
  EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(d->a.notebook)), 1);
  EXPECT_TRUE(gtk_widget_get_visible(d->g.rg_zoom));
  // The buttons of the list view have to go when a chart is shown and come back with the list.
  EXPECT_FALSE(gtk_widget_get_visible(d->ti_copy));
  EXPECT_FALSE(gtk_widget_get_visible(d->ti_export));
  EXPECT_FALSE(gtk_widget_get_visible(d->bt_detail));
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_line), TRUE);
  EXPECT_EQ(d->charttype, REPTIME_VIEW_LINE);
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_list), TRUE);
  EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(d->a.notebook)), 0);
  EXPECT_TRUE(gtk_widget_get_visible(d->bt_detail));
  // The title depends only on the item kind and the interval, so it is checked without touching
  // the window.
  EXPECT_EQ(reptime_title_get(REPTIME_BY_ACCOUNT, DT_INTVL_MONTH), "Account by Month");
  EXPECT_EQ(reptime_title_get(REPTIME_BY_TAG, DT_INTVL_WEEK), "Tag by Week");
}

TEST_F(RepTimeWindowTest, EditingADetailTransactionKeepsTheRowAndClosingStoresGeometry) {
  TrendReportWindow *d = open();
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_detail), TRUE);
  // The second row is February, interval key 1, with two transactions.
  select_slice_row(d->a.lv_report, 1);
  ASSERT_EQ(report_detail_txns(d->a.lv_detail).size(), 2u);
  EXPECT_EQ(report_detail_edit_first(d->a.lv_detail), 1);
  // The row has to be selected again by its key after the edit, or the detail would end up empty.
  EXPECT_EQ(rep_timeslice_selected_key(d->a.lv_report), 1);
  EXPECT_EQ(report_detail_txns(d->a.lv_detail).size(), 2u);

  EXPECT_EQ(GLOBALS->open_windows, 1);
  int width = 0, height = 0;
  // The size is read before closing, as the window is gone afterwards. It is compared with the
  // real size because a window manager need not grant the 900 x 600 asked for.
  gtk_window_get_size(GTK_WINDOW(d->window), &width, &height);
  ASSERT_TRUE(report_close(d->window));
  EXPECT_EQ(PREFS->Tme.w, width);
  EXPECT_EQ(PREFS->Tme.h, height);
  // Closing has to undo both registrations, the counter and the entry in the list of report
  // windows.
  EXPECT_EQ(GLOBALS->open_windows, 0);
  EXPECT_TRUE(GLOBALS->report_windows.empty());
}

TEST_F(RepTimeWindowTest, Pictures) {
  TrendReportWindow *d = open();
  // All accounts are ticked, so the pictures show more than the checking account.
  link_activate(d->links, "all");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_cumul), TRUE);
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_detail), TRUE);
  // A selected row fills the detail, so the first picture shows both lists with content.
  select_slice_row(d->a.lv_report, 0);
  GuiShot shot = gui_shot_screen(d->window, "report-trend-list");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_line), TRUE);
  shot = gui_shot_screen(d->window, "report-trend-line");
  EXPECT_FALSE(shot.blank);
  // The columns are drawn from the plain monthly totals, the line above from the cumulated ones.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_cumul), FALSE);
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_column), TRUE);
  shot = gui_shot_screen(d->window, "report-trend-column");
  EXPECT_FALSE(shot.blank);
}

}  // namespace
