/*
 * Builds a GTK tree view over its own list store of time slices, draws it through cell data
 * functions and writes its rows out as text. The kind and the currency are kept as object data on
 * the view, where the drawing, fitting and text code look up what they need. The view runs in
 * fixed-height mode, so widths and row height come from a pass over the rows. A caller fills the
 * store and then asks for a fit; before the view is realized that request does nothing, and the
 * realize handler does the fitting.
 */
#include "reports/rep-timeslice.h"

#include <glib/gi18n.h>

#include <algorithm>

#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/records.h"
#include "widgets/ui-list-fit.h"

namespace {

constexpr const char *kType = "type_data";
constexpr const char *kCurrency = "kcur_data";

bool warn_row(GtkTreeModel *model, GtkTreeIter *iter) {
  int flags = 0;
  gtk_tree_model_get(model, iter, LST_TIMESLICE_FLAGS, &flags, -1);
  return (flags & LST_TIMESLICE_FLAG_WARN) != 0;
}

// Null means no custom colour, and callers then keep their usual one. The pointer belongs to PREFS
// and must not be freed.
const char *warn_color() {
  return PREFS->CustomColors && !PREFS->ColorWarn.empty() ? PREFS->ColorWarn.c_str() : nullptr;
}

// One renderer draws every row of a column, so a row without a colour must switch the property
// off; otherwise it would keep the colour of the row drawn before.
void foreground_set(GtkCellRenderer *cell, const char *color) {
  if (color)
    g_object_set(cell, "foreground", color, nullptr);
  else
    g_object_set(cell, "foreground-set", FALSE, nullptr);
}

void label_cell(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter, gpointer) {
  g_autofree gchar *label = nullptr;
  gtk_tree_model_get(model, iter, LST_TIMESLICE_LABEL, &label, -1);
  const bool warn = warn_row(model, iter);
  g_object_set(cell, "text", label, "weight", warn ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL, nullptr);
  foreground_set(cell, warn ? warn_color() : nullptr);
}

uint32_t view_currency(GtkWidget *view) {
  return view ? static_cast<uint32_t>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), kCurrency))) : 0;
}

// The text of an amount cell: empty for a zero expense or income.
void amount_text(char *buf, size_t size, int col, double amount, uint32_t kcur) {
  if (col != LST_TIMESLICE_TOTAL && jv_amount_compare(amount, 0) == 0)
    buf[0] = '\0';
  else
    jv_amount_format(buf, size, amount, kcur, GLOBALS->minor_display);
}

void amount_cell(GtkTreeViewColumn *column, GtkCellRenderer *cell, GtkTreeModel *model, GtkTreeIter *iter,
                 gpointer data) {
  const int col = GPOINTER_TO_INT(data);
  double amount = 0;
  gtk_tree_model_get(model, iter, col, &amount, -1);
  char buf[JV_AMOUNT_BUFSIZE];
  amount_text(buf, sizeof buf, col, amount, view_currency(gtk_tree_view_column_get_tree_view(column)));
  g_object_set(cell, "text", buf, nullptr);
  // An empty cell paints no text, so a colour left from an earlier row can stay.
  if (!buf[0]) return;
  const char *color = jv_amount_color_get(amount);
  if (warn_row(model, iter) && warn_color()) color = warn_color();
  foreground_set(cell, color);
}

GtkTreeViewColumn *column_new(const char *title, GtkTreeCellDataFunc func, gpointer data, float xalign) {
  GtkTreeViewColumn *column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_title(column, title);
  GtkCellRenderer *cell = gtk_cell_renderer_text_new();
  g_object_set(cell, "xalign", xalign, nullptr);
  gtk_tree_view_column_pack_start(column, cell, TRUE);
  gtk_tree_view_column_set_cell_data_func(column, cell, func, data, nullptr);
  gtk_tree_view_column_set_alignment(column, xalign);
  gtk_tree_view_column_set_resizable(column, TRUE);
  // Fixed-height mode requires fixed sizing on every column of the view.
  gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
  return column;
}

// In step with the amounts array in columns_fit: entry i belongs to view column i + 1, because
// column 0 holds the label.
constexpr int kAmountCols[] = {LST_TIMESLICE_EXPENSE, LST_TIMESLICE_INCOME, LST_TIMESLICE_TOTAL};

// Gives the four columns fixed widths that hold their header and the widest
// text of their cells, and their cells the height of one line, so that the
// view (in fixed-height mode) never measures its rows itself.
void columns_fit(GtkTreeView *tv) {
  GtkWidget *widget = GTK_WIDGET(tv);
  const int pad = ui_treeview_cell_pad(tv);
  GtkTreeViewColumn *columns[4];
  int widths[4];
  for (int i = 0; i < 4; ++i) {
    columns[i] = gtk_tree_view_get_column(tv, i);
    widths[i] = ui_column_header_width(columns[i]);
  }
  UiTextWidths texts(widget);
  const uint32_t kcur = view_currency(widget);
  GtkTreeModel *model = gtk_tree_view_get_model(tv);
  GtkTreeIter iter;
  for (gboolean ok = model && gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    g_autofree gchar *label = nullptr;
    double amounts[3] = {};
    gtk_tree_model_get(model, &iter, LST_TIMESLICE_LABEL, &label, LST_TIMESLICE_EXPENSE, &amounts[0],
                       LST_TIMESLICE_INCOME, &amounts[1], LST_TIMESLICE_TOTAL, &amounts[2], -1);
    // Labels of warning rows are drawn bold, so they are measured bold; otherwise the column could
    // come out too narrow for them.
    widths[0] = std::max(widths[0], texts.width(label, warn_row(model, &iter), false) + pad);
    for (int i = 0; i < 3; ++i) {
      char buf[JV_AMOUNT_BUFSIZE];
      // Uses the same function as amount_cell, so the text measured is the text drawn, blank zeros
      // included.
      amount_text(buf, sizeof buf, kAmountCols[i], amounts[i], kcur);
      widths[i + 1] = std::max(widths[i + 1], texts.width(buf, false, false) + pad);
    }
  }
  const int height = texts.height();
  for (int i = 0; i < 4; ++i) {
    // The column gets the full width and the renderer that width less the padding: with a header
    // of 60 pixels, a widest text of 72 and a padding of 8, the column gets 80 and the cell 72.
    // The floor of 1 keeps both sizes positive.
    gtk_tree_view_column_set_fixed_width(columns[i], std::max(1, widths[i]));
    if (GtkCellRenderer *cell = ui_column_first_cell(columns[i]))
      gtk_cell_renderer_set_fixed_size(cell, std::max(1, widths[i] - pad), height);
  }
}

void columns_fit_realized(GtkWidget *view) {
  if (gtk_widget_get_realized(view)) columns_fit(GTK_TREE_VIEW(view));
}

const char *third_title(int kind) { return kind == LST_TIMESLICE_KIND_BALANCE ? _("Balance") : _("Total"); }

}  // namespace

GtkWidget *list_report_timeslice_view_new(int kind) {
  GtkListStore *store = gtk_list_store_new(NUM_LST_TIMESLICE, G_TYPE_INT, G_TYPE_INT, G_TYPE_STRING, G_TYPE_DOUBLE,
                                           G_TYPE_DOUBLE, G_TYPE_DOUBLE, G_TYPE_INT);
  GtkWidget *view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  g_object_unref(store);
  GtkTreeView *tv = GTK_TREE_VIEW(view);
  gtk_tree_view_set_grid_lines(tv, static_cast<GtkTreeViewGridLines>(PREFS->GridLines));
  gtk_tree_view_set_enable_search(tv, FALSE);

  gtk_tree_view_append_column(tv, column_new(_("Date"), label_cell, nullptr, 0.0f));
  gtk_tree_view_append_column(tv, column_new(_("Expense"), amount_cell, GINT_TO_POINTER(LST_TIMESLICE_EXPENSE), 1.0f));
  gtk_tree_view_append_column(tv, column_new(_("Income"), amount_cell, GINT_TO_POINTER(LST_TIMESLICE_INCOME), 1.0f));
  gtk_tree_view_append_column(tv, column_new(third_title(kind), amount_cell, GINT_TO_POINTER(LST_TIMESLICE_TOTAL), 1.0f));
  // An empty column that takes up the spare width, so the four fitted ones are not stretched.
  GtkTreeViewColumn *last = gtk_tree_view_column_new();
  gtk_tree_view_column_set_expand(last, TRUE);
  gtk_tree_view_column_set_sizing(last, GTK_TREE_VIEW_COLUMN_FIXED);
  gtk_tree_view_append_column(tv, last);
  // A balance by day has thousands of rows: they have one height, and the
  // columns are fitted to the rows once the view has its style and after
  // each fill.
  gtk_tree_view_set_fixed_height_mode(tv, TRUE);
  // Connected after the default handler, so the widget already counts as realized when
  // columns_fit_realized tests it.
  g_signal_connect_after(view, "realize", G_CALLBACK(+[](GtkWidget *w, gpointer) { columns_fit_realized(w); }),
                         nullptr);
  g_signal_connect_after(view, "style-updated", G_CALLBACK(+[](GtkWidget *w, gpointer) { columns_fit_realized(w); }),
                         nullptr);
  ui_column_headers_keep_fitted(tv, columns_fit_realized);

  g_object_set_data(G_OBJECT(view), kType, GINT_TO_POINTER(kind));
  g_object_set_data(G_OBJECT(view), kCurrency, GINT_TO_POINTER(0));
  return view;
}

// Needed after a fill, as nothing here watches the store. It measures every row, so call it once
// at the end and not per inserted row.
void list_report_timeslice_columns_fit(GtkWidget *view) {
  g_return_if_fail(GTK_IS_TREE_VIEW(view));
  columns_fit_realized(view);
}

// Only stores the key: it neither redraws nor refits. Set it before fitting, since the currency
// can change the length of the amounts.
void list_report_timeslice_set_currency(GtkWidget *view, uint32_t kcur) {
  g_return_if_fail(GTK_IS_TREE_VIEW(view));
  g_object_set_data(G_OBJECT(view), kCurrency, GINT_TO_POINTER(static_cast<int>(kcur)));
}

GString *list_report_timeslice_to_text(int mode, GtkWidget *view, const char *title) {
  GString *text = g_string_new(nullptr);
  // A wrong widget gives an empty string and not null, so the caller still has a text to free.
  g_return_val_if_fail(GTK_IS_TREE_VIEW(view), text);
  const char sep = mode == 3 ? ';' : '\t';
  const int kind = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), kType));
  g_string_append_printf(text, "%s%c%s%c%s%c%s\n", title ? title : _("Time slice"), sep, _("Expense"), sep,
                         _("Income"), sep, third_title(kind));
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    g_autofree gchar *label = nullptr;
    double amounts[3] = {};
    gtk_tree_model_get(model, &iter, LST_TIMESLICE_LABEL, &label, LST_TIMESLICE_EXPENSE, &amounts[0],
                       LST_TIMESLICE_INCOME, &amounts[1], LST_TIMESLICE_TOTAL, &amounts[2], -1);
    g_string_append(text, label ? label : "");
    for (double a : amounts) {
      g_string_append_c(text, sep);
      // Zero expenses and incomes go through the formatter here, while the cells show them blank.
      jv_amount_gstring_append(text, mode, a);
    }
    g_string_append_c(text, '\n');
  }
  return text;
}
