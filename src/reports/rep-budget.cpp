/*
 * Ties the widgets of one report window to a date filter, a computation and the two notebook pages
 * that show its result. Handlers write the filter or leave the option widgets to be read back,
 * then repbudget_compute gathers the transactions, fills the list, the totals and the chart, and
 * ends in repbudget_update, which sets what is visible and enabled. The detail list is built from
 * the transactions of the last compute whenever the selection changes. Handlers that set widgets
 * themselves block the matching signals, using the ids that window_setup stores in the record.
 */
#include "reports/rep-budget.h"

#include <glib/gi18n.h>

#include <algorithm>

#include "core/filter.h"
#include "core/jv-utils.h"
#include "core/key-labels.h"
#include "core/prefs.h"
#include "core/wallet.h"
#include "reports/rep-budget-list.h"
#include "reports/report-services.h"
#include "shell/list-operation.h"
#include "shell/list-txn-store.h"
#include "widgets/chart-progress.h"
#include "widgets/jv-label.h"
#include "widgets/jvtk-switcher.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-print.h"
#include "widgets/ui-spin.h"
#include "widgets/ui-widgets.h"

namespace {

// The %s in each name takes the mode label: the untranslated month mode gives
// jv-repbudget_Month.csv.
constexpr const char *kCsvName = "jv-repbudget_%s.csv";
constexpr const char *kDetailCsvName = "jv-repbudget-detail_%s.csv";
constexpr const char *kPrintName = "jv-repbudget_%s";

GtkTreeView *tv(GtkWidget *w) { return GTK_TREE_VIEW(w); }

int mode_get(BudgetReportWindow *d) { return jvtk_switcher_get_active(JVTK_SWITCHER(d->sw_mode)); }

// Titles the chart and also heads the printed list, so both pages print under the same words.
const char *chart_title(BudgetReportWindow *d) {
  return mode_get(d) == REPBUDGET_MODE_TIME ? _("Budget by month") : _("Budget by category");
}

// Gives -1 when no row is selected, the key for which repbudget_detail_fill adds no rows.
int selected_key(BudgetReportWindow *d) {
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(tv(d->lv_report)), &model, &iter)) return -1;
  int key = -1;
  gtk_tree_model_get(model, &iter, LST_BUDGET_KEY, &key, -1);
  return key;
}

// Only builds the buttons. Their handlers are connected later in window_setup, so the initial
// state of the detail toggle triggers nothing.
void toolbar_create(BudgetReportWindow *d) {
  d->toolbar = gtk_toolbar_new();
  RepToolbarBuilder tb(d->toolbar);
  d->bt_list = tb.radio("jv-view-list", _("List"), _("View results as list"));
  d->bt_stack = tb.radio("jv-view-progress", _("Stack"), _("View results as stack bars"));
  tb.separator();
  d->bt_detail = tb.toggle("jv-ope-show", _("Detail"), _("Toggle detail"), PREFS->BudgDetail);
  d->bt_refresh = tb.button("jv-view-refresh", _("Refresh"), _("Refresh results"));
  d->ti_copy = tb.menu(1, _("Copy to Clipboard"));
  d->ti_export = tb.menu(2, _("Export as CSV"));
  d->bt_print = tb.button("jv-document-print", _("Print"), _("Print"));
}

// ---------------------------------------------------------------- dates

void spins_block(BudgetReportWindow *d, bool block) {
  // GLib counts blocks, so each call with true needs a matching call with false. An id of 0 means
  // the handler is not connected yet, as when filter_setdefault first shows the dates, and is
  // skipped.
  for (auto [spin, id] : {std::pair{d->sp_from, d->h_from}, std::pair{d->sp_to, d->h_to}}) {
    if (!id) continue;
    if (block)
      g_signal_handler_block(spin, id);
    else
      g_signal_handler_unblock(spin, id);
  }
}

// Setting a spin emits value-changed. Without the block on_month_changed would take the dates for
// the user's own, put the range on Custom and compute again.
void spins_show_dates(BudgetReportWindow *d) {
  spins_block(d, true);
  ui_spin_month_set_date(d->sp_from, d->filter->mindate);
  ui_spin_month_set_date(d->sp_to, d->filter->maxdate);
  spins_block(d, false);
}

// Used for the all-dates range only; the other presets keep the bounds that
// filter_preset_daterange_set gave them.
void months_align(Filter *flt) {
  flt->mindate = jv_date_month_align(flt->mindate, 0);
  flt->maxdate = jv_date_month_align(flt->maxdate, 1);
}

// The reset comes first because the presets are laid over it, and the spins come last so that they
// show the aligned bounds. Nothing is computed here.
void filter_setdefault(BudgetReportWindow *d) {
  Filter *flt = d->filter.get();
  filter_reset(flt);
  filter_preset_daterange_set(flt, PREFS->DateRangeRep, 0);
  if (!PREFS->BudgIncXfer) filter_preset_type_set(flt, 4, 2);
  if (PREFS->DateRangeRep == FLT_RANGE_ALL_DATE) months_align(flt);
  spins_show_dates(d);
}

// Cuts the upper bound only when today lies strictly inside the range. With bounds 100 and 200,
// today 150 moves the upper one to 150, while today 100, 200 or 250 changes nothing. It never
// widens a range, so callers set both bounds anew before calling it.
void until_today(BudgetReportWindow *d) {
  Filter *flt = d->filter.get();
  if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_untiltoday)) && flt->mindate < GLOBALS->today &&
      GLOBALS->today < flt->maxdate)
    flt->maxdate = GLOBALS->today;
}

// Serves both month spins and the "Until today" check. The spins are the source here and the
// filter is rebuilt from them, the reverse of on_range_changed.
void on_month_changed(GtkWidget *widget, gpointer) {
  BudgetReportWindow *d = repbudget_window_get(widget);
  if (!d) return;
  spins_block(d, true);
  const double from = gtk_spin_button_get_value(GTK_SPIN_BUTTON(d->sp_from));
  const double to = gtk_spin_button_get_value(GTK_SPIN_BUTTON(d->sp_to));
  // From gives way whichever spin was moved: From 5 and To 3 become 3 and 3. The spins are still
  // blocked, so this does not enter the handler again.
  if (from > to) gtk_spin_button_set_value(GTK_SPIN_BUTTON(d->sp_from), to);
  d->filter->mindate = ui_spin_month_get_first_day(d->sp_from);
  d->filter->maxdate = ui_spin_month_get_last_day(d->sp_to);
  until_today(d);
  spins_block(d, false);
  // Months picked by hand no longer stand for a preset, so the combo goes to Custom, without
  // running its own handler.
  if (d->h_range) g_signal_handler_block(d->cy_range, d->h_range);
  ui_combo_set_active_id(d->cy_range, FLT_RANGE_CUSTOM);
  if (d->h_range) g_signal_handler_unblock(d->cy_range, d->h_range);
  // Compute ends in the same update but skips it when the range is inverted; calling it here makes
  // To follow the check in either case.
  repbudget_update(widget);
  repbudget_compute(widget, nullptr);
  // Compute leaves this label alone, so whoever moves the dates has to refresh it.
  rep_daterange_label_set(d->lb_range, d->filter.get());
}

void on_range_changed(GtkWidget *widget, gpointer) {
  BudgetReportWindow *d = repbudget_window_get(widget);
  if (!d) return;
  const int range = ui_combo_get_active_id(d->cy_range);
  // Custom has no dates of its own, so the filter keeps the bounds it has and there is nothing to
  // compute.
  if (range == FLT_RANGE_CUSTOM) return;
  filter_preset_daterange_set(d->filter.get(), range, 0);
  if (range == FLT_RANGE_ALL_DATE) months_align(d->filter.get());
  // The cut to today follows the alignment, which rewrites maxdate and would undo it.
  until_today(d);
  spins_show_dates(d);
  repbudget_compute(widget, nullptr);
  rep_daterange_label_set(d->lb_range, d->filter.get());
}

// ---------------------------------------------------------------- presentation

// The summary labels of the totals, minor units as the check says.
void update_total(BudgetReportWindow *d) {
  // The flag is global: rep_cell_amount_set reads it too, so lists drawn through that helper
  // follow this check as well.
  GLOBALS->minor_display = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_minor));
  jv_label_amount_set(d->lb_spent, d->total_spent, GLOBALS->curr, GLOBALS->minor_display);
  jv_label_amount_set(d->lb_budget, d->total_budget, GLOBALS->curr, GLOBALS->minor_display);
  // A negative result means that spent lies below the budget: -120 against -100 gives -20.
  // Rounding removes the tiny residue that subtracting two doubles can leave.
  jv_label_amount_set(d->lb_result, jv_amount_round(d->total_spent - d->total_budget, 2), GLOBALS->curr,
                      GLOBALS->minor_display);
}

// The progress chart from the result list.
void update_chart(BudgetReportWindow *d) {
  // The chart is handed the list's own model, so the list must be filled before this runs, as it
  // is in repbudget_compute.
  ChartProgress *chart = GTK_CHARTPROGRESS(d->chart);
  ui_chart_progress_set_currency(chart, GLOBALS->curr);
  ui_chart_progress_set_color_scheme(chart, PREFS->ColorScheme);
  const std::string subtitle = filter_daterange_text_get(d->filter.get());
  ui_chart_progress_set_dualdatas(chart, gtk_tree_view_get_model(tv(d->lv_report)), _("Budget"), _("Result"),
                                  chart_title(d), subtitle.c_str());
}

void on_minor_toggled(GtkWidget *widget, gpointer) {
  BudgetReportWindow *d = repbudget_window_get(widget);
  if (!d) return;
  // Comes first because it stores the flag that is passed to the chart below. The amounts
  // themselves do not change, so there is no new compute; the columns are only measured again for
  // the changed text.
  update_total(d);
  gtk_tree_view_columns_autosize(tv(d->lv_report));
  ui_chart_progress_show_minor(GTK_CHARTPROGRESS(d->chart), GLOBALS->minor_display);
}

// One handler for both buttons of the inline toolbar: the data is 1 for expand and 0 for collapse.
void on_expand(GtkWidget *widget, gpointer data) {
  BudgetReportWindow *d = repbudget_window_get(widget);
  if (!d) return;
  if (GPOINTER_TO_INT(data))
    gtk_tree_view_expand_all(tv(d->lv_report));
  else
    gtk_tree_view_collapse_all(tv(d->lv_report));
}

void on_view_list(GtkWidget *widget, gpointer) {
  BudgetReportWindow *d = repbudget_window_get(widget);
  // Changing the view makes both radios emit "toggled", the one going off as well; only the one
  // now active may switch the page.
  if (!d || !gtk_toggle_tool_button_get_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_list))) return;
  // The page has to change before the update, which asks the notebook for the current page to
  // decide on the list-only buttons.
  gtk_notebook_set_current_page(GTK_NOTEBOOK(d->notebook), 0);
  repbudget_update(widget);
}

void on_view_stack(GtkWidget *widget, gpointer) {
  BudgetReportWindow *d = repbudget_window_get(widget);
  if (!d || !gtk_toggle_tool_button_get_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_stack))) return;
  // Passes the present currency, colour scheme and date text again, so the chart is current before
  // its page comes up.
  update_chart(d);
  gtk_notebook_set_current_page(GTK_NOTEBOOK(d->notebook), 1);
  repbudget_update(widget);
}

// The caller sets d->detail first, because repbudget_detail_fill adds no rows while it is 0.
// Switching off empties the store as well as hiding the pane.
void detail_apply(BudgetReportWindow *d) {
  list_txn_set_lockreconciled(d->lv_detail, PREFS->LockReconciled);
  if (!d->detail) {
    list_txn_store_clear(list_txn_view_get_store(d->lv_detail));
    gtk_widget_hide(d->sw_detail);
  } else {
    repbudget_detail_fill(d->window, selected_key(d));
    gtk_widget_show(d->sw_detail);
  }
}

void on_detail_toggled(GtkWidget *widget, gpointer) {
  BudgetReportWindow *d = repbudget_window_get(widget);
  if (!d) return;
  d->detail = gtk_toggle_tool_button_get_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_detail)) ? 1 : 0;
  detail_apply(d);
  repbudget_update(widget);
}

// The emitter is a selection, not a widget, so the window is looked up through its tree view. The
// update comes after the fill because it enables the detail actions by the number of rows.
void on_selection(GtkTreeSelection *selection, gpointer) {
  GtkWidget *view = GTK_WIDGET(gtk_tree_selection_get_tree_view(selection));
  BudgetReportWindow *d = repbudget_window_get(view);
  if (!d) return;
  repbudget_detail_fill(view, selected_key(d));
  repbudget_update(view);
}

void on_detail_activated(GtkTreeView *view, GtkTreePath *, GtkTreeViewColumn *, gpointer) {
  BudgetReportWindow *d = repbudget_window_get(GTK_WIDGET(view));
  // False means nothing was saved (no row, a locked transaction or a cancelled dialog), so the
  // report stays as it is.
  if (!d || !rep_detail_activate(d->window, d->lv_detail)) return;
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  GtkTreePath *path = nullptr;
  // Compute replaces the rows and an iterator would not survive that, so the selection is kept as
  // a path, which is a position in the list.
  if (gtk_tree_selection_get_selected(gtk_tree_view_get_selection(tv(d->lv_report)), &model, &iter))
    path = gtk_tree_model_get_path(model, &iter);
  repbudget_compute(d->window, nullptr);
  if (path) {
    // Compute has emptied the detail list with the selection handler blocked. Selecting again
    // after it lets on_selection run and fill the list anew.
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(tv(d->lv_report)), path);
    gtk_tree_path_free(path);
  }
}

// The caller frees the string. Printing asks for mode 2 here, the export actions for 1 and 3.
GString *result_text(BudgetReportWindow *d, int mode) {
  return repbudget_list_to_text(mode, d->lv_report, mode_get(d), repbudget_mode_label(d));
}

void on_print(GtkWidget *widget, gpointer) {
  BudgetReportWindow *d = repbudget_window_get(widget);
  if (!d) return;
  const std::string name = rep_name_format(kPrintName, repbudget_mode_label(d));
  // Page 1 is the chart, which prints itself; the list goes through its text form below.
  if (gtk_notebook_get_current_page(GTK_NOTEBOOK(d->notebook)) == 1) {
    gtk_chart_progress_print(GTK_CHARTPROGRESS(d->chart), GTK_WINDOW(d->window), PREFS->ExportPath.c_str(),
                             name.c_str());
    return;
  }
  GString *text = result_text(d, 2);
  const int8_t left[] = {5, -1};  // the status; the name column is always left-aligned
  const std::string sub = filter_daterange_text_get(d->filter.get());
  print_list_text_run(GTK_WINDOW(d->window), text->str, left, chart_title(d), sub.c_str(), name.c_str(), 0);
  g_string_free(text, TRUE);
}

// ---------------------------------------------------------------- building

void options_grid_build(BudgetReportWindow *d, GtkWidget *grid) {
  // Each attach takes the next row number, so a new option is added at its place without
  // renumbering the others.
  int row = 0;
  rep_grid_heading(grid, row++, _("Display"));
  d->sw_mode = jvtk_switcher_new(GTK_ORIENTATION_HORIZONTAL);
  jvtk_switcher_setup(JVTK_SWITCHER(d->sw_mode), labels_report_mode, TRUE);
  rep_grid_attach(grid, row++, make_label_right(_("Mode:")), d->sw_mode);

  GtkWidget *label = make_label_right(_("T_ype:"));
  d->cy_type = make_combo_keylabel(label, labels_budget_type);
  gtk_combo_box_set_active(GTK_COMBO_BOX(d->cy_type), 0);
  rep_grid_attach(grid, row++, label, d->cy_type);

  d->cm_onlyout = rep_grid_check(grid, row++, _("Only out of budget"));
  d->cm_minor = rep_grid_check(grid, row++, _("Euro _minor"));
  rep_grid_separator(grid, row++);

  d->fbox = rep_filter_box_new();
  gtk_grid_attach(GTK_GRID(grid), d->fbox.box, 0, row++, 3, 1);

  rep_grid_heading(grid, row++, _("Date"));
  label = make_label_right(_("_Range:"));
  d->cy_range = make_daterange(label, DATERANGE_CUSTOM_GREYED | DATERANGE_SHORT);
  rep_grid_attach(grid, row++, label, d->cy_range);
  label = make_label_right(_("_From:"));
  d->sp_from = make_spin_month(label);
  rep_grid_attach(grid, row++, label, d->sp_from);
  // Kept in the record, unlike the other captions, because repbudget_update greys it together with
  // its spin.
  d->lb_to = make_label_right(_("_To:"));
  d->sp_to = make_spin_month(d->lb_to);
  rep_grid_attach(grid, row++, d->lb_to, d->sp_to);
  d->cm_untiltoday = rep_grid_check(grid, row++, _("U_ntil today"));
}

void result_area_build(BudgetReportWindow *d, GtkWidget *right) {
  toolbar_create(d);
  // The values are packed from the right end, so this order reads Spent, Budget, Result from left
  // to right.
  rep_result_head_build(right, d->toolbar, true, &d->lb_range, &d->notebook,
                        {{_("Result:"), &d->lb_result}, {_("Budget:"), &d->lb_budget}, {_("Spent:"), &d->lb_spent}});
  d->lv_report = repbudget_list_new();
  // The list must be appended before the chart: the view handlers, printing and the update rely on
  // page 0 being the list and page 1 the chart.
  rep_detail_page_append(d->notebook, rep_scrolled_new(d->lv_report), &d->lv_detail, &d->sw_detail);

  d->chart = ui_chart_progress_new();
  gtk_notebook_append_page(GTK_NOTEBOOK(d->notebook), d->chart, nullptr);

  d->tb_inline = rep_inline_toolbar_new(G_CALLBACK(on_expand));
  ui_box_pack_start(right, d->tb_inline);
}

// Sets the starting values first and connects afterwards, so that none of them starts a compute.
// Ids are stored only for the handlers that are blocked somewhere.
void window_setup(BudgetReportWindow *d) {
  filter_setdefault(d);
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_detail), PREFS->BudgDetail);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_minor), GLOBALS->minor_display);

  // Shares the month handler, which reads both bounds from the spins before cutting at today;
  // unticking therefore gives back the last day of the month shown in To.
  g_signal_connect(d->cm_untiltoday, "toggled", G_CALLBACK(on_month_changed), nullptr);
  // repbudget_compute has the shape of a widget callback and finds the window from the emitter, so
  // it is connected directly.
  g_signal_connect(d->cm_onlyout, "toggled", G_CALLBACK(repbudget_compute), nullptr);
  g_signal_connect(d->cm_minor, "toggled", G_CALLBACK(on_minor_toggled), nullptr);
  d->h_range = g_signal_connect(d->cy_range, "changed", G_CALLBACK(on_range_changed), nullptr);
  g_signal_connect(d->sw_mode, "changed", G_CALLBACK(repbudget_compute), nullptr);
  g_signal_connect(d->cy_type, "changed", G_CALLBACK(repbudget_compute), nullptr);
  d->h_from = g_signal_connect(d->sp_from, "value-changed", G_CALLBACK(on_month_changed), nullptr);
  d->h_to = g_signal_connect(d->sp_to, "value-changed", G_CALLBACK(on_month_changed), nullptr);
  g_signal_connect(d->bt_list, "toggled", G_CALLBACK(on_view_list), nullptr);
  g_signal_connect(d->bt_stack, "toggled", G_CALLBACK(on_view_stack), nullptr);
  g_signal_connect(d->bt_detail, "toggled", G_CALLBACK(on_detail_toggled), nullptr);
  g_signal_connect(d->bt_refresh, "clicked", G_CALLBACK(repbudget_compute), nullptr);
  g_signal_connect(d->bt_print, "clicked", G_CALLBACK(on_print), nullptr);
  d->h_selection =
      g_signal_connect(gtk_tree_view_get_selection(tv(d->lv_report)), "changed", G_CALLBACK(on_selection), nullptr);
  d->h_activated = g_signal_connect(d->lv_detail, "row-activated", G_CALLBACK(on_detail_activated), nullptr);
}

void first_map(BudgetReportWindow *d) {
  window_setup(d);
  // Computes through the range handler; the combo is emptied first so that
  // the stored range always counts as a change.
  g_signal_handler_block(d->cy_range, d->h_range);
  // Done under the block, since on_range_changed would otherwise run for an empty combo.
  gtk_combo_box_set_active(GTK_COMBO_BOX(d->cy_range), -1);
  g_signal_handler_unblock(d->cy_range, d->h_range);
  ui_combo_set_active_id(d->cy_range, PREFS->DateRangeRep);
  // When the combo took the stored range, on_range_changed has already computed and set the label.
  // For Custom that handler returns at once, so both steps are made here.
  if (ui_combo_get_active_id(d->cy_range) != PREFS->DateRangeRep || PREFS->DateRangeRep == FLT_RANGE_CUSTOM) {
    // A stored range the combo does not list (or Custom) keeps the defaults.
    repbudget_compute(d->window, nullptr);
    rep_daterange_label_set(d->lb_range, d->filter.get());
  }
  // An account counts only when neither flag is set; one with ACC_NOBUDGET alone is left out. The
  // warning comes after the compute, so the report is already filled behind it.
  int budget_accounts = 0;
  for (const auto &[key, acc] : GLOBALS->account_table)
    if (!(acc->flags & (ACC_NOREPORT | ACC_NOBUDGET))) budget_accounts++;
  if (budget_accounts == 0)
    ui_dialog_message(GTK_WINDOW(d->window), GTK_MESSAGE_WARNING, _("No account is defined to be part of the budget."),
                      "%s", _("You should include some accounts from the account dialog."));
}

// Drops the pointers without deleting the transactions, which the window does not own.
void release(BudgetReportWindow *d) { d->collection.clear(); }

void shown(BudgetReportWindow *d) {
  ui_widget_set_visible(d->cm_minor, PREFS->EuroActive);
  repbudget_update(d->window);
  list_txn_set_lockreconciled(d->lv_detail, PREFS->LockReconciled);
  // Follows d->detail as detail_apply does, but leaves the rows as they are.
  ui_widget_set_visible(d->sw_detail, d->detail != 0);
}

constexpr RepWindowKind<BudgetReportWindow> kKind{&Preferences::Bud, shown, first_map, release};

}  // namespace

BudgetReportWindow *repbudget_window_get(GtkWidget *widget) { return rep_window_get<BudgetReportWindow>(widget); }

// Reads the widgets anew at each call. The detail rows use it too and match the list, because a
// change of these options recomputes at once.
RepBudgetOptions repbudget_options_get(BudgetReportWindow *d) {
  RepBudgetOptions opt;
  opt.mode = mode_get(d);
  opt.type = ui_combo_get_active_id(d->cy_type);
  opt.only_out = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_onlyout));
  return opt;
}

// The same word heads the first column of the text form and goes into the export and print names.
const char *repbudget_mode_label(BudgetReportWindow *d) {
  return mode_get(d) == REPBUDGET_MODE_TIME ? _("Month") : _("Category");
}

void repbudget_update(GtkWidget *widget) {
  BudgetReportWindow *d = repbudget_window_get(widget);
  if (!d) return;
  const bool page0 = gtk_notebook_get_current_page(GTK_NOTEBOOK(d->notebook)) == 0;
  // Detail, copy and export concern the list alone; the print button stays because both pages can
  // be printed.
  for (GtkWidget *w : {d->bt_detail, d->ti_copy, d->ti_export}) ui_widget_set_visible(w, page0);
  ui_widget_set_visible(d->tb_inline, mode_get(d) == REPBUDGET_MODE_TOTAL);
  // To is only greyed: its month is still read by on_month_changed and limits the range when it
  // ends before today.
  const bool until = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_untiltoday));
  gtk_widget_set_sensitive(d->lb_to, !until);
  gtk_widget_set_sensitive(d->sp_to, !until);
  const bool has_detail = d->detail && rep_detail_count(d->lv_detail) > 0;
  rep_action_set_enabled(d->actions, "detclip", has_detail);
  rep_action_set_enabled(d->actions, "detcsv", has_detail);
}

// Also the handler of the refresh button and the option widgets. It reads the dates from the
// filter, so date handlers must write them there before calling.
void repbudget_compute(GtkWidget *widget, gpointer) {
  BudgetReportWindow *d = repbudget_window_get(widget);
  if (!d) return;
  Filter *flt = d->filter.get();
  // Leaves the former result on screen, with its collection and totals untouched.
  if (rep_filter_range_inverted(flt)) return;
  rep_filter_box_refresh(d->fbox, flt);
  d->collection = wallet_budget_txn_queue_get(flt->mindate, flt->maxdate);
  const RepBudgetOptions opt = repbudget_options_get(d);

  GtkTreeSelection *selection = gtk_tree_view_get_selection(tv(d->lv_report));
  // Refilling the list disturbs its selection, and on_selection would then fill the detail from a
  // half-built state. The ids are tested because 0 means not connected.
  if (d->h_selection) g_signal_handler_block(selection, d->h_selection);
  if (d->h_activated) g_signal_handler_block(d->lv_detail, d->h_activated);
  // The detail rows belong to the former selection and collection, so they go before the new
  // result is shown.
  list_txn_store_clear(list_txn_view_get_store(d->lv_detail));
  const RepBudgetResult res = repbudget_result_compute(flt, d->collection, opt);
  // Kept in the record so that on_minor_toggled can write the labels again without a compute.
  d->total_spent = res.total_spent;
  d->total_budget = res.total_budget;
  repbudget_list_fill(d->lv_report, res, opt.mode);
  update_total(d);
  update_chart(d);
  if (d->h_selection) g_signal_handler_unblock(selection, d->h_selection);
  if (d->h_activated) g_signal_handler_unblock(d->lv_detail, d->h_activated);
  // Last, because it counts the detail rows: the list is empty now, so the detail actions are
  // switched off until a row is selected.
  repbudget_update(widget);
}

// Works on the collection of the last compute and does not query the wallet again.
void repbudget_detail_fill(GtkWidget *widget, int key) {
  BudgetReportWindow *d = repbudget_window_get(widget);
  if (!d) return;
  ListTxnViewFill fill(d->lv_detail);
  if (!d->detail || key == -1) return;
  for (RepBudgetDetailRow &row : repbudget_detail_rows(d->collection, d->filter.get(), repbudget_options_get(d), key)) {
    GtkTreeIter iter;
    list_txn_store_append(fill.store(), row.txn, row.amount, &iter);
    // The split lines hang under their transaction's row, so rep_detail_count, which counts top
    // rows, does not include them.
    for (Split *s : row.lines) list_txn_store_append_child(fill.store(), &iter, row.txn, s, nullptr);
  }
}

GtkWidget *repbudget_window_open() {
  return rep_window_new<BudgetReportWindow>(
      _("Budget report"), kKind, [](BudgetReportWindow *d, const RepLayout &layout) {
        d->detail = PREFS->BudgDetail ? 1 : 0;
        options_grid_build(d, layout.grid);
        result_area_build(d, layout.right);
        // The lambdas hold d itself, so the record has to live as long as the actions can run. The
        // detail view is passed by address and read when an action fires.
        d->actions = rep_export_actions_insert({d->window, &d->lv_detail, kCsvName, kDetailCsvName,
                                                [d] { return repbudget_mode_label(d); },
                                                [d](int mode) { return result_text(d, mode); }});
      });
}

void repbudget_window_new() { repbudget_window_open(); }
