/*
 * Runs the statistics report window, from its controls to its lists, charts, detail pane, printing
 * and export. Handlers change the filter or a control and then usually go through repstat_compute,
 * which empties the old result, computes both modes, refills lists and charts and ends in
 * repstat_update, where visibility and enabled actions are decided. The window struct is the
 * shared state, looked up from whichever widget raised a signal. Time rows and the stacked chart
 * are given pointers into d->result, so they have to be emptied before that result is replaced.
 * Signals are connected after the defaults are set, so setting them computes nothing.
 */
#include "reports/rep-stats.h"

#include <glib/gi18n.h>

#include <algorithm>
#include <map>
#include <optional>

#include "core/category.h"
#include "core/filter.h"
#include "core/key-labels.h"
#include "core/prefs.h"
#include "entry/entry-services.h"
#include "reports/report-services.h"
#include "shell/list-operation.h"
#include "shell/list-report.h"
#include "widgets/gtk-chart.h"
#include "widgets/jv-label.h"
#include "widgets/jvtk-switcher.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-list-refill.h"
#include "widgets/ui-print.h"
#include "widgets/ui-spin.h"
#include "widgets/ui-widgets.h"

namespace {

// selected_key reads either list through LST_REPDIST_KEY, so moving the key column in just one of
// them has to stop the build.
static_assert(static_cast<int>(LST_REPDIST_KEY) == static_cast<int>(LST_REPTIME_KEY), "both result lists keep the key in one column");

constexpr const char *kCsvName = "jv-repstat_%s.csv";
constexpr const char *kDetailCsvName = "jv-repstat-detail_%s.csv";
constexpr const char *kPrintName = "jv-repstat_%s";
// Responses of the filter dialog besides cancel (reject) and use (accept).
constexpr int kFilterResponseSaveUse = 33;
constexpr int kFilterResponseReset = 55;

int mode_get(StatReportWindow *d) { return jvtk_switcher_get_active(JVTK_SWITCHER(d->sw_mode)); }

// An id without a label gives an empty string, not NULL, because callers pass the result on to
// column titles and name formats unchecked.
const char *view_label(StatReportWindow *d) {
  const char *label = ui_keylabel_get_label(labels_report_by, ui_combo_get_active_id(d->cy_view));
  return label ? label : "";
}

GtkTreeView *tv(GtkWidget *w) { return GTK_TREE_VIEW(w); }

// The toolbar with its items, in order.
void toolbar_create(StatReportWindow *d) {
  d->toolbar = gtk_toolbar_new();
  RepToolbarBuilder tb(d->toolbar);
  d->bt_list = tb.radio("jv-view-list", _("List"), _("View results as list"));
  d->bt_column = tb.radio("jv-view-column", _("Column"), _("View results as column"));
  d->bt_donut = tb.radio("jv-view-donut", _("Donut"), _("View results as donut"));
  d->bt_stack = tb.radio("jv-view-stack", _("Stack"), _("View results as stack"));
  d->bt_stack100 = tb.radio("jv-view-stack100", _("Stack 100%"), _("View results as stack 100%"));
  tb.separator();
  d->bt_detail = tb.toggle("jv-ope-show", _("Detail"), _("Toggle detail"), PREFS->StatDetail);
  d->bt_legend = tb.toggle("jv-legend", _("Legend"), _("Toggle legend"), true);
  d->bt_rate = tb.toggle("jv-rate", _("Rate"), _("Toggle rate"), PREFS->StatRate);
  tb.separator();
  d->bt_refresh = tb.button("jv-view-refresh", _("Refresh"), _("Refresh results"));
  d->ti_copy = tb.menu(1, _("Copy to Clipboard"));
  d->ti_export = tb.menu(2, _("Export as CSV"));
  d->bt_print = tb.button("jv-document-print", _("Print"), _("Print"));
}

// ---------------------------------------------------------------- store fills

// Each row under its listed parent, else at the top level; `set` fills the
// inserted row.
template <class Set>
void rows_insert(GtkTreeStore *store, const std::vector<RepStatRow> &rows, Set set) {
  // Parents have to come before their children in the rows. With key 5 at the top and key 12 under
  // parent 5, row 5 is appended and remembered, then 12 is appended below it. Keeping the
  // iterators is allowed because those of a GtkTreeStore stay valid while their rows exist.
  std::map<int, GtkTreeIter> tops;
  for (const RepStatRow &r : rows) {
    GtkTreeIter *parent = nullptr;
    if (r.parent >= 0) {
      auto it = tops.find(r.parent);
      if (it != tops.end()) parent = &it->second;
    }
    GtkTreeIter iter;
    gtk_tree_store_append(store, &iter, parent);
    set(&iter, r);
    // Only top-level rows are remembered, so the tree is never deeper than two levels.
    if (!parent) tops[r.key] = iter;
  }
}

// A result list refilled: detached and unsorted while it lives; at its end
// attached again, expanded and its columns sized.
class TreeFill {
 public:
  // The refill sits in an optional so that the destructor can end it at a chosen moment. As a
  // plain member it would end only after the destructor body had run.
  explicit TreeFill(GtkWidget *view) : view_(GTK_TREE_VIEW(view)), refill_(std::in_place, view) {}
  ~TreeFill() {
    // This has to come first: expanding and sizing work on the attached model, which the view has
    // again only once the refill has ended.
    refill_.reset();
    gtk_tree_view_expand_all(view_);
    gtk_tree_view_columns_autosize(view_);
  }
  TreeFill(const TreeFill &) = delete;
  TreeFill &operator=(const TreeFill &) = delete;
  // Usable only while the refill is running, so callers fetch the store through the living
  // TreeFill.
  GtkTreeStore *store() const { return refill_->tree_store(); }

 private:
  GtkTreeView *view_;
  std::optional<UiListRefill> refill_;
};

const char *markup_or_null(const RepStatRow &r) { return r.markup.empty() ? nullptr : r.markup.c_str(); }

// The total column is the plain sum of the two amounts, as expenses carry their sign: -120 and 200
// give 80. Rows without markup get a NULL label instead of an empty one.
void stat_list_fill(StatReportWindow *d, const RepStatResult &res) {
  TreeFill fill(d->lv_stat);
  rows_insert(fill.store(), res.total_rows, [&](GtkTreeIter *iter, const RepStatRow &r) {
    gtk_tree_store_set(fill.store(), iter, LST_REPDIST_POS, r.pos, LST_REPDIST_KEY, r.key, LST_REPDIST_NAME,
                       r.name.c_str(), LST_REPDIST_LABEL, markup_or_null(r), LST_REPDIST_EXPENSE, r.expense,
                       LST_REPDIST_INCOME, r.income, LST_REPDIST_TOTAL, r.expense + r.income, -1);
  });
  gtk_tree_view_column_set_title(gtk_tree_view_get_column(tv(d->lv_stat), 0), view_label(d));
}

// The time list's columns for the last result. A list of hundreds of
// intervals costs a build, a realization and a measure of every header, so
// the columns are made only while the list is shown (time mode).
void time_columns_build(StatReportWindow *d, GtkTreeStore *store) {
  // Reads the table from d->result and not from a parameter, so the new result must be stored in
  // the window before this runs.
  list_report_time_set_columns(d->lv_time, store, d->result.time_table.get(),
                               !repstat_balance_applies(repstat_options_get(d)));
  gtk_tree_view_column_set_title(gtk_tree_view_get_column(tv(d->lv_time), 0), view_label(d));
  d->time_columns_stale = false;
}

void time_list_fill(StatReportWindow *d, const RepStatResult &res) {
  TreeFill fill(d->lv_time);
  // Marked stale first, and time_columns_build clears the mark when it runs. In total mode only
  // the sort functions are set and the mark stays, which tells time_columns_show to build the
  // columns later.
  d->time_columns_stale = true;
  if (mode_get(d) == REPSTAT_MODE_TIME)
    time_columns_build(d, fill.store());
  else
    list_report_time_sort_funcs_set(fill.store(), res.time_table.get());
  // The rows are given raw pointers to rows of the time table. The cast only drops const for the
  // store's argument list.
  rows_insert(fill.store(), res.time_rows, [&](GtkTreeIter *iter, const RepStatRow &r) {
    gtk_tree_store_set(fill.store(), iter, LST_REPTIME_POS, r.pos, LST_REPTIME_KEY, r.key, LST_REPTIME_NAME,
                       r.name.c_str(), LST_REPTIME_LABEL, markup_or_null(r), LST_REPTIME_ROW,
                       const_cast<DataRow *>(r.row), -1);
  });
}

// Shows or hides a result list; a hidden list is also unrealized, so that
// it does not keep measuring the rows each computation gives it.
void result_list_show(GtkWidget *scrolled, bool visible) {
  ui_widget_set_visible(scrolled, visible);
  if (!visible && gtk_widget_get_realized(scrolled)) gtk_widget_unrealize(scrolled);
}

// The order matters: both lists and both charts let go of their data before the assignment frees
// the old time table, since the time rows and the stacked chart were given pointers into it. The
// totals go to zero so that the labels show nothing left over if the next computation stops early.
void results_clear(StatReportWindow *d) {
  gtk_tree_store_clear(GTK_TREE_STORE(gtk_tree_view_get_model(tv(d->lv_stat))));
  gtk_chart_set_datas_none(GTK_CHART(d->chart_col));
  gtk_tree_store_clear(GTK_TREE_STORE(gtk_tree_view_get_model(tv(d->lv_time))));
  gtk_chart_set_datas_none(GTK_CHART(d->chart_stack));
  d->result = RepStatResult{};
  d->total_expense = d->total_income = 0;
}

// The key of the selected row of a result list, -1 without one (both
// lists keep the key in column 1).
int selected_key(GtkWidget *view) {
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(tv(view)), &model, &iter)) return -1;
  // The total row stores -1 as its key too, so selecting it has the same effect as having no
  // selection.
  int key = -1;
  gtk_tree_model_get(model, &iter, LST_REPDIST_KEY, &key, -1);
  return key;
}

int stat_selected_key(StatReportWindow *d) { return selected_key(d->lv_stat); }

// The stacked chart of the last result.
void stack_chart_update(StatReportWindow *d, const std::string &title, const std::string &subtitle) {
  // When the interval gave too many columns, the table is null and both counts are zero, and the
  // chart is handed exactly that.
  GtkChart *stack = GTK_CHART(d->chart_stack);
  gtk_chart_set_color_scheme(stack, PREFS->ColorScheme);
  gtk_chart_show_xval(stack, TRUE);
  gtk_chart_set_datas_time(stack, tv(d->lv_time), d->result.time_table.get(), d->result.time_nbrows,
                           d->result.time_nbcols, title.c_str(), subtitle.c_str());
}

// The time list's columns built when it is about to be shown after a
// computation in total mode.
void time_columns_show(StatReportWindow *d) {
  // Does nothing when the columns are up to date or when the last computation left no time table.
  // The rows are already in the store, so only the columns are made.
  if (!d->time_columns_stale || !d->result.time_table) return;
  time_columns_build(d, GTK_TREE_STORE(gtk_tree_view_get_model(tv(d->lv_time))));
}

// ---------------------------------------------------------------- filter and dates

void filter_setdefault(StatReportWindow *d) {
  // The reset comes first because it would wipe the presets set after it. Only the filter changes
  // here; callers bring the date controls in line and recompute.
  filter_reset(d->filter.get());
  filter_preset_daterange_set(d->filter.get(), PREFS->DateRangeRep, 0);
  if (!PREFS->StatIncXfer) filter_preset_type_set(d->filter.get(), 4, 2);
}

void daterange_refresh(StatReportWindow *d) {
  rep_date_controls_show_dates(d->dates, d->filter.get());
  rep_daterange_label_set(d->lb_range, d->filter.get());
}

void on_range_changed(GtkWidget *widget, gpointer) {
  StatReportWindow *d = repstat_window_get(widget);
  if (!d) return;
  // The filter must take the new range before the computation, which reads the filter and not the
  // combo. The label follows last, from the same filter. on_fav_changed calls this directly, so
  // the widget need not be the range combo.
  rep_date_controls_range_apply(d->dates, d->filter.get());
  repstat_compute(widget, nullptr);
  rep_daterange_label_set(d->lb_range, d->filter.get());
}

void on_date_changed(GtkWidget *widget, gpointer) {
  StatReportWindow *d = repstat_window_get(widget);
  if (!d) return;
  // Same order as for the range combo, but the filter takes the two typed dates.
  rep_date_controls_dates_apply(d->dates, d->filter.get());
  repstat_compute(widget, nullptr);
  rep_daterange_label_set(d->lb_range, d->filter.get());
}

void fav_set_default_row(StatReportWindow *d) {
  GtkWidget *combo = ui_flt_fav_get_combobox(d->fav);
  if (!combo) return;
  // Without the block, selecting row 0 would emit "changed" and run on_fav_changed, which calls
  // on_filter_clear when no saved filter is active, and that calls this function again. The
  // handler id is zero until window_setup has connected it.
  if (d->h_fav) g_signal_handler_block(combo, d->h_fav);
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
  if (d->h_fav) g_signal_handler_unblock(combo, d->h_fav);
}

// Also the path taken by on_fav_changed when no saved filter is active. It puts back the same
// defaults that window_setup starts from, then updates the date controls before computing.
void on_filter_clear(GtkWidget *widget, gpointer) {
  StatReportWindow *d = repstat_window_get(widget);
  if (!d) return;
  fav_set_default_row(d);
  filter_setdefault(d);
  rep_date_controls_set_range(d->dates, d->filter->range);
  daterange_refresh(d);
  repstat_compute(widget, nullptr);
  ui_flt_fav_update(d->fav);
}

void on_filter_edit(GtkWidget *widget, gpointer) {
  StatReportWindow *d = repstat_window_get(widget);
  if (!d) return;
  const int response = ui_flt_edit_dialog(GTK_WINDOW(d->window), d->filter.get(), true, false);
  // A rejected dialog ends here, with no refresh and no computation.
  if (response == GTK_RESPONSE_REJECT) return;
  // The two special responses do their extra step and then fall through to the common refresh: one
  // puts the defaults back, the other first stores the edited filter as a favourite. The
  // favourites widget is updated after that, so it already sees the outcome.
  if (response == kFilterResponseReset) filter_setdefault(d);
  if (response == kFilterResponseSaveUse) ui_flt_fav_save(d->fav);
  ui_flt_fav_update(d->fav);
  rep_date_controls_set_range(d->dates, d->filter->range);
  daterange_refresh(d);
  repstat_compute(widget, nullptr);
}

void on_fav_changed(GtkWidget *widget, gpointer) {
  StatReportWindow *d = repstat_window_get(widget);
  if (!d) return;
  Filter *saved = ui_flt_fav_get_active(d->fav);
  if (!saved) {
    on_filter_clear(widget, nullptr);
    return;
  }
  // The saved filter is copied into the window's own, so that later date changes and edits here do
  // not alter the stored favourite.
  filter_copy(saved, d->filter.get());
  rep_date_controls_set_range(d->dates, d->filter->range);
  // The range combo has just been set from the copied filter; this applies it, recomputes and
  // renews the label in one go.
  on_range_changed(widget, nullptr);
  ui_flt_fav_update(d->fav);
}

// ---------------------------------------------------------------- presentation handlers

void on_minor_toggled(GtkWidget *widget, gpointer) {
  StatReportWindow *d = repstat_window_get(widget);
  if (!d) return;
  // The flag is global and the amounts themselves do not change, so nothing is recomputed. The
  // labels are written again, the columns are resized because the texts may differ in width, and
  // both charts are told and redrawn.
  GLOBALS->minor_display = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_minor));
  repstat_update_total(widget);
  gtk_tree_view_columns_autosize(tv(d->lv_stat));
  gtk_tree_view_columns_autosize(tv(d->lv_time));
  for (GtkWidget *chart : {d->chart_col, d->chart_stack}) {
    gtk_chart_show_minor(GTK_CHART(chart), GLOBALS->minor_display);
    gtk_chart_queue_redraw(GTK_CHART(chart));
  }
}

// Non-zero data expands, zero collapses. Both lists are handled, the hidden one included, so they
// agree when the mode is switched.
void on_expand(GtkWidget *widget, gpointer data) {
  StatReportWindow *d = repstat_window_get(widget);
  if (!d) return;
  for (GtkWidget *view : {d->lv_stat, d->lv_time}) {
    if (GPOINTER_TO_INT(data))
      gtk_tree_view_expand_all(tv(view));
    else
      gtk_tree_view_collapse_all(tv(view));
  }
}

void on_zoom(GtkWidget *widget, gpointer) {
  StatReportWindow *d = repstat_window_get(widget);
  if (!d) return;
  const double value = gtk_range_get_value(GTK_RANGE(d->rg_zoom));
  // Both charts take the width, so the zoom setting carries over when the view changes.
  for (GtkWidget *chart : {d->chart_col, d->chart_stack}) gtk_chart_set_barw(GTK_CHART(chart), value);
}

// Sorting by amount and comparing change only the presentation, so these checks redraw from the
// stored result instead of computing again.
void on_update_chart(GtkWidget *widget, gpointer) { repstat_update_chart(widget); }

// Two chart widgets serve four chart views: column and donut share page 1, stack and stack 100%
// share page 2, and anything else shows the lists on page 0. The kind is stored before
// repstat_update runs, because the zoom and compare controls depend on it.
void view_show(StatReportWindow *d, int kind) {
  d->charttype = kind;
  switch (kind) {
    case REPSTAT_VIEW_COLUMN:
    case REPSTAT_VIEW_DONUT:
      gtk_chart_set_type(GTK_CHART(d->chart_col), kind == REPSTAT_VIEW_COLUMN ? CHART_TYPE_COL : CHART_TYPE_PIE);
      gtk_notebook_set_current_page(GTK_NOTEBOOK(d->notebook), 1);
      break;
    case REPSTAT_VIEW_STACK:
    case REPSTAT_VIEW_STACK100:
      gtk_chart_set_type(GTK_CHART(d->chart_stack), kind == REPSTAT_VIEW_STACK ? CHART_TYPE_STACK : CHART_TYPE_STACK100);
      gtk_notebook_set_current_page(GTK_NOTEBOOK(d->notebook), 2);
      break;
    default:
      gtk_notebook_set_current_page(GTK_NOTEBOOK(d->notebook), 0);
      break;
  }
  repstat_update(d->window);
}

void on_view_toggled(GtkWidget *widget, gpointer data) {
  StatReportWindow *d = repstat_window_get(widget);
  // In a radio group a change emits "toggled" twice, once for the button let go and once for the
  // one pressed. Only the active one may switch the view.
  if (!d || !gtk_toggle_tool_button_get_active(GTK_TOGGLE_TOOL_BUTTON(widget))) return;
  view_show(d, GPOINTER_TO_INT(data));
}

// Declared early because detail_view connects it, while its body needs functions defined further
// down.
void on_detail_activated(GtkTreeView *view, GtkTreePath *, GtkTreeViewColumn *, gpointer);

// The detail list, built when it is first shown.
GtkWidget *detail_view(StatReportWindow *d) {
  // Built at most once. Callers that need the list go through this function; the others test
  // d->lv_detail, which stays null until the detail is first wanted.
  if (!d->lv_detail) {
    d->lv_detail = rep_detail_view_build(d->sw_detail);
    g_signal_connect(d->lv_detail, "row-activated", G_CALLBACK(on_detail_activated), nullptr);
  }
  return d->lv_detail;
}

void detail_clear(StatReportWindow *d) {
  if (d->lv_detail) list_txn_store_clear(list_txn_view_get_store(d->lv_detail));
}

void detail_update(StatReportWindow *d) {
  if (!d->detail) {
    detail_clear(d);
    gtk_widget_hide(d->sw_detail);
  } else {
    // detail_view creates the list here if this is the first time it is shown. It is filled from
    // the list of the current mode before the pane appears.
    list_txn_set_lockreconciled(detail_view(d), PREFS->LockReconciled);
    repstat_detail_fill(d->window, selected_key(mode_get(d) == REPSTAT_MODE_TOTAL ? d->lv_stat : d->lv_time));
    gtk_widget_show(d->sw_detail);
  }
  // Comes after the fill, because the detail export actions are enabled by the number of rows now
  // in the list.
  repstat_update(d->window);
}

void on_detail_toggled(GtkWidget *widget, gpointer) {
  StatReportWindow *d = repstat_window_get(widget);
  if (!d) return;
  d->detail = gtk_toggle_tool_button_get_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_detail)) ? 1 : 0;
  detail_update(d);
}

void on_legend_toggled(GtkWidget *widget, gpointer) {
  StatReportWindow *d = repstat_window_get(widget);
  if (!d) return;
  d->legend = gtk_toggle_tool_button_get_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_legend)) ? 1 : 0;
  for (GtkWidget *chart : {d->chart_col, d->chart_stack}) {
    gtk_chart_show_legend(GTK_CHART(chart), d->legend, FALSE);
    gtk_chart_queue_redraw(GTK_CHART(chart));
  }
}

// Columns 2, 4 and 6 of the total list follow the Rate toggle. They are found by index, so
// inserting a column into that view means adjusting the numbers here.
void rate_apply(StatReportWindow *d) {
  for (int col : {2, 4, 6})
    gtk_tree_view_column_set_visible(gtk_tree_view_get_column(tv(d->lv_stat), col), d->rate != 0);
}

void on_rate_toggled(GtkWidget *widget, gpointer) {
  StatReportWindow *d = repstat_window_get(widget);
  if (!d) return;
  d->rate = gtk_toggle_tool_button_get_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_rate)) ? 1 : 0;
  rate_apply(d);
}

void on_mode_changed(GtkWidget *widget, gpointer) {
  StatReportWindow *d = repstat_window_get(widget);
  if (!d) return;
  // Each mode has its own chart buttons, so a mode switch goes back to the list. Activating the
  // List button emits "toggled", which runs view_show; if it is active already no signal would
  // come, and view_show is called directly.
  if (!gtk_toggle_tool_button_get_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_list)))
    gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_list), TRUE);  // runs the List view
  else
    view_show(d, REPSTAT_VIEW_LIST);
  // Only total mode refills the detail from its selection. In time mode the rows depend on the
  // clicked column as well, so they wait for a press in the list.
  if (d->detail) {
    if (mode_get(d) == REPSTAT_MODE_TOTAL)
      repstat_detail_fill(d->window, stat_selected_key(d));
  }
  repstat_update(d->window);
}

void on_stat_selection(GtkTreeSelection *selection, gpointer) {
  GtkWidget *view = GTK_WIDGET(gtk_tree_selection_get_tree_view(selection));
  StatReportWindow *d = repstat_window_get(view);
  if (!d) return;
  // A lost selection gives key -1, for which no detail rows are produced.
  repstat_detail_fill(view, stat_selected_key(d));
  repstat_update(view);
}

// The detail is not filled here, because a selection says nothing about the column.
// on_time_button_press does it, knowing both row and column.
void on_time_selection(GtkTreeSelection *selection, gpointer) {
  repstat_update(GTK_WIDGET(gtk_tree_selection_get_tree_view(selection)));
}

gboolean on_time_button_press(GtkWidget *widget, GdkEventButton *event, gpointer) {
  StatReportWindow *d = repstat_window_get(widget);
  // The later events of a double or triple click have other types and are left out, so the detail
  // is not filled again for them.
  if (!d || event->type != GDK_BUTTON_PRESS) return FALSE;
  // Cleared on each press, so that a press outside the rows does not leave the former interval in
  // force.
  d->time_column = -1;
  GtkTreePath *path = nullptr;
  GtkTreeViewColumn *column = nullptr;
  // Adding 0.5 before the cast rounds to the nearest pixel: 12.6 becomes 13.1 and then 13.
  if (gtk_tree_view_get_path_at_pos(tv(widget), static_cast<gint>(event->x + 0.5), static_cast<gint>(event->y + 0.5),
                                    &path, &column, nullptr, nullptr)) {
    // The sort column id doubles as the interval index. GTK gives -1 for a column without one, and
    // repstat_detail_fill treats ids beyond the last interval as no interval.
    d->time_column = column ? gtk_tree_view_column_get_sort_column_id(column) : -1;
    GtkTreeModel *model = gtk_tree_view_get_model(tv(widget));
    GtkTreeIter iter;
    int key = -1;
    // The key is taken from the pressed row and not from the selection, which GTK updates only
    // after this handler has returned.
    if (gtk_tree_model_get_iter(model, &iter, path)) gtk_tree_model_get(model, &iter, LST_REPTIME_KEY, &key, -1);
    gtk_tree_path_free(path);
    repstat_detail_fill(widget, key);
  }
  // FALSE lets GTK carry on with the press, so the row still gets selected.
  return FALSE;
}

// The list of the current mode and its selected path (or NULL).
GtkTreePath *current_selected_path(StatReportWindow *d, GtkWidget **view) {
  *view = mode_get(d) == REPSTAT_MODE_TOTAL ? d->lv_stat : d->lv_time;
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  // A path, unlike an iterator, survives the store being emptied and refilled. The caller owns it
  // and has to free it.
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(tv(*view)), &model, &iter)) return nullptr;
  return gtk_tree_model_get_path(model, &iter);
}

void on_detail_activated(GtkTreeView *view, GtkTreePath *, GtkTreeViewColumn *, gpointer) {
  StatReportWindow *d = repstat_window_get(GTK_WIDGET(view));
  if (!d || !rep_detail_activate(d->window, d->lv_detail)) return;
  GtkWidget *list = nullptr;
  // Taken before the computation, which empties both lists and with them the selection. Afterwards
  // the row at the same position is selected; in total mode that also fills the detail list again
  // through on_stat_selection.
  GtkTreePath *path = current_selected_path(d, &list);
  repstat_compute(d->window, nullptr);
  if (path) {
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(tv(list)), path);
    gtk_tree_path_free(path);
  }
}

void on_print(GtkWidget *widget, gpointer) {
  StatReportWindow *d = repstat_window_get(widget);
  if (!d) return;
  const std::string name = rep_name_format(kPrintName, view_label(d));
  const int page = gtk_notebook_get_current_page(GTK_NOTEBOOK(d->notebook));
  // Page 0 prints the current mode's list as text, under the same title the charts use. The other
  // pages leave printing to the chart on show.
  if (page == 0) {
    GString *text = repstat_result_text(d, 2);
    const std::string title = repstat_title_get(mode_get(d), ui_combo_get_active_id(d->cy_view),
                                                ui_combo_get_active_id(d->cy_type), ui_combo_get_active_id(d->cy_intvl));
    const std::string sub = filter_daterange_text_get(d->filter.get());
    print_list_text_run(GTK_WINDOW(d->window), text->str, nullptr, title.c_str(), sub.c_str(), name.c_str(), 0);
    // The text belongs to this function and is released, buffer included, only after the print
    // call has used it.
    g_string_free(text, TRUE);
  } else {
    GtkWidget *chart = page == 1 ? d->chart_col : d->chart_stack;
    gtk_chart_print(GTK_CHART(chart), GTK_WINDOW(d->window), PREFS->ExportPath.c_str(), name.c_str());
  }
}

// ---------------------------------------------------------------- building

void options_grid_build(StatReportWindow *d, GtkWidget *grid) {
  // The counter is raised with each control attached, so the order of the statements is the order
  // on screen and a new control moves the later ones down by itself.
  int row = 0;
  rep_grid_heading(grid, row++, _("Display"));

  d->sw_mode = jvtk_switcher_new(GTK_ORIENTATION_HORIZONTAL);
  jvtk_switcher_setup(JVTK_SWITCHER(d->sw_mode), labels_report_mode, TRUE);
  rep_grid_attach(grid, row++, make_label_right(_("Mode:")), d->sw_mode);

  GtkWidget *label = make_label_right(_("_View by:"));
  d->cy_view = make_combo_keylabel(label, labels_report_by);
  // An entry has to be active from the start, because the view id is read for titles, options and
  // visibility without a check for an empty combo.
  gtk_combo_box_set_active(GTK_COMBO_BOX(d->cy_view), 0);
  rep_grid_attach(grid, row++, label, d->cy_view);

  d->cm_balance = rep_grid_check(grid, row++, _("_Balance mode"));

  d->lb_type = make_label_right(_("T_ype:"));
  d->cy_type = make_combo_keylabel(d->lb_type, labels_report_type);
  rep_grid_attach(grid, row++, d->lb_type, d->cy_type);

  d->lb_intvl = make_label_right(_("Inter_val:"));
  d->cy_intvl = make_combo_keylabel(d->lb_intvl, labels_interval);
  ui_combo_set_active_id(d->cy_intvl, DT_INTVL_MONTH);
  rep_grid_attach(grid, row++, d->lb_intvl, d->cy_intvl);

  d->cm_forecast = rep_grid_check(grid, row++, _("_Forecast"));
  d->cm_byamount = rep_grid_check(grid, row++, _("Sort by _amount"));
  d->cm_compare = rep_grid_check(grid, row++, _("Compare Exp. & Inc."));

  d->lb_zoom = make_label_right(_("_Zoom X:"));
  d->rg_zoom = make_scale_bar_width(d->lb_zoom);
  rep_grid_attach(grid, row++, d->lb_zoom, d->rg_zoom);

  d->cm_minor = rep_grid_check(grid, row++, _("Euro _minor"));
  rep_grid_separator(grid, row++);

  d->fbox = rep_filter_box_new();
  d->bt_filter = make_image_button_toolbar("jv-filter", _("Edit filter"));
  d->bt_reset = make_image_button_toolbar("jv-clear", _("Clear filter"));
  ui_box_pack_start(d->fbox.buttons, d->bt_filter);
  ui_box_pack_start(d->fbox.buttons, d->bt_reset);
  gtk_grid_attach(GTK_GRID(grid), d->fbox.box, 0, row++, 3, 1);

  // The favourites widget works on the window's own filter, so both the window and its filter must
  // exist before the grid is built.
  d->fav = ui_flt_fav_new(GTK_WINDOW(d->window), d->filter.get());
  gtk_grid_attach(GTK_GRID(grid), d->fav, 1, row++, 2, 1);

  rep_grid_heading(grid, row++, _("Date"));
  d->dates = rep_date_controls_new(grid, row, DATERANGE_CUSTOM_GREYED);
}

void result_area_build(StatReportWindow *d, GtkWidget *right) {
  toolbar_create(d);
  rep_result_head_build(right, d->toolbar, true, &d->lb_range, &d->notebook,
                        {{_("Total:"), &d->lb_tot}, {_("Income:"), &d->lb_inc}, {_("Expense:"), &d->lb_exp}});

  // Both result lists share one box on page 0. repstat_update shows one and hides the other
  // according to the mode.
  GtkWidget *upper = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  d->lv_stat = list_report_stat_view_new();
  d->sw_stat = rep_scrolled_new(d->lv_stat);
  ui_box_pack_start_expand(upper, d->sw_stat);
  d->lv_time = list_report_time_view_new();
  d->sw_time = rep_scrolled_new(d->lv_time);
  ui_box_pack_start_expand(upper, d->sw_time);
  d->tb_inline = rep_inline_toolbar_new(G_CALLBACK(on_expand));
  ui_box_pack_start(upper, d->tb_inline);
  d->paned = rep_detail_page_append_lazy(d->notebook, upper, &d->sw_detail);
  // With the detail switched on at opening the list is built now; otherwise the first use builds
  // it.
  if (d->detail) detail_view(d);

  // The order of appending fixes the page numbers: the lists are 0, the column and donut chart 1,
  // the stacked chart 2. view_show and on_print rely on these numbers.
  d->chart_col = gtk_chart_new(CHART_TYPE_COL);
  gtk_notebook_append_page(GTK_NOTEBOOK(d->notebook), d->chart_col, nullptr);
  d->chart_stack = gtk_chart_new(CHART_TYPE_NONE);
  gtk_notebook_append_page(GTK_NOTEBOOK(d->notebook), d->chart_stack, nullptr);
  for (GtkWidget *chart : {d->chart_col, d->chart_stack}) gtk_chart_set_currency(GTK_CHART(chart), GLOBALS->curr);
}

void window_setup(StatReportWindow *d) {
  // Everything down to rate_apply sets starting values while no handler of this window is
  // connected yet, so none of these settings starts a computation. A new default belongs above the
  // first connection.
  filter_setdefault(d);
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_detail), PREFS->StatDetail);
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_legend), TRUE);
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(d->bt_rate), PREFS->StatRate);
  d->rate = PREFS->StatRate ? 1 : 0;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_minor), GLOBALS->minor_display);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_byamount), PREFS->StatByAmount);
  ui_combo_set_active_id(d->cy_type, REPSTAT_TYPE_TOTAL);
  ui_combo_set_active_id(d->dates.range, PREFS->DateRangeRep);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_forecast), PREFS->Forecast);
  for (GtkWidget *chart : {d->chart_col, d->chart_stack}) gtk_chart_set_smallfont(GTK_CHART(chart), PREFS->SmallFont);
  rate_apply(d);

  GtkWidget *combo = ui_flt_fav_get_combobox(d->fav);
  // The id is kept so that fav_set_default_row can block this one handler while it moves the combo
  // itself.
  if (combo) d->h_fav = g_signal_connect(combo, "changed", G_CALLBACK(on_fav_changed), nullptr);
  g_signal_connect(d->bt_filter, "clicked", G_CALLBACK(on_filter_edit), nullptr);
  g_signal_connect(d->bt_reset, "clicked", G_CALLBACK(on_filter_clear), nullptr);
  g_signal_connect(d->cm_minor, "toggled", G_CALLBACK(on_minor_toggled), nullptr);
  rep_date_controls_connect(d->dates, G_CALLBACK(on_range_changed), G_CALLBACK(on_date_changed), nullptr);
  // repstat_compute has the widget and data signature of these signals, so it is connected
  // directly, with no handler in between.
  g_signal_connect(d->cy_view, "changed", G_CALLBACK(repstat_compute), nullptr);
  g_signal_connect(d->cy_intvl, "changed", G_CALLBACK(repstat_compute), nullptr);
  d->h_type = g_signal_connect(d->cy_type, "changed", G_CALLBACK(repstat_compute), nullptr);
  g_signal_connect(d->cm_balance, "toggled", G_CALLBACK(repstat_compute), nullptr);
  d->h_forecast = g_signal_connect(d->cm_forecast, "toggled", G_CALLBACK(repstat_compute), nullptr);
  g_signal_connect(d->bt_refresh, "clicked", G_CALLBACK(repstat_compute), nullptr);
  g_signal_connect(d->sw_mode, "changed", G_CALLBACK(on_mode_changed), nullptr);
  g_signal_connect(d->rg_zoom, "value-changed", G_CALLBACK(on_zoom), nullptr);
  g_signal_connect(d->cm_byamount, "toggled", G_CALLBACK(on_update_chart), nullptr);
  g_signal_connect(d->cm_compare, "toggled", G_CALLBACK(on_update_chart), nullptr);
  const std::pair<GtkWidget *, int> radios[] = {{d->bt_list, REPSTAT_VIEW_LIST},
                                                {d->bt_column, REPSTAT_VIEW_COLUMN},
                                                {d->bt_donut, REPSTAT_VIEW_DONUT},
                                                {d->bt_stack, REPSTAT_VIEW_STACK},
                                                {d->bt_stack100, REPSTAT_VIEW_STACK100}};
  // The view kind travels inside the data pointer and is read back by on_view_toggled, so one
  // handler serves all the radio buttons.
  for (const auto &[button, kind] : radios)
    g_signal_connect(button, "toggled", G_CALLBACK(on_view_toggled), GINT_TO_POINTER(kind));
  g_signal_connect(d->bt_detail, "toggled", G_CALLBACK(on_detail_toggled), nullptr);
  g_signal_connect(d->bt_legend, "toggled", G_CALLBACK(on_legend_toggled), nullptr);
  g_signal_connect(d->bt_rate, "toggled", G_CALLBACK(on_rate_toggled), nullptr);
  g_signal_connect(d->bt_print, "clicked", G_CALLBACK(on_print), nullptr);
  g_signal_connect(gtk_tree_view_get_selection(tv(d->lv_stat)), "changed", G_CALLBACK(on_stat_selection), nullptr);
  g_signal_connect(gtk_tree_view_get_selection(tv(d->lv_time)), "changed", G_CALLBACK(on_time_selection), nullptr);
  g_signal_connect(d->lv_time, "button-press-event", G_CALLBACK(on_time_button_press), nullptr);
}

// The defaults have to be in the filter before the dates are shown from it, and the first
// computation is started by hand because setting the defaults raised no handler.
void first_map(StatReportWindow *d) {
  window_setup(d);
  daterange_refresh(d);
  repstat_compute(d->window, nullptr);
}

// results_clear reaches into both lists and both charts, so these widgets must still exist when
// this runs.
void release(StatReportWindow *d) { results_clear(d); }

// Everything is shown, then what starts hidden is hidden again before the
// window maps, so that the hidden list is not realized.
void shown(StatReportWindow *d) {
  ui_widget_set_visible(d->cm_minor, PREFS->EuroActive);
  ui_widget_set_visible(d->sw_time, false);
  ui_widget_set_visible(d->sw_detail, d->detail != 0);
  repstat_update(d->window);
}

constexpr RepWindowKind<StatReportWindow> kKind{&Preferences::Sta, shown, first_map, release};

}  // namespace

StatReportWindow *repstat_window_get(GtkWidget *widget) { return rep_window_get<StatReportWindow>(widget); }

// Read afresh from the controls at each call, with nothing cached. The balance check is passed on
// as it stands, even when the view hides it; repstat_balance_applies decides whether it counts.
RepStatOptions repstat_options_get(StatReportWindow *d) {
  RepStatOptions opt;
  opt.view = static_cast<uint32_t>(ui_combo_get_active_id(d->cy_view));
  opt.type = static_cast<uint32_t>(ui_combo_get_active_id(d->cy_type));
  opt.interval = static_cast<uint32_t>(ui_combo_get_active_id(d->cy_intvl));
  opt.balance = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_balance));
  opt.forecast = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_forecast));
  opt.custom_range = ui_combo_get_active_id(d->dates.range) == FLT_RANGE_CUSTOM;
  return opt;
}

// Total mode puts the type before the view, as in expense by category; time mode puts the view
// before the interval, as in category by month. The mode is a parameter, so that
// repstat_update_chart can title both charts whichever mode is on show.
std::string repstat_title_get(int mode, uint32_t view, uint32_t type, uint32_t interval) {
  const char *v = ui_keylabel_get_label(labels_report_by, static_cast<int32_t>(view));
  const char *first = nullptr, *second = nullptr;
  if (mode == REPSTAT_MODE_TOTAL) {
    first = ui_keylabel_get_label(labels_report_type, static_cast<int32_t>(type));
    second = v;
  } else {
    first = v;
    second = ui_keylabel_get_label(labels_interval, static_cast<int32_t>(interval));
  }
  g_autofree gchar *title = g_strdup_printf(_("%s by %s"), first ? first : "", second ? second : "");
  return title;
}

// Here `mode` is the form of text wanted, not the window's total or time mode, which is read from
// the switcher. The caller frees the string.
GString *repstat_result_text(StatReportWindow *d, int mode) {
  const bool by_cat = ui_combo_get_active_id(d->cy_view) == DT_GRP_CATEGORY;
  if (mode_get(d) == REPSTAT_MODE_TOTAL) return list_report_stat_to_text(mode, d->lv_stat, by_cat, view_label(d));
  return list_report_time_to_text(mode, d->lv_time, by_cat);
}

void repstat_update_total(GtkWidget *widget) {
  StatReportWindow *d = repstat_window_get(widget);
  if (!d) return;
  jv_label_amount_set(d->lb_exp, d->total_expense, GLOBALS->curr, GLOBALS->minor_display);
  jv_label_amount_set(d->lb_inc, d->total_income, GLOBALS->curr, GLOBALS->minor_display);
  // Expenses carry their sign, so the balance is a sum: -120 and 200 show as 80.
  jv_label_amount_set(d->lb_tot, d->total_expense + d->total_income, GLOBALS->curr, GLOBALS->minor_display);
}

void repstat_update(GtkWidget *widget) {
  StatReportWindow *d = repstat_window_get(widget);
  if (!d) return;
  const int mode = mode_get(d);
  const int page = gtk_notebook_get_current_page(GTK_NOTEBOOK(d->notebook));
  const uint32_t view = static_cast<uint32_t>(ui_combo_get_active_id(d->cy_view));
  const bool total = mode == REPSTAT_MODE_TOTAL;

  // A time list filled during total mode has no columns for its result yet; they are made before
  // the list becomes visible.
  if (!total) time_columns_show(d);
  result_list_show(d->sw_stat, total);
  result_list_show(d->sw_time, !total);
  for (GtkWidget *w : {d->lb_type, d->cy_type, d->cm_byamount, d->bt_column, d->bt_donut}) ui_widget_set_visible(w, total);
  for (GtkWidget *w : {d->lb_intvl, d->cy_intvl, d->bt_stack, d->bt_stack100}) ui_widget_set_visible(w, !total);
  ui_widget_set_visible(d->cm_forecast, !total && PREFS->Forecast);
  // Comparing needs both amounts side by side, so it is offered only for the Total type in the
  // column chart.
  ui_widget_set_visible(d->cm_compare, ui_combo_get_active_id(d->cy_type) == REPSTAT_TYPE_TOTAL &&
                                           d->charttype == REPSTAT_VIEW_COLUMN);
  ui_widget_set_visible(d->cm_balance, view == DT_GRP_ACCOUNT || view == DT_GRP_ACCGROUP);
  const bool zoom = d->charttype == REPSTAT_VIEW_COLUMN || d->charttype == REPSTAT_VIEW_STACK ||
                    d->charttype == REPSTAT_VIEW_STACK100;
  ui_widget_set_visible(d->lb_zoom, zoom);
  ui_widget_set_visible(d->rg_zoom, zoom);
  // The rate columns exist only in the total list, so the button goes away in time mode and on the
  // chart pages.
  ui_widget_set_visible(d->bt_rate, total && page == 0);
  for (GtkWidget *w : {d->bt_detail, d->ti_copy, d->ti_export}) ui_widget_set_visible(w, page == 0);
  ui_widget_set_visible(d->bt_legend, page != 0);
  ui_widget_set_visible(d->tb_inline, page == 0 && view == DT_GRP_CATEGORY);
  // The detail can be copied or exported only when it is switched on, has been built and holds
  // rows.
  const bool has_detail = d->detail && d->lv_detail && rep_detail_count(d->lv_detail) > 0;
  rep_action_set_enabled(d->actions, "detclip", has_detail);
  rep_action_set_enabled(d->actions, "detcsv", has_detail);
}

void repstat_update_chart(GtkWidget *widget) {
  StatReportWindow *d = repstat_window_get(widget);
  if (!d) return;
  const uint32_t view = static_cast<uint32_t>(ui_combo_get_active_id(d->cy_view));
  const uint32_t type = static_cast<uint32_t>(ui_combo_get_active_id(d->cy_type));
  const bool byamount = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_byamount));
  const bool compare = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_compare));

  GtkTreeModel *model = gtk_tree_view_get_model(tv(d->lv_stat));
  // By position the total row stays last, since it has the highest position. By amount the column
  // follows the type, ascending, so an expense of -300 comes before one of -50.
  int column = LST_REPDIST_POS;
  if (byamount)
    column = type == REPSTAT_TYPE_EXPENSE  ? LST_REPDIST_EXPENSE
             : type == REPSTAT_TYPE_INCOME ? LST_REPDIST_INCOME
                                           : LST_REPDIST_TOTAL;
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(model), column, GTK_SORT_ASCENDING);

  // Each chart shows the result of its own mode.
  const uint32_t interval = static_cast<uint32_t>(ui_combo_get_active_id(d->cy_intvl));
  const std::string title = repstat_title_get(REPSTAT_MODE_TOTAL, view, type, interval);
  const std::string time_title = repstat_title_get(REPSTAT_MODE_TIME, view, type, interval);
  const std::string subtitle = filter_daterange_text_get(d->filter.get());

  GtkChart *col = GTK_CHART(d->chart_col);
  gtk_chart_set_color_scheme(col, PREFS->ColorScheme);
  // A single-sided report is drawn with absolute values, so that expenses do not point downwards.
  // The Total type keeps the signs.
  gtk_chart_set_absolute(col, type == REPSTAT_TYPE_EXPENSE || type == REPSTAT_TYPE_INCOME);
  // Labels on the x axis are asked for only with months or years in date order; sorting by amount
  // breaks that order.
  gtk_chart_show_xval(col, !byamount && (view == DT_GRP_MONTH || view == DT_GRP_YEAR));
  // The chart takes two columns. They differ only for Total with Compare on; in the other cases
  // both name the same column.
  guint c1 = LST_REPDIST_TOTAL, c2 = LST_REPDIST_TOTAL;
  if (type == REPSTAT_TYPE_TOTAL && compare) {
    c1 = LST_REPDIST_EXPENSE;
    c2 = LST_REPDIST_INCOME;
  } else if (type == REPSTAT_TYPE_EXPENSE) {
    c1 = c2 = LST_REPDIST_EXPENSE;
  } else if (type == REPSTAT_TYPE_INCOME) {
    c1 = c2 = LST_REPDIST_INCOME;
  }
  // The list's own model is the data source, so it has to be filled and sorted by now.
  gtk_chart_set_datas_total(col, model, c1, c2, title.c_str(), subtitle.c_str());

  stack_chart_update(d, time_title, subtitle);
  rep_filter_box_refresh(d->fbox, d->filter.get());
}

void repstat_compute(GtkWidget *widget, gpointer) {
  StatReportWindow *d = repstat_window_get(widget);
  if (!d) return;
  // The old result goes first, and the labels are set from the zeroed totals. If the range is
  // inverted the function then returns with empty lists and charts instead of stale ones.
  results_clear(d);
  detail_clear(d);
  repstat_update_total(widget);
  if (rep_filter_range_inverted(d->filter.get())) return;

  d->result = repstat_result_compute(d->filter.get(), repstat_options_get(d));
  // An alias for the stored result, not a copy: the fills hand out pointers into its time table,
  // which has to live on after this function.
  RepStatResult &res = d->result;
  d->total_expense = res.total_expense;
  d->total_income = res.total_income;
  // The total list's view holds its own copy of the totals, which is brought up to date before the
  // rows go in.
  ListReportStatData *sd = list_report_stat_view_get_data(d->lv_stat);
  sd->total_expense = res.total_expense;
  sd->total_income = res.total_income;
  stat_list_fill(d, res);
  // The total list is filled in either case. When there are too many columns only the time list
  // stays empty, as results_clear left it.
  if (res.too_many_columns)
    ui_dialog_message(GTK_WINDOW(d->window), GTK_MESSAGE_INFO, _("Too many columns to display"), "%s",
                      _("Please select a wider interval and / or a narrower date range"));
  else
    time_list_fill(d, res);
  repstat_update_total(widget);
  // Needs the filled lists, because both charts are given list data; repstat_update comes last, as
  // it reads the final state.
  repstat_update_chart(widget);
  repstat_update(widget);
}

void repstat_detail_fill(GtkWidget *widget, int key) {
  StatReportWindow *d = repstat_window_get(widget);
  if (!d) return;
  // Leaving here while the detail is off also avoids building a list nobody has asked for.
  if (!d->detail) {
    detail_clear(d);
    return;
  }
  ListTxnViewFill fill(detail_view(d));
  const uint32_t view = static_cast<uint32_t>(ui_combo_get_active_id(d->cy_view));
  const uint32_t interval = static_cast<uint32_t>(ui_combo_get_active_id(d->cy_intvl));
  int column = -1;
  // The pressed column narrows the detail only in time mode and only if it is an interval. With 12
  // intervals, 0 to 11 are taken, while 12 or -1 means the whole range.
  if (mode_get(d) == REPSTAT_MODE_TIME && d->time_column >= 0 &&
      d->time_column < static_cast<int>(d->result.time_nbcols))
    column = d->time_column;
  for (RepStatDetailRow &row : repstat_detail_rows(d->result.queue, d->filter.get(), view, interval, key, column)) {
    GtkTreeIter iter;
    // The amount comes from the detail row and not from the transaction, because in the category
    // view it may cover only the matching splits. Those split lines become children of the row.
    list_txn_store_append(fill.store(), row.txn, row.amount, &iter);
    for (Split *s : row.lines) list_txn_store_append_child(fill.store(), &iter, row.txn, s, nullptr);
  }
}

GtkWidget *repstat_window_open() {
  return rep_window_new<StatReportWindow>(
      _("Statistics Report"), kKind, [](StatReportWindow *d, const RepLayout &layout) {
        // These flags have to be set before the building calls, since result_area_build reads
        // d->detail to decide whether the detail list is made at once.
        d->detail = PREFS->StatDetail ? 1 : 0;
        d->legend = 1;
        d->rate = PREFS->StatRate ? 1 : 0;
        options_grid_build(d, layout.grid);
        result_area_build(d, layout.right);
        // The address of the detail list pointer is passed, not its value, because the list may be
        // built only later. The lambdas keep the bare window pointer, so the actions must not run
        // after the window struct is gone.
        d->actions = rep_export_actions_insert({d->window, &d->lv_detail, kCsvName, kDetailCsvName,
                                                [d] { return view_label(d); },
                                                [d](int mode) { return repstat_result_text(d, mode); }});
      });
}

void repstat_window_new() { repstat_window_open(); }
