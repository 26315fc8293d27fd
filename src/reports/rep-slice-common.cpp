/*
 * Supplies the shared parts of a time-sliced report window: toolbar items, the option grid, the
 * result area, and the steps that keep them in line with the filter. The build functions fill
 * RepSliceGrid and RepSliceArea, and the later functions take those structs together with
 * callbacks for computing and for filling the detail list. Results reach the list through a
 * RepTimesliceFill, which must go out of scope before the list is complete. A selected row then
 * leads by its key to the detail transactions, and an accepted edit there leads back to a new
 * computation.
 */
#include "reports/rep-slice-common.h"

#include <glib/gi18n.h>

#include "core/account.h"
#include "core/key-labels.h"
#include "core/prefs.h"
#include "manage/list-check.h"
#include "reports/rep-timeslice.h"
#include "shell/list-operation.h"
#include "widgets/gtk-chart.h"
#include "widgets/ui-print.h"
#include "widgets/ui-spin.h"
#include "widgets/ui-widgets.h"

// The first radio button is made with a null group and so starts one; later ones join it. The
// group is read back after each button because GTK's list head changes when a member is added.
GtkWidget *RepToolbarBuilder::radio(const char *icon, const char *label, const char *tip) {
  GtkToolItem *item = gtk_radio_tool_button_new(group_);
  group_ = gtk_radio_tool_button_get_group(GTK_RADIO_TOOL_BUTTON(item));
  gtk_tool_button_set_icon_name(GTK_TOOL_BUTTON(item), icon);
  gtk_tool_button_set_label(GTK_TOOL_BUTTON(item), label);
  gtk_widget_set_tooltip_text(GTK_WIDGET(item), tip);
  gtk_toolbar_insert(GTK_TOOLBAR(bar_), item, -1);
  return GTK_WIDGET(item);
}

GtkWidget *RepToolbarBuilder::toggle(const char *icon, const char *label, const char *tip, bool active) {
  GtkToolItem *item = gtk_toggle_tool_button_new();
  gtk_tool_button_set_icon_name(GTK_TOOL_BUTTON(item), icon);
  gtk_tool_button_set_label(GTK_TOOL_BUTTON(item), label);
  gtk_widget_set_tooltip_text(GTK_WIDGET(item), tip);
  // Set before the item is returned, so a "toggled" handler the caller connects later doesn't run
  // for the starting state.
  gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(item), active);
  gtk_toolbar_insert(GTK_TOOLBAR(bar_), item, -1);
  return GTK_WIDGET(item);
}

GtkWidget *RepToolbarBuilder::button(const char *icon, const char *label, const char *tip) {
  return make_toolbar_button(bar_, icon, label, tip);
}

void RepToolbarBuilder::separator() { gtk_toolbar_insert(GTK_TOOLBAR(bar_), gtk_separator_tool_item_new(), -1); }

// A toolbar accepts only tool items, so the menu button is wrapped in one. The caller gets the
// wrapper, not the button inside it.
GtkWidget *RepToolbarBuilder::menu(int kind, const char *tip) {
  GtkToolItem *item = gtk_tool_item_new();
  gtk_container_add(GTK_CONTAINER(item), make_menubutton_copy_export(kind, tip));
  gtk_toolbar_insert(GTK_TOOLBAR(bar_), item, -1);
  return GTK_WIDGET(item);
}

// The three links share one handler and one data pointer, so the handler has to tell them apart by
// the link it is called for.
RepSelectLinks rep_select_links_new(GCallback on_link, gpointer data) {
  RepSelectLinks out;
  out.box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget *caption = make_label_left(_("Select:"));
  ui_label_set_attributes(caption, {{PANGO_ATTR_SCALE, 0.8333}});
  ui_box_pack_start(out.box, caption);
  auto add = [&](const char *target, const char *text) {
    GtkWidget *link = make_label_link(target, text);
    g_signal_connect(link, "activate-link", on_link, data);
    ui_box_pack_start(out.box, link);
    return link;
  };
  out.all = add("all", _("All"));
  out.non = add("non", _("None"));
  out.inv = add("inv", _("Invert"));
  return out;
}

GtkWidget *rep_check_list_scrolled(GtkWidget *view) {
  // With no horizontal scrolling the list's own width sets the minimum width, while vexpand gives
  // it the spare height of the grid.
  GtkWidget *sw = make_scrolled_window_framed(GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  ui_scrolled_set_child(sw, view);
  gtk_widget_set_vexpand(sw, TRUE);
  return sw;
}

// An interval without a label gives an empty string, so callers never get NULL.
const char *rep_interval_label(uint32_t interval) {
  const char *label = ui_keylabel_get_label(labels_interval, static_cast<int32_t>(interval));
  return label ? label : "";
}

RepTimesliceFill::RepTimesliceFill(GtkWidget *view, uint32_t interval)
    : view_(view), interval_(interval), refill_(std::in_place, view) {
  store_ = refill_->list_store();
}

RepTimesliceFill::~RepTimesliceFill() {
  gtk_tree_view_column_set_title(gtk_tree_view_get_column(GTK_TREE_VIEW(view_), 0), rep_interval_label(interval_));
  // Ended by hand because the member would otherwise be destroyed only after this body, and the
  // columns must be fitted to the refilled list.
  refill_.reset();
  list_report_timeslice_columns_fit(view_);
}

// Rows go at the end and the position column takes the running count, so it keeps the order of the
// calls. Setting all values in the insertion spares the view a row that is still blank.
void RepTimesliceFill::append(int key, const char *label, double expense, double income, double total, int flags) {
  gtk_list_store_insert_with_values(store_, nullptr, -1, LST_TIMESLICE_POS, count_, LST_TIMESLICE_KEY, key,
                                    LST_TIMESLICE_LABEL, label, LST_TIMESLICE_EXPENSE, expense, LST_TIMESLICE_INCOME,
                                    income, LST_TIMESLICE_TOTAL, total, LST_TIMESLICE_FLAGS, flags, -1);
  count_++;
}

void rep_timeslice_clear(GtkWidget *view) {
  gtk_list_store_clear(GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(view))));
}

// Gives -1 when no row is selected; callers pass that on as a key, so their code must accept it.
int rep_timeslice_selected_key(GtkWidget *view) {
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &model, &iter)) return -1;
  int key = -1;
  gtk_tree_model_get(model, &iter, LST_TIMESLICE_KEY, &key, -1);
  return key;
}

// The caller owns the path and frees it. A path names a position, not a row, so unlike an iterator
// it can still be used after the list has been refilled.
GtkTreePath *rep_selected_path(GtkWidget *view) {
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &model, &iter)) return nullptr;
  return gtk_tree_model_get_path(model, &iter);
}

void rep_select_path(GtkWidget *view, GtkTreePath *path) {
  if (path) gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), path);
}

// ---------------------------------------------------------------- window pieces

int rep_slice_grid_build(GtkWidget *grid, int row, RepSliceGrid &g) {
  g.cm_minor = rep_grid_check(grid, row++, _("Euro _minor"));
  g.lb_zoom = make_label_right(_("_Zoom X:"));
  g.rg_zoom = make_scale_bar_width(g.lb_zoom);
  rep_grid_attach(grid, row++, g.lb_zoom, g.rg_zoom);
  rep_grid_separator(grid, row++);

  g.fbox = rep_filter_box_new();
  g.bt_reset = make_image_button("jv-clear", _("Clear filter"));
  ui_box_pack_start(g.fbox.buttons, g.bt_reset);
  gtk_grid_attach(GTK_GRID(grid), g.fbox.box, 0, row++, 3, 1);

  rep_grid_heading(grid, row++, _("Date"));
  g.dates = rep_date_controls_new(grid, row, DATERANGE_CUSTOM_GREYED);
  // The date controls fill three rows from `row`, which was not advanced for them. Starting at row
  // 0, the heading is at 4, the dates at 5 to 7, and 8 is returned as the next free row.
  return row + 3;
}

void rep_slice_area_build(RepSliceArea &a, GtkWidget *right, GtkWidget *toolbar, int kind, bool margin_all) {
  ui_box_pack_start(right, toolbar);
  GtkWidget *hbox = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  if (margin_all)
    ui_widget_set_margin_all(hbox, 6);
  else
    gtk_widget_set_margin_bottom(hbox, 6);
  ui_box_pack_start(right, hbox);
  a.lb_range = rep_daterange_label_new();
  ui_box_pack_start(hbox, a.lb_range);
  a.lb_info = make_label_xy(nullptr, 1.0f, 0.5f);
  ui_box_pack_end(hbox, a.lb_info);

  a.notebook = rep_notebook_new();
  ui_box_pack_start_expand(right, a.notebook);

  // The list must stay the first page and the chart the second, since rep_slice_print chooses what
  // to print by page number 0.
  GtkWidget *paned = gtk_paned_new(GTK_ORIENTATION_VERTICAL);
  gtk_notebook_append_page(GTK_NOTEBOOK(a.notebook), paned, nullptr);
  a.lv_report = list_report_timeslice_view_new(kind);
  gtk_paned_pack1(GTK_PANED(paned), rep_scrolled_new(a.lv_report), TRUE, TRUE);
  a.lv_detail = rep_detail_view_new();
  a.sw_detail = rep_scrolled_new(a.lv_detail);
  gtk_paned_pack2(GTK_PANED(paned), a.sw_detail, TRUE, TRUE);

  a.chart = gtk_chart_new(CHART_TYPE_LINE);
  gtk_notebook_append_page(GTK_NOTEBOOK(a.notebook), a.chart, nullptr);
}

void rep_slice_dates_changed(const RepSliceGrid &g, const RepSliceArea &a, Filter *flt, bool typed,
                             void (*compute)(GtkWidget *, gpointer), GtkWidget *widget, gpointer data) {
  if (typed)
    rep_date_controls_dates_apply(g.dates, flt);
  else
    rep_date_controls_range_apply(g.dates, flt);
  // The filter takes the new dates before the computation, and the label comes last so that it
  // shows the filter as the computation leaves it.
  compute(widget, data);
  rep_daterange_label_set(a.lb_range, flt);
}

void rep_slice_zoom_apply(const RepSliceGrid &g, const RepSliceArea &a) {
  gtk_chart_set_barw(GTK_CHART(a.chart), gtk_range_get_value(GTK_RANGE(g.rg_zoom)));
}

void rep_slice_minor_apply(const RepSliceArea &a, GtkWidget *check) {
  // Kept in GLOBALS rather than in the window's record, and written before the columns are fitted
  // and the chart is told.
  GLOBALS->minor_display = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(check));
  list_report_timeslice_columns_fit(a.lv_report);
  gtk_chart_show_minor(GTK_CHART(a.chart), GLOBALS->minor_display);
  gtk_chart_queue_redraw(GTK_CHART(a.chart));
}

// The list is filled before its pane appears, with key -1 when no report row is selected.
// Switching the detail off also empties the list, so no old transactions stay behind in the hidden
// pane.
void rep_slice_detail_apply(const RepSliceArea &a, int detail, void (*fill)(gpointer, int), gpointer data) {
  list_txn_set_lockreconciled(a.lv_detail, PREFS->LockReconciled);
  if (detail) {
    fill(data, rep_timeslice_selected_key(a.lv_report));
    gtk_widget_show(a.sw_detail);
  } else {
    list_txn_store_clear(list_txn_view_get_store(a.lv_detail));
    gtk_widget_hide(a.sw_detail);
  }
}

void rep_slice_detail_activate(GtkWidget *window, const RepSliceArea &a, void (*compute)(GtkWidget *, gpointer),
                               gpointer data) {
  if (!rep_detail_activate(window, a.lv_detail)) return;
  // Taken before the computation, which may rebuild the report and lose the selection. With the
  // third row selected, index 2 is selected again afterwards, even if another slice now stands
  // there.
  GtkTreePath *path = rep_selected_path(a.lv_report);
  compute(window, data);
  rep_select_path(a.lv_report, path);
  if (path) gtk_tree_path_free(path);
}

void rep_slice_print(GtkWidget *window, const RepSliceArea &a, const Filter *flt, const char *interval_label,
                     const std::string &title, const std::string &name, const char *folder) {
  // Page 0 prints the list as text, with the filter's date range as subtitle; otherwise the chart
  // is printed, and only that branch uses the folder.
  if (gtk_notebook_get_current_page(GTK_NOTEBOOK(a.notebook)) == 0) {
    GString *text = list_report_timeslice_to_text(2, a.lv_report, interval_label);
    const std::string sub = filter_daterange_text_get(flt);
    print_list_text_run(GTK_WINDOW(window), text->str, nullptr, title.c_str(), sub.c_str(), name.c_str(), 0);
    g_string_free(text, TRUE);
  } else {
    gtk_chart_print(GTK_CHART(a.chart), GTK_WINDOW(window), folder, name.c_str());
  }
}

void rep_slice_filter_setdefault(Filter *flt, GtkWidget *lv_acc, uint32_t kacc) {
  // The reset comes first, as it would undo the date range and account option set below. A kacc of
  // 0 means no account was asked for, so the first account's key is used.
  filter_reset(flt);
  filter_preset_daterange_set(flt, PREFS->DateRangeRep, 0);
  flt->option[FLT_GRP_ACCOUNT] = FLT_INCLUDE;
  ui_acc_listview_toggle_key(lv_acc, kacc ? kacc : account_get_first_key());
  ui_acc_listview_toggle_to_filter(lv_acc, flt);
}

void rep_slice_lists_connect(const RepSliceArea &a, GCallback on_selection, GCallback on_activated, gpointer data) {
  // GTK may emit "changed" when nothing is selected, for instance after the rows are cleared, so
  // the handler must cope with an empty selection.
  g_signal_connect(gtk_tree_view_get_selection(GTK_TREE_VIEW(a.lv_report)), "changed", on_selection, data);
  g_signal_connect(a.lv_detail, "row-activated", on_activated, data);
}

// Runs the range handler once at the start, and needs it to be connected already. If the combo
// shows the preferred range, setting it again would emit no "changed", so the handler is called
// directly; otherwise the change of the combo triggers it.
void rep_slice_range_initial(const RepDateControls &dc, void (*on_range)(GtkWidget *, gpointer), GtkWidget *widget,
                             gpointer data) {
  if (ui_combo_get_active_id(dc.range) == PREFS->DateRangeRep)
    on_range(widget, data);
  else
    ui_combo_set_active_id(dc.range, PREFS->DateRangeRep);
}
