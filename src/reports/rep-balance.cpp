/*
 * Gathers the transactions of the ticked accounts and turns them into interval rows with a running
 * balance, a chart and a detail list. The work has two stages: repbalance_compute reads accounts
 * and filter, sets the collection, start balance, currency and limits, and then calls
 * repbalance_update, which rebuilds list and chart from those fields. A change of accounts, dates
 * or the transfer option needs the first stage; a change of interval or of the empty-line option
 * needs just the second. The collection borrows its transactions from the accounts, so it must be
 * computed again after they change.
 */
#include "reports/rep-balance.h"

#include <glib/gi18n.h>

#include <algorithm>

#include "core/account.h"
#include "core/datatable.h"
#include "core/filter.h"
#include "core/interval-sums.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/transaction.h"
#include "manage/list-check.h"
#include "reports/rep-slice-common.h"
#include "reports/rep-timeslice.h"
#include "reports/report-services.h"
#include "shell/list-operation.h"
#include "widgets/gtk-chart.h"
#include "widgets/ui-print.h"
#include "widgets/ui-spin.h"
#include "widgets/ui-widgets.h"

namespace {

constexpr const char *kPrintName = "jv-repbalance_%s.csv";

BalanceReportWindow *from(gpointer data) { return static_cast<BalanceReportWindow *>(data); }

// Read from the combo at each call. The list rows are keyed by this interval, so a change has to
// run repbalance_update before a row key is used again.
uint32_t interval_get(const BalanceReportWindow *d) { return static_cast<uint32_t>(ui_combo_get_active_id(d->cy_intvl)); }

// Asks the filter, not the list widget: a tick in lv_acc has no effect here until
// ui_acc_listview_toggle_to_filter has copied it.
bool ticked(const BalanceReportWindow *d, uint32_t kacc) { return filter_acc_selection_get(d->filter.get(), kacc) == 1; }

// The amount of a transaction in the report currency.
double report_amount(const BalanceReportWindow *d, const Transaction *txn) {
  // Converting to the base currency is enough, because kcur is either the currency the ticked
  // accounts share, where nothing needs converting, or the base currency. If the account is not
  // found, the amount stays as it is.
  const Account *acc = account_get(txn->account);
  if (acc && acc->curr != d->kcur) return jv_amount_to_base(txn->amount, acc->curr);
  return txn->amount;
}

// Both end days belong to the range. The detail list needs this test because the collection holds
// transactions of other dates too.
bool in_range(const Filter *flt, const Transaction *txn) {
  return txn->date >= flt->mindate && txn->date <= flt->maxdate;
}

void toolbar_create(BalanceReportWindow *d) {
  d->toolbar = gtk_toolbar_new();
  RepToolbarBuilder tb(d->toolbar);
  d->bt_list = tb.radio("jv-view-list", _("List"), _("View results as list"));
  d->bt_line = tb.radio("jv-view-line", _("Line"), _("View results as lines"));
  tb.separator();
  d->bt_detail = tb.toggle("jv-ope-show", _("Detail"), _("Toggle detail"), false);
  d->bt_refresh = tb.button("jv-view-refresh", _("Refresh"), _("Refresh results"));
  d->bt_print = tb.button("jv-document-print", _("Print"), _("Print"));
}

// ---------------------------------------------------------------- handlers

void on_range_changed(GtkWidget *widget, gpointer data) {
  BalanceReportWindow *d = from(data);
  rep_slice_dates_changed(d->g, d->a, d->filter.get(), false, repbalance_compute, widget, d);
}

void on_date_changed(GtkWidget *widget, gpointer data) {
  BalanceReportWindow *d = from(data);
  rep_slice_dates_changed(d->g, d->a, d->filter.get(), true, repbalance_compute, widget, d);
}

void on_filter_clear(GtkWidget *widget, gpointer data) {
  BalanceReportWindow *d = from(data);
  // The quick selection comes before the default filter, so that the default has the last word on
  // the ticks.
  ui_acc_listview_quick_select(d->lv_acc, "non");
  repbalance_filter_setdefault(d);
  rep_date_controls_set_range(d->g.dates, PREFS->DateRangeRep);
  rep_date_controls_show_dates(d->g.dates, d->filter.get());
  rep_daterange_label_set(d->a.lb_range, d->filter.get());
  repbalance_compute(widget, d);
}

gboolean on_select_link(GtkLabel *label, const gchar *uri, gpointer data) {
  BalanceReportWindow *d = from(data);
  ui_acc_listview_quick_select(d->lv_acc, uri);
  ui_acc_listview_toggle_to_filter(d->lv_acc, d->filter.get());
  repbalance_compute(GTK_WIDGET(label), d);
  // TRUE tells GtkLabel that the link has been handled; otherwise it would try to open the
  // selection word as a URI.
  return TRUE;
}

void on_account_toggled(GtkCellRendererToggle *, gchar *, gpointer data) {
  BalanceReportWindow *d = from(data);
  ui_acc_listview_toggle_to_filter(d->lv_acc, d->filter.get());
  repbalance_compute(d->window, d);
}

void on_minor_toggled(GtkWidget *, gpointer data) {
  BalanceReportWindow *d = from(data);
  // No new collection is needed. The label holds finished text, though, so it has to be formatted
  // again from the stored counts and limit.
  rep_slice_minor_apply(d->a, d->g.cm_minor);
  repbalance_under_update(d);
}

void on_zoom(GtkWidget *, gpointer data) { rep_slice_zoom_apply(from(data)->g, from(data)->a); }

void on_view_toggled(GtkWidget *widget, gpointer data) {
  BalanceReportWindow *d = from(data);
  // Switching radio buttons emits "toggled" twice, for the button going off and for the one going
  // on. Acting on the second alone avoids setting the page from the wrong button.
  if (!gtk_toggle_tool_button_get_active(GTK_TOGGLE_TOOL_BUTTON(widget))) return;
  const int page = widget == d->bt_line ? 1 : 0;
  gtk_notebook_set_current_page(GTK_NOTEBOOK(d->a.notebook), page);
  ui_widget_set_visible(d->bt_detail, page == 0);
  ui_widget_set_visible(d->g.lb_zoom, page == 1);
  ui_widget_set_visible(d->g.rg_zoom, page == 1);
}

void detail_fill(gpointer data, int key) { repbalance_detail_fill(from(data), key); }

void on_detail_toggled(GtkWidget *, gpointer data) {
  BalanceReportWindow *d = from(data);
  // The flag is set before the helper gets detail_fill as its callback, because
  // repbalance_detail_fill adds no rows while the flag is 0.
  d->detail = gtk_toggle_tool_button_get_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_detail)) ? 1 : 0;
  rep_slice_detail_apply(d->a, d->detail, detail_fill, d);
}

void on_report_selection(GtkTreeSelection *, gpointer data) {
  BalanceReportWindow *d = from(data);
  repbalance_detail_fill(d, rep_timeslice_selected_key(d->a.lv_report));
}

void on_detail_activated(GtkTreeView *, GtkTreePath *, GtkTreeViewColumn *, gpointer data) {
  BalanceReportWindow *d = from(data);
  // The collection holds plain pointers into the accounts, so an edit made from a detail row must
  // be followed by a new computation; repbalance_compute is handed over for that.
  rep_slice_detail_activate(d->window, d->a, repbalance_compute, d);
}

void on_print(GtkWidget *, gpointer data) {
  BalanceReportWindow *d = from(data);
  const char *interval = rep_interval_label(interval_get(d));
  rep_slice_print(d->window, d->a, d->filter.get(), interval, repbalance_title_get(interval_get(d)),
                  rep_name_format(kPrintName, interval), nullptr);
}

// ---------------------------------------------------------------- building

void options_grid_build(BalanceReportWindow *d, GtkWidget *grid) {
  int row = 0;
  rep_grid_heading(grid, row++, _("Display"));
  GtkWidget *label = make_label_right(_("Inter_val:"));
  d->cy_intvl = make_combo_keylabel(label, labels_interval);
  // Chosen before window_setup connects "changed", so that this does not start an update while the
  // window is half built.
  gtk_combo_box_set_active(GTK_COMBO_BOX(d->cy_intvl), 0);
  rep_grid_attach(grid, row++, label, d->cy_intvl);
  d->cm_showempty = rep_grid_check(grid, row++, _("Show empty line"));
  row = rep_slice_grid_build(grid, row, d->g);

  rep_grid_heading(grid, row++, _("Account"));
  d->links = rep_select_links_new(G_CALLBACK(on_select_link), d);
  gtk_grid_attach(GTK_GRID(grid), d->links.box, 1, row++, 2, 1);
  d->lv_acc = ui_acc_listview_new(true);
  d->sw_acc = rep_check_list_scrolled(d->lv_acc);
  gtk_widget_set_size_request(d->sw_acc, 161, -1);
  gtk_grid_attach(GTK_GRID(grid), d->sw_acc, 1, row++, 2, 1);
  d->cm_inxfer = rep_grid_check(grid, row++, _("Include _transfer"));
}

void result_area_build(BalanceReportWindow *d, GtkWidget *right) {
  toolbar_create(d);
  rep_slice_area_build(d->a, right, d->toolbar, LST_TIMESLICE_KIND_BALANCE, false);
  // A second name for the same label, not a widget of its own; changes through either pointer show
  // in both.
  d->lb_under = d->a.lb_info;
}

void window_setup(BalanceReportWindow *d) {
  // The rows must exist before the default filter is set, since that call works on this list as
  // well.
  ui_acc_listview_populate(d->lv_acc, 1, nullptr, false);
  repbalance_filter_setdefault(d);
  // Set ahead of the connections below, so that taking over the global setting does not run
  // on_minor_toggled.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->g.cm_minor), GLOBALS->minor_display);
  GtkChart *chart = GTK_CHART(d->a.chart);
  gtk_chart_show_legend(chart, FALSE, FALSE);
  gtk_chart_show_xval(chart, TRUE);
  gtk_chart_set_smallfont(chart, PREFS->SmallFont);

  g_signal_connect(d->cy_intvl, "changed", G_CALLBACK(repbalance_update), d);
  g_signal_connect(d->cm_showempty, "toggled", G_CALLBACK(repbalance_update), d);
  g_signal_connect(d->g.cm_minor, "toggled", G_CALLBACK(on_minor_toggled), d);
  g_signal_connect(d->g.rg_zoom, "value-changed", G_CALLBACK(on_zoom), d);
  g_signal_connect(d->g.bt_reset, "clicked", G_CALLBACK(on_filter_clear), d);
  rep_date_controls_connect(d->g.dates, G_CALLBACK(on_range_changed), G_CALLBACK(on_date_changed), d);
  auto *toggle = g_object_get_data(G_OBJECT(d->lv_acc), LST_CHK_TOGGLE_DATA);
  // Connected "after" so that the ordinary handlers of the renderer run first and the tick has
  // already flipped when on_account_toggled copies the list into the filter.
  if (toggle) g_signal_connect_after(toggle, "toggled", G_CALLBACK(on_account_toggled), d);
  g_signal_connect(d->cm_inxfer, "toggled", G_CALLBACK(repbalance_compute), d);
  g_signal_connect(d->bt_list, "toggled", G_CALLBACK(on_view_toggled), d);
  g_signal_connect(d->bt_line, "toggled", G_CALLBACK(on_view_toggled), d);
  g_signal_connect(d->bt_detail, "toggled", G_CALLBACK(on_detail_toggled), d);
  g_signal_connect(d->bt_refresh, "clicked", G_CALLBACK(repbalance_compute), d);
  g_signal_connect(d->bt_print, "clicked", G_CALLBACK(on_print), d);
  rep_slice_lists_connect(d->a, G_CALLBACK(on_report_selection), G_CALLBACK(on_detail_activated), d);
}

void first_map(BalanceReportWindow *d) {
  // The widgets need their rows, defaults and handlers before the initial range is set, as
  // on_range_changed computes from all of them.
  window_setup(d);
  rep_slice_range_initial(d->g.dates, on_range_changed, d->window, d);
}

// Frees the vector of pointers and no transaction; those belong to their accounts.
void release(BalanceReportWindow *d) { d->collection.reset(); }

void shown(BalanceReportWindow *d) {
  // The window starts on the list page, and zoom applies to the chart. on_view_toggled shows these
  // controls when the page changes.
  ui_widget_set_visible(d->g.lb_zoom, false);
  ui_widget_set_visible(d->g.rg_zoom, false);
  // Hidden until repbalance_update finds more than one ticked account.
  ui_widget_set_visible(d->cm_inxfer, false);
  ui_widget_set_visible(d->a.sw_detail, d->detail != 0);
  ui_widget_set_visible(d->g.cm_minor, PREFS->EuroActive);
}

constexpr RepWindowKind<BalanceReportWindow> kKind{&Preferences::Ove, shown, first_map, release};

}  // namespace

BalanceReportWindow *repbalance_window_get(GtkWidget *widget) { return rep_window_get<BalanceReportWindow>(widget); }

std::string repbalance_title_get(uint32_t interval) {
  g_autofree gchar *title = g_strdup_printf(_("Balance by %s"), rep_interval_label(interval));
  return title;
}

// Two ticked accounts in currency 2 give 2; one in 2 and one in 3 give the base currency at the
// first mismatch. With no account ticked, the base currency is the answer as well.
uint32_t repbalance_currency_get(const BalanceReportWindow *d) {
  uint32_t kcur = 0;
  for (const auto &[key, acc] : GLOBALS->account_table) {
    if (!ticked(d, key)) continue;
    if (kcur == 0) {
      kcur = acc->curr;
    } else if (acc->curr != kcur) {
      return GLOBALS->curr;
    }
  }
  return kcur ? kcur : GLOBALS->curr;
}

void repbalance_filter_setdefault(BalanceReportWindow *d) { rep_slice_filter_setdefault(d->filter.get(), d->lv_acc, d->kacc); }

void repbalance_compute(GtkWidget *, gpointer data) {
  BalanceReportWindow *d = from(data);
  Filter *flt = d->filter.get();
  // Dropped first, so that an inverted range or an empty selection leaves no collection and the
  // update below shows an empty report.
  d->collection.reset();
  d->start_balance = 0;
  if (!rep_filter_range_inverted(flt)) {
    bool xfer = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_inxfer));
    // The counts must be fresh before n_acc is read, as the ticks may have changed since the last
    // run.
    filter_counts_refresh(flt);
    d->n_ticked = flt->n_acc;
    d->kcur = repbalance_currency_get(d);
    // For a single account a transfer really changes the balance, so it counts whatever the hidden
    // check box says.
    if (d->n_ticked == 1) xfer = true;
    filter_preset_type_set(flt, 0, 0);
    if (!xfer) filter_preset_type_set(flt, 4, 2);
    if (d->n_ticked > 0) {
      auto &out = d->collection.emplace();
      for (const auto &[key, acc] : GLOBALS->account_table) {
        if ((acc->flags & ACC_NOREPORT) || !ticked(d, key)) continue;
        // Each account overwrites the limits of the one before. They are therefore used for
        // marking only when a single account is ticked.
        d->minimum = acc->minimum;
        d->maximum = acc->maximum;
        d->start_balance += acc->curr != d->kcur ? jv_amount_to_base(acc->initial, acc->curr) : acc->initial;
        for (const auto &txn : acc->txn_queue) {
          if (!txn_counts_in_balance(txn.get())) continue;
          // A transfer between two ticked accounts moves money inside the group: -50 in one and
          // +50 in the other leave the sum alone, so both sides are left out. With one side
          // unticked the transaction stays in.
          if (!xfer && (txn->flags & TXN_INTXFER) && ticked(d, txn->account) && ticked(d, txn->dst_account))
            continue;
          // With an initial balance of 100 and an earlier transaction of -30, the range starts at
          // 70. The earlier transaction is still collected, so users of the collection must check
          // dates themselves.
          if (txn->date < flt->mindate) d->start_balance += report_amount(d, txn.get());
          out.push_back(txn.get());
        }
      }
    }
  }
  repbalance_update(d->window, d);
}

void repbalance_under_update(BalanceReportWindow *d) {
  char amount[JV_AMOUNT_BUFSIZE];
  jv_amount_format(amount, sizeof amount, d->minimum, d->kcur, GLOBALS->minor_display);
  g_autofree gchar *text = g_strdup_printf(_("%d/%d under %s"), d->n_outside, d->n_listed, amount);
  gtk_label_set_text(GTK_LABEL(d->lb_under), text);
}

void repbalance_update(GtkWidget *, gpointer data) {
  BalanceReportWindow *d = from(data);
  const Filter *flt = d->filter.get();
  // List, chart and counters are emptied before the early return below, so that no old result
  // stays on screen when there is nothing to show.
  rep_timeslice_clear(d->a.lv_report);
  gtk_chart_set_datas_none(GTK_CHART(d->a.chart));
  d->n_listed = d->n_outside = 0;
  repbalance_under_update(d);
  rep_filter_box_refresh(d->g.fbox, d->filter.get());
  if (!d->collection || d->collection->empty()) return;

  const uint32_t interval = interval_get(d);
  const bool showempty = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_showempty));
  const IntervalSums sums =
      interval_sums_compute(*d->collection, flt, interval, d->kcur, IntervalSumsOf::TickedAccounts);
  const std::vector<double> &expense = sums.expense, &income = sums.income;
  const auto n = static_cast<uint32_t>(expense.size());
  d->n_intervals = static_cast<int>(n);

  list_report_timeslice_set_currency(d->a.lv_report, d->kcur);
  gtk_chart_set_currency(GTK_CHART(d->a.chart), d->kcur);
  const bool single = d->n_ticked <= 1;
  {
    // The inner block destroys this helper before the chart reads the list's model further down.
    RepTimesliceFill fill(d->a.lv_report, interval);
    double balance = d->start_balance;
    for (uint32_t i = 0; i < n; i++) {
      // The balance carries over from row to row: from 100, an expense of -30 gives 70 and an
      // income of 20 in a later interval gives 90. An interval skipped for being empty adds 0, so
      // leaving out its row does not disturb the later ones.
      balance += expense[i];
      balance += income[i];
      if (!showempty && expense[i] == 0 && income[i] == 0) continue;
      const bool outside = single && account_balance_outside_limits(balance, d->minimum, d->maximum);
      char label[64];
      datatable_interval_label_get(label, sizeof label, interval, flt->mindate, i);
      // The interval index i goes in, not a running row number. Skipped intervals leave gaps, and
      // repbalance_detail_fill compares the selected key with the interval index of each
      // transaction.
      fill.append(static_cast<int>(i), label, expense[i], income[i], balance, outside ? LST_TIMESLICE_FLAG_WARN : 0);
      d->n_listed++;
      if (outside) d->n_outside++;
    }
  }

  // The transfer option matters between several accounts, the limits for one, so the two widgets
  // take turns.
  ui_widget_set_visible(d->cm_inxfer, !single);
  ui_widget_set_visible(d->lb_under, single);
  GtkChart *chart = GTK_CHART(d->a.chart);
  gtk_chart_show_overdrawn(chart, single);
  if (single) {
    repbalance_under_update(d);
    gtk_chart_set_overdrawn(chart, d->minimum, d->maximum);
  }
  const std::string title = repbalance_title_get(interval);
  const std::string subtitle = filter_daterange_text_get(flt);
  gtk_chart_set_datas_total(chart, gtk_tree_view_get_model(GTK_TREE_VIEW(d->a.lv_report)), LST_TIMESLICE_TOTAL,
                            LST_TIMESLICE_TOTAL, title.c_str(), subtitle.c_str());
}

void repbalance_detail_fill(BalanceReportWindow *d, int key) {
  ListTxnViewFill fill(d->a.lv_detail);
  if (!d->detail || !d->collection || key < 0) return;
  const Filter *flt = d->filter.get();
  const uint32_t interval = interval_get(d);
  for (Transaction *txn : *d->collection) {
    // The date test comes first, because the collection also holds transactions from before and
    // after the range.
    if (!in_range(flt, txn) || datatable_txn_interval_index_get(interval, flt->mindate, txn) != key) continue;
    GtkTreeIter iter;
    list_txn_store_append(fill.store(), txn, txn->amount, &iter);
    // The transaction row carries the full amount; its split lines hang below it as children.
    if (txn->flags & TXN_SPLIT)
      for (Split &s : txn->splits) list_txn_store_append_child(fill.store(), &iter, txn, &s, nullptr);
  }
}

GtkWidget *repbalance_window_open(uint32_t kacc) {
  return rep_window_new<BalanceReportWindow>(_("Balance report"), kKind,
                                             [kacc](BalanceReportWindow *d, const RepLayout &layout) {
                                               // Stored during building because
                                               // repbalance_filter_setdefault reads it when
                                               // window_setup runs.
                                               d->kacc = kacc;
                                               options_grid_build(d, layout.grid);
                                               result_area_build(d, layout.right);
                                             });
}

void repbalance_window_new(uint32_t kacc) { repbalance_window_open(kacc); }
