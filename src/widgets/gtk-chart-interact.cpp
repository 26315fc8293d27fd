// Chart scrolling, pointer interaction (hover, tooltip, drill-down and the
// breadcrumb back to the top level) and printing.
#include <algorithm>
#include <cmath>

#include "core/gown.h"
#include "widgets/gtk-chart-common.h"
#include "widgets/gtk-chart-private.h"

namespace {

// Inner radius of the donut as a share of the outer one: with a diameter of 200 the ring that
// hit_donut accepts runs from 61.8 to 100 pixels.
constexpr double GOLDEN = 0.61803399;

// The left and top limits are the graph's, the right and bottom ones the whole drawing
// rectangle's, so a point over a side legend passes here and column_at has to reject it by the
// visible count.
bool in_graph_bounds(const ChartGeometry &g, int x, int y) {
  return x <= g.rect_x + g.rect_w && x >= g.graph_x && y >= g.graph_y && y <= g.rect_y + g.rect_h;
}

// The column or item under x among those drawn; -1 for none.
int column_at(const ChartGeometry &g, int first, int n, int x) {
  // The block width is 0 after a layout without items, and the division below needs it positive.
  if (g.blk_w <= 0) return -1;
  // With graph_x 60, blk_w 50 and first 3, x = 175 gives 115 / 50, truncated to 2, so index 5.
  // Callers check x >= graph_x first, since truncation would also turn a small negative offset
  // into 0.
  const int index = first + static_cast<int>(static_cast<int>(x - g.graph_x) / g.blk_w);
  return index < n && index < first + g.visible ? index : -1;
}

// The index must be valid, as the lookup is unchecked; the hit functions take it from a loop over
// the items or compare it with nb_items() first.
void hover_item(GtkChartPrivate *p, int index) {
  p->hover = index;
  // Only top-level rows can be drilled into.
  p->drillable = !p->drilled && p->items[static_cast<size_t>(index)].n_child > 0;
}

// Replays the stacking of one column: the items are walked in order and each non-zero cell moves a
// running edge by its height until y falls inside a segment. hover_col is set as soon as the
// column is known, so it can be valid while hover is still -1.
void hit_stack(GtkChartPrivate *p, const ChartGeometry &g, int first, int x, int y) {
  if (!in_graph_bounds(g, x, y)) return;
  const int c = column_at(g, first, p->nb_cols, x);
  if (c < 0) return;
  p->hover_col = c;
  const size_t cc = static_cast<size_t>(c);
  const double col_total = cc < p->col_totals.size() ? p->col_totals[cc] : 0;
  double top = std::floor(g.oy) + 0.5;
  double bottom = top + 1;
  for (int j = 0; j < p->nb_items(); j++) {
    const ChartItem &item = p->items[static_cast<size_t>(j)];
    const double v = cc < item.cells.size() ? item.cells[cc] : 0;
    if (v == 0) continue;
    double h;
    // A 100% stack piles absolute values upwards: with graph_h 300 and a column total of 200, a
    // cell of -50 takes 75 pixels. In a plain stack h keeps the sign of v, so with range 600 a
    // cell of -100 gives h = -50.
    if (p->type == CHART_TYPE_STACK100) h = g.graph_h * (col_total > 0 ? std::fabs(v) / col_total : 0);
    else h = g.graph_h * v / g.range;
    if (v > 0 || p->type == CHART_TYPE_STACK100) {
      if (top - h < y && y < top) return hover_item(p, j);
      top -= h;
    } else {
      // h is negative here, so bottom - h lies further down the screen and the pile of negative
      // cells grows away from the zero line.
      if (bottom < y && y < bottom - h) return hover_item(p, j);
      bottom -= h;
    }
  }
}

// Turns the pointer into a distance and an angle from the centre, then adds up the items' shares
// of 360 degrees until the sum passes the angle. A zero total is refused because the shares divide
// by it.
void hit_donut(GtkChartPrivate *p, const ChartGeometry &g, int x, int y) {
  if (p->total == 0) return;
  const int dx = static_cast<int>(x - g.ox);
  const int dy = static_cast<int>(y - g.oy);
  const double d = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  const int r = g.diameter / 2;
  // The test for d <= 0 also protects the division by d below, which matters when the diameter is
  // 0.
  if (d <= 0 || d < r * GOLDEN || d > r) return;
  double a = std::acos(dx / d) * 180 / G_PI;
  // acos covers 0 to 180 degrees only, so points level with or above the centre are mirrored;
  // adding 90 then makes the angle run clockwise from the top. A pointer exactly to the right goes
  // 0, 360, 450, 90; with shares of 30% and 70% the first sum is 108, so the first item is hit.
  if (dy <= 0) a = 360 - a;
  a += 90;
  if (a > 360) a -= 360;
  double sum = 0;
  for (int i = 0; i < p->nb_items(); i++) {
    sum += std::fabs(p->items[static_cast<size_t>(i)].val1 / p->total) * 360;
    if (sum > a) return hover_item(p, i);
  }
}

void hit_legend(GtkChartPrivate *p, const ChartGeometry &g, int x, int y) {
  if (x < g.legend_x || x > g.legend_x + g.legend_w || y < g.legend_y || y > g.legend_y + g.legend_h) return;
  // The pitch must match the one in chart_legend_lines: a line height of 16 gives 20, so a pointer
  // 45 pixels below the legend's top is on item 2.
  const int pitch = static_cast<int>(std::floor(g.legend_font_h * 1.25));
  if (pitch <= 0) return;
  const int i = static_cast<int>((y - g.legend_y) / pitch);
  if (i < p->nb_items()) hover_item(p, i);
}

// Queues a repaint of one block, with 6 more pixels above and below the graph. The index counts
// from the first item of the chart, hence the subtraction of `first`; -1 stands for no block.
void invalidate_block(GtkChartPrivate *p, int index, int first) {
  if (index < 0) return;
  const ChartGeometry &g = p->geometry;
  gtk_widget_queue_draw_area(p->drawarea, static_cast<int>(g.graph_x + (index - first) * g.blk_w),
                             static_cast<int>(g.graph_y - 6), static_cast<int>(g.blk_w),
                             static_cast<int>(g.graph_h + 12));
}

// Must follow every change of level, because the stored indexes refer to the items that were just
// replaced.
void reset_hover(GtkChartPrivate *p) {
  p->hover = p->prev_hover = p->tooltip_hover = -1;
  p->hover_col = p->prev_hover_col = -1;
  p->drillable = false;
}

// ---------------------------------------------------------------- signal handlers

gboolean on_configure(GtkWidget *widget, GdkEventConfigure *, gpointer data) {
  GtkChart *chart = GTK_CHART(data);
  GtkChartPrivate *p = chart->priv;
  // The surface comes first: chart_relayout returns early without one and measures its texts on
  // it. The font has to be read before the layout for the same reason.
  chart_surface_renew(widget, &p->surface);
  if (!p->font_desc) chart_style_read(chart);
  if (gtk_widget_get_realized(widget)) {
    chart_relayout(chart);
    chart_draw_static(chart);
  }
  return TRUE;
}

void on_style_updated(GtkWidget *widget, gpointer data) {
  GtkChart *chart = GTK_CHART(data);
  chart_style_read(chart);
  // on_draw copies the surface as it stands, so the static layer is redrawn with the new style
  // before the repaint is queued.
  chart_draw_static(chart);
  gtk_widget_queue_draw(widget);
}

void on_state_flags_changed(GtkWidget *widget, GtkStateFlags, gpointer data) { on_style_updated(widget, data); }

gboolean on_draw(GtkWidget *widget, cairo_t *cr, gpointer data) {
  GtkChart *chart = GTK_CHART(data);
  GtkChartPrivate *p = chart->priv;
  if (!gtk_widget_get_realized(widget) || !p->surface) return FALSE;
  // The static layer is copied from the surface and the data layer is drawn over it on each
  // repaint, so a change of hover needs no new static layer.
  cairo_set_source_surface(cr, p->surface, 0, 0);
  cairo_paint(cr);
  if (!p->items.empty()) chart_draw_data(cr, chart, p->geometry, chart_first_visible(chart));
  return TRUE;
}

void on_value_changed(GtkAdjustment *, gpointer data) {
  GtkChart *chart = GTK_CHART(data);
  chart_draw_static(chart);
  gtk_widget_queue_draw(chart->priv->drawarea);
}

gboolean on_motion(GtkWidget *widget, GdkEventMotion *event, gpointer data) {
  GtkChart *chart = GTK_CHART(data);
  GtkChartPrivate *p = chart->priv;
  if (!p->surface || p->items.empty()) return FALSE;
  chart_hit_test(chart, static_cast<int>(event->x), static_cast<int>(event->y));
  chart_cursor_set(widget, p->drillable);

  // hover_col is compared as well, because in a stacked chart the pointer can stay on the same
  // item while moving to another column. tooltip_hover is set by on_query_tooltip and may lag
  // behind hover.
  if (p->hover != p->tooltip_hover || p->hover != p->prev_hover || p->hover_col != p->prev_hover_col) {
    if (p->type == CHART_TYPE_COL || p->type == CHART_TYPE_LINE) {
      const int first = chart_first_visible(chart);
      // The block left by the pointer is repainted too, tooltip shown or not.
      invalidate_block(p, p->tooltip_hover, first);
      // Skipped when both indexes name the same block, which the line above has already queued.
      if (p->prev_hover != p->tooltip_hover) invalidate_block(p, p->prev_hover, first);
      invalidate_block(p, p->hover, first);
    } else {
      const ChartGeometry &g = p->geometry;
      gtk_widget_queue_draw_area(widget, static_cast<int>(g.graph_x), static_cast<int>(g.graph_y),
                                 static_cast<int>(g.graph_w), static_cast<int>(g.graph_h));
    }
  }
  // Stored after the comparison above; earlier, a change could no longer be seen.
  p->prev_hover = p->hover;
  p->prev_hover_col = p->hover_col;
  return TRUE;
}

// Shows a tooltip in two steps. When the pointer goes from item 2 to item 3, the first query finds
// tooltip_hover still at 2, returns FALSE so that no tooltip is shown, and records 3; the next
// query on item 3 supplies the text.
gboolean on_query_tooltip(GtkWidget *, gint, gint, gboolean, GtkTooltip *tooltip, gpointer data) {
  GtkChart *chart = GTK_CHART(data);
  GtkChartPrivate *p = chart->priv;
  if (!p->surface) return FALSE;
  bool shown = false;
  if (p->hover >= 0 && p->hover == p->tooltip_hover && p->hover < p->nb_items()) {
    const std::string text = chart_tooltip_text(chart);
    if (!text.empty()) {
      gtk_tooltip_set_text(tooltip, text.c_str());
      shown = true;
    }
  }
  p->tooltip_hover = p->hover;
  return shown;
}

gboolean on_button_press(GtkWidget *, GdkEventButton *event, gpointer data) {
  GtkChart *chart = GTK_CHART(data);
  GtkChartPrivate *p = chart->priv;
  if (!p->surface) return FALSE;
  // GTK reports a double click as a further event of another type, so this test lets just the
  // plain press of the first button drill down.
  if (event->type != GDK_BUTTON_PRESS || event->button != 1) return TRUE;
  if (p->hover < 0 || p->hover >= p->nb_items() || p->drilled) return TRUE;
  const ChartItem &item = p->items[static_cast<size_t>(p->hover)];
  if (item.n_child <= 0) return TRUE;
  // Copied before the items are cleared, since `item` is a reference into that vector. The row,
  // not the position on the chart, is what chart_load_level expects.
  const int row = item.row;
  chart_clear_items(p);
  chart_load_level(p, row);
  reset_hover(p);
  gtk_chart_queue_redraw(chart);
  return TRUE;
}

gboolean on_activate_link(GtkLabel *, gchar *, gpointer data) {
  GtkChart *chart = GTK_CHART(data);
  GtkChartPrivate *p = chart->priv;
  chart_clear_items(p);
  chart_load_level(p, -1);
  reset_hover(p);
  gtk_chart_queue_redraw(chart);
  // TRUE keeps GtkLabel from its default action of opening the link's address.
  return TRUE;
}

// ---------------------------------------------------------------- printing

struct ChartPrintRecord {
  GtkChart *chart;
  // A geometry of its own lets the page be laid out without overwriting the one that pointer hits
  // on the screen rely on.
  ChartGeometry geometry;
};

void on_draw_page(GtkPrintOperation *, GtkPrintContext *context, gint, gpointer data) {
  auto *record = static_cast<ChartPrintRecord *>(data);
  double top = 0, bottom = 0, left = 0, right = 0;
  // Printers need not report hard margins; the whole context area is used then.
  if (!gtk_print_context_get_hard_margins(context, &top, &bottom, &left, &right)) top = bottom = left = right = 0;
  const double width = gtk_print_context_get_width(context);
  const double height = gtk_print_context_get_height(context);
  const cairo_rectangle_int_t rect{static_cast<int>(left), static_cast<int>(top),
                                   static_cast<int>(width - left - right), static_cast<int>(height - top - bottom)};
  GtkChartPrivate *p = record->chart->priv;
  // The page's layout must not leave its legend state to the screen.
  const bool legend_shown = p->legend_shown, values_shown = p->legend_values_shown;
  chart_draw_page(gtk_print_context_get_cairo_context(context), record->chart, &record->geometry, rect);
  // chart_layout keeps these two flags in the chart and not in the geometry, and chart_hit_test
  // reads the first of them.
  p->legend_shown = legend_shown;
  p->legend_values_shown = values_shown;
}

}  // namespace

void colchart_scrollbar_setvalues(GtkChart *chart) {
  GtkChartPrivate *p = chart->priv;
  GtkAdjustment *adj = p->adjustment;
  g_return_if_fail(GTK_IS_ADJUSTMENT (adj));
  g_object_freeze_notify(G_OBJECT(adj));
  if (!p->items.empty()) {
    const int n = p->is_stack() ? p->nb_cols : p->nb_items();
    const int visible = p->geometry.visible;
    double value = gtk_adjustment_get_value(adj);
    // Puts the last past column near the middle: column 20 with 12 visible starts at 14.
    // gtk_adjustment_configure clamps the result, so with 36 columns a start of 27 becomes 24 and
    // a negative one 0.
    if (visible < n) value = p->last_past_col - visible / 2;
    gtk_adjustment_configure(adj, value, 0, n, 1, visible, visible);
    gtk_widget_set_visible(p->scrollbar, visible < n);
  } else {
    gtk_adjustment_configure(adj, 0, 0, 1, 1, 1, 1);
    gtk_widget_hide(p->scrollbar);
  }
  g_object_thaw_notify(G_OBJECT(adj));
}

void chart_hit_test(GtkChart *chart, int x, int y) {
  GtkChartPrivate *p = chart->priv;
  const ChartGeometry &g = p->geometry;
  // Cleared before any return, so a miss leaves nothing hovered and nothing to drill into.
  p->hover = -1;
  p->hover_col = -1;
  p->drillable = false;
  if (p->items.empty()) return;
  const int first = chart_first_visible(chart);
  switch (p->type) {
    case CHART_TYPE_COL:
    case CHART_TYPE_LINE:
      if (in_graph_bounds(g, x, y)) {
        const int index = column_at(g, first, p->nb_items(), x);
        if (index >= 0) hover_item(p, index);
      }
      break;
    case CHART_TYPE_PIE: hit_donut(p, g, x, y); break;
    case CHART_TYPE_STACK:
    case CHART_TYPE_STACK100: hit_stack(p, g, first, x, y); break;
    default: return;
  }
  // The legend is tried after the graph found nothing. legend_shown is the layout's decision and
  // can be false although show_legend is set, in which case the legend's coordinates must not be
  // used.
  if (!p->is_stack() && p->show_legend && p->legend_shown && p->hover < 0) hit_legend(p, g, x, y);
}

std::string chart_tooltip_text(GtkChart *chart) {
  GtkChartPrivate *p = chart->priv;
  if (p->hover < 0 || p->hover >= p->nb_items()) return {};
  const ChartItem &item = p->items[static_cast<size_t>(p->hover)];
  if (p->is_stack() && p->hover_col >= 0) {
    const size_t c = static_cast<size_t>(p->hover_col);
    const double v = c < item.cells.size() ? item.cells[c] : 0;
    const std::string amount = chart_amount_text(v, p->kcur, p->minor);
    const std::string title = c < p->cols.size() ? p->cols[c].title : std::string();
    if (p->show_mono) return take_string(g_strdup_printf("%s\n%s", title.c_str(), amount.c_str()));
    const double total = c < p->col_totals.size() ? p->col_totals[c] : 0;
    // The total sums absolute cells while v keeps its sign, so a cell of -50 in a column of 200
    // reads -25.00%.
    const double share = total > 0 ? v * 100 / total : 0;
    return take_string(
        g_strdup_printf("%s\n%s\n%s\n%.2f%%", title.c_str(), item.label.c_str(), amount.c_str(), share));
  }
  const std::string amount = chart_amount_text(item.val1, p->kcur, p->minor);
  if (p->dual) {
    const std::string amount2 = chart_amount_text(item.val2, p->kcur, p->minor);
    return take_string(g_strdup_printf("%s\n+%s\n%s", item.label.c_str(), amount2.c_str(), amount.c_str()));
  }
  if (p->type == CHART_TYPE_PIE)
    return take_string(g_strdup_printf("%s\n%s\n%.2f%%", item.label.c_str(), amount.c_str(), item.rate));
  return take_string(g_strdup_printf("%s\n%s", item.label.c_str(), amount.c_str()));
}

void chart_connect_interaction(GtkChart *chart) {
  GtkChartPrivate *p = chart->priv;
  g_signal_connect(p->drawarea, "configure-event", G_CALLBACK(on_configure), chart);
  g_signal_connect(p->drawarea, "draw", G_CALLBACK(on_draw), chart);
  g_signal_connect(p->drawarea, "style-updated", G_CALLBACK(on_style_updated), chart);
  g_signal_connect(p->drawarea, "state-flags-changed", G_CALLBACK(on_state_flags_changed), chart);
  g_signal_connect(p->drawarea, "motion-notify-event", G_CALLBACK(on_motion), chart);
  g_signal_connect(p->drawarea, "query-tooltip", G_CALLBACK(on_query_tooltip), chart);
  g_signal_connect(p->drawarea, "button-press-event", G_CALLBACK(on_button_press), chart);
  g_signal_connect(p->breadcrumb, "activate-link", G_CALLBACK(on_activate_link), chart);
  // The id is kept because chart_relayout blocks this handler while it resets the scroll range.
  p->value_changed_id = g_signal_connect(p->adjustment, "value-changed", G_CALLBACK(on_value_changed), chart);
}

void gtk_chart_print(GtkChart *chart, GtkWindow *parent, const gchar *dirname, const gchar *filename) {
  g_return_if_fail(GTK_IS_CHART (chart));
  // The handler gets the address of this local record, so the page must be drawn before this
  // function returns.
  ChartPrintRecord record{chart, ChartGeometry{}};
  g_autoptr(GtkPrintOperation) operation =
      chart_print_operation_new(GTK_PAGE_ORIENTATION_LANDSCAPE, dirname, filename);
  gtk_print_operation_set_n_pages(operation, 1);
  g_signal_connect(operation, "draw-page", G_CALLBACK(on_draw_page), &record);
  chart_print_operation_run(operation, parent);
}
