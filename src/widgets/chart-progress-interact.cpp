// The progress chart's scrolling by rows, pointer interaction, drill-down
// and printing over several pages.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include <pango/pangocairo.h>

#include "core/gown.h"
#include "widgets/chart-progress-private.h"
#include "widgets/gtk-chart-common.h"

namespace {

constexpr double GOLDEN = 1.61803399;

// Bar height follows the font: 10 points give 16 * 1.618 = 25.9, from which progress_layout
// derives a row height of 30.
double bar_height(double font_points) { return (font_points + 6) * GOLDEN; }

// index counts items, so the first visible one is subtracted to get the row on screen. Repainting
// one row is enough, because on_draw copies the finished surface and adds the highlight.
void invalidate_row(ChartProgressPrivate *p, int index) {
  const ProgressGeometry &g = p->geometry;
  gtk_widget_queue_draw_area(p->drawarea, static_cast<int>(g.area_x),
                             static_cast<int>((index - g.first) * g.row_h + g.rows_top()),
                             static_cast<int>(g.area_right), static_cast<int>(g.row_h));
}

// progress_load appends, so the old items have to go first. The hover indexes pointed into the old
// list and are dropped before the redraw.
void show_level(ChartProgress *chart, int level) {
  ChartProgressPrivate *p = chart->priv;
  progress_clear_items(p);
  progress_load(p, level);
  p->hover = p->prev_hover = -1;
  progress_redraw(chart);
}

// The order matters: the layout needs the surface, the font and the bar height, and the painting
// needs the theme colours, so all are renewed before progress_relayout and progress_draw_static.
gboolean on_configure(GtkWidget *widget, GdkEventConfigure *, gpointer data) {
  ChartProgress *chart = GTK_CHARTPROGRESS(data);
  ChartProgressPrivate *p = chart->priv;
  chart_surface_renew(widget, &p->surface);
  chart_color_theme_refresh(gtk_widget_get_style_context(widget));
  chart_style_font_read(widget, &p->font_desc, false);
  if (p->font_desc)
    p->geometry.bar_h = bar_height(pango_font_description_get_size(p->font_desc) / PANGO_SCALE);
  if (gtk_widget_get_realized(widget)) {
    progress_relayout(chart);
    progress_draw_static(chart);
  }
  return TRUE;
}

void on_style_updated(GtkWidget *widget, gpointer data) {
  if (gtk_widget_get_realized(widget)) progress_draw_static(GTK_CHARTPROGRESS(data));
}

// Copies the prepared surface and lays the hover highlight on top. As the highlight is not painted
// into the surface, moving the pointer needs no new drawing of rows or texts.
gboolean on_draw(GtkWidget *widget, cairo_t *cr, gpointer data) {
  ChartProgressPrivate *p = GTK_CHARTPROGRESS(data)->priv;
  if (!gtk_widget_get_realized(widget) || !p->surface) return FALSE;
  cairo_set_source_surface(cr, p->surface, 0, 0);
  cairo_paint(cr);
  if (p->hover != -1) {
    // 15 % white over the hovered bar: its colour's highlight form.
    const ProgressGeometry &g = p->geometry;
    cairo_rectangle(cr, g.area_x, g.area_y, g.area_w, g.area_h);
    cairo_clip(cr);
    cairo_rectangle(cr, g.bar_x(), (p->hover - g.first) * g.row_h + 3 + g.rows_top(), g.bar_w, g.bar_h);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.15);
    cairo_fill(cr);
  }
  return FALSE;
}

void on_value_changed(GtkAdjustment *, gpointer data) {
  ChartProgress *chart = GTK_CHARTPROGRESS(data);
  progress_draw_static(chart);
  gtk_widget_queue_draw(chart->priv->drawarea);
}

gboolean on_scroll(GtkWidget *, GdkEventScroll *event, gpointer data) {
  ChartProgress *chart = GTK_CHARTPROGRESS(data);
  GtkAdjustment *adj = chart->priv->adjustment;
  const double v = gtk_adjustment_get_value(adj);
  const double upper = gtk_adjustment_get_upper(adj);
  const double page = gtk_adjustment_get_page_size(adj);
  // The adjustment counts rows, so one step is one row. Downwards the last start is upper - page:
  // 30 rows with 12 visible stop at 18. Upwards GtkAdjustment itself holds the value at its lower
  // bound.
  if (event->direction == GDK_SCROLL_UP) gtk_adjustment_set_value(adj, v - 1);
  else if (event->direction == GDK_SCROLL_DOWN) gtk_adjustment_set_value(adj, std::max(0.0, std::min(v + 1, upper - page)));
  progress_draw_static(chart);
  return TRUE;
}

gboolean on_motion(GtkWidget *widget, GdkEventMotion *event, gpointer data) {
  ChartProgress *chart = GTK_CHARTPROGRESS(data);
  ChartProgressPrivate *p = chart->priv;
  if (!p->surface || p->items.empty()) return FALSE;
  p->hover = progress_hit_test(chart, static_cast<int>(event->x), static_cast<int>(event->y));
  // Drilling goes one level deep, and only rows with at least two children open; on_button_press
  // applies the same test.
  const bool drillable = p->hover >= 0 && !p->drilled && p->items[static_cast<size_t>(p->hover)].n_child >= 2;
  chart_cursor_set(widget, drillable);
  // Both the row left and the row entered need repainting, one to lose the highlight and the other
  // to gain it; motion within a row queues nothing.
  if (p->hover != p->prev_hover) {
    if (p->prev_hover != -1) invalidate_row(p, p->prev_hover);
    if (p->hover != -1) invalidate_row(p, p->hover);
  }
  p->prev_hover = p->hover;
  return TRUE;
}

gboolean on_button_press(GtkWidget *, GdkEventButton *event, gpointer data) {
  ChartProgress *chart = GTK_CHARTPROGRESS(data);
  ChartProgressPrivate *p = chart->priv;
  if (!p->surface) return FALSE;
  // GTK reports a double click with an additional GDK_2BUTTON_PRESS event, which this test
  // ignores.
  if (event->type != GDK_BUTTON_PRESS || event->button != 1) return TRUE;
  if (p->hover < 0 || p->hover >= p->nb_items() || p->drilled) return TRUE;
  const ProgressItem &item = p->items[static_cast<size_t>(p->hover)];
  // item.row is the index in the model, which differs from hover when rows were skipped on
  // loading. item refers into the vector that show_level clears, so it must not be used after the
  // call.
  if (item.n_child >= 2) show_level(chart, item.row);
  return TRUE;
}

gboolean on_activate_link(GtkLabel *, gchar *, gpointer data) {
  show_level(GTK_CHARTPROGRESS(data), -1);
  // TRUE keeps GtkLabel from trying to open the link itself.
  return TRUE;
}

// ---------------------------------------------------------------- printing

struct ProgressPrintRecord {
  ChartProgress *chart;
  // The page has a geometry of its own, so printing leaves the one on screen alone. The signal
  // handlers hold the record's address, so it must live until the operation ends.
  ProgressGeometry geometry;
  int pages = 1;
};

void on_begin_print(GtkPrintOperation *operation, GtkPrintContext *context, gpointer data) {
  auto *record = static_cast<ProgressPrintRecord *>(data);
  ProgressGeometry &g = record->geometry;
  // Set before progress_layout, which then reserves room for the subtitle, leaves the breadcrumb's
  // margin alone and measures the texts afresh for the page.
  g.printing = 1;
  g.area_x = g.area_y = 0;
  g.area_w = gtk_print_context_get_width(context);
  g.area_h = gtk_print_context_get_height(context);
  g.area_right = g.area_w;
  g.area_bottom = g.area_h;
  JvObjectPtr<PangoContext> pango(gtk_print_context_create_pango_context(context));
  const PangoFontDescription *font = pango_context_get_font_description(pango.get());
  const int size = font ? pango_font_description_get_size(font) / PANGO_SCALE : 0;
  g.bar_h = bar_height(size > 0 ? size : 10);
  progress_layout(gtk_print_context_get_cairo_context(context), record->chart, &g);
  const int items = record->chart->priv->nb_items();
  record->pages = progress_page_count(items, g.visible);
  const double per_page = g.visible > 0 ? static_cast<double>(items) / g.visible : 0;
  std::printf(" nb pages: %d, nbitems %d / visi %d = %.2f\n", record->pages, items, g.visible, per_page);
  gtk_print_operation_set_n_pages(operation, record->pages);
}

void on_draw_page(GtkPrintOperation *, GtkPrintContext *context, gint page, gpointer data) {
  auto *record = static_cast<ProgressPrintRecord *>(data);
  cairo_t *cr = gtk_print_context_get_cairo_context(context);
  cairo_set_line_width(cr, 1);
  // Pages count from 0: with 12 rows each, page 2 starts at item 24. progress_paint stops at the
  // last item, so the last page may be shorter.
  record->geometry.first = page * record->geometry.visible;
  std::printf(" draw page %d, with first=%d\n", page, record->geometry.first);
  progress_paint(cr, record->chart, record->geometry);
}

}  // namespace

int progress_page_count(int nb_items, int visible) {
  // Without rows, or without room for one, one page with the headings.
  if (nb_items <= 0 || visible <= 0) return 1;
  // Rounds up: 25 items at 12 a page give 36 / 12 = 3 pages, 24 items give 35 / 12 = 2.
  return (nb_items + visible - 1) / visible;
}

int progress_hit_test(ChartProgress *chart, int x, int y) {
  ChartProgressPrivate *p = chart->priv;
  const ProgressGeometry &g = p->geometry;
  const double t0 = g.rows_top();
  const int rh = static_cast<int>(g.row_h);
  // Rejecting y < t0 matters because truncation would otherwise turn a point just above the rows
  // into row 0.
  if (rh <= 0 || y > g.area_bottom || y < t0 || x < g.area_x || x > g.area_right) return -1;
  const int first = std::max(0, static_cast<int>(gtk_adjustment_get_value(p->adjustment)));
  // With rows starting at 60 and 30 high, y = 130 gives 70 / 30 = row 2; if item 5 is the first
  // shown, that is item 7.
  const int row = static_cast<int>(y - t0) / rh;
  const int index = first + row;
  return row < g.visible && index < p->nb_items() ? index : -1;
}

void ui_chart_progress_scrollbar_setvalues(ChartProgress *chart) {
  g_return_if_fail(GTK_IS_CHARTPROGRESS (chart));
  ChartProgressPrivate *p = chart->priv;
  GtkAdjustment *adj = p->adjustment;
  g_return_if_fail(GTK_IS_ADJUSTMENT (adj));
  const int n = p->nb_items();
  const int visible = p->geometry.visible;
  double value = gtk_adjustment_get_value(adj);
  // Keeps the last screenful full: with 20 items, 12 visible and a value of 15 there would be
  // blank rows, so the value becomes 8. A negative result is raised to 0 below.
  if (n < value + visible) value = n - visible;
  gtk_adjustment_configure(adj, std::max(0.0, value), 0, n, 1, visible, visible);
}

void progress_connect_interaction(ChartProgress *chart) {
  ChartProgressPrivate *p = chart->priv;
  g_signal_connect(p->drawarea, "configure-event", G_CALLBACK(on_configure), chart);
  g_signal_connect(p->drawarea, "draw", G_CALLBACK(on_draw), chart);
  g_signal_connect(p->drawarea, "style-updated", G_CALLBACK(on_style_updated), chart);
  g_signal_connect(p->drawarea, "scroll-event", G_CALLBACK(on_scroll), chart);
  g_signal_connect(p->drawarea, "motion-notify-event", G_CALLBACK(on_motion), chart);
  g_signal_connect(p->drawarea, "button-press-event", G_CALLBACK(on_button_press), chart);
  g_signal_connect(p->breadcrumb, "activate-link", G_CALLBACK(on_activate_link), chart);
  // The id is kept so that progress_relayout can block this handler while it resets the scroll
  // position.
  p->value_changed_id = g_signal_connect(p->adjustment, "value-changed", G_CALLBACK(on_value_changed), chart);
}

void gtk_chart_progress_print(ChartProgress *chart, GtkWindow *parent, const gchar *dirname, const gchar *filename) {
  g_return_if_fail(GTK_IS_CHARTPROGRESS (chart));
  std::fputs("\n[chartprogress] print\n", stdout);
  ProgressPrintRecord record{chart, ProgressGeometry{}};
  // The page setup and the settings agree, so the rows are laid out for the
  // page they land on.
  g_autoptr(GtkPrintOperation) operation =
      chart_print_operation_new(GTK_PAGE_ORIENTATION_LANDSCAPE, dirname, filename);
  g_signal_connect(operation, "begin-print", G_CALLBACK(on_begin_print), &record);
  g_signal_connect(operation, "draw-page", G_CALLBACK(on_draw_page), &record);
  chart_print_operation_run(operation, parent);
}
