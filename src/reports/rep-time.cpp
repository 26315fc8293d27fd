/*
 * Sums the filtered transactions of a date range per interval and shows expense, income and total
 * as a list or as a line or column chart, for items ticked in one check list: accounts,
 * categories, payees or tags. Changes to the filter or to the computing options lead to
 * reptime_compute, which fetches the transaction queue, refills the list and passes the list's
 * model on to the chart. The queue stays in the window so that reptime_detail_fill can find the
 * transactions behind a selected row. Setup waits for the first map and goes in order: widget
 * values, then signals, then the date range.
 */
#include "reports/rep-time.h"

#include <glib/gi18n.h>

#include <algorithm>

#include "core/account.h"
#include "core/datatable.h"
#include "core/filter.h"
#include "core/interval-sums.h"
#include "core/jv-utils.h"
#include "core/key-labels.h"
#include "core/prefs.h"
#include "core/wallet.h"
#include "manage/list-check.h"
#include "reports/rep-timeslice.h"
#include "reports/report-services.h"
#include "shell/list-operation.h"
#include "widgets/gtk-chart.h"
#include "widgets/ui-print.h"
#include "widgets/ui-spin.h"
#include "widgets/ui-widgets.h"

namespace {

constexpr const char *kCsvName = "jv-reptime_%s.csv";
constexpr const char *kDetailCsvName = "jv-reptime-detail_%s.csv";
constexpr const char *kPrintName = "jv-reptime_%s.csv";

TrendReportWindow *from(gpointer data) { return static_cast<TrendReportWindow *>(data); }

using Slice = RepSliceHandlers<TrendReportWindow, reptime_compute>;

uint32_t interval_get(const TrendReportWindow *d) { return static_cast<uint32_t>(ui_combo_get_active_id(d->cy_intvl)); }
int by_get(const TrendReportWindow *d) { return ui_combo_get_active_id(d->cy_by); }

// The label becomes part of file names through a "%s" format, so a kind without a label gives an
// empty string instead of NULL.
const char *by_label(const TrendReportWindow *d) {
  const char *label = ui_keylabel_get_label(labels_trend_by, by_get(d));
  return label ? label : "";
}

bool active(GtkWidget *toggle) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggle)); }

// The check list of an item kind with its operations.
struct ItemList {
  GtkWidget *view;
  int (*to_filter)(GtkWidget *, Filter *);
  // The second argument says what to select: "non" from on_filter_clear, or the uri of the link
  // that was clicked.
  void (*quick_select)(GtkWidget *, const char *);
};

// Picks the view and its matching functions together, so callers need no switch of their own. A
// kind that is not category, payee or tag falls back to accounts, as it does in
// reptime_item_filter_set.
ItemList item_list(const TrendReportWindow *d, int by) {
  switch (by) {
    case REPTIME_BY_CATEGORY:
      return {d->lv_cat, ui_cat_listview_toggle_to_filter, ui_cat_listview_quick_select};
    case REPTIME_BY_PAYEE:
      return {d->lv_pay, ui_pay_listview_toggle_to_filter, ui_pay_listview_quick_select};
    case REPTIME_BY_TAG:
      return {d->lv_tag, ui_tag_listview_toggle_to_filter, ui_tag_listview_quick_select};
    default:
      return {d->lv_acc, ui_acc_listview_toggle_to_filter, ui_acc_listview_quick_select};
  }
}

void toolbar_create(TrendReportWindow *d) {
  d->toolbar = gtk_toolbar_new();
  RepToolbarBuilder tb(d->toolbar);
  d->bt_list = tb.radio("jv-view-list", _("List"), _("View results as list"));
  d->bt_line = tb.radio("jv-view-line", _("Line"), _("View results as lines"));
  d->bt_column = tb.radio("jv-view-column", _("Column"), _("View results as column"));
  tb.separator();
  d->bt_detail = tb.toggle("jv-ope-show", _("Detail"), _("Toggle detail"), false);
  d->bt_refresh = tb.button("jv-view-refresh", _("Refresh"), _("Refresh results"));
  d->ti_copy = tb.menu(1, _("Copy to Clipboard"));
  d->ti_export = tb.menu(2, _("Export as CSV"));
  d->bt_print = tb.button("jv-document-print", _("Print"), _("Print"));
}

// ---------------------------------------------------------------- handlers

void daterange_refresh(TrendReportWindow *d) {
  rep_date_controls_show_dates(d->g.dates, d->filter.get());
  rep_daterange_label_set(d->a.lb_range, d->filter.get());
}

// Resets the ticks of all four lists, not just the visible one, then the filter, the dates and the
// item kind. The compute at the end is needed because the combo's handler does not run when
// accounts were already chosen.
void on_filter_clear(GtkWidget *widget, gpointer data) {
  TrendReportWindow *d = from(data);
  for (int by : {REPTIME_BY_ACCOUNT, REPTIME_BY_CATEGORY, REPTIME_BY_PAYEE, REPTIME_BY_TAG}) {
    const ItemList list = item_list(d, by);
    list.quick_select(list.view, "non");
  }
  reptime_filter_setdefault(d);
  rep_date_controls_set_range(d->g.dates, PREFS->DateRangeRep);
  daterange_refresh(d);
  ui_combo_set_active_id(d->cy_by, REPTIME_BY_ACCOUNT);  // its handler runs on a change
  reptime_compute(widget, d);
}

// The filter groups have to be switched first, since the computation matches transactions against
// them.
void on_by_changed(GtkWidget *widget, gpointer data) {
  reptime_item_filter_set(from(data));
  reptime_compute(widget, data);
}

// The link's uri is not an address but the selection command for the list on show. Ticks set this
// way reach the filter only through to_filter, so that call has to come between the selection and
// the computation.
gboolean on_select_link(GtkLabel *label, const gchar *uri, gpointer data) {
  TrendReportWindow *d = from(data);
  const ItemList list = item_list(d, by_get(d));
  list.quick_select(list.view, uri);
  list.to_filter(list.view, d->filter.get());
  reptime_compute(GTK_WIDGET(label), d);
  // TRUE marks the link as handled; otherwise GTK would go on and try to open the uri.
  return TRUE;
}

// Data: the window; the list is found by the kind stored on the cell.
void on_item_toggled(GtkCellRendererToggle *cell, gchar *, gpointer data) {
  TrendReportWindow *d = from(data);
  const int by = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(cell), "trend_by"));
  const ItemList list = item_list(d, by);
  list.to_filter(list.view, d->filter.get());
  reptime_compute(d->window, d);
}

void on_minor_toggled(GtkWidget *, gpointer data) { rep_slice_minor_apply(from(data)->a, from(data)->g.cm_minor); }

void on_view_toggled(GtkWidget *widget, gpointer data) {
  TrendReportWindow *d = from(data);
  // A switch between radio buttons emits "toggled" twice, once for the button released and once
  // for the one pressed; only the pressed one counts here.
  if (!gtk_toggle_tool_button_get_active(GTK_TOGGLE_TOOL_BUTTON(widget))) return;
  d->charttype = widget == d->bt_line     ? REPTIME_VIEW_LINE
                 : widget == d->bt_column ? REPTIME_VIEW_COLUMN
                                          : REPTIME_VIEW_LIST;
  // The page has to change before the two updates below: reptime_update chooses the visible
  // widgets by it, and reptime_update_chart sets the chart type only on page 1.
  gtk_notebook_set_current_page(GTK_NOTEBOOK(d->a.notebook), d->charttype == REPTIME_VIEW_LIST ? 0 : 1);
  reptime_update(d);
  if (d->charttype != REPTIME_VIEW_LIST) reptime_update_chart(d);
}

void detail_fill(gpointer data, int key) { reptime_detail_fill(from(data), key); }

// The flag is stored before the detail is applied because reptime_detail_fill adds nothing while
// it is 0. The update comes last, as it enables the detail actions by the number of rows then in
// the list.
void on_detail_toggled(GtkWidget *, gpointer data) {
  TrendReportWindow *d = from(data);
  d->detail = gtk_toggle_tool_button_get_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_detail)) ? 1 : 0;
  rep_slice_detail_apply(d->a, d->detail, detail_fill, d);
  reptime_update(d);
}

void on_report_selection(GtkTreeSelection *, gpointer data) {
  TrendReportWindow *d = from(data);
  reptime_detail_fill(d, rep_timeslice_selected_key(d->a.lv_report));
  reptime_update(d);
}

void on_print(GtkWidget *, gpointer data) {
  TrendReportWindow *d = from(data);
  rep_slice_print(d->window, d->a, d->filter.get(), rep_interval_label(interval_get(d)),
                  reptime_title_get(by_get(d), interval_get(d)), rep_name_format(kPrintName, by_label(d)),
                  PREFS->ExportPath.c_str());
}

// ---------------------------------------------------------------- building

void options_grid_build(TrendReportWindow *d, GtkWidget *grid) {
  int row = 0;
  rep_grid_heading(grid, row++, _("Display"));
  GtkWidget *label = make_label_right(_("Inter_val:"));
  d->cy_intvl = make_combo_keylabel(label, labels_interval);
  ui_combo_set_active_id(d->cy_intvl, DT_INTVL_MONTH);
  rep_grid_attach(grid, row++, label, d->cy_intvl);
  d->cm_cumul = rep_grid_check(grid, row++, _("_Cumulate"));
  d->cm_showempty = rep_grid_check(grid, row++, _("Show empty line"));
  // The shared options take a varying number of rows, so the count continues from the returned
  // value.
  row = rep_slice_grid_build(grid, row, d->g);

  rep_grid_heading(grid, row++, _("Item"));
  label = make_label_right(_("_By:"));
  d->cy_by = make_combo_keylabel(label, labels_trend_by);
  ui_combo_set_active_id(d->cy_by, REPTIME_BY_ACCOUNT);
  rep_grid_attach(grid, row++, label, d->cy_by);
  d->links = rep_select_links_new(G_CALLBACK(on_select_link), d);
  gtk_grid_attach(GTK_GRID(grid), d->links.box, 1, row++, 2, 1);

  d->nb_items = rep_notebook_new();
  gtk_widget_set_vexpand(d->nb_items, TRUE);
  d->lv_acc = ui_acc_listview_new(true);
  d->lv_cat = ui_cat_listview_new(true, false);
  d->lv_pay = ui_pay_listview_new(true, false);
  d->lv_tag = ui_tag_listview_new(true, false);
  // The order of the pages is fixed by the numbers in reptime_item_filter_set: 0 accounts, 1
  // categories, 2 payees, 3 tags. A change here needs the same change there.
  for (GtkWidget *view : {d->lv_acc, d->lv_cat, d->lv_pay, d->lv_tag}) {
    GtkWidget *sw = rep_check_list_scrolled(view);
    gtk_widget_set_margin_bottom(sw, 18);
    gtk_notebook_append_page(GTK_NOTEBOOK(d->nb_items), sw, nullptr);
  }
  gtk_grid_attach(GTK_GRID(grid), d->nb_items, 1, row++, 2, 1);
}

void result_area_build(TrendReportWindow *d, GtkWidget *right) {
  toolbar_create(d);
  rep_slice_area_build(d->a, right, d->toolbar, LST_TIMESLICE_KIND_TOTAL, true);
  d->lb_avg = d->a.lb_info;
}

// Fills the lists and sets the starting values before connecting the signals, so that these
// assignments do not set off computations through the handlers connected below. A new widget with
// a starting value should keep to that order.
void window_setup(TrendReportWindow *d) {
  ui_acc_listview_populate(d->lv_acc, 1, nullptr, false);
  ui_cat_listview_populate(d->lv_cat, 0, nullptr, true);
  ui_pay_listview_populate(d->lv_pay, nullptr, true);
  ui_tag_listview_populate(d->lv_tag, 0);
  reptime_filter_setdefault(d);
  reptime_item_filter_set(d);
  ui_combo_set_active_id(d->cy_intvl, DT_INTVL_MONTH);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->g.cm_minor), GLOBALS->minor_display);
  gtk_chart_set_smallfont(GTK_CHART(d->a.chart), PREFS->SmallFont);

  // reptime_compute can be connected directly, without a wrapper, because these signals pass just
  // the widget and the user data, which are its two parameters.
  g_signal_connect(d->cy_intvl, "changed", G_CALLBACK(reptime_compute), d);
  g_signal_connect(d->cm_cumul, "toggled", G_CALLBACK(reptime_compute), d);
  g_signal_connect(d->cm_showempty, "toggled", G_CALLBACK(reptime_compute), d);
  g_signal_connect(d->bt_refresh, "clicked", G_CALLBACK(reptime_compute), d);
  g_signal_connect(d->g.cm_minor, "toggled", G_CALLBACK(on_minor_toggled), d);
  g_signal_connect(d->g.rg_zoom, "value-changed", G_CALLBACK(Slice::zoom), d);
  g_signal_connect(d->g.bt_reset, "clicked", G_CALLBACK(on_filter_clear), d);
  rep_date_controls_connect(d->g.dates, G_CALLBACK(Slice::range_changed), G_CALLBACK(Slice::date_changed), d);
  d->h_by = g_signal_connect(d->cy_by, "changed", G_CALLBACK(on_by_changed), d);
  for (int by : {REPTIME_BY_ACCOUNT, REPTIME_BY_CATEGORY, REPTIME_BY_PAYEE, REPTIME_BY_TAG}) {
    auto *cell = static_cast<GObject *>(g_object_get_data(G_OBJECT(item_list(d, by).view), LST_CHK_TOGGLE_DATA));
    if (!cell) continue;
    // One handler serves the four lists, so the kind is stored on the cell renderer for
    // on_item_toggled to read back. A list without a stored toggle renderer is skipped.
    g_object_set_data(cell, "trend_by", GINT_TO_POINTER(by));
    g_signal_connect_after(cell, "toggled", G_CALLBACK(on_item_toggled), d);
  }
  for (GtkWidget *radio : {d->bt_list, d->bt_line, d->bt_column})
    g_signal_connect(radio, "toggled", G_CALLBACK(on_view_toggled), d);
  g_signal_connect(d->bt_detail, "toggled", G_CALLBACK(on_detail_toggled), d);
  g_signal_connect(d->bt_print, "clicked", G_CALLBACK(on_print), d);
  rep_slice_lists_connect(d->a, G_CALLBACK(on_report_selection), G_CALLBACK(Slice::detail_activated), d);
}

// The setup goes first, so that a computation started by setting the range finds the lists, the
// filter and the interval in place.
void first_map(TrendReportWindow *d) {
  window_setup(d);
  rep_slice_range_initial(d->g.dates, Slice::range_changed, d->window, d);
}

// Clearing the queue drops only the pointers to the transactions. The flag goes with it, so a
// later detail fill returns early.
void release(TrendReportWindow *d) {
  d->queue.clear();
  d->has_queue = false;
}

void shown(TrendReportWindow *d) {
  ui_widget_set_visible(d->g.cm_minor, PREFS->EuroActive);
  ui_widget_set_visible(d->a.sw_detail, d->detail != 0);
  reptime_update(d);
}

constexpr RepWindowKind<TrendReportWindow> kKind{&Preferences::Tme, shown, first_map, release};

}  // namespace

TrendReportWindow *reptime_window_get(GtkWidget *widget) { return rep_window_get<TrendReportWindow>(widget); }

std::string reptime_title_get(int by, uint32_t interval) {
  const char *kind = ui_keylabel_get_label(labels_trend_by, by);
  g_autofree gchar *title = g_strdup_printf(_("%s by %s"), kind ? kind : "", rep_interval_label(interval));
  // The returned std::string copies the text before g_autofree releases it.
  return title;
}

GString *reptime_result_text(TrendReportWindow *d, int mode) {
  return list_report_timeslice_to_text(mode, d->a.lv_report, rep_interval_label(interval_get(d)));
}

// Starts from the account the window was opened with. reptime_compute sets kacc to 0 once it has
// run with a valid range, so a later reset no longer preselects that account.
void reptime_filter_setdefault(TrendReportWindow *d) { rep_slice_filter_setdefault(d->filter.get(), d->lv_acc, d->kacc); }

// Leaves exactly one of the four item groups included and the others off, so ticks in the hidden
// lists do not restrict the result. It also turns the item notebook to the page of that group.
void reptime_item_filter_set(TrendReportWindow *d) {
  Filter *flt = d->filter.get();
  for (int grp : {FLT_GRP_CATEGORY, FLT_GRP_PAYEE, FLT_GRP_ACCOUNT, FLT_GRP_TAG}) flt->option[grp] = FLT_OFF;
  int page = 0;
  switch (by_get(d)) {
    case REPTIME_BY_TAG:
      flt->option[FLT_GRP_TAG] = FLT_INCLUDE;
      page = 3;
      break;
    case REPTIME_BY_CATEGORY:
      flt->option[FLT_GRP_CATEGORY] = FLT_INCLUDE;
      filter_cat_selection_set(flt, 0, 1);
      page = 1;
      break;
    case REPTIME_BY_PAYEE:
      flt->option[FLT_GRP_PAYEE] = FLT_INCLUDE;
      filter_pay_selection_set(flt, 0, 1);
      page = 2;
      break;
    default:
      flt->option[FLT_GRP_ACCOUNT] = FLT_INCLUDE;
      break;
  }
  gtk_notebook_set_current_page(GTK_NOTEBOOK(d->nb_items), page);
}

// Rebuilds the result from the filter and the option widgets, with the widget argument unused so
// that it can serve as a signal handler. An inverted date range leaves the list, the chart and the
// average empty and the queue unset.
void reptime_compute(GtkWidget *, gpointer data) {
  TrendReportWindow *d = from(data);
  Filter *flt = d->filter.get();
  d->queue.clear();
  // The flag falls before the list is cleared, so a selection change caused by the clearing cannot
  // fill the detail from the old result.
  d->has_queue = false;
  rep_timeslice_clear(d->a.lv_report);
  gtk_chart_set_datas_none(GTK_CHART(d->a.chart));
  if (rep_filter_range_inverted(flt)) {
    gtk_label_set_text(GTK_LABEL(d->lb_avg), "");
    return;
  }

  const uint32_t interval = interval_get(d);
  const bool cumulate = active(d->cm_cumul);
  const bool showempty = active(d->cm_showempty);
  d->kacc = 0;
  d->queue = wallet_report_txn_queue_get(flt->mindate, flt->maxdate);
  d->has_queue = true;

  const IntervalSums sums =
      interval_sums_compute(d->queue, flt, interval, GLOBALS->curr, IntervalSumsOf::FilterMatch);
  const std::vector<double> &income = sums.income, &expense = sums.expense;
  const auto n = static_cast<uint32_t>(expense.size());

  double running = 0;
  {
    RepTimesliceFill fill(d->a.lv_report, interval);
    for (uint32_t i = 0; i < n; i++) {
      const double t = income[i] + expense[i];
      // Expense and income are tested apart, not as a sum: an interval with 100 in and -100 out
      // totals 0 but did have transactions, so it keeps its row.
      if (!showempty && jv_amount_compare(expense[i], 0) == 0 && jv_amount_compare(income[i], 0) == 0) continue;
      char label[64];
      datatable_interval_label_get(label, sizeof label, interval, flt->mindate, i);
      running += t;
      // The key of a row is the interval index i, not the row's position. With intervals 0 and 2
      // in use and 1 skipped, the second row has key 2, which reptime_detail_fill compares with
      // the index of each transaction.
      fill.append(static_cast<int>(i), label, expense[i], income[i], cumulate ? running : t, 0);
    }
    // The fill object ends with this block, before reptime_update_chart takes the model from the
    // view.
    list_report_timeslice_set_currency(d->a.lv_report, GLOBALS->curr);
  }
  gtk_chart_set_currency(GTK_CHART(d->a.chart), GLOBALS->curr);
  gtk_label_set_text(GTK_LABEL(d->lb_avg), "");
  if (cumulate) {
    // This is the mean change per interval, not the mean of the running totals listed, and hidden
    // empty intervals count too. Totals of 100, 50 and -30 list as 100, 150 and 120 and give 120 /
    // 3 = 40.
    d->average = n > 0 ? running / n : 0;
    char amount[JV_AMOUNT_BUFSIZE];
    jv_amount_format(amount, sizeof amount, d->average, GLOBALS->curr, active(d->g.cm_minor));
    g_autofree gchar *text = g_strdup_printf(_("Average: %s"), amount);
    gtk_label_set_text(GTK_LABEL(d->lb_avg), text);
  }
  reptime_update_chart(d);
  reptime_update(d);
}

// Follows the notebook page rather than charttype: detail, copy and export belong to the list,
// zoom to the chart. The detail actions also need the detail switched on and at least one row in
// it.
void reptime_update(TrendReportWindow *d) {
  const bool list = gtk_notebook_get_current_page(GTK_NOTEBOOK(d->a.notebook)) == 0;
  for (GtkWidget *w : {d->bt_detail, d->ti_copy, d->ti_export}) ui_widget_set_visible(w, list);
  ui_widget_set_visible(d->g.lb_zoom, !list);
  ui_widget_set_visible(d->g.rg_zoom, !list);
  const bool has_detail = d->detail && rep_detail_count(d->a.lv_detail) > 0;
  rep_action_set_enabled(d->actions, "detclip", has_detail);
  rep_action_set_enabled(d->actions, "detcsv", has_detail);
}

void reptime_update_chart(TrendReportWindow *d) {
  GtkChart *chart = GTK_CHART(d->a.chart);
  const bool cumulate = active(d->cm_cumul);
  gtk_chart_show_legend(chart, FALSE, FALSE);
  gtk_chart_show_xval(chart, TRUE);
  gtk_chart_show_average(chart, d->average, cumulate);
  const std::string title = reptime_title_get(by_get(d), interval_get(d));
  const std::string subtitle = filter_daterange_text_get(d->filter.get());
  // The chart reads the total column of the list's own model, so it shows the rows as listed:
  // running totals when cumulating, and no point for a skipped interval.
  gtk_chart_set_datas_total(chart, gtk_tree_view_get_model(GTK_TREE_VIEW(d->a.lv_report)), LST_TIMESLICE_TOTAL,
                            LST_TIMESLICE_TOTAL, title.c_str(), subtitle.c_str());
  // on_view_toggled pairs page 0 with REPTIME_VIEW_LIST, which is not a kind of chart, so the type
  // is passed on only while the chart page shows.
  if (gtk_notebook_get_current_page(GTK_NOTEBOOK(d->a.notebook)) == 1) {
    gtk_chart_set_type(chart, d->charttype);
    gtk_chart_set_showmono(chart, TRUE);
  }
  rep_filter_box_refresh(d->g.fbox, d->filter.get());
}

// Lists the transactions counted in the row with this key. They must pass the same filter as the
// sums and fall in the same interval, counted from mindate: key 2 stands for the third interval.
// Nothing is added while the detail is off, without a queue or for a negative key.
void reptime_detail_fill(TrendReportWindow *d, int key) {
  ListTxnViewFill fill(d->a.lv_detail);
  if (!d->detail || !d->has_queue || key < 0) return;
  const Filter *flt = d->filter.get();
  const uint32_t interval = interval_get(d);
  for (Transaction *txn : d->queue) {
    if (!filter_txn_match(flt, txn) || datatable_txn_interval_index_get(interval, flt->mindate, txn) != key) continue;
    GtkTreeIter iter;
    list_txn_store_append(fill.store(), txn, datatable_txn_amount_get(flt, txn), &iter);
    // A split transaction gets a child row for each of its splits below its own row, without
    // testing the splits against the filter.
    if (txn->flags & TXN_SPLIT)
      for (Split &s : txn->splits) list_txn_store_append_child(fill.store(), &iter, txn, &s, nullptr);
  }
}

GtkWidget *reptime_window_open(uint32_t kacc) {
  return rep_window_new<TrendReportWindow>(
      _("Trend Time Report"), kKind, [kacc](TrendReportWindow *d, const RepLayout &layout) {
        // Stored now but used later, when the first map sets the default filter.
        d->kacc = kacc;
        options_grid_build(d, layout.grid);
        result_area_build(d, layout.right);
        // The two lambdas hold the window record and run when an export is asked for, so the file
        // name and the text follow the item kind and interval chosen at that moment.
        d->actions = rep_export_actions_insert({d->window, &d->a.lv_detail, kCsvName, kDetailCsvName,
                                                [d] { return by_label(d); },
                                                [d](int mode) { return reptime_result_text(d, mode); }});
      });
}

void reptime_window_new(uint32_t kacc) { reptime_window_open(kacc); }
