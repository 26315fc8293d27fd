// The statistics window on the small wallet, driven through its own
// widgets, handlers and actions: registration, totals by grouping against
// the core, balance mode, the date controls, the detail list and its edit
// run, the exports read back, the visibility rules, the geometry stored at
// close, and its pictures.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/datatable.h"
#include "core/jv-utils.h"
#include "core/key-labels.h"
#include "core/prefs.h"
#include "core/template.h"
#include "core/wallet.h"
#include "reports/rep-stats.h"
#include "reports/report-services.h"
#include "report_window_test_util.h"
#include "repstat_test_util.h"
#include "shell/list-operation.h"
#include "shell/list-report.h"
#include "support/dialog_test_util.h"
#include "support/gui_shot.h"
#include "support/gui_shot_screen.h"
#include "entry/entry-services.h"
#include "entry/ui-filter-internal.h"
#include "widgets/gtk-chart-private.h"
#include "widgets/gtk-date-entry.h"
#include "widgets/jvtk-switcher.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-list-fit.h"
#include "widgets/ui-widgets.h"

namespace {

// The time list's rows in their order: each row's key and its table row.
std::vector<std::pair<int, const DataRow *>> time_rows(GtkTreeModel *model) {
  // Walks the top level only, as gtk_tree_model_iter_next moves between siblings. The row pointers
  // are borrowed from the computed table, so read them before the report computes again.
  std::vector<std::pair<int, const DataRow *>> out;
  GtkTreeIter it;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &it); ok; ok = gtk_tree_model_iter_next(model, &it)) {
    int key = 0;
    gpointer row = nullptr;
    gtk_tree_model_get(model, &it, LST_REPTIME_KEY, &key, LST_REPTIME_ROW, &row, -1);
    out.emplace_back(key, static_cast<const DataRow *>(row));
  }
  return out;
}

// A copy of the displayed values of one row, which stays usable after the list is refilled.
struct StatRowSeen {
  int key;
  std::string name;
  double expense, income, total;
  int depth;
};

// The base class template gets the functions that open the window and fetch its data, so open() in
// the tests goes through the same entry points as the program. The helpers here work on that
// window's widgets and actions rather than on the computation.
class RepStatWindowTest : public ReportWindowTest<StatReportWindow, repstat_window_open, repstat_window_get> {
 protected:
  StatWallet w;

  void SetUp() override {
    w.build(env_->globals);
    // Preferences are set before a test opens its window, since the window takes its starting
    // range and size from them.
    PREFS->DateRangeRep = FLT_RANGE_ALL_DATE;
    PREFS->ExportPath = dir.path;
    PREFS->Sta = WindowGeometry{0, 0, 819, 480, 0};
    // Each test starts with a new saved-filter model, so names added by an earlier test are gone.
    // The tests rely on this when they expect their own filter at index 1, behind the default
    // entry.
    g_clear_object(&GLOBALS->filter_model);
    GLOBALS->filter_model = G_OBJECT(ui_flt_fav_model_new());
  }
  static bool close(GtkWidget *win) { return report_close(win); }
  static void set_view(StatReportWindow *d, int view) { ui_combo_set_active_id(d->cy_view, view); }
  // Emits "changed" by hand after setting the active mode, so the window's handler runs and reads
  // the mode already in place. Set the mode first: in the other order the handler would still see
  // the old one.
  static void set_mode(StatReportWindow *d, int mode) {
    jvtk_switcher_set_active(JVTK_SWITCHER(d->sw_mode), mode);
    g_signal_emit_by_name(d->sw_mode, "changed");
  }

  // Reads the tree with its nested rows; depth is 0 for a top-level row and 1 for a subcategory.
  // The name comes out of the model as a copy, which is why it is freed here.
  static std::vector<StatRowSeen> stat_rows(StatReportWindow *d) {
    return report_tree_rows<StatRowSeen>(d->lv_stat, [](GtkTreeModel *model, GtkTreeIter *it, int depth) {
      StatRowSeen r{};
      gchar *name = nullptr;
      gtk_tree_model_get(model, it, LST_REPDIST_KEY, &r.key, LST_REPDIST_NAME, &name, LST_REPDIST_EXPENSE, &r.expense,
                         LST_REPDIST_INCOME, &r.income, LST_REPDIST_TOTAL, &r.total, -1);
      r.name = name ? name : "";
      g_free(name);
      r.depth = depth;
      return r;
    });
  }
  // The result points into the vector passed in. With a temporary, as in row_key(stat_rows(d),
  // 2)->total, it may be read within that same statement but not stored.
  static const StatRowSeen *row_key(const std::vector<StatRowSeen> &rows, int key) {
    for (const auto &r : rows)
      if (r.key == key) return &r;
    return nullptr;
  }
  static bool select_stat_key(StatReportWindow *d, int key) { return report_select_key(d->lv_stat, LST_REPDIST_KEY, key); }
  // Returns the transactions in list order. When children is given, it also receives the number of
  // nested rows under each transaction, its listed split lines.
  static std::vector<Transaction *> detail_txns(StatReportWindow *d, std::vector<int> *children = nullptr) {
    return report_detail_txns(d->lv_detail, children);
  }
  // The error style of a date entry's text field.
  static bool marked(GtkWidget *date_entry) {
    // The style class sits on the GtkEntry inside the date widget, so that entry is looked up
    // first. A widget without one counts as not marked.
    auto entries = widgets_of_type(date_entry, GTK_TYPE_ENTRY);
    return !entries.empty() && gtk_style_context_has_class(gtk_widget_get_style_context(entries[0]), "error");
  }
  static std::string label(GtkWidget *l) { return gtk_label_get_text(GTK_LABEL(l)); }
  static bool action_enabled(StatReportWindow *d, const char *name) {
    return g_action_group_get_action_enabled(G_ACTION_GROUP(d->actions), name);
  }
  static void activate(StatReportWindow *d, const char *name) {
    g_action_group_activate_action(G_ACTION_GROUP(d->actions), name, nullptr);
  }
  static std::string clipboard_text() { return report_clipboard_text(); }

 public:
  // Runs the main loop until the time list's shown columns have their
  // widths (at once for a list not on screen).
  static void time_laid_out(StatReportWindow *d) {
    // Tries up to 200 times with 10 ms pauses, about two seconds, and then returns without
    // reporting a failure. The checks that follow are what would notice columns that never got
    // their widths.
    for (int i = 0; i < 200; ++i) {
      ui_events_process_pending();
      bool done = true;
      // For a list that is not mapped the column list is null, so done stays true and the first
      // pass returns.
      GList *cols = gtk_widget_get_mapped(d->lv_time) ? gtk_tree_view_get_columns(GTK_TREE_VIEW(d->lv_time)) : nullptr;
      for (GList *l = cols; l && done; l = l->next) {
        auto *c = GTK_TREE_VIEW_COLUMN(l->data);
        // Hidden columns get no width and an expanding one takes the space left over, so neither
        // can be compared with a fixed width. The others are ready when their width equals the
        // larger of the fixed and minimum widths.
        done = !gtk_tree_view_column_get_visible(c) || gtk_tree_view_column_get_expand(c) ||
               gtk_tree_view_column_get_width(c) == std::max(gtk_tree_view_column_get_fixed_width(c),
                                                             gtk_tree_view_column_get_min_width(c));
      }
      g_list_free(cols);
      if (done) return;
      g_usleep(10000);
    }
  }
  // Calls f at each horizontal scroll position of the time list from its
  // start to its end, half a page apart, until f returns true.
  template <class F>
  static void time_scroll_across(StatReportWindow *d, F f) {
    GtkAdjustment *adj = gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(d->lv_time));
    // The list lays its columns out once it is shown.
    for (int i = 0; i < 200 && !(gtk_widget_get_mapped(d->lv_time) && gtk_adjustment_get_page_size(adj) > 0); ++i) {
      // Until the list is mapped its page size can be zero, which would make the scroll range
      // below meaningless.
      ui_events_process_pending();
      g_usleep(10000);
    }
    // The largest value a scroll position can take is the full width less one page.
    const double end = gtk_adjustment_get_upper(adj) - gtk_adjustment_get_page_size(adj);
    // Half a page per step lets a column cut off at one position come fully into sight at the
    // next. The lower bound of 1 keeps the loop moving when the page size is zero.
    const double step = std::max(1.0, gtk_adjustment_get_page_size(adj) / 2);
    // The step is clamped, so the last visit lands exactly on the end. With a width of 1000 and a
    // page of 400 the end is 600, and the positions are 0, 200, 400 and 600.
    for (double v = gtk_adjustment_get_lower(adj);; v = std::min(end, v + step)) {
      gtk_adjustment_set_value(adj, v);
      time_laid_out(d);
      // Runs f before testing for the end, so the last position is examined too. When f returns
      // true the list is left where it is.
      if (f() || v >= end) break;
    }
  }
  // A click on the time list's first row (Food), in the column of the sort
  // id, which is in sight.
  static void click_first_row(StatReportWindow *d, int sort_id) {
    // Widths must be settled before the cell's coordinates are taken, or the click could land in a
    // neighbouring column.
    time_laid_out(d);
    GtkTreeView *view = GTK_TREE_VIEW(d->lv_time);
    g_autoptr(GtkTreePath) food = gtk_tree_path_new_first();
    GdkRectangle rect;
    GtkTreeViewColumn *col = ui_treeview_get_column_by_sortid(view, sort_id);
    ASSERT_NE(col, nullptr);
    // The list lays its columns out once it is shown again.
    for (int i = 0; i < 200; i++) {
      gtk_tree_view_get_cell_area(view, food, col, &rect);
      if (rect.width > 0) break;
      ui_events_process_pending();
      g_usleep(10000);
    }
    EXPECT_GT(rect.width, 0);
    GdkEvent *event = gdk_event_new(GDK_BUTTON_PRESS);
    // gdk_event_free drops the event's reference on its window, so the event needs one of its own.
    event->button.window = GDK_WINDOW(g_object_ref(gtk_tree_view_get_bin_window(view)));
    event->button.button = GDK_BUTTON_PRIMARY;
    // The cell area and the event share the coordinates of the bin window, so no offset is added.
    // Two pixels in from the left and half the height down lies inside the cell.
    event->button.x = rect.x + 2;
    event->button.y = rect.y + rect.height / 2;
    // A GDK event made by hand carries no device, so the seat's pointer is set on it as for a real
    // click.
    gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    // The view's own handler then selects the row.
    gboolean handled = FALSE;
    g_signal_emit_by_name(d->lv_time, "button-press-event", event, &handled);
    gdk_event_free(event);
  }
  // The time list's column showing the sort id, the list scrolled until it
  // is in sight; nullptr when it never is.
  static GtkTreeViewColumn *time_column(StatReportWindow *d, int id) {
    GtkTreeViewColumn *found = nullptr;
    // The lambda yields the found column, and a non-null pointer ends the scrolling. The column is
    // therefore still in sight when this returns, which the callers need to click or read it.
    time_scroll_across(d, [&] { return (found = ui_treeview_get_column_by_sortid(GTK_TREE_VIEW(d->lv_time), id)); });
    return found;
  }
};

TEST_F(RepStatWindowTest, OpensRegisteredAndClosesStoringItsGeometry) {
  PREFS->Sta = WindowGeometry{0, 40, 830, 500, 0};  // x 0: placed by the window manager
  StatReportWindow *d = open();
  int w0 = 0, h0 = 0;
  gtk_window_get_size(GTK_WINDOW(d->window), &w0, &h0);
  EXPECT_EQ(w0, 830);
  EXPECT_EQ(h0, 500);
  // A second window of the same report must be a separate object, not the first one raised again.
  StatReportWindow *d2 = open();
  EXPECT_NE(d, d2);
  EXPECT_EQ(GLOBALS->open_windows, 2);
  ASSERT_EQ(GLOBALS->report_windows.size(), 2u);
  // The newest window stands first in the list.
  EXPECT_EQ(GLOBALS->report_windows.front(), d2->window);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d->window)), "Statistics Report");

  // Each window keeps its own filter.
  set_view(d2, DT_GRP_PAYEE);
  // The grouping was changed in the second window only, so the first must still show categories.
  EXPECT_EQ(ui_combo_get_active_id(d->cy_view), DT_GRP_CATEGORY);
  EXPECT_NE(d->filter.get(), d2->filter.get());

  gtk_window_resize(GTK_WINDOW(d->window), 900, 560);
  gui_shot_settle(d->window);
  ui_events_process_pending();
  int width = 0, height = 0;
  // The size is read back instead of assuming 900 by 560, because a window manager may grant
  // something else. The stored geometry is compared with what the window really had.
  gtk_window_get_size(GTK_WINDOW(d->window), &width, &height);
  // Set after opening, so the value checked after the close can only have survived because closing
  // leaves it alone.
  PREFS->Sta.s = 1;
  GtkWidget *first = d->window;
  ASSERT_TRUE(close(first));
  EXPECT_EQ(PREFS->Sta.w, width);
  EXPECT_EQ(PREFS->Sta.h, height);
  EXPECT_EQ(PREFS->Sta.s, 1);  // the maximized value is not touched
  EXPECT_EQ(GLOBALS->open_windows, 1);
  ASSERT_EQ(GLOBALS->report_windows.size(), 1u);
  ASSERT_TRUE(close(d2->window));
  EXPECT_EQ(GLOBALS->open_windows, 0);
  EXPECT_TRUE(GLOBALS->report_windows.empty());
}

TEST_F(RepStatWindowTest, TotalsByGroupingAgreeWithTheCore) {
  StatReportWindow *d = open();
  for (int view : {DT_GRP_CATEGORY, DT_GRP_PAYEE, DT_GRP_MONTH, DT_GRP_TAG, DT_GRP_ACCOUNT}) {
    SCOPED_TRACE(view);
    set_view(d, view);
    // The reference table uses the window's own filter and dates, so both sides cover the same
    // transactions whatever range the window opened with.
    auto table = datatable_build(view, DT_INTVL_MONTH, d->filter.get(),
                                 wallet_report_txn_queue_get(d->filter->mindate, d->filter->maxdate), 0);
    ASSERT_TRUE(table);
    const auto rows = stat_rows(d);
    ASSERT_GT(rows.size(), 1u);
    for (const StatRowSeen &r : rows) {
      // The total row has key -1, which is no table key and would turn into a huge number in the
      // unsigned cast.
      if (r.key < 0) continue;
      const DataRow *row = datatable_row_get_by_key(table.get(), static_cast<uint32_t>(r.key));
      ASSERT_NE(row, nullptr);
      EXPECT_DOUBLE_EQ(r.expense, row->expense_total) << r.name;
      EXPECT_DOUBLE_EQ(r.income, row->income_total) << r.name;
      EXPECT_DOUBLE_EQ(r.total, r.expense + r.income);
    }
    EXPECT_EQ(rows.back().key, -1);
    EXPECT_DOUBLE_EQ(d->total_expense, table->total.expense_total);
    EXPECT_DOUBLE_EQ(d->total_income, table->total.income_total);
    // The first column's header names the grouping, so it has to change with each view.
    EXPECT_STREQ(gtk_tree_view_column_get_title(gtk_tree_view_get_column(GTK_TREE_VIEW(d->lv_stat), 0)),
                 ui_keylabel_get_label(labels_report_by, view));
  }
  set_view(d, DT_GRP_CATEGORY);
  const auto rows = stat_rows(d);
  const StatRowSeen *shop = row_key(rows, 2);
  ASSERT_NE(shop, nullptr);
  // Shop is nested under Food, and its -70 is already part of Food's -130. That is why the total
  // is -130 - 570 = -700.
  EXPECT_EQ(shop->depth, 1);
  EXPECT_DOUBLE_EQ(row_key(rows, 1)->expense, -130);
  EXPECT_DOUBLE_EQ(rows.back().expense, -700);
  EXPECT_DOUBLE_EQ(rows.back().income, 1025);
  // The transfer is left out by default.
  EXPECT_EQ(label(d->lb_exp), amount(-700));
  EXPECT_EQ(label(d->lb_inc), amount(1025));
  // The balance label is the net of the two above: 1025 - 700 = 325.
  EXPECT_EQ(label(d->lb_tot), amount(325));
  EXPECT_EQ(label(d->fbox.count), std::to_string(d->filter->n_active));
}

TEST_F(RepStatWindowTest, BalanceModeShowsForAccountsOnlyAndUsesOpeningBalances) {
  StatReportWindow *d = open();
  EXPECT_FALSE(gtk_widget_get_visible(d->cm_balance));
  set_view(d, DT_GRP_PAYEE);
  EXPECT_FALSE(gtk_widget_get_visible(d->cm_balance));
  set_view(d, DT_GRP_ACCOUNT);
  EXPECT_TRUE(gtk_widget_get_visible(d->cm_balance));
  // The plain total of account 2 is kept from before the toggle, to show later that balance mode
  // changed it.
  const double plain = row_key(stat_rows(d), 2)->total;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_balance), TRUE);
  auto table = datatable_build(DT_GRP_ACCOUNT, DT_INTVL_MONTH, d->filter.get(),
                               wallet_report_txn_queue_get(d->filter->mindate, d->filter->maxdate), DT_FLAG_BALANCE);
  // Points into the table built above, which stays alive to the end of the test.
  const DataRow *savings = datatable_row_get_by_key(table.get(), 2);
  EXPECT_DOUBLE_EQ(row_key(stat_rows(d), 2)->total, savings->expense_total + savings->income_total);
  EXPECT_NE(row_key(stat_rows(d), 2)->total, plain);
  // Balance mode off for another view even though the check stays on.
  set_view(d, DT_GRP_PAYEE);
  // The payee sum is the ordinary -200, so the active check box alone does not bring opening
  // balances in.
  EXPECT_DOUBLE_EQ(row_key(stat_rows(d), 1)->expense, -200);
}

TEST_F(RepStatWindowTest, DateControlsDriveTheFilter) {
  StatReportWindow *d = open();
  EXPECT_EQ(ui_combo_get_active_id(d->dates.range), FLT_RANGE_ALL_DATE);
  // The entries must show the dates the filter was resolved to for the preset range.
  EXPECT_EQ(gtk_date_entry_get_date(GTK_DATE_ENTRY(d->dates.from)), d->filter->mindate);
  EXPECT_EQ(gtk_date_entry_get_date(GTK_DATE_ENTRY(d->dates.to)), d->filter->maxdate);

  // A typed date switches the range to Custom and recomputes.
  gtk_date_entry_set_date(GTK_DATE_ENTRY(d->dates.to), J(2024, 1, 31));
  EXPECT_EQ(ui_combo_get_active_id(d->dates.range), FLT_RANGE_CUSTOM);
  EXPECT_EQ(d->filter->maxdate, J(2024, 1, 31));
  // January holds -40 and -500.
  EXPECT_DOUBLE_EQ(d->total_expense, -540);

  // To before From: both entries marked, empty result, zero totals.
  gtk_date_entry_set_date(GTK_DATE_ENTRY(d->dates.from), J(2024, 2, 1));
  // From is now 1 February and To still 31 January, so the range is inverted by one day. Either
  // date may be the wrong one, hence the mark on both.
  for (GtkWidget *e : {d->dates.from, d->dates.to}) EXPECT_TRUE(marked(e));
  EXPECT_TRUE(stat_rows(d).empty());
  EXPECT_EQ(d->total_expense, 0);
  EXPECT_EQ(label(d->lb_tot), amount(0));
  EXPECT_EQ(label(d->lb_range), "Invalid date range!");

  // A preset sets both entries back and clears the marks.
  ui_combo_set_active_id(d->dates.range, FLT_RANGE_ALL_DATE);
  EXPECT_EQ(gtk_date_entry_get_date(GTK_DATE_ENTRY(d->dates.from)), d->filter->mindate);
  // The range must begin no later than the first transaction, dated 5 January.
  EXPECT_LE(d->filter->mindate, J(2024, 1, 5));
  EXPECT_FALSE(marked(d->dates.from));
  EXPECT_FALSE(marked(d->dates.to));
  EXPECT_DOUBLE_EQ(d->total_expense, -700);

  // Clear filter brings the defaults back.
  gtk_date_entry_set_date(GTK_DATE_ENTRY(d->dates.to), J(2024, 1, 31));
  // The typed date had switched the range to Custom, so the click has to restore the preset as
  // well as the total.
  gtk_button_clicked(GTK_BUTTON(d->bt_reset));
  EXPECT_EQ(ui_combo_get_active_id(d->dates.range), FLT_RANGE_ALL_DATE);
  EXPECT_DOUBLE_EQ(d->total_expense, -700);
}

TEST_F(RepStatWindowTest, SavedFilterChosenReplacesTheWorkingFilter) {
  auto saved = filter_new();
  filter_reset(saved.get());
  saved->name = "January";
  saved->range = FLT_RANGE_CUSTOM;
  saved->mindate = J(2024, 1, 1);
  saved->maxdate = J(2024, 1, 31);
  ASSERT_EQ(filter_saved_append(saved), 1);
  // The filter is looked up by name after storing, to learn the key it is filed under. The combo's
  // model row must carry that same key.
  const int key = static_cast<int>(filter_saved_get_by_name("January")->key);
  // Column 0 holds the key and column 1 the name. Inserting at -1 appends, which puts the filter
  // at index 1 of the combo.
  gtk_list_store_insert_with_values(GTK_LIST_STORE(GLOBALS->filter_model), nullptr, -1, 0, key, 1, "January", -1);

  StatReportWindow *d = open();
  GtkWidget *combo = ui_flt_fav_get_combobox(d->fav);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(combo)), 0);
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 1);
  // Choosing the filter must update the working filter, the range combo, the date entry and the
  // sums together.
  EXPECT_EQ(d->filter->maxdate, J(2024, 1, 31));
  EXPECT_EQ(ui_combo_get_active_id(d->dates.range), FLT_RANGE_CUSTOM);
  EXPECT_EQ(gtk_date_entry_get_date(GTK_DATE_ENTRY(d->dates.to)), J(2024, 1, 31));
  // The saved January range leaves -40 - 500 = -540 and the income of 1000.
  EXPECT_DOUBLE_EQ(d->total_expense, -540);
  EXPECT_DOUBLE_EQ(d->total_income, 1000);

  // "(default)" runs Clear filter: the defaults, the transfer left out again.
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
  EXPECT_EQ(ui_combo_get_active_id(d->dates.range), FLT_RANGE_ALL_DATE);
  EXPECT_DOUBLE_EQ(d->total_expense, -700);
}

TEST_F(RepStatWindowTest, SaveAndUseStoresTheFilterThroughTheSavedFilterWidget) {
  auto saved = filter_new();
  filter_reset(saved.get());
  saved->name = "January";
  ASSERT_EQ(filter_saved_append(saved), 1);
  Filter *january = filter_saved_get_by_name("January");
  const uint32_t key = january->key;
  gtk_list_store_insert_with_values(GTK_LIST_STORE(GLOBALS->filter_model), nullptr, -1, 0, key, 1, "January", -1);

  StatReportWindow *d = open();
  // The filter is chosen through the combo, so the working filter takes over the stored key. Save
  // and use needs that key to find the stored filter it updates.
  GtkComboBox *combo = GTK_COMBO_BOX(ui_flt_fav_get_combobox(d->fav));
  gtk_combo_box_set_active(combo, 1);
  ASSERT_EQ(d->filter->key, key);
  // The save action lives in an action group on the menu button inside the saved-filter widget, so
  // the button is searched for by type.
  std::vector<GtkWidget *> menus = widgets_of_type(d->fav, GTK_TYPE_MENU_BUTTON);
  ASSERT_EQ(menus.size(), 1u);
  GActionGroup *fav_actions = gtk_widget_get_action_group(menus[0], "favfltactions");
  // Zeroed here so that the later check can demand exactly one counted change for the whole
  // operation.
  GLOBALS->changes_count = 0;

  // One change in the filter dialog, then "_Save & Use".
  UiDialogScript script;
  // The answer is queued before the click because the dialog opens and is answered inside it. The
  // function given here changes the dialog before the response is sent.
  script.answer(FILTER_RESPONSE_SAVE_USE, [](GtkDialog *dialog) {
    FilterDialog *f = ui_flt_edit_dialog_data(GTK_WIDGET(dialog));
    gtk_switch_set_active(GTK_SWITCH(f->sw_option[FLT_GRP_STATUS]), TRUE);
  });
  gtk_button_clicked(GTK_BUTTON(d->bt_filter));
  // Nothing pending means the dialog really appeared and took the answer; otherwise the checks
  // below could fail for an unclear reason.
  EXPECT_EQ(script.pending(), 0u);
  EXPECT_EQ(january->option[FLT_GRP_STATUS], FLT_INCLUDE);
  // Saving copies the working filter's settings over the stored one, which must keep its key and
  // name.
  EXPECT_EQ(january->key, key);
  EXPECT_EQ(january->name, "January");
  // Nothing is left to save, here or in the stored filter.
  EXPECT_EQ(january->nb_changes, 0);
  EXPECT_EQ(d->filter->nb_changes, 0);
  EXPECT_FALSE(g_action_group_get_action_enabled(fav_actions, "save"));
  EXPECT_EQ(GLOBALS->changes_count, 1);

  // Chosen again, it brings no counted change back.
  gtk_combo_box_set_active(combo, 0);
  gtk_combo_box_set_active(combo, 1);
  EXPECT_EQ(d->filter->option[FLT_GRP_STATUS], FLT_INCLUDE);
  EXPECT_EQ(d->filter->nb_changes, 0);
  EXPECT_FALSE(g_action_group_get_action_enabled(fav_actions, "save"));
}

TEST_F(RepStatWindowTest, DetailListFollowsTheSelectionAndItsActions) {
  // The detail list starts switched off, which lets the test show that a selection alone fills
  // nothing.
  PREFS->StatDetail = false;
  StatReportWindow *d = open();
  EXPECT_FALSE(gtk_widget_get_visible(d->sw_detail));
  EXPECT_FALSE(action_enabled(d, "detclip"));
  ASSERT_TRUE(select_stat_key(d, 2));
  EXPECT_TRUE(detail_txns(d).empty());  // detail off

  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_detail), TRUE);
  EXPECT_TRUE(gtk_widget_get_visible(d->sw_detail));
  std::vector<int> children;
  // Switching the detail on must fill it for the row selected beforehand, without a new click.
  EXPECT_EQ(detail_txns(d, &children), (std::vector<Transaction *>{w.a, w.e}));
  // The first transaction has no split lines. The second shows just one, the part that belongs to
  // the selected category, although it has two.
  EXPECT_EQ(children, (std::vector<int>{0, 1}));
  EXPECT_TRUE(action_enabled(d, "detclip"));
  EXPECT_TRUE(action_enabled(d, "detcsv"));

  activate(d, "detclip");
  const std::string clip = clipboard_text();
  EXPECT_NE(clip.find("2024-01-05\t0\t\tMarket\t\t-40.00\t\tFood:Shop\ttrip"), std::string::npos) << clip;
  EXPECT_NE(clip.find("2024-02-15\t0\t\tMarket\t\t-30.00"), std::string::npos) << clip;
  // A header line and one line for each of the two transactions.
  EXPECT_EQ(std::count(clip.begin(), clip.end(), '\n'), 3) << clip;

  // The time list: a click on an interval cell lists that interval only.
  jvtk_switcher_set_active(JVTK_SWITCHER(d->sw_mode), REPSTAT_MODE_TIME);
  g_signal_emit_by_name(d->sw_mode, "changed");
  EXPECT_TRUE(gtk_widget_get_visible(d->sw_time));
  EXPECT_FALSE(gtk_widget_get_visible(d->sw_stat));
  // Sets the clicked column directly and fills the detail for key 1, which tests the filling
  // without a mouse event. The click itself is covered by the next test.
  d->time_column = 1;  // February
  repstat_detail_fill(d->window, 1);
  EXPECT_EQ(detail_txns(d), (std::vector<Transaction *>{w.d, w.e}));
  // The total column is no interval, so the detail covers the whole range: four transactions
  // instead of February's two.
  d->time_column = LST_REPTIME_SORT_TOTAL;
  repstat_detail_fill(d->window, 1);
  EXPECT_EQ(detail_txns(d), (std::vector<Transaction *>{w.a, w.d, w.e, w.f}));

  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_detail), FALSE);
  EXPECT_FALSE(gtk_widget_get_visible(d->sw_detail));
  // The export actions must go off with the list, although a row is still selected.
  EXPECT_FALSE(action_enabled(d, "detclip"));
}

TEST_F(RepStatWindowTest, TimeListClickFillsTheDetailOfTheClickedInterval) {
  PREFS->StatDetail = true;
  StatReportWindow *d = open();
  jvtk_switcher_set_active(JVTK_SWITCHER(d->sw_mode), REPSTAT_MODE_TIME);
  g_signal_emit_by_name(d->sw_mode, "changed");
  // The click is placed by pixel coordinates, so the window has to be drawn and settled in the new
  // mode first.
  gui_shot_settle(d->window);
  click_first_row(d, 1);  // February
  EXPECT_EQ(d->time_column, 1);
  EXPECT_EQ(detail_txns(d), (std::vector<Transaction *>{w.d, w.e}));
  // The name column stands for no interval either, so a click there returns to the transactions of
  // the full range.
  click_first_row(d, LST_REPTIME_SORT_NAME);
  EXPECT_EQ(detail_txns(d), (std::vector<Transaction *>{w.a, w.d, w.e, w.f}));
}

TEST_F(RepStatWindowTest, ResultTextsOnTheClipboardAndInTheCsvFile) {
  StatReportWindow *d = open();
  set_view(d, DT_GRP_PAYEE);
  activate(d, "resclip");
  const std::string clip = clipboard_text();
  // The clipboard text is separated by tabs, the file further down by semicolons. Both start with
  // a header line named after the grouping.
  EXPECT_EQ(clip.substr(0, clip.find('\n')), "Payee\tExpense\tIncome\tTotal");
  EXPECT_NE(clip.find("Landlord\t-500.00\t0.00\t-500.00"), std::string::npos) << clip;

  // The helper returns the name the dialog proposes, which carries the grouping, while the file
  // itself is saved as "stats".
  EXPECT_EQ(report_save_as(dir.path, "stats", [&] { activate(d, "rescsv"); }), "jv-repstat_Payee.csv");
  const std::string csv = TempDir::read(dir.file("stats.csv"));
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "Payee;Expense;Income;Total");
  EXPECT_NE(csv.find("Employer;0.00;1000.00;1000.00"), std::string::npos) << csv;

  // Time mode exports the time list.
  jvtk_switcher_set_active(JVTK_SWITCHER(d->sw_mode), REPSTAT_MODE_TIME);
  g_signal_emit_by_name(d->sw_mode, "changed");
  activate(d, "resclip");
  const std::string time = clipboard_text();
  // Six characters cover the word Payee and the tab after it; the interval titles that follow
  // depend on the range.
  EXPECT_EQ(time.substr(0, 6), "Payee\t") << time;
  EXPECT_NE(time.find("Average"), std::string::npos) << time;
}

TEST_F(RepStatWindowTest, DetailCsvThroughTheExportDialog) {
  PREFS->StatDetail = true;
  StatReportWindow *d = open();
  ASSERT_TRUE(select_stat_key(d, 3));
  {
    // The dialog is accepted with its proposed name, so the file appears in the preference's
    // export folder. The script lives only in this block, so its answers cannot reach a later
    // dialog.
    UiDialogScript script;
    script.answer(GTK_RESPONSE_ACCEPT);
    activate(d, "detcsv");
  }
  const std::string csv = TempDir::read(dir.file("jv-repstat-detail_Category.csv"));
  EXPECT_NE(csv.find("Landlord"), std::string::npos) << csv;
  // One header line and one line each for the -500 payment and the split transaction. The split
  // line gets no line of its own.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3) << csv;
}

TEST_F(RepStatWindowTest, EditingADetailTransactionCountsOneChange) {
  PREFS->StatDetail = true;
  StatReportWindow *d = open();
  ASSERT_TRUE(select_stat_key(d, 3));
  ASSERT_EQ(detail_txns(d).size(), 2u);
  GtkTreePath *first = gtk_tree_path_new_first();
  // The first detail row is the -500 transaction, the one the second half of the test locks.
  gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(d->lv_detail)), first);

  const int before = GLOBALS->changes_count;
  {
    UiDialogScript script;
    script.answer(GTK_RESPONSE_ACCEPT);
    // Activating the row is what a double click does; it opens the edit dialog, which the script
    // accepts.
    gtk_tree_view_row_activated(GTK_TREE_VIEW(d->lv_detail), first, nullptr);
  }
  // Compared with the count from before the edit, so changes counted earlier do not matter.
  // Refilling the lists afterwards must not count as a second change.
  EXPECT_EQ(GLOBALS->changes_count, before + 1);
  // The same result row is selected again and the detail refilled.
  EXPECT_EQ(detail_txns(d).size(), 2u);

  // A locked reconciled transaction is only viewed.
  w.b->st = TXN_STATUS_RECONCILED;
  PREFS->LockReconciled = true;
  // The edit refilled the detail list, so the row has to be selected again before it is activated.
  gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(d->lv_detail)), first);
  {
    UiDialogScript script;
    script.answer(GTK_RESPONSE_CLOSE);
    gtk_tree_view_row_activated(GTK_TREE_VIEW(d->lv_detail), first, nullptr);
    // The Close answer was used, so a dialog did open for the locked transaction. Without this
    // check, an activation that did nothing would pass as well.
    EXPECT_EQ(script.pending(), 0u);
  }
  EXPECT_EQ(GLOBALS->changes_count, before + 1);
  gtk_tree_path_free(first);
}

TEST_F(RepStatWindowTest, VisibilityFollowsModeViewAndChart) {
  PREFS->StatRate = true;
  StatReportWindow *d = open();
  // Column 2 is the rate beside the expense, shown because the preference is set before opening.
  EXPECT_TRUE(gtk_tree_view_column_get_visible(gtk_tree_view_get_column(GTK_TREE_VIEW(d->lv_stat), 2)));
  EXPECT_TRUE(gtk_widget_get_visible(d->cy_type));
  EXPECT_FALSE(gtk_widget_get_visible(d->cy_intvl));
  EXPECT_FALSE(gtk_widget_get_visible(d->cm_compare));
  EXPECT_TRUE(gtk_widget_get_visible(d->tb_inline));

  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_column), TRUE);
  // Page 1 of the notebook holds the chart and page 0 the list.
  EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(d->notebook)), 1);
  EXPECT_TRUE(gtk_widget_get_visible(d->cm_compare));
  EXPECT_TRUE(gtk_widget_get_visible(d->rg_zoom));
  EXPECT_TRUE(gtk_widget_get_visible(d->bt_legend));
  // The rate columns and the copy button belong to the list, so they are hidden while a chart is
  // shown.
  EXPECT_FALSE(gtk_widget_get_visible(d->bt_rate));
  EXPECT_FALSE(gtk_widget_get_visible(d->ti_copy));
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_donut), TRUE);
  // Compare and zoom apply to the column chart and must go away when the donut replaces it.
  EXPECT_FALSE(gtk_widget_get_visible(d->cm_compare));
  EXPECT_FALSE(gtk_widget_get_visible(d->rg_zoom));

  // A mode change returns to the list without recomputing.
  const DataTable *table = d->result.time_table.get();
  jvtk_switcher_set_active(JVTK_SWITCHER(d->sw_mode), REPSTAT_MODE_TIME);
  g_signal_emit_by_name(d->sw_mode, "changed");
  // The same table pointer as before the change shows that the result was kept, not computed
  // again.
  EXPECT_EQ(d->result.time_table.get(), table);
  EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(d->notebook)), 0);
  // The chart button of total mode does not exist in time mode, so the list button must become the
  // active one with the page.
  EXPECT_TRUE(gtk_toggle_tool_button_get_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_list)));
  EXPECT_FALSE(gtk_widget_get_visible(d->cy_type));
  EXPECT_TRUE(gtk_widget_get_visible(d->cy_intvl));
  EXPECT_TRUE(gtk_widget_get_visible(d->bt_stack));
  EXPECT_FALSE(gtk_widget_get_visible(d->bt_column));
  EXPECT_EQ(gtk_widget_get_visible(d->cm_forecast), PREFS->Forecast);

  set_view(d, DT_GRP_PAYEE);
  // Categories have nested rows and payees have none, so the inline toolbar goes with the view.
  EXPECT_FALSE(gtk_widget_get_visible(d->tb_inline));
  // In time mode the title names the grouping and the interval, in total mode the type and the
  // grouping. The argument that does not apply is left out of the text.
  EXPECT_EQ(repstat_title_get(REPSTAT_MODE_TIME, DT_GRP_PAYEE, REPSTAT_TYPE_TOTAL, DT_INTVL_MONTH), "Payee by Month");
  EXPECT_EQ(repstat_title_get(REPSTAT_MODE_TOTAL, DT_GRP_CATEGORY, REPSTAT_TYPE_EXPENSE, DT_INTVL_MONTH),
            "Expense by Category");
}

TEST_F(RepStatWindowTest, ForecastAddsScheduledOccurrencesToTheTimeListOnly) {
  // One scheduled expense of 50 on 10 April, after the last real transaction. It is stored before
  // the window opens, so the first computation already sees it.
  TemplateBuilder().key(1).account(w.checking->key).amount(-50).category(3).scheduled(J(2024, 4, 10)).put();
  PREFS->Forecast = true;
  StatReportWindow *d = open();
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_forecast)));
  ASSERT_TRUE(d->result.time_table);
  const uint32_t cols = d->result.time_nbcols;
  EXPECT_EQ(cols, 9u);  // January to the forecast end in September
  const DataRow *rent = datatable_row_get_by_key(d->result.time_table.get(), 3);
  ASSERT_NE(rent, nullptr);
  // With January as column 0, April is column 3 and holds the scheduled -50.
  EXPECT_DOUBLE_EQ(datatable_row_cell_value_get(rent, 3), -50);  // April
  EXPECT_TRUE(d->result.time_table->cols[3].flags & DT_COL_FUTURE);
  EXPECT_DOUBLE_EQ(row_key(stat_rows(d), 3)->expense, -570);  // the total list is unchanged
  // The future columns are drawn oblique (the time list has its columns
  // once it is shown).
  set_mode(d, REPSTAT_MODE_TIME);
  // Scrolls until April is in sight, as the list gives no column for an interval that is not
  // shown.
  GtkTreeViewColumn *april = time_column(d, 3);
  ASSERT_NE(april, nullptr);
  GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(april));
  int style = 0;
  // The slant is a property of the cell renderer, so the first renderer of the column is asked for
  // it.
  g_object_get(cells->data, "style", &style, nullptr);
  g_list_free(cells);
  EXPECT_EQ(style, PANGO_STYLE_OBLIQUE);

  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_forecast), FALSE);
  // Without the forecast the columns end with March and the scheduled amount is gone from the
  // table's total.
  EXPECT_EQ(d->result.time_nbcols, 3u);
  EXPECT_DOUBLE_EQ(d->result.time_table->total.expense_total, -700);
}

// The titles of the time list's interval columns, in the order of their
// sort ids, as the list shows them scrolled from its start to its end.
std::vector<std::string> time_titles(StatReportWindow *d) {
  // Neighbouring scroll positions overlap, so a column is met more than once. The map keeps one
  // title for each sort id and returns them in interval order.
  std::map<int, std::string> seen;
  RepStatWindowTest::time_scroll_across(d, [&] {
    GList *cols = gtk_tree_view_get_columns(GTK_TREE_VIEW(d->lv_time));
    for (GList *l = cols; l; l = l->next) {
      const int id = gtk_tree_view_column_get_sort_column_id(GTK_TREE_VIEW_COLUMN(l->data));
      // An interval's sort id is its index in the table. The name, average and total columns have
      // ids from LST_REPTIME_SORT_NAME upwards and are left out.
      if (id >= 0 && id < LST_REPTIME_SORT_NAME) seen[id] = gtk_tree_view_column_get_title(GTK_TREE_VIEW_COLUMN(l->data));
    }
    g_list_free(cols);
    return false;
  });
  std::vector<std::string> out;
  for (const auto &[id, title] : seen) out.push_back(title);
  return out;
}

std::vector<std::string> table_labels(StatReportWindow *d) {
  // Stays empty when no table was built, as after a refused number of columns.
  std::vector<std::string> out;
  if (d->result.time_table)
    for (const DataCol &c : d->result.time_table->cols) out.push_back(c.label);
  return out;
}

TEST_F(RepStatWindowTest, TimeListColumnsFollowTheIntervalsComputedInTotalMode) {
  StatReportWindow *d = open();
  // The titles are read by scrolling, which needs the list on screen, so the mode is switched
  // first.
  set_mode(d, REPSTAT_MODE_TIME);
  const std::vector<std::string> months = table_labels(d);
  ASSERT_GT(months.size(), 3u);
  EXPECT_EQ(time_titles(d), months);

  // Computed again in total mode by quarter: time mode shows the quarters,
  // and so does the stacked chart it draws from the list.
  set_mode(d, REPSTAT_MODE_TOTAL);
  // The interval changes while the time list is hidden. The columns must not be left at the months
  // when the list is shown again.
  ui_combo_set_active_id(d->cy_intvl, DT_INTVL_QUARTER);
  const std::vector<std::string> quarters = table_labels(d);
  ASSERT_FALSE(quarters.empty());
  // Fewer quarters than months shows that the interval took effect; two equal lists would make the
  // next check worthless.
  ASSERT_LT(quarters.size(), months.size());
  set_mode(d, REPSTAT_MODE_TIME);
  EXPECT_EQ(time_titles(d), quarters);
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_stack), TRUE);
  EXPECT_EQ(GTK_CHART(d->chart_stack)->priv->cols.at(0).title, quarters[0]);

  // Back to months, a Refresh keeps the columns of the same intervals.
  ui_combo_set_active_id(d->cy_intvl, DT_INTVL_MONTH);
  EXPECT_EQ(time_titles(d), months);
  // Keeps the column object itself, to compare after the refresh. The same pointer means the
  // column was reused, not removed and created again.
  GtkTreeViewColumn *first = ui_treeview_get_column_by_sortid(GTK_TREE_VIEW(d->lv_time), 0);
  g_signal_emit_by_name(d->bt_refresh, "clicked");
  EXPECT_EQ(ui_treeview_get_column_by_sortid(GTK_TREE_VIEW(d->lv_time), 0), first);
  EXPECT_EQ(time_titles(d), months);
}

// The text a column of the time list shows on a row.
std::string time_cell_text(GtkWidget *view, GtkTreeViewColumn *column, GtkTreeIter *iter) {
  // Runs the column's data functions for this row, so the renderer holds the text it would draw.
  // Without this call it would still have the text of whichever row was handled last.
  gtk_tree_view_column_cell_set_cell_data(column, gtk_tree_view_get_model(GTK_TREE_VIEW(view)), iter, FALSE, FALSE);
  g_autofree gchar *text = nullptr;
  g_object_get(ui_column_first_cell(column), "text", &text, nullptr);
  return text ? text : "";
}

// What a screen reader reads in the first row's cell of a column.
std::string first_row_read(GtkWidget *view, GtkTreeViewColumn *column) {
  // The accessible table counts visible columns only, so the index is the number of visible
  // columns in front of this one.
  int index = 0;
  GList *cols = gtk_tree_view_get_columns(GTK_TREE_VIEW(view));
  for (GList *l = cols; l && l->data != column; l = l->next)
    if (gtk_tree_view_column_get_visible(GTK_TREE_VIEW_COLUMN(l->data))) ++index;
  g_list_free(cols);
  // The returned cell carries a reference that must be released. Its name belongs to the cell, so
  // it is copied into the string before that.
  AtkObject *cell = atk_table_ref_at(ATK_TABLE(gtk_widget_get_accessible(view)), 0, index);
  const char *name = cell ? atk_object_get_name(cell) : nullptr;
  std::string out = name ? name : "";
  if (cell) g_object_unref(cell);
  return out;
}

TEST_F(RepStatWindowTest, TimeListScrolledAcrossShowsEveryIntervalInItsPlace) {
  PREFS->StatDetail = true;
  StatReportWindow *d = open();
  gtk_window_resize(GTK_WINDOW(d->window), 1100, 640);
  ui_combo_set_active_id(d->cy_intvl, DT_INTVL_DAY);
  set_mode(d, REPSTAT_MODE_TIME);
  const DataTable *table = d->result.time_table.get();
  ASSERT_NE(table, nullptr);
  const int n = static_cast<int>(table->nbcols);
  // Enough days that they cannot all be in sight at this window width, which makes the scrolling
  // real.
  ASSERT_GT(n, 40);
  // The day of the Food expense of 10 February, in the middle of the days.
  const DataRow *food = datatable_row_get_by_key(table, 1);
  ASSERT_NE(food, nullptr);
  int day = -1;
  // The -60 expense locates the day by its amount, so the test does not depend on the date on
  // which the range starts.
  for (int i = 0; i < n && day < 0; ++i)
    if (datatable_row_cell_value_get(food, i) == -60) day = i;
  // At least ten columns on either side keep the day away from both ends, so it can only be
  // reached by scrolling.
  ASSERT_GT(day, 10);
  ASSERT_LT(day, n - 10);
  GtkWidget *view = d->lv_time;
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  GtkTreeIter first;
  ASSERT_TRUE(gtk_tree_model_get_iter_first(model, &first));
  char want[JV_AMOUNT_BUFSIZE];
  // Formats the amount with the list's own currency and minor setting, so the comparison is with
  // the exact text on screen.
  jv_amount_format(want, sizeof want, -60, GLOBALS->curr, GLOBALS->minor_display);

  // A screen reader has read the first row of the list as it opened.
  time_laid_out(d);
  // This early read makes the accessible cells exist before any scrolling. The reads further down
  // then show that they follow the columns and do not keep the text of the first position.
  std::vector<std::string> read_at_start;
  GList *cols = gtk_tree_view_get_columns(GTK_TREE_VIEW(view));
  for (GList *l = cols; l; l = l->next)
    if (gtk_tree_view_column_get_visible(GTK_TREE_VIEW_COLUMN(l->data)))
      read_at_start.push_back(first_row_read(view, GTK_TREE_VIEW_COLUMN(l->data)));
  g_list_free(cols);
  EXPECT_FALSE(read_at_start.empty());

  // Scrolled across, each interval shows once, with the table's title, at
  // the place of one column per interval: after the name column and every
  // interval before it; its cells show that interval's amounts.
  std::map<int, int> widths, offsets;
  // The three maps are keyed by interval index, so an interval met at several positions just
  // overwrites its entry.
  std::map<int, std::string> titles;
  int name_width = 0;
  bool cells_right = true;
  time_scroll_across(d, [&] {
    GList *shown = gtk_tree_view_get_columns(GTK_TREE_VIEW(view));
    for (GList *l = shown; l; l = l->next) {
      auto *c = GTK_TREE_VIEW_COLUMN(l->data);
      const int id = gtk_tree_view_column_get_sort_column_id(c);
      if (id == LST_REPTIME_SORT_NAME) name_width = gtk_tree_view_column_get_width(c);
      // Skips the name, average and total columns and the hidden ones, whose place and width say
      // nothing about an interval on screen.
      if (id < 0 || id >= n || !gtk_tree_view_column_get_visible(c)) continue;
      widths[id] = gtk_tree_view_column_get_width(c);
      offsets[id] = gtk_tree_view_column_get_x_offset(c);
      titles[id] = gtk_tree_view_column_get_title(c);
      // A zero amount is drawn as an empty cell, so the expected text starts empty and is filled
      // only for other values.
      char buf[JV_AMOUNT_BUFSIZE] = "";
      const double v = datatable_row_cell_value_get(food, id);
      if (v != 0) jv_amount_format(buf, sizeof buf, v, GLOBALS->curr, GLOBALS->minor_display);
      // What the list draws, and what a screen reader reads.
      cells_right = cells_right && time_cell_text(view, c, &first) == buf && first_row_read(view, c) == buf;
    }
    g_list_free(shown);
    return false;
  });
  EXPECT_TRUE(cells_right);
  ASSERT_EQ(static_cast<int>(titles.size()), n);
  // The first interval must start exactly where the name column ends.
  EXPECT_EQ(offsets[0], name_width);
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(titles[i], table->cols[static_cast<size_t>(i)].label);
    EXPECT_GT(widths[i], 1);
    if (i > 0) {
      // No gap and no overlap: if one column starts at 200 and is 80 wide, the next has to start
      // at 280.
      EXPECT_EQ(offsets[i], offsets[i - 1] + widths[i - 1]);
    }
  }

  // Scrolled to the middle: the day shows its amount, to a screen reader
  // too; its header sorts the list by it and holds the arrow, which stays
  // with the day as the list scrolls away and back.
  GtkTreeViewColumn *column = time_column(d, day);
  ASSERT_NE(column, nullptr);
  EXPECT_EQ(time_cell_text(view, column, &first), want);
  EXPECT_EQ(first_row_read(view, column), want);
  gui_shot_screen(d->window, "report-statistics-time-middle");
  // Acts like a click on the header. The sort set on the model must be the day's index, ascending
  // on the first click.
  gtk_tree_view_column_clicked(column);
  gint sort_id = -1;
  GtkSortType order = GTK_SORT_DESCENDING;
  gtk_tree_sortable_get_sort_column_id(GTK_TREE_SORTABLE(model), &sort_id, &order);
  EXPECT_EQ(sort_id, day);
  EXPECT_EQ(order, GTK_SORT_ASCENDING);
  EXPECT_TRUE(gtk_tree_view_column_get_sort_indicator(column));
  std::vector<double> values;
  for (const auto &[key, row] : time_rows(model))
    if (key >= 0) values.push_back(datatable_row_cell_value_get(row, day));
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << testing::PrintToString(values);
  // The only expense of that day is the lowest value, so ascending order brings Food to the first
  // row. The click on the first row further down depends on this.
  EXPECT_EQ(values.front(), -60);
  // Collects the sort ids of the visible columns that have an arrow, so an arrow on a wrong or
  // additional column is noticed too.
  auto arrows = [&] {
    std::set<int> out;
    GList *shown = gtk_tree_view_get_columns(GTK_TREE_VIEW(view));
    for (GList *l = shown; l; l = l->next)
      if (gtk_tree_view_column_get_visible(GTK_TREE_VIEW_COLUMN(l->data)) &&
          gtk_tree_view_column_get_sort_indicator(GTK_TREE_VIEW_COLUMN(l->data)))
        out.insert(gtk_tree_view_column_get_sort_column_id(GTK_TREE_VIEW_COLUMN(l->data)));
    g_list_free(shown);
    return out;
  };
  GtkAdjustment *adj = gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(view));
  gtk_adjustment_set_value(adj, 0);
  time_laid_out(d);
  // The day may be out of sight here, so an empty set is fine, but any arrow found must be the
  // day's.
  for (int id : arrows()) {
    EXPECT_EQ(id, day);  // no other column took the arrow
  }
  // The column is looked up again after scrolling, because the object that showed the day before
  // may now stand for another interval.
  column = time_column(d, day);
  ASSERT_NE(column, nullptr);
  EXPECT_TRUE(gtk_tree_view_column_get_sort_indicator(column));
  EXPECT_EQ(arrows(), std::set<int>{day});

  // A click on the day's cell of the Food row (now first) details that day.
  click_first_row(d, day);
  EXPECT_EQ(d->time_column, day);
  // February as a whole lists two transactions under Food; the single day leaves one.
  EXPECT_EQ(detail_txns(d), (std::vector<Transaction *>{w.d}));

  // The export has every day, whatever is in sight.
  GString *text = repstat_result_text(d, 3);
  const std::string csv = text->str;
  g_string_free(text, TRUE);
  const std::string head = csv.substr(0, csv.find('\n'));
  // The expected header is built from the computed table, not from the visible columns, since the
  // list shows only some of the days at a time.
  std::string expected = gtk_tree_view_column_get_title(gtk_tree_view_get_column(GTK_TREE_VIEW(view), 0));
  for (const DataCol &c : table->cols) expected += ";" + c.label;
  expected += ";Average;Total";
  EXPECT_EQ(head, expected);

  // In a wider window the columns in sight still reach its right edge.
  gtk_adjustment_set_value(adj, 0);
  const double page = gtk_adjustment_get_page_size(adj);
  gtk_window_resize(GTK_WINDOW(d->window), 1270, 640);
  for (int i = 0; i < 200 && gtk_adjustment_get_page_size(adj) <= page; ++i) {
    // The new size arrives through the main loop, so events are handled until the page has grown,
    // for two seconds at the most. The assertion below reports a window that never did.
    ui_events_process_pending();
    g_usleep(10000);
  }
  time_laid_out(d);
  ASSERT_GT(gtk_adjustment_get_page_size(adj), page);
  // The right edge of the last shown interval column. If it fell short of the scroll position plus
  // the page, the widened list would have an empty strip there.
  int right = 0;
  GList *shown = gtk_tree_view_get_columns(GTK_TREE_VIEW(view));
  for (GList *l = shown; l; l = l->next) {
    auto *c = GTK_TREE_VIEW_COLUMN(l->data);
    const int id = gtk_tree_view_column_get_sort_column_id(c);
    if (id >= 0 && id < n && gtk_tree_view_column_get_visible(c))
      right = std::max(right, gtk_tree_view_column_get_x_offset(c) + gtk_tree_view_column_get_width(c));
  }
  g_list_free(shown);
  EXPECT_GE(right, gtk_adjustment_get_value(adj) + gtk_adjustment_get_page_size(adj));
}

TEST_F(RepStatWindowTest, PresentationTogglesChangeNoData) {
  PREFS->StatRate = false;
  // The Euro minor check box is shown only when this preference is on, and the last part of the
  // test needs it.
  PREFS->EuroActive = true;
  StatReportWindow *d = open();
  GtkTreeView *view = GTK_TREE_VIEW(d->lv_stat);
  EXPECT_FALSE(gtk_tree_view_column_get_visible(gtk_tree_view_get_column(view, 2)));
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_rate), TRUE);
  // The rate columns stand beside expense, income and total, so the one button must show all
  // three.
  for (int col : {2, 4, 6}) EXPECT_TRUE(gtk_tree_view_column_get_visible(gtk_tree_view_get_column(view, col)));

  // Sort by amount: the largest expense first, the total row last.
  ui_combo_set_active_id(d->cy_type, REPSTAT_TYPE_EXPENSE);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_byamount), TRUE);
  gint sort_id = 0;
  GtkSortType order;
  gtk_tree_sortable_get_sort_column_id(GTK_TREE_SORTABLE(gtk_tree_view_get_model(view)), &sort_id, &order);
  EXPECT_EQ(sort_id, LST_REPDIST_EXPENSE);
  std::vector<int> tops;
  for (const StatRowSeen &r : stat_rows(d))
    if (r.depth == 0) tops.push_back(r.key);
  // Expenses are negative, so the largest comes first: -570 for key 3, then -130 for key 1. Only
  // top-level rows are compared, as key 2 is sorted inside its parent.
  EXPECT_EQ(tops, (std::vector<int>{3, 1, -1}));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_byamount), FALSE);
  gtk_tree_sortable_get_sort_column_id(GTK_TREE_SORTABLE(gtk_tree_view_get_model(view)), &sort_id, &order);
  // Turning the option off returns the list to its position order.
  EXPECT_EQ(sort_id, LST_REPDIST_POS);

  // Euro minor writes the shared toggle and the summary shows it.
  EXPECT_TRUE(gtk_widget_get_visible(d->cm_minor));
  const std::string major = label(d->lb_exp);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_minor), TRUE);
  EXPECT_TRUE(GLOBALS->minor_display);
  char minor[64];
  // The label's expected text uses the same formatting function with the minor flag on. The amount
  // is still -700; only its presentation changes.
  jv_amount_format(minor, sizeof minor, -700, GLOBALS->curr, true);
  EXPECT_EQ(label(d->lb_exp), minor);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_minor), FALSE);
  EXPECT_EQ(label(d->lb_exp), major);
}

// The sort ids a store passes through while the report computes again.
std::vector<gint> sorts_during_refresh(StatReportWindow *d, GtkWidget *list) {
  std::vector<gint> seen;
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(list));
  // The plus sign turns the lambda into a plain function pointer, which G_CALLBACK can cast. It
  // can capture nothing, so the vector comes in as user data.
  auto record = +[](GtkTreeSortable *sortable, gpointer out) {
    gint id = 0;
    gtk_tree_sortable_get_sort_column_id(sortable, &id, nullptr);
    static_cast<std::vector<gint> *>(out)->push_back(id);
  };
  const gulong id = g_signal_connect(model, "sort-column-changed", G_CALLBACK(record), &seen);
  g_signal_emit_by_name(d->bt_refresh, "clicked");
  // The handler holds a pointer to the local vector, so it must be disconnected before this
  // function returns.
  g_signal_handler_disconnect(model, id);
  return seen;
}

TEST_F(RepStatWindowTest, ResultListsRefillUnsortedAndComeBackInTheirOrder) {
  StatReportWindow *d = open();
  set_view(d, DT_GRP_PAYEE);
  set_mode(d, REPSTAT_MODE_TIME);

  // The time list keeps the order the user chose: a click on the Total
  // header sorts ascending, a second one descending.
  GtkTreeViewColumn *column = ui_treeview_get_column_by_sortid(GTK_TREE_VIEW(d->lv_time), LST_REPTIME_SORT_TOTAL);
  ASSERT_NE(column, nullptr);
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(d->lv_time));
  std::vector<double> ascending;
  for (GtkSortType want : {GTK_SORT_ASCENDING, GTK_SORT_DESCENDING}) {
    SCOPED_TRACE(want);
    gtk_tree_view_column_clicked(column);
    // Filling a sorted store would place each row again as it is added, so the sort is lifted
    // first and the user's column set after. Exactly these two changes are expected.
    EXPECT_EQ(sorts_during_refresh(d, d->lv_time),
              (std::vector<gint>{GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID, LST_REPTIME_SORT_TOTAL}));
    gint sort_id = 0;
    GtkSortType order = GTK_SORT_ASCENDING;
    gtk_tree_sortable_get_sort_column_id(GTK_TREE_SORTABLE(model), &sort_id, &order);
    EXPECT_EQ(sort_id, LST_REPTIME_SORT_TOTAL);
    EXPECT_EQ(order, want);
    std::vector<int> keys;
    std::vector<double> totals;
    for (const auto &[key, r] : time_rows(model)) {
      keys.push_back(key);
      // Recomputes the sorted amount from the table row, expense plus income, without relying on
      // displayed text.
      if (key >= 0) totals.push_back(r->expense_total + r->income_total);
    }
    ASSERT_GT(totals.size(), 2u);
    EXPECT_EQ(keys.back(), -1);  // the total row stays last
    if (want == GTK_SORT_ASCENDING) {
      EXPECT_TRUE(std::is_sorted(totals.begin(), totals.end())) << testing::PrintToString(totals);
      // Different ends prove that the payees do not all have the same total, in which case the
      // order check would pass without any sorting.
      EXPECT_LT(totals.front(), totals.back());
      ascending = totals;
    } else {
      // The second click must give exactly the first order reversed.
      EXPECT_EQ(totals, std::vector<double>(ascending.rbegin(), ascending.rend()));
    }
  }

  // The total list is filled unsorted too; the window then sorts it by
  // position, or by amount when asked.
  const std::vector<gint> seen = sorts_during_refresh(d, d->lv_stat);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID);
  // Starts from an arbitrary number, so the check below depends on the call really writing the
  // sort id.
  gint sort_id = -9;
  gtk_tree_sortable_get_sort_column_id(GTK_TREE_SORTABLE(gtk_tree_view_get_model(GTK_TREE_VIEW(d->lv_stat))), &sort_id,
                                       nullptr);
  EXPECT_EQ(sort_id, LST_REPDIST_POS);
}

TEST_F(RepStatWindowTest, TooManyDayColumnsKeepTheTotalList) {
  StatReportWindow *d = open();
  {
    UiDialogScript script;
    // The answer is queued before the controls change, because the message appears while the
    // change is being handled.
    script.answer(GTK_RESPONSE_OK);
    gtk_date_entry_set_date(GTK_DATE_ENTRY(d->dates.from), J(2020, 1, 1));
    // The years 2020 to 2023 alone have 366 + 3 * 365 = 1461 days, the limit, so a range reaching
    // into 2024 exceeds it. By month the same range fits, so the message is expected once, for the
    // switch to days.
    ui_combo_set_active_id(d->cy_intvl, DT_INTVL_DAY);
    ASSERT_EQ(script.seen().size(), 1u);
    EXPECT_EQ(script.seen()[0].primary, "Too many columns to display");
  }
  EXPECT_FALSE(d->result.time_table);
  EXPECT_FALSE(stat_rows(d).empty());
  // The time list must be emptied too, as its rows pointed into the table that is no longer there.
  EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(d->lv_time)), nullptr), 0);
}

TEST_F(RepStatWindowTest, Pictures) {
  PREFS->StatDetail = true;
  PREFS->StatRate = true;
  StatReportWindow *d = open();
  gtk_window_resize(GTK_WINDOW(d->window), 1100, 640);
  // Selecting Food fills the detail list, so the first picture shows both lists with content.
  ASSERT_TRUE(select_stat_key(d, 1));
  GuiShot shot = gui_shot_screen(d->window, "report-statistics-list");
  EXPECT_TRUE(shot.written);
  // The file can be written and still show nothing, so the picture's content is checked
  // separately.
  EXPECT_FALSE(shot.blank);

  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_column), TRUE);
  shot = gui_shot_screen(d->window, "report-statistics-column");
  EXPECT_FALSE(shot.blank);
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_donut), TRUE);
  shot = gui_shot_screen(d->window, "report-statistics-donut");
  EXPECT_FALSE(shot.blank);

  // The remaining pictures belong to time mode: first its list, then the stacked chart drawn from
  // it.
  jvtk_switcher_set_active(JVTK_SWITCHER(d->sw_mode), REPSTAT_MODE_TIME);
  g_signal_emit_by_name(d->sw_mode, "changed");
  shot = gui_shot_screen(d->window, "report-statistics-time");
  EXPECT_FALSE(shot.blank);
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_stack), TRUE);
  shot = gui_shot_screen(d->window, "report-statistics-stack");
  EXPECT_FALSE(shot.blank);
}

}  // namespace
