/*
 * Turns the wallet's transactions into a month-by-month table and shows it as a stacked chart. The
 * panel is built first, then the setup creates the filter; until then a refresh does nothing. A
 * refresh reads the view and the range, builds a new table, fills a list from it and passes both
 * to the chart. The main window record owns the table, while the list rows point into it, so the
 * chart and the list are emptied before a refresh frees the table.
 */
#include "shell/hub-time.h"

#include <glib/gi18n.h>

#include <climits>
#include <vector>

#include "core/datatable.h"
#include "core/filter.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/wallet.h"
#include "shell/hub-chart.h"
#include "shell/hub-panel.h"
#include "shell/list-report.h"
#include "shell/mainwindow.h"
#include "widgets/gtk-chart.h"
#include "widgets/ui-list-refill.h"
#include "widgets/ui-widgets.h"

namespace {

// PREFS->HubTimView holds these numbers, so renumbering would make a stored choice mean another
// view. hub-total.cpp has its own codes: the account balance is 2 here and 4 there.
enum : int {
  VIEW_EXPMON = 1,
  VIEW_ACCBAL = 2,
  VIEW_ALLBAL = 3,
  VIEW_GRPBAL = 4,
  VIEW_INCMON = 5,
  VIEW_EXPINC = 6,
};

constexpr HubChartView kViews[] = {
    {VIEW_EXPMON, "expmon"}, {VIEW_INCMON, "incmon"}, {VIEW_EXPINC, "expinc"},
    {VIEW_ACCBAL, "accbal"}, {VIEW_GRPBAL, "grpbal"}, {VIEW_ALLBAL, "allbal"},
};

// For these views hub_time_refresh turns the type filter off and sets DT_FLAG_BALANCE in place of
// the expense and income flags.
bool is_balance(int view) { return view == VIEW_ACCBAL || view == VIEW_GRPBAL || view == VIEW_ALLBAL; }

// Null until hub_time_panel_new has made the list. The store is reached through the view, as
// hub_time_list_new gives up its own reference to it.
GtkTreeStore *item_store(MainWindow *rec) {
  return rec && rec->tim_list ? GTK_TREE_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(rec->tim_list))) : nullptr;
}

// Rows by their table position; the total row (position INT_MAX) last.
gint hub_time_list_compare(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer) {
  int pa = 0, pb = 0;
  gtk_tree_model_get(model, a, LST_REPTIME_POS, &pa, -1);
  gtk_tree_model_get(model, b, LST_REPTIME_POS, &pb, -1);
  return pa < pb ? -1 : pa > pb ? 1 : 0;
}

GtkWidget *hub_time_list_new() {
  GtkTreeStore *store = list_report_time_store_new();
  gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(store), LST_REPTIME_POS, hub_time_list_compare, nullptr, nullptr);
  GtkWidget *view = hub_chart_list_new(GTK_TREE_MODEL(store));
  g_object_unref(store);
  return view;
}

constexpr HubChartBinding kBinding = {kViews, &Preferences::HubTimView, &Preferences::HubTimRaw, hub_time_refresh};

}  // namespace

int hub_time_view_code(const char *state) { return hub_chart_view_code(kViews, state); }
const char *hub_time_view_state(int code) { return hub_chart_view_state(kViews, code); }

GtkWidget *hub_time_panel_new(MainWindow *rec) {
  rec->tim_chart = hub_chart_widget_new(CHART_TYPE_STACK, false);
  g_autoptr(GMenuModel) menu = hub_panel_menu_new({
      {nullptr,
       {{N_("Spending"), "actions.view::expmon"},
        {N_("Revenue"), "actions.view::incmon"},
        {N_("Spending & Revenue"), "actions.view::expinc"},
        {N_("Raw amount"), "actions.raw"}}},
      {N_("Balance"),
       {{N_("Account"), "actions.view::accbal"},
        {N_("Account group"), "actions.view::grpbal"},
        {N_("Global"), "actions.view::allbal"}}},
  });
  HubChartPanel p = hub_chart_panel_new(rec->tim_chart, _("Time chart"), menu, &kBinding, rec);
  rec->tim_box = p.box;
  rec->tim_label = p.label;
  rec->tim_range = p.range;
  rec->tim_actions = p.actions;
  rec->tim_list = hub_time_list_new();
  return p.box;
}

void hub_time_setup(MainWindow *rec) {
  if (!rec) return;
  // While the filter is missing hub_time_refresh returns at once, so this is what enables it.
  rec->tim_filter = filter_new();
  filter_reset(rec->tim_filter.get());
  hub_chart_setup(rec->tim_range, rec->tim_actions, &kBinding, PREFS->HubTimViewRange);
}

void hub_time_dispose(MainWindow *rec) {
  if (!rec) return;
  if (rec->tim_chart) gtk_chart_set_datas_none(GTK_CHART(rec->tim_chart));
  if (rec->tim_filter) filter_free(std::move(rec->tim_filter));
  if (rec->tim_table) datatable_free(std::move(rec->tim_table));
  rec->tim_rows = rec->tim_cols = 0;
}

void hub_time_clear(MainWindow *) {}

void hub_time_refresh(GtkWidget *widget) {
  MainWindow *rec = mainwin_get(widget);
  if (!rec || !rec->tim_filter) return;
  Filter *flt = rec->tim_filter.get();
  const int view = PREFS->HubTimView;
  // The spending and revenue views share the grouping by type; their difference lies in the flags
  // set further down.
  uint32_t grouping = DT_GRP_TYPE;
  if (view == VIEW_ACCBAL) grouping = DT_GRP_ACCOUNT;
  if (view == VIEW_GRPBAL) grouping = DT_GRP_ACCGROUP;
  if (view == VIEW_ALLBAL) grouping = DT_GRP_NONE;

  const int range = ui_combo_get_active_id(rec->tim_range);
  // Remembered so that hub_time_setup can offer the same range again.
  PREFS->HubTimViewRange = static_cast<int16_t>(range);
  // Sets the mindate and maxdate by which the transactions are fetched below, so it has to come
  // before the fetch.
  filter_preset_daterange_set(flt, range, 0);
  if (!PREFS->RepDshIncXfer)
    filter_preset_type_set(flt, FLT_TYPE_INTXFER, FLT_EXCLUDE);
  else
    filter_preset_type_set(flt, FLT_TYPE_ALL, FLT_INCLUDE);

  // The chart drops its copy before the table it was made from goes.
  gtk_chart_set_datas_none(GTK_CHART(rec->tim_chart));
  GtkTreeStore *store = item_store(rec);
  // The rows hold pointers to the table's DataRows, so they go before the table does.
  gtk_tree_store_clear(store);
  if (rec->tim_table) datatable_free(std::move(rec->tim_table));
  rec->tim_rows = rec->tim_cols = 0;

  uint32_t flags = PREFS->Forecast ? DT_FLAG_FORECAST : 0;
  if (is_balance(view)) {
    // Overrides the transfer preset made above: a transfer changes the balance of both its
    // accounts, so a balance has to count it.
    filter_preset_type_set(flt, FLT_TYPE_ALL, FLT_OFF);
    flags |= DT_FLAG_BALANCE;
  } else {
    if (!PREFS->HubTimRaw) flags |= DT_FLAG_CATSIGN;
    // Each test leaves out the one view that does not want that side: VIEW_EXPMON gets only the
    // expense flag, VIEW_INCMON only the income flag, and VIEW_EXPINC passes both tests and gets
    // both.
    if (view != VIEW_INCMON) flags |= DT_FLAG_EXPENSE;
    if (view != VIEW_EXPMON) flags |= DT_FLAG_INCOME;
  }
  {
    std::vector<Transaction *> txns = wallet_report_txn_queue_get(flt->mindate, flt->maxdate);
    rec->tim_table = datatable_build(grouping, DT_INTVL_MONTH, flt, txns, flags);
  }
  DataTable *table = rec->tim_table.get();
  // Without a table the chart and the list stay empty, as they were cleared above, and both counts
  // stay 0.
  if (!table) return;

  {
    // The braces end the refill before hub_time_chart_update hands the list to the chart.
    UiListRefill fill(rec->tim_list, false);
    fill.sort_at_end(LST_REPTIME_POS, GTK_SORT_ASCENDING);
    int count = 0;
    for (uint32_t key : table->keylist) {
      DataRow *row = const_cast<DataRow *>(datatable_row_get_by_key(table, key));
      if (!row) continue;
      // The two sides are tested apart, so a row with expense -50 and income 50 is kept although
      // its net is 0.
      if (jv_amount_compare(row->expense_total, 0) == 0 && jv_amount_compare(row->income_total, 0) == 0) continue;
      // Counts kept rows only, so positions start at 1 without gaps: if the second of three keys
      // is skipped, the others get 1 and 2.
      ++count;
      GtkTreeIter iter;
      gtk_tree_store_insert_with_values(store, &iter, nullptr, -1, LST_REPTIME_POS, count, LST_REPTIME_KEY,
                                        static_cast<int>(key), LST_REPTIME_NAME, row->label.c_str(), LST_REPTIME_ROW,
                                        row, -1);
    }
    rec->tim_rows = count;
    rec->tim_cols = static_cast<int>(table->nbcols);
    // For a single row the total would only repeat it. The total row is not part of tim_rows, and
    // it points at a member of the table, so it lives just as long as the other rows' data.
    if (count > 1) {
      table->total.pos = INT_MAX;
      GtkTreeIter iter;
      gtk_tree_store_insert_with_values(store, &iter, nullptr, -1, LST_REPTIME_POS, INT_MAX, LST_REPTIME_KEY, -1,
                                        LST_REPTIME_NAME, _("Total"), LST_REPTIME_ROW, &table->total, -1);
    }
  }
  hub_time_chart_update(rec->window);
  gtk_widget_set_tooltip_markup(rec->tim_range, filter_daterange_text_get(flt).c_str());
}

// Reads the stored table and preferences without recomputing, so it can also run alone after a
// change of colours or font. A change of view needs hub_time_refresh, as the title would otherwise
// not match the data.
void hub_time_chart_update(GtkWidget *widget) {
  MainWindow *rec = mainwin_get(widget);
  if (!rec || !rec->tim_chart) return;
  const bool raw = PREFS->HubTimRaw != 0;
  const char *title = "";
  switch (PREFS->HubTimView) {
    case VIEW_EXPMON: title = raw ? _("Expense") : _("Spending"); break;
    case VIEW_INCMON: title = raw ? _("Income") : _("Revenue"); break;
    case VIEW_EXPINC: title = raw ? _("Expense & Income") : _("Spending & Revenue"); break;
    case VIEW_ACCBAL: title = _("Account Balance"); break;
    case VIEW_GRPBAL: title = _("Account Group Balance"); break;
    case VIEW_ALLBAL: title = _("Global Balance"); break;
    default: break;
  }
  GtkChart *chart = GTK_CHART(rec->tim_chart);
  gtk_chart_set_showmono(chart, PREFS->HubTimView != VIEW_ACCBAL && PREFS->HubTimView != VIEW_GRPBAL);
  gtk_chart_show_legend(chart, FALSE, FALSE);
  gtk_chart_set_color_scheme(chart, PREFS->ColorScheme);
  gtk_chart_set_smallfont(chart, PREFS->SmallFont);
  gtk_chart_set_currency(chart, GLOBALS->curr);
  gtk_chart_show_xval(chart, TRUE);
  // The styling above is applied even when there is no table; only the data needs one.
  if (!rec->tim_table) return;
  // With three kept rows the list has four, the total included, but tim_rows passes 3.
  gtk_chart_set_datas_time(chart, GTK_TREE_VIEW(rec->tim_list), rec->tim_table.get(), static_cast<guint>(rec->tim_rows),
                           static_cast<guint>(rec->tim_cols), title, nullptr);
}
