/*
 * Ranks spending, or lists balances, over a date range and shows the result as a pie chart. A
 * refresh builds a table, copies its net amounts into a list, cuts a spending list to the
 * preferred length with the rest summed in one entry, and then has the chart read that list. The
 * table lives only during the refresh; what stays is the list and tot_total, which the chart's
 * subtitle shows. The panel must be built before the setup, and a refresh does nothing until the
 * setup has made the filter.
 */
#include "shell/hub-total.h"

#include <glib/gi18n.h>

#include <climits>
#include <vector>

#include "core/category.h"
#include "core/datatable.h"
#include "core/filter.h"
#include "core/gown.h"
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

// PREFS->HubTotView holds these numbers, so a code has to keep its view.
enum : int { VIEW_TOPCAT = 1, VIEW_TOPPAY = 2, VIEW_TOPACC = 3, VIEW_ACCBAL = 4, VIEW_GRPBAL = 5 };

constexpr HubChartView kViews[] = {
    {VIEW_TOPCAT, "topcat"}, {VIEW_TOPPAY, "toppay"}, {VIEW_TOPACC, "topacc"},
    {VIEW_ACCBAL, "accbal"}, {VIEW_GRPBAL, "grpbal"},
};

GtkTreeStore *item_store(MainWindow *rec) {
  return rec && rec->tot_list ? GTK_TREE_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(rec->tot_list))) : nullptr;
}

// Column 0 by position; column 3 by amount, the larger first.
gint hub_total_list_compare(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer data) {
  // One function serves both sortable columns; hub_total_list_new passes the column number as the
  // user data.
  const int column = GPOINTER_TO_INT(data);
  if (column == LST_REPDIST_POS) {
    int pa = 0, pb = 0;
    gtk_tree_model_get(model, a, LST_REPDIST_POS, &pa, -1);
    gtk_tree_model_get(model, b, LST_REPDIST_POS, &pb, -1);
    return pa < pb ? -1 : pa > pb ? 1 : 0;
  }
  double va = 0, vb = 0;
  gtk_tree_model_get(model, a, LST_REPDIST_EXPENSE, &va, -1);
  gtk_tree_model_get(model, b, LST_REPDIST_EXPENSE, &vb, -1);
  // The refresh sorts this column in descending order, which turns the result round: of -100 and
  // -20 the -100 comes first, so the heaviest spending leads.
  return va > vb ? -1 : va < vb ? 1 : 0;
}

GtkWidget *hub_total_list_new() {
  GtkTreeStore *store = list_report_stat_store_new();
  GtkTreeSortable *sortable = GTK_TREE_SORTABLE(store);
  for (int column : {LST_REPDIST_POS, LST_REPDIST_EXPENSE})
    gtk_tree_sortable_set_sort_func(sortable, column, hub_total_list_compare, GINT_TO_POINTER(column), nullptr);
  GtkWidget *view = hub_chart_list_new(GTK_TREE_MODEL(store));
  g_object_unref(store);
  return view;
}

// Looks through the top level only, not the children. After a false result out is no valid row and
// must not be used.
bool find_top_entry(GtkTreeModel *model, int key, GtkTreeIter *out) {
  for (gboolean ok = gtk_tree_model_get_iter_first(model, out); ok; ok = gtk_tree_model_iter_next(model, out)) {
    int k = -1;
    gtk_tree_model_get(model, out, LST_REPDIST_KEY, &k, -1);
    if (k == key) return true;
  }
  return false;
}

// Numbers the top-level entries and their children in list order; the
// entries past max go, their amounts summed.
double keep_top_entries(GtkTreeStore *store, int max) {
  GtkTreeModel *model = GTK_TREE_MODEL(store);
  // Collected first and removed after the walk, because removing the current row would break the
  // step to the next. The iterators of a GtkTreeStore stay valid while other rows are removed.
  std::vector<GtkTreeIter> dropped;
  double other = 0;
  int place = 0;
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    // The place is the rank only because the caller has already sorted by amount. The sort must
    // still be on the amount here: were it on the position, writing it could move rows during the
    // walk.
    gtk_tree_store_set(store, &iter, LST_REPDIST_POS, place, -1);
    GtkTreeIter child;
    int sub = 0;
    for (gboolean c = gtk_tree_model_iter_children(model, &child, &iter); c; c = gtk_tree_model_iter_next(model, &child))
      gtk_tree_store_set(store, &child, LST_REPDIST_POS, sub++, -1);
    // With max 5 the places 0 to 4 stay; the sixth entry raises place to 6 and is dropped.
    if (++place > max) {
      double amount = 0;
      gtk_tree_model_get(model, &iter, LST_REPDIST_EXPENSE, &amount, -1);
      if (amount < 0) other += amount;
      dropped.push_back(iter);
    }
  }
  // Removing an entry takes its children with it; their amounts are not added to the sum
  // separately.
  for (GtkTreeIter &it : dropped) gtk_tree_store_remove(store, &it);
  return other;
}

constexpr HubChartBinding kBinding = {kViews, &Preferences::HubTotView, &Preferences::HubTotRaw, hub_total_refresh};

}  // namespace

int hub_total_view_code(const char *state) { return hub_chart_view_code(kViews, state); }
const char *hub_total_view_state(int code) { return hub_chart_view_state(kViews, code); }

GtkWidget *hub_total_panel_new(MainWindow *rec) {
  rec->tot_chart = hub_chart_widget_new(CHART_TYPE_PIE, true);
  g_autoptr(GMenuModel) menu = hub_panel_menu_new({
      {N_("Top by"),
       {{N_("Category"), "actions.view::topcat"},
        {N_("Payee"), "actions.view::toppay"},
        {N_("Account"), "actions.view::topacc"},
        {N_("Raw amount"), "actions.raw"}}},
      {N_("Balance"), {{N_("Account"), "actions.view::accbal"}, {N_("Account group"), "actions.view::grpbal"}}},
  });
  HubChartPanel p = hub_chart_panel_new(rec->tot_chart, _("Total chart"), menu, &kBinding, rec);
  rec->tot_box = p.box;
  rec->tot_label = p.label;
  rec->tot_range = p.range;
  rec->tot_actions = p.actions;
  rec->tot_list = hub_total_list_new();
  return p.box;
}

void hub_total_setup(MainWindow *rec) {
  if (!rec) return;
  rec->tot_filter = filter_new();
  filter_reset(rec->tot_filter.get());
  hub_chart_setup(rec->tot_range, rec->tot_actions, &kBinding, PREFS->HubTotViewRange);
  if (!PREFS->StatIncXfer) filter_preset_type_set(rec->tot_filter.get(), FLT_TYPE_INTXFER, FLT_EXCLUDE);
}

void hub_total_dispose(MainWindow *rec) {
  if (!rec) return;
  // There is no table to free here, as hub_total_refresh keeps its table local.
  if (rec->tot_chart) gtk_chart_set_datas_none(GTK_CHART(rec->tot_chart));
  if (rec->tot_filter) filter_free(std::move(rec->tot_filter));
}

void hub_total_clear(MainWindow *rec) {
  if (GtkTreeStore *store = item_store(rec)) gtk_tree_store_clear(store);
}

void hub_total_refresh(GtkWidget *widget) {
  MainWindow *rec = mainwin_get(widget);
  if (!rec || !rec->tot_filter) return;
  Filter *flt = rec->tot_filter.get();
  const int view = PREFS->HubTotView;
  const bool balance = view == VIEW_ACCBAL || view == VIEW_GRPBAL;
  // Also the grouping for a view code that none of the tests below knows.
  uint32_t grouping = DT_GRP_CATEGORY;
  if (view == VIEW_TOPPAY) grouping = DT_GRP_PAYEE;
  if (view == VIEW_TOPACC || view == VIEW_ACCBAL) grouping = DT_GRP_ACCOUNT;
  if (view == VIEW_GRPBAL) grouping = DT_GRP_ACCGROUP;

  const int range = ui_combo_get_active_id(rec->tot_range);
  PREFS->HubTotViewRange = static_cast<int16_t>(range);
  // Must precede the fetch of the transactions, which uses the mindate and maxdate set here.
  filter_preset_daterange_set(flt, range, 0);
  if (balance)
    filter_preset_type_set(flt, FLT_TYPE_ALL, FLT_OFF);
  else if (!PREFS->RepDshIncXfer)
    filter_preset_type_set(flt, FLT_TYPE_INTXFER, FLT_EXCLUDE);
  else
    filter_preset_type_set(flt, FLT_TYPE_ALL, FLT_INCLUDE);

  // A balance view asks for balances alone; the others ask for the expense side, with
  // DT_FLAG_CATSIGN added unless raw amounts are chosen.
  uint32_t flags = balance ? DT_FLAG_BALANCE : DT_FLAG_EXPENSE | (PREFS->HubTotRaw ? 0 : DT_FLAG_CATSIGN);
  std::unique_ptr<DataTable> table;
  {
    std::vector<Transaction *> txns = wallet_report_txn_queue_get(flt->mindate, flt->maxdate);
    table = datatable_build(grouping, DT_INTVL_NONE, flt, txns, flags);
  }
  // Returns before the list is touched, so the list, tot_total and the chart keep their earlier
  // content.
  if (!table) return;

  double total = 0;
  {
    // The sorts set here, while it is detached, are the list's.
    UiListRefill fill(rec->tot_list);
    GtkTreeStore *store = fill.tree_store();
    GtkTreeModel *model = GTK_TREE_MODEL(store);
    for (size_t i = 0; i < table->keylist.size(); ++i) {
      const uint32_t key = table->keylist[i];
      const DataRow *row = datatable_row_get_by_key(table.get(), key);
      if (!row || (row->expense_total == 0 && row->income_total == 0)) continue;
      // Expenses are negative, so the two totals are added: -80 and 30 give a net of -50.
      const double net = row->expense_total + row->income_total;
      GtkTreeIter parent;
      bool has_parent = false;
      if (grouping == DT_GRP_CATEGORY) {
        const Category *cat = category_get(key);
        if (cat && cat->parent != 0) {
          // A child is nested only if its parent was inserted earlier in this loop; otherwise
          // has_parent stays false and the child goes in at the top level. A subcategory adds
          // nothing to the total, only categories without a parent do.
          has_parent = find_top_entry(model, static_cast<int>(cat->parent), &parent);
        } else if (net < 0) {
          total += net;
        }
      } else if (net < 0 || balance) {
        total += net;
      }
      // A spending view leaves out entries that came out even or positive, such as -20 spent and
      // 35 returned. A balance view shows either sign.
      if (net < 0 || balance) {
        GtkTreeIter iter;
        // The position is the place in the key list for now; in the spending views
        // keep_top_entries overwrites it with the rank.
        gtk_tree_store_insert_with_values(store, &iter, has_parent ? &parent : nullptr, -1, LST_REPDIST_POS,
                                          static_cast<int>(i), LST_REPDIST_KEY, static_cast<int>(key), LST_REPDIST_NAME,
                                          row->label.c_str(), LST_REPDIST_EXPENSE, net, -1);
      }
    }
    // Has to come before keep_top_entries, which takes the list order as the ranking. The balance
    // views keep this order.
    gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), LST_REPDIST_EXPENSE, GTK_SORT_DESCENDING);
    if (!balance) {
      const double other = keep_top_entries(store, PREFS->MaxSpendItems);
      if (other != 0) {
        GtkTreeIter iter;
        // With MaxSpendItems 5 the kept entries have positions 0 to 4 and this one gets 6, so it
        // sorts behind them.
        gtk_tree_store_insert_with_values(store, &iter, nullptr, -1, LST_REPDIST_POS, PREFS->MaxSpendItems + 1,
                                          LST_REPDIST_KEY, 0, LST_REPDIST_NAME, _("Other"), LST_REPDIST_EXPENSE, other,
                                          -1);
      }
      // By amount the sum of the rest could land among the top entries; by position it is last
      // whatever its size.
      gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), LST_REPDIST_POS, GTK_SORT_ASCENDING);
    }
  }

  // Summed before the cut, so it still covers what went into the rest. Stored because
  // hub_total_chart_update may run without a new refresh.
  rec->tot_total = total;
  // Runs after the braces have ended the refill, since the chart takes the model from the view.
  hub_total_chart_update(rec->window);
  gtk_widget_set_tooltip_markup(rec->tot_range, filter_daterange_text_get(flt).c_str());
}

void hub_total_chart_update(GtkWidget *widget) {
  MainWindow *rec = mainwin_get(widget);
  if (!rec || !rec->tot_chart) return;
  char subtitle[JV_AMOUNT_BUFSIZE];
  jv_amount_format(subtitle, sizeof subtitle, rec->tot_total, GLOBALS->curr, GLOBALS->minor_display);
  const bool raw = PREFS->HubTotRaw != 0;
  const char *format = nullptr;
  switch (PREFS->HubTotView) {
    case VIEW_TOPCAT: format = raw ? _("Top %d Expense / Category") : _("Top %d Spending / Category"); break;
    case VIEW_TOPPAY: format = raw ? _("Top %d Expense / Payee") : _("Top %d Spending / Payee"); break;
    case VIEW_TOPACC: format = raw ? _("Top %d Expense / Account") : _("Top %d Spending / Account"); break;
    case VIEW_ACCBAL: format = _("Account Balance"); break;
    case VIEW_GRPBAL: format = _("Account Group Balance"); break;
    default: break;
  }
  // The balance titles contain no %d; printf ignores the surplus argument. An unknown view code
  // leaves the title empty.
  std::string title = format ? take_string(g_strdup_printf(format, PREFS->MaxSpendItems)) : std::string();
  GtkChart *chart = GTK_CHART(rec->tot_chart);
  gtk_chart_set_color_scheme(chart, PREFS->ColorScheme);
  gtk_chart_set_smallfont(chart, PREFS->SmallFont);
  gtk_chart_set_currency(chart, GLOBALS->curr);
  gtk_chart_set_showsubtitle(chart, TRUE);
  gtk_chart_set_datas_total(chart, gtk_tree_view_get_model(GTK_TREE_VIEW(rec->tot_list)), LST_REPDIST_EXPENSE,
                            LST_REPDIST_EXPENSE, title.c_str(), subtitle);
}
