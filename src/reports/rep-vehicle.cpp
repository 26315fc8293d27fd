/*
 * Shows the fuel fills and costs of a vehicle category in a window, with a two-row summary and a
 * CSV export. Data takes two steps: collecting reads the transactions of the filter's date range
 * into cost entries and refills the category picker, and computing turns those entries into rows
 * and totals for the picked category. A date change runs both steps, while a new category or the
 * minor-currency check reruns just the second. The model holds raw numbers which the cell
 * functions format for display, so the export can write the same numbers in its own form.
 */
#include "reports/rep-vehicle.h"

#include <glib/gi18n.h>

#include <algorithm>
#include <string>

#include "core/filter.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/wallet.h"
#include "manage/ui-pickers.h"
#include "reports/rep-cells.h"
#include "reports/report-services.h"
#include "widgets/jv-label.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-list-refill.h"
#include "widgets/ui-widgets.h"

namespace {

GtkTreeView *tv(GtkWidget *w) { return GTK_TREE_VIEW(w); }

// The format is a preference read at run time and must hold a single conversion that takes a
// double; "%.1f l" with 41.5 would give "41.5 l". The return value copies the text before the
// buffer is freed.
std::string printf_text(const std::string &fmt, double value) {
  g_autofree gchar *s = g_strdup_printf(fmt.c_str(), value);
  return s;
}
// The cast matters because a variadic call does no conversion to fit the format, which here has to
// take an int.
std::string distance_text(uint32_t distance) {
  g_autofree gchar *s = g_strdup_printf(PREFS->distance_fmt_int.c_str(), static_cast<int>(distance));
  return s;
}
std::string volume_text(double volume) { return printf_text(PREFS->volume_fmt, volume); }

// "%.2f" in the C locale.
std::string csv_number(double value) {
  // The text has a dot for the decimals even where the user's locale writes a comma, so 1234.5
  // becomes "1234.50". The function returns buf itself, and the std::string copies it before the
  // array goes out of scope.
  char buf[G_ASCII_DTOSTR_BUF_SIZE];
  return g_ascii_formatd(buf, sizeof buf, "%.2f", value);
}

// The column is fixed here, so the column number that column_add passes as data is ignored.
void date_cell(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  guint date = 0;
  gtk_tree_model_get(model, iter, LST_CAR_DATE, &date, -1);
  GDate d = jv_date_of(date);
  char buf[256] = "";
  g_date_strftime(buf, sizeof buf, PREFS->DateFmt.c_str(), &d);
  g_object_set(cell, "text", buf, nullptr);
}

// Serves both the meter and the distance column: data is the model column number, packed into the
// pointer by column_add. Zero is shown as a dash. The temporary string lives until the end of the
// g_object_set call, which copies the text.
void distance_cell(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer data) {
  guint value = 0;
  gtk_tree_model_get(model, iter, GPOINTER_TO_INT(data), &value, -1);
  g_object_set(cell, "text", value == 0 ? "-" : distance_text(value).c_str(), nullptr);
}

void volume_cell(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer data) {
  double value = 0;
  gboolean partial = FALSE;
  gtk_tree_model_get(model, iter, GPOINTER_TO_INT(data), &value, LST_CAR_PARTIAL, &partial, -1);
  // One renderer draws every row of the column, so the style is set for whole fills too. Without
  // the reset to normal, the italics of a partial fill would carry over to rows drawn after it.
  g_object_set(cell, "text", value == 0 ? "-" : volume_text(value).c_str(), "style",
               partial ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL, nullptr);
}

void amount_cell(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer data) {
  double value = 0;
  gtk_tree_model_get(model, iter, GPOINTER_TO_INT(data), &value, -1);
  rep_cell_amount_set(cell, value);
}

void distpervol_cell(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  double value = 0;
  gtk_tree_model_get(model, iter, LST_CAR_DISTPERVOL, &value, -1);
  g_object_set(cell, "text", value == 0 ? "-" : printf_text(PREFS->distance_fmt_dec, value).c_str(), nullptr);
}

// Packs the model column number into the user data pointer, which lets one cell function serve
// several columns. As that is a plain integer and not allocated memory, no destroy function is
// given.
void column_add(GtkWidget *view, const char *title, GtkTreeCellDataFunc func, int column, bool right) {
  GtkTreeViewColumn *col = gtk_tree_view_column_new();
  gtk_tree_view_column_set_title(col, title);
  GtkCellRenderer *cell = gtk_cell_renderer_text_new();
  if (right) {
    // Two settings are needed: xalign moves the values within the cells, and the column alignment
    // moves the title above them.
    g_object_set(cell, "xalign", 1.0, nullptr);
    gtk_tree_view_column_set_alignment(col, 1.0);
  }
  gtk_tree_view_column_pack_start(col, cell, TRUE);
  gtk_tree_view_column_set_cell_data_func(col, cell, func, GINT_TO_POINTER(column), nullptr);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), col);
}

// ---------------------------------------------------------------- filter and dates

void filter_setdefault(VehicleReportWindow *d) {
  // The order counts: the preferred range is laid over the reset filter, and the date widgets come
  // last because they show what the filter then holds.
  filter_reset(d->filter.get());
  filter_preset_daterange_set(d->filter.get(), PREFS->DateRangeRep, 0);
  rep_date_controls_show_dates(d->dates, d->filter.get());
}

void on_date_changed(GtkWidget *widget, gpointer) {
  VehicleReportWindow *d = repvehicle_window_get(widget);
  if (!d) return;
  // The filter has to take the dates first, since repvehicle_collect reads mindate and maxdate
  // from it and not from the widgets.
  rep_date_controls_dates_apply(d->dates, d->filter.get());
  repvehicle_collect(widget, nullptr);
}

void on_range_changed(GtkWidget *widget, gpointer) {
  VehicleReportWindow *d = repvehicle_window_get(widget);
  // A custom range stands for no dates of its own, so there is nothing to apply here; its dates
  // arrive through on_date_changed.
  if (!d || ui_combo_get_active_id(d->dates.range) == FLT_RANGE_CUSTOM) return;
  rep_date_controls_range_apply(d->dates, d->filter.get());
  repvehicle_collect(widget, nullptr);
}

void on_minor_toggled(GtkWidget *widget, gpointer) {
  VehicleReportWindow *d = repvehicle_window_get(widget);
  if (!d) return;
  // The entries stay as they are, so no new collecting is needed. Computing ends in summary_set,
  // which reads the check button; the columns are then resized because the amounts may have
  // changed in length.
  repvehicle_compute(widget, nullptr);
  gtk_tree_view_columns_autosize(tv(d->lv_report));
}

// The combo-entry lists the categories of the set; the category shown stays.
void category_refill(VehicleReportWindow *d, const std::vector<uint32_t> &set) {
  GtkWidget *entry = ui_cat_comboentry_get_entry(d->pk_category);
  // Emptying and refilling the picker could emit "changed" and run repvehicle_compute on a
  // half-filled list. The caller computes once itself after the refill. The id is 0 until
  // window_connect has run, and then there is no handler to block.
  if (d->h_category) g_signal_handler_block(entry, d->h_category);
  // The key must be read before the picker is cleared, or there would be nothing to put back
  // afterwards.
  const uint32_t key = ui_cat_comboentry_get_key(d->pk_category);
  ui_cat_comboentry_clear(d->pk_category);
  for (uint32_t k : set)
    if (Category *cat = category_get(k)) ui_cat_comboentry_add(d->pk_category, cat);
  ui_cat_comboentry_set_active(d->pk_category, key);
  if (d->h_category) g_signal_handler_unblock(entry, d->h_category);
}

void summary_set(VehicleReportWindow *d) {
  // The check button is copied into the shared setting before any amount is written, because the
  // lambda below reads it from there.
  GLOBALS->minor_display = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_minor));
  const RepVehicleTotals &t = d->totals;
  // Scales a total to 100 distance units. With distance 500, volume 40, fuel 60 and other costs
  // 25, the factor is 0.2 and the first row reads volume 8, fuel 12, other 5 and total 17. A
  // distance of 0 gives the factor 0, so that row shows zeros instead of dividing by zero.
  const double f = t.distance != 0 ? 100.0 / t.distance : 0;
  auto amount = [](GtkWidget *label, double value) {
    jv_label_amount_set(label, value, GLOBALS->curr, GLOBALS->minor_display);
  };
  // A meter reading per 100 distance units has no meaning, so this place stays blank.
  gtk_label_set_text(GTK_LABEL(d->lb_value[0][0]), "");
  gtk_label_set_text(GTK_LABEL(d->lb_value[0][1]), volume_text(t.volume * f).c_str());
  amount(d->lb_value[0][2], t.fuel * f);
  amount(d->lb_value[0][3], t.other * f);
  amount(d->lb_value[0][4], (t.fuel + t.other) * f);
  gtk_label_set_text(GTK_LABEL(d->lb_value[1][0]), distance_text(t.distance).c_str());
  gtk_label_set_text(GTK_LABEL(d->lb_value[1][1]), volume_text(t.volume).c_str());
  amount(d->lb_value[1][2], t.fuel);
  amount(d->lb_value[1][3], t.other);
  amount(d->lb_value[1][4], t.fuel + t.other);
}

// ---------------------------------------------------------------- building

void options_grid_build(VehicleReportWindow *d, GtkWidget *grid) {
  // Counts the next free grid row, so a new line can be put in without renumbering the others. The
  // date controls come last: they start at the row reached here, and the counter is not moved past
  // them.
  int row = 0;
  rep_grid_heading(grid, row++, _("Display"));
  GtkWidget *label = make_label_right(_("_Category:"));
  d->pk_category = ui_cat_comboentry_new(label);
  rep_grid_attach(grid, row++, label, d->pk_category);
  d->cm_minor = rep_grid_check(grid, row++, _("Euro _minor"));
  rep_grid_separator(grid, row++);
  rep_grid_heading(grid, row++, _("Filter"));
  rep_grid_heading(grid, row++, _("Date"));
  d->dates = rep_date_controls_new(grid, row, DATERANGE_CUSTOM_GREYED);
}

void summary_build(VehicleReportWindow *d, GtkWidget *right) {
  GtkWidget *grid = gtk_grid_new();
  gtk_widget_set_hexpand(grid, FALSE);
  gtk_widget_set_halign(grid, GTK_ALIGN_START);
  ui_widget_set_margin_all(grid, 6);
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  const char *heads[] = {_("Meter:"), _("Consumption:"), _("Fuel cost:"), _("Other cost:"), _("Total cost:")};
  for (int c = 0; c < 5; ++c) gtk_grid_attach(GTK_GRID(grid), make_label_right(heads[c]), c + 1, 0, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), make_label_right(PREFS->distance_base.c_str()), 0, 1, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), make_label_right(_("Total")), 0, 2, 1, 1);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 5; ++c) {
      // Row 0 and column 0 of the grid hold the titles, hence the shift by one. For example
      // lb_value[1][2], the total fuel cost, lands in column 3, row 2.
      d->lb_value[r][c] = make_label_xy(nullptr, 1.0f, 0.5f);
      gtk_grid_attach(GTK_GRID(grid), d->lb_value[r][c], c + 1, r + 1, 1, 1);
    }
  ui_box_pack_start(right, grid);
}

void window_connect(VehicleReportWindow *d) {
  g_signal_connect(d->cm_minor, "toggled", G_CALLBACK(on_minor_toggled), nullptr);
  rep_date_controls_connect(d->dates, G_CALLBACK(on_range_changed), G_CALLBACK(on_date_changed), nullptr);
  // This handler's id is kept because category_refill has to block it.
  d->h_category = g_signal_connect(ui_cat_comboentry_get_entry(d->pk_category), "changed",
                                   G_CALLBACK(repvehicle_compute), nullptr);
  g_signal_connect(d->bt_refresh, "clicked", G_CALLBACK(repvehicle_collect), nullptr);
  g_signal_connect(d->bt_export, "clicked", G_CALLBACK(repvehicle_export_csv), nullptr);
}

// Puts the starting values into the widgets before the handlers are connected, so that setting
// them does not collect or compute several times over. The single collect at the end then fills
// the window.
void first_map(VehicleReportWindow *d) {
  filter_setdefault(d);
  ui_cat_comboentry_set_active(d->pk_category, GLOBALS->car_category);
  ui_combo_set_active_id(d->dates.range, PREFS->DateRangeRep);
  // Must be set from the global before the first collect, since summary_set copies the button back
  // into the global and would otherwise overwrite the user's setting.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_minor), GLOBALS->minor_display);
  window_connect(d);
  repvehicle_collect(d->window, nullptr);
}

void release(VehicleReportWindow *d) {
  // The transactions are borrowed, so their pointers are dropped without freeing them, whereas the
  // cost entries belong to this window and are freed.
  d->collection.clear();
  datatable_carcost_list_free(d->entries);
}

void shown(VehicleReportWindow *d) { ui_widget_set_visible(d->cm_minor, PREFS->EuroActive); }

// The toolbar, the summary and the list on the right.
void result_area_build(VehicleReportWindow *d, GtkWidget *right) {
  d->toolbar = gtk_toolbar_new();
  d->bt_refresh = make_toolbar_button(d->toolbar, "jv-view-refresh", _("Refresh"), _("Refresh results"));
  d->bt_export = make_toolbar_button(d->toolbar, "jv-file-export", _("Export"), _("Export as CSV"));
  ui_box_pack_start(right, d->toolbar);
  summary_build(d, right);
  // The list is packed to expand and so takes the spare height, while the toolbar and the summary
  // keep their own.
  d->lv_report = repvehicle_list_new();
  ui_box_pack_start_expand(right, rep_scrolled_new(d->lv_report));
}

// Tells the report frame which preferences member belongs to this window and which functions to
// call as its hooks.
constexpr RepWindowKind<VehicleReportWindow> kKind{&Preferences::Car, shown, first_map, release};

}  // namespace

VehicleReportWindow *repvehicle_window_get(GtkWidget *widget) { return rep_window_get<VehicleReportWindow>(widget); }

GtkWidget *repvehicle_list_new() {
  // The types must follow the order of the LST_CAR_ values. The variadic reads and writes of this
  // model rely on them, so a column added to the enum needs its type at the same place here.
  GtkListStore *store = gtk_list_store_new(NUM_LST_CAR, G_TYPE_UINT, G_TYPE_STRING, G_TYPE_UINT, G_TYPE_DOUBLE,
                                           G_TYPE_DOUBLE, G_TYPE_DOUBLE, G_TYPE_UINT, G_TYPE_DOUBLE, G_TYPE_DOUBLE,
                                           G_TYPE_BOOLEAN);
  GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  // The view holds its own reference, so after this the store lives as long as the view does.
  g_object_unref(store);
  gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(view), static_cast<GtkTreeViewGridLines>(PREFS->GridLines));
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view), FALSE);
  column_add(view, _("Date"), date_cell, LST_CAR_DATE, false);
  column_add(view, _("Meter"), distance_cell, LST_CAR_METER, true);
  column_add(view, _("Fuel"), volume_cell, LST_CAR_VOLUME, true);
  column_add(view, _("Price"), amount_cell, LST_CAR_PRICE, true);
  column_add(view, _("Amount"), amount_cell, LST_CAR_AMOUNT, true);
  column_add(view, _("Dist."), distance_cell, LST_CAR_DISTANCE, true);
  column_add(view, PREFS->distance_base.c_str(), volume_cell, LST_CAR_CONSUMPTION, true);
  column_add(view, PREFS->consumption_unit.c_str(), distpervol_cell, LST_CAR_DISTPERVOL, true);
  // An empty column takes the spare width, which keeps the data columns from being stretched.
  GtkTreeViewColumn *last = gtk_tree_view_column_new();
  gtk_tree_view_column_set_expand(last, TRUE);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), last);
  return view;
}

// Reads the model, not the drawn cells, so a zero is written as 0 or 0.00 where the list shows a
// dash. The caller owns the returned string and must free it.
GString *repvehicle_list_to_csv(GtkWidget *view) {
  GString *s = g_string_new(nullptr);
  g_string_append_printf(s, "%s;%s;%s;%s;%s;%s;%s;%s\n", _("Date"), _("Meter"), _("Fuel"), _("Price"), _("Amount"),
                         _("Dist."), PREFS->distance_base.c_str(), PREFS->consumption_unit.c_str());
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    guint date = 0, meter = 0, distance = 0;
    double volume = 0, price = 0, amount = 0, consumption = 0, dpv = 0;
    gboolean partial = FALSE;
    // Values are stored through these pointers by column type, so a variable's type must match the
    // store: guint for G_TYPE_UINT, gboolean for G_TYPE_BOOLEAN. The -1 ends the list.
    gtk_tree_model_get(model, &iter, LST_CAR_DATE, &date, LST_CAR_METER, &meter, LST_CAR_VOLUME, &volume,
                       LST_CAR_PRICE, &price, LST_CAR_AMOUNT, &amount, LST_CAR_DISTANCE, &distance,
                       LST_CAR_CONSUMPTION, &consumption, LST_CAR_DISTPERVOL, &dpv, LST_CAR_PARTIAL, &partial, -1);
    char datebuf[16] = "";
    jv_date_exchange_text_get(datebuf, sizeof datebuf, date);
    // After the date, a full fill with meter 12000, volume 40, price 1.5, amount 60, distance 500,
    // consumption 8 and 12.5 per volume unit gives "12000;40.00;1.50;60.00;500;8.00;12.50;0".
    g_string_append_printf(s, "%s;%d;%s;%s;%s;%d;%s;%s;%d\n", datebuf, static_cast<int>(meter),
                           csv_number(volume).c_str(), csv_number(price).c_str(), csv_number(amount).c_str(),
                           static_cast<int>(distance), csv_number(consumption).c_str(), csv_number(dpv).c_str(),
                           partial ? 1 : 0);
  }
  return s;
}

void repvehicle_collect(GtkWidget *widget, gpointer) {
  VehicleReportWindow *d = repvehicle_window_get(widget);
  if (!d) return;
  // The old entries are freed first because the same list is filled again below. Transactions of
  // the whole date range are collected whatever the category, so picking another category needs no
  // new read.
  datatable_carcost_list_free(d->entries);
  d->collection = wallet_report_txn_queue_get(d->filter->mindate, d->filter->maxdate);
  std::vector<uint32_t> set;
  repvehicle_entries_collect(d->collection, set, d->entries);
  // Has to come before the computing, which takes its category from the refilled picker.
  category_refill(d, set);
  repvehicle_compute(widget, nullptr);
}

void repvehicle_compute(GtkWidget *widget, gpointer) {
  VehicleReportWindow *d = repvehicle_window_get(widget);
  if (!d) return;
  const uint32_t key = ui_cat_comboentry_get_key(d->pk_category);
  {
    // The inner block ends the life of the refill helper before the summary is written.
    UiListRefill fill(d->lv_report);
    // This call also fills d->totals, which summary_set shows, so the summary has to follow it.
    for (const RepVehicleRow &r : repvehicle_rows_compute(d->entries, key, d->totals)) {
      GtkTreeIter iter;
      // Position -1 appends, so the list keeps the order of the computed rows. The store makes its
      // own copy of the memo text.
      gtk_list_store_insert_with_values(fill.list_store(), &iter, -1, LST_CAR_DATE, r.date, LST_CAR_MEMO,
                                        r.memo.c_str(), LST_CAR_METER, r.meter, LST_CAR_VOLUME, r.volume,
                                        LST_CAR_PRICE, r.price, LST_CAR_AMOUNT, r.amount, LST_CAR_DISTANCE, r.distance,
                                        LST_CAR_CONSUMPTION, r.consumption, LST_CAR_DISTPERVOL, r.dist_per_volume,
                                        LST_CAR_PARTIAL, r.partial ? TRUE : FALSE, -1);
    }
  }
  summary_set(d);
}

void repvehicle_export_csv(GtkWidget *widget, gpointer) {
  VehicleReportWindow *d = repvehicle_window_get(widget);
  if (!d) return;
  std::string filename;
  if (!ui_dialog_filechooser_csv(GTK_WINDOW(d->window), UI_CHOOSER_SAVE, &filename, "jv-vehicle.csv")) return;
  // The text is made from the rows in the list, so the file holds the category and dates currently
  // shown.
  GString *text = repvehicle_list_to_csv(d->lv_report);
  rep_text_write_file(filename.c_str(), text);
  g_string_free(text, TRUE);
}

GtkWidget *repvehicle_window_open() {
  // The lambda just builds the widgets; their values and handlers are added later by first_map.
  return rep_window_new<VehicleReportWindow>(_("Vehicle cost report"), kKind,
                                             [](VehicleReportWindow *d, const RepLayout &layout) {
                                               options_grid_build(d, layout.grid);
                                               result_area_build(d, layout.right);
                                             });
}

void repvehicle_window_new() { repvehicle_window_open(); }
