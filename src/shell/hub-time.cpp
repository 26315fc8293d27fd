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
#include "shell/list-report.h"
#include "shell/mainwindow.h"
#include "widgets/gtk-chart.h"
#include "widgets/ui-widgets.h"

namespace {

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

bool is_balance(int view) { return view == VIEW_ACCBAL || view == VIEW_GRPBAL || view == VIEW_ALLBAL; }

GtkTreeStore *item_store(MainWindow *rec) {
  return rec && rec->tim_list ? GTK_TREE_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(rec->tim_list))) : nullptr;
}

// Rows by their table position; the total row (position INT_MAX) last.
gint list_compare(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer) {
  int pa = 0, pb = 0;
  gtk_tree_model_get(model, a, LST_REPTIME_POS, &pa, -1);
  gtk_tree_model_get(model, b, LST_REPTIME_POS, &pb, -1);
  return pa < pb ? -1 : pa > pb ? 1 : 0;
}

GtkWidget *item_list_new() {
  GtkTreeStore *store = list_report_time_store_new();
  gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(store), LST_REPTIME_POS, list_compare, nullptr, nullptr);
  GtkWidget *view = hub_chart_list_new(GTK_TREE_MODEL(store));
  g_object_unref(store);
  return view;
}

void on_range_changed(GtkComboBox *, gpointer data) { hub_time_refresh(static_cast<MainWindow *>(data)->window); }

void action_view(GSimpleAction *action, GVariant *parameter, gpointer data) {
  const char *value = parameter ? g_variant_get_string(parameter, nullptr) : "";
  PREFS->HubTimView = static_cast<int16_t>(hub_time_view_code(value));
  g_simple_action_set_state(action, g_variant_new_string(value));
  hub_time_refresh(static_cast<MainWindow *>(data)->window);
}

void action_raw(GSimpleAction *action, GVariant *, gpointer data) {
  PREFS->HubTimRaw = hub_chart_raw_toggle(action) ? 1 : 0;
  hub_time_refresh(static_cast<MainWindow *>(data)->window);
}

GMenuModel *panel_menu_new() {
  GMenu *menu = g_menu_new();
  g_autoptr(GMenu) flows = g_menu_new();
  g_menu_append(flows, _("Spending"), "actions.view::expmon");
  g_menu_append(flows, _("Revenue"), "actions.view::incmon");
  g_menu_append(flows, _("Spending & Revenue"), "actions.view::expinc");
  g_menu_append(flows, _("Raw amount"), "actions.raw");
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(flows));
  g_autoptr(GMenu) balance = g_menu_new();
  g_menu_append(balance, _("Account"), "actions.view::accbal");
  g_menu_append(balance, _("Account group"), "actions.view::grpbal");
  g_menu_append(balance, _("Global"), "actions.view::allbal");
  g_menu_append_section(menu, _("Balance"), G_MENU_MODEL(balance));
  return G_MENU_MODEL(menu);
}

}  // namespace

int hub_time_view_code(const char *state) { return hub_chart_view_code(kViews, state); }
const char *hub_time_view_state(int code) { return hub_chart_view_state(kViews, code); }

GtkWidget *hub_time_panel_new(MainWindow *rec) {
  rec->tim_chart = gtk_chart_new(CHART_TYPE_STACK);
  GtkChart *chart = GTK_CHART(rec->tim_chart);
  gtk_chart_set_minor_prefs(chart, PREFS->EuroValue, PREFS->EuroFormat.symb.c_str());
  gtk_chart_set_currency(chart, GLOBALS->curr);
  gtk_chart_show_legend(chart, TRUE, FALSE);
  rec->tim_actions = hub_chart_actions_new("expmon", G_CALLBACK(action_view), G_CALLBACK(action_raw), rec);
  g_autoptr(GMenuModel) menu = panel_menu_new();
  HubChartFrame f =
      hub_chart_frame_new(rec->tim_chart, _("Time chart"), menu, rec->tim_actions, G_CALLBACK(on_range_changed), rec);
  rec->tim_box = f.box;
  rec->tim_label = f.label;
  rec->tim_range = f.range;
  rec->tim_list = item_list_new();
  return f.box;
}

void hub_time_setup(MainWindow *rec) {
  if (!rec) return;
  rec->tim_filter = filter_new();
  filter_reset(rec->tim_filter.get());
  hub_chart_range_select(rec->tim_range, PREFS->HubTimViewRange, rec);
  hub_chart_action_state_set(rec->tim_actions, "view", g_variant_new_string(hub_time_view_state(PREFS->HubTimView)));
  hub_chart_action_state_set(rec->tim_actions, "raw", g_variant_new_boolean(PREFS->HubTimRaw != 0));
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
  uint32_t grouping = DT_GRP_TYPE;
  if (view == VIEW_ACCBAL) grouping = DT_GRP_ACCOUNT;
  if (view == VIEW_GRPBAL) grouping = DT_GRP_ACCGROUP;
  if (view == VIEW_ALLBAL) grouping = DT_GRP_NONE;

  const int range = ui_combo_get_active_id(rec->tim_range);
  PREFS->HubTimViewRange = static_cast<int16_t>(range);
  filter_preset_daterange_set(flt, range, 0);
  if (!PREFS->RepDshIncXfer)
    filter_preset_type_set(flt, FLT_TYPE_INTXFER, FLT_EXCLUDE);
  else
    filter_preset_type_set(flt, FLT_TYPE_ALL, FLT_INCLUDE);

  // The chart drops its copy before the table it was made from goes.
  gtk_chart_set_datas_none(GTK_CHART(rec->tim_chart));
  GtkTreeStore *store = item_store(rec);
  gtk_tree_store_clear(store);
  if (rec->tim_table) datatable_free(std::move(rec->tim_table));
  rec->tim_rows = rec->tim_cols = 0;

  uint32_t flags = PREFS->Forecast ? DT_FLAG_FORECAST : 0;
  if (is_balance(view)) {
    filter_preset_type_set(flt, FLT_TYPE_ALL, FLT_OFF);
    flags |= DT_FLAG_BALANCE;
  } else {
    if (!PREFS->HubTimRaw) flags |= DT_FLAG_CATSIGN;
    if (view != VIEW_INCMON) flags |= DT_FLAG_EXPENSE;
    if (view != VIEW_EXPMON) flags |= DT_FLAG_INCOME;
  }
  {
    std::vector<Transaction *> txns = wallet_report_txn_queue_get(flt->mindate, flt->maxdate);
    rec->tim_table = datatable_build(grouping, DT_INTVL_MONTH, flt, txns, flags);
  }
  DataTable *table = rec->tim_table.get();
  if (!table) return;

  GtkTreeModel *model = GTK_TREE_MODEL(store);
  g_object_ref(model);
  gtk_tree_view_set_model(GTK_TREE_VIEW(rec->tim_list), nullptr);
  list_report_time_set_columns(rec->tim_list, store, table, true);
  int count = 0;
  for (uint32_t key : table->keylist) {
    DataRow *row = const_cast<DataRow *>(datatable_row_get_by_key(table, key));
    if (!row) continue;
    if (jv_amount_compare(row->expense_total, 0) == 0 && jv_amount_compare(row->income_total, 0) == 0) continue;
    ++count;
    GtkTreeIter iter;
    gtk_tree_store_insert_with_values(store, &iter, nullptr, -1, LST_REPTIME_POS, count, LST_REPTIME_KEY,
                                      static_cast<int>(key), LST_REPTIME_NAME, row->label.c_str(), LST_REPTIME_ROW, row,
                                      -1);
  }
  rec->tim_rows = count;
  rec->tim_cols = static_cast<int>(table->nbcols);
  if (count > 1) {
    table->total.pos = INT_MAX;
    GtkTreeIter iter;
    gtk_tree_store_insert_with_values(store, &iter, nullptr, -1, LST_REPTIME_POS, INT_MAX, LST_REPTIME_KEY, -1,
                                      LST_REPTIME_NAME, _("Total"), LST_REPTIME_ROW, &table->total, -1);
  }
  gtk_tree_view_set_model(GTK_TREE_VIEW(rec->tim_list), model);
  g_object_unref(model);
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), LST_REPTIME_POS, GTK_SORT_ASCENDING);
  hub_time_chart_update(rec->window);
  gtk_widget_set_tooltip_markup(rec->tim_range, filter_daterange_text_get(flt).c_str());
}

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
  if (!rec->tim_table) return;
  gtk_chart_set_datas_time(chart, GTK_TREE_VIEW(rec->tim_list), rec->tim_table.get(), static_cast<guint>(rec->tim_rows),
                           static_cast<guint>(rec->tim_cols), title, nullptr);
}
