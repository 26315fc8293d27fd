// The chart widget: its record, its child widgets, its options and the two
// data loaders.
#include <cmath>
#include <new>

#include <glib/gi18n.h>

#include "core/datatable.h"
#include "widgets/gtk-chart-common.h"
#include "widgets/gtk-chart-private.h"

// Runs the chart widget from construction to finalize and turns report data into the items it
// shows. A data setter clears the old state, remembers the model and loads its top level;
// chart_load_total and chart_load_time copy the rows into items and work out min and max, and
// gtk_chart_queue_redraw then lays out and repaints. Both loaders can also read the children of
// one top-level row for a drill-down. They append to items, so these have to be cleared before a
// load.
G_DEFINE_TYPE_WITH_PRIVATE(GtkChart, gtk_chart, GTK_TYPE_BOX)

namespace {

// Column 0 an int key, column 2 the label and the value columns of the given
// type: what gtk_tree_model_get is told to read.
bool model_columns_ok(GtkTreeModel *model, std::initializer_list<std::pair<int, GType>> columns) {
  // gtk_tree_model_get writes through untyped pointers, so a column of another type could fill the
  // caller's variable with data of the wrong size or kind. The index is tested before the type is
  // asked for.
  const int n = gtk_tree_model_get_n_columns(model);
  for (const auto &[column, type] : columns) {
    if (column < 0 || column >= n || gtk_tree_model_get_column_type(model, column) != type) {
      g_warning("chart: model column %d is not of type %s", column, g_type_name(type));
      return false;
    }
  }
  return true;
}

// The first row of the level: the top level (hiding the breadcrumb) or the
// children of top-level row `level`. `parent` receives that row.
bool level_first_row(GtkChartPrivate *p, GtkTreeModel *model, int level, GtkTreeIter *parent, GtkTreeIter *iter) {
  if (level < 0) {
    gtk_widget_hide(p->breadcrumb);
    return gtk_tree_model_get_iter_first(model, iter);
  }
  p->drilled = true;
  g_autoptr(GtkTreePath) path = gtk_tree_path_new_from_indices(level, -1);
  if (!gtk_tree_model_get_iter(model, parent, path)) return false;
  return gtk_tree_model_iter_children(model, iter, parent);
}

// Drops data, titles and hover state; type, currency and the other options stay for the next data.
void clear_all(GtkChartPrivate *p) {
  p->title.clear();
  p->subtitle.clear();
  chart_clear_items(p);
  p->model = nullptr;
  p->geometry.range = 0;
  p->cols.clear();
  p->hover = p->prev_hover = p->tooltip_hover = -1;
  p->hover_col = p->prev_hover_col = -1;
}

void copy_titles(GtkChartPrivate *p, const gchar *title, const gchar *subtitle) {
  if (title) p->title = title;
  if (subtitle) p->subtitle = subtitle;
}

void gtk_chart_finalize(GObject *object) {
  GtkChartPrivate *p = GTK_CHART(object)->priv;
  clear_all(p);
  if (p->font_desc) pango_font_description_free(p->font_desc);
  if (p->surface) cairo_surface_destroy(p->surface);
  // GObject frees the private memory but runs no C++ destructor, so the one matching the placement
  // new in gtk_chart_init is called here, after the raw pointers were released.
  p->~GtkChartPrivate();
  G_OBJECT_CLASS(gtk_chart_parent_class)->finalize(object);
}

void gtk_chart_dispose(GObject *object) { G_OBJECT_CLASS(gtk_chart_parent_class)->dispose(object); }

}  // namespace

static void gtk_chart_class_init(GtkChartClass *klass) {
  GObjectClass *object_class = G_OBJECT_CLASS(klass);
  object_class->dispose = gtk_chart_dispose;
  object_class->finalize = gtk_chart_finalize;
}

static void gtk_chart_init(GtkChart *chart) {
  // GObject only zeroes the private memory; the C++ members need their constructors before
  // anything uses them.
  auto *p = new (gtk_chart_get_instance_private(chart)) GtkChartPrivate();
  chart->priv = p;
  chart_color_scheme_set(&p->scheme, 0);

  GtkWidget *vbox = chart_frame_new(GTK_WIDGET(chart), GTK_ORIENTATION_VERTICAL, 100,
                                    GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK, &p->drawarea, &p->breadcrumb);

  p->adjustment = gtk_adjustment_new(0, 0, 1, 1, 1, 1);
  // The scrollbar takes over the adjustment's floating reference, so finalize has no unref for it.
  p->scrollbar = gtk_scrollbar_new(GTK_ORIENTATION_HORIZONTAL, p->adjustment);
  gtk_style_context_add_class(gtk_widget_get_style_context(p->scrollbar), "bottom");
  gtk_widget_set_no_show_all(p->scrollbar, TRUE);
  gtk_box_pack_end(GTK_BOX(vbox), p->scrollbar, FALSE, FALSE, 0);

  chart_connect_interaction(chart);
}

GtkWidget *gtk_chart_new(gint type) {
  GtkChart *chart = GTK_CHART(g_object_new(GTK_TYPE_CHART, nullptr));
  chart->priv->type = type;
  return GTK_WIDGET(chart);
}

// ---------------------------------------------------------------- items

ChartItem *chart_chartitem_get(GtkChart *chart, uint32_t index) {
  GtkChartPrivate *p = chart->priv;
  // A negative index turns into a huge unsigned one and is refused here too. The returned pointer
  // is valid only until items is cleared or reloaded.
  if (index >= p->items.size()) {
    g_warning(" chartitem out of bound %d of %d", static_cast<int>(index), p->nb_items());
    return nullptr;
  }
  return &p->items[index];
}

// Starting min and max at 0 keeps 0 inside the range that the loaders widen. drill_index is reset
// here and set by the loaders, so clearing comes before a load, not after.
void chart_clear_items(GtkChartPrivate *p) {
  p->items.clear();
  p->col_totals.clear();
  p->drill_index = -1;
  p->min = p->max = p->total = 0;
}

// Loads the children of top-level row level, or the top level itself for -1. Appends to items and
// adds to total, so chart_clear_items has to run first.
void chart_load_total(GtkChartPrivate *p, int level) {
  p->drilled = false;
  p->drill_index = level;
  GtkTreeModel *model = p->model;
  if (!model || !model_columns_ok(model, {{0, G_TYPE_INT},
                                          {2, G_TYPE_STRING},
                                          {p->column1, G_TYPE_DOUBLE},
                                          {p->column2, G_TYPE_DOUBLE}}))
    return;
  GtkTreeIter parent, iter;
  bool valid = level_first_row(p, model, level, &parent, &iter);
  if (p->drilled) {
    g_autofree gchar *label = nullptr;
    double value = 0;
    gtk_tree_model_get(model, &parent, 2, &label, p->column1, &value, -1);
    const std::string amount = chart_amount_text(value, p->kcur, p->minor);
    chart_breadcrumb_set(p->breadcrumb, label, amount.c_str());
    gtk_widget_show(p->breadcrumb);
  }

  p->dual = p->column1 != p->column2;
  for (int row = 0; valid; valid = gtk_tree_model_iter_next(model, &iter), row++) {
    int key = 0;
    g_autofree gchar *label = nullptr;
    double v1 = 0, v2 = 0;
    gtk_tree_model_get(model, &iter, 0, &key, 2, &label, p->column1, &v1, p->column2, &v2, -1);
    // row still counts a skipped total row: with one at position 0 the first item gets row 1, its
    // place in the model.
    if (key == CHART_TOTAL_ROW_KEY) continue;
    if (p->dual || p->absolute) {
      v1 = std::fabs(v1);
      v2 = std::fabs(v2);
    }
    // min starts at 0, so values 20 and 50 give the range 0 to 50, not 20 to 50.
    p->min = std::min(p->min, v1);
    p->max = std::max(p->max, v1);
    if (p->dual) {
      p->min = std::min(p->min, v2);
      p->max = std::max(p->max, v2);
    }
    ChartItem item;
    item.label = label ? label : "";
    item.val1 = v1;
    item.val2 = v2;
    item.n_child = gtk_tree_model_iter_n_children(model, &iter);
    item.row = row;
    p->items.push_back(std::move(item));
    // Magnitudes are summed, so 30 and -10 make a total of 40 and rates of 75 and 25.
    p->total += std::fabs(v1);
  }
  // min is at most 0 and max at least 0, so they are equal only when both are 0: no items, or
  // nothing but zeros. 0 to 100 then gives the scale a height.
  if (p->max == p->min) {
    p->min = 0;
    p->max = 100;
  }
  // All values 0 give 0 % shares, not a division by zero.
  for (ChartItem &item : p->items) item.rate = p->total != 0 ? std::fabs(item.val1 * 100 / p->total) : 0;
}

// Loads stacked intervals: each item gets one cell per column, and min and max span the stacks
// rather than single values. As in chart_load_total, the caller clears the items first.
void chart_load_time(GtkChartPrivate *p, int level) {
  p->drilled = false;
  p->drill_index = level;
  GtkTreeModel *model = p->time_model;
  if (!model || p->nb_cols <= 0 ||
      !model_columns_ok(model, {{0, G_TYPE_INT}, {2, G_TYPE_STRING}, {3, G_TYPE_POINTER}}))
    return;
  GtkTreeIter parent, iter;
  bool valid = level_first_row(p, model, level, &parent, &iter);
  if (p->drilled) {
    g_autofree gchar *label = nullptr;
    gtk_tree_model_get(model, &parent, 2, &label, -1);
    chart_breadcrumb_set(p->breadcrumb, label, nullptr);
    gtk_widget_show(p->breadcrumb);
  }

  const size_t ncols = static_cast<size_t>(p->nb_cols);
  for (int row = 0; valid; valid = gtk_tree_model_iter_next(model, &iter), row++) {
    int key = 0;
    g_autofree gchar *label = nullptr;
    gpointer datarow = nullptr;
    gtk_tree_model_get(model, &iter, 0, &key, 2, &label, 3, &datarow, -1);
    if (key == CHART_TOTAL_ROW_KEY) continue;
    ChartItem item;
    item.label = label ? label : "";
    item.n_child = gtk_tree_model_iter_n_children(model, &iter);
    item.row = row;
    // Every item gets ncols cells, so a row with fewer values, or with no DataRow, reads 0 there
    // and the sums below can index all columns.
    item.cells.assign(ncols, 0.0);
    const auto *dr = static_cast<const DataRow *>(datarow);
    if (dr)
      for (size_t c = 0; c < ncols && c < dr->nbcols; c++)
        item.cells[c] = datatable_row_cell_value_get(dr, static_cast<int>(c));
    p->items.push_back(std::move(item));
  }

  p->col_totals.assign(ncols, 0.0);
  double lo = 0, hi = 0;
  for (size_t c = 0; c < ncols; c++) {
    double positive = 0, negative = 0;
    for (const ChartItem &item : p->items) {
      const double v = item.cells[c];
      // With 30, -10 and 20 in a column the total is 60, while the stack reaches 50 up and 10
      // down; hi and lo keep the furthest reach over all columns.
      p->col_totals[c] += std::fabs(v);
      if (v < 0) negative += v;
      else positive += v;
    }
    lo = std::min(lo, negative);
    hi = std::max(hi, positive);
  }
  if (hi == lo) {
    lo = 0;
    hi = 100;
  }
  p->min = lo;
  p->max = hi;
}

void chart_load_level(GtkChartPrivate *p, int level) {
  if (p->is_stack()) chart_load_time(p, level);
  else chart_load_total(p, level);
}

// ---------------------------------------------------------------- public functions

void gtk_chart_set_datas_none(GtkChart *chart) {
  g_return_if_fail(GTK_IS_CHART (chart));
  clear_all(chart->priv);
  gtk_chart_queue_redraw(chart);
}

void gtk_chart_set_datas_total(GtkChart *chart, GtkTreeModel *model, guint column1, guint column2,
                               const gchar *title, const gchar *subtitle) {
  g_return_if_fail(GTK_IS_CHART (chart));
  GtkChartPrivate *p = chart->priv;
  clear_all(p);
  if (!GTK_IS_TREE_MODEL(model)) return;
  p->model = model;
  p->column1 = static_cast<int32_t>(column1);
  p->column2 = static_cast<int32_t>(column2);
  copy_titles(p, title, subtitle);
  // A total chart has no future columns: a previous time chart's position
  // must not decide where this one starts.
  p->last_past_col = 0;
  chart_load_total(p, -1);
  gtk_chart_queue_redraw(chart);
}

void gtk_chart_set_datas_time(GtkChart *chart, GtkTreeView *treeview, DataTable *table, guint nbrows, guint nbcols,
                              const gchar *title, const gchar *subtitle) {
  g_return_if_fail(GTK_IS_CHART (chart));
  GtkChartPrivate *p = chart->priv;
  clear_all(p);
  // nbrows only decides whether there is anything to load; the rows themselves come from the
  // model.
  if (!table || nbrows == 0 || nbcols == 0 || !GTK_IS_TREE_VIEW(treeview)) return;
  GtkTreeModel *model = gtk_tree_view_get_model(treeview);
  if (!GTK_IS_TREE_MODEL(model)) return;
  p->time_model = model;
  p->nb_cols = static_cast<int32_t>(std::min<guint>(nbcols, G_MAXINT32));
  copy_titles(p, title, subtitle);

  p->cols.resize(static_cast<size_t>(p->nb_cols));
  p->last_past_col = 0;
  for (int n = 0; n < p->nb_cols; n++) {
    ChartColumn &col = p->cols[static_cast<size_t>(n)];
    // Columns past the table's end keep their default entry, so cols stays nb_cols long.
    if (static_cast<uint32_t>(n) >= table->nbcols) continue;
    const DataCol *dc = datatable_col_get(table, n);
    if (!dc) continue;
    col.title = dc->label;
    col.has_datacol = true;
    col.flags = dc->flags;
    col.short_label = dc->short_label;
    col.year_label = dc->year_label;
    // The last flagged column wins. Column 0 is not looked at, so 0 also means that there is no
    // such column.
    if (n >= 1 && (dc->flags & CHART_COL_LAST_PAST)) p->last_past_col = n;
  }
  chart_load_time(p, -1);
  gtk_chart_queue_redraw(chart);
}

void gtk_chart_set_type(GtkChart *chart, gint type) {
  g_return_if_fail(GTK_IS_CHART (chart));
  GtkChartPrivate *p = chart->priv;
  p->type = type;
  p->dual = false;
  p->hover = p->prev_hover = p->tooltip_hover = -1;
  p->hover_col = p->prev_hover_col = -1;
  if (p->is_stack()) {
    // The time model is read again from its top level, so a drill-down ends here; the other types
    // keep the items they have.
    chart_clear_items(p);
    chart_load_time(p, -1);
  }
  gtk_chart_queue_redraw(chart);
}

void gtk_chart_set_color_scheme(GtkChart *chart, gint index) {
  g_return_if_fail(GTK_IS_CHART (chart));
  chart_color_scheme_set(&chart->priv->scheme, static_cast<uint32_t>(index));
}

void gtk_chart_set_minor_prefs(GtkChart *chart, gdouble rate, const gchar *symbol) {
  g_return_if_fail(GTK_IS_CHART (chart));
  chart->priv->minor_rate = rate;
  chart->priv->minor_symbol = symbol ? symbol : "";
}

// Applied while chart_load_total reads the rows, so loaded items keep their signs until the data
// is loaded again; a redraw is not enough.
void gtk_chart_set_absolute(GtkChart *chart, gboolean absolute) {
  g_return_if_fail(GTK_IS_CHART (chart));
  chart->priv->absolute = absolute;
}

void gtk_chart_set_currency(GtkChart *chart, guint32 kcur) {
  g_return_if_fail(GTK_IS_CHART (chart));
  chart->priv->kcur = kcur;
}

void gtk_chart_set_overdrawn(GtkChart *chart, gdouble minimum, gdouble maximum) {
  g_return_if_fail(GTK_IS_CHART (chart));
  chart->priv->overdrawn_min = minimum;
  chart->priv->overdrawn_max = maximum;
}

void gtk_chart_set_showmono(GtkChart *chart, gboolean mono) {
  g_return_if_fail(GTK_IS_CHART (chart));
  chart->priv->show_mono = mono;
}

// Concerns the screen; when printing, chart_texts writes a subtitle either way.
void gtk_chart_set_showsubtitle(GtkChart *chart, gboolean visible) {
  g_return_if_fail(GTK_IS_CHART (chart));
  chart->priv->show_subtitle = visible;
}

void gtk_chart_set_smallfont(GtkChart *chart, gboolean small) {
  g_return_if_fail(GTK_IS_CHART (chart));
  chart->priv->smallfont = small;
}

void gtk_chart_set_barw(GtkChart *chart, gdouble barw) {
  g_return_if_fail(GTK_IS_CHART (chart));
  GtkChartPrivate *p = chart->priv;
  // 12.7 gives 12; 41.5 and NaN fail the test and give 0.
  p->barw = (barw >= 8 && barw <= 41) ? static_cast<int32_t>(barw) : 0;
  if (p->type != CHART_TYPE_PIE) gtk_chart_queue_redraw(chart);
}

// legend_texts returns early for a hidden legend, so showextracol adds no text on its own.
void gtk_chart_show_legend(GtkChart *chart, gboolean visible, gboolean showextracol) {
  g_return_if_fail(GTK_IS_CHART (chart));
  chart->priv->show_legend = visible;
  chart->priv->show_legend_values = showextracol;
}

void gtk_chart_show_overdrawn(GtkChart *chart, gboolean visible) {
  g_return_if_fail(GTK_IS_CHART (chart));
  chart->priv->show_overdrawn = visible;
}

void gtk_chart_show_average(GtkChart *chart, gdouble value, gboolean visible) {
  g_return_if_fail(GTK_IS_CHART (chart));
  chart->priv->average = value;
  chart->priv->show_average = visible;
}

// Covers the year labels as well as the axis labels.
void gtk_chart_show_xval(GtkChart *chart, gboolean visible) {
  g_return_if_fail(GTK_IS_CHART (chart));
  chart->priv->show_xval = visible;
}

void gtk_chart_show_minor(GtkChart *chart, gboolean minor) {
  g_return_if_fail(GTK_IS_CHART (chart));
  chart->priv->minor = minor;
}

void gtk_chart_queue_redraw(GtkChart *chart) {
  if (!GTK_IS_CHART(chart)) return;
  GtkChartPrivate *p = chart->priv;
  // Loaded data stays in place while the drawing area is unrealized, so a call after that shows it
  // without another load.
  if (!gtk_widget_get_realized(p->drawarea)) return;
  chart_relayout(chart);
  chart_draw_static(chart);
  gtk_widget_queue_draw(p->drawarea);
}
