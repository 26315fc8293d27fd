// Chart layout: titles, breadcrumb line, graph area, value scale, legend box,
// bar and block widths, donut centre and diameter.
#include <algorithm>
#include <cmath>

#include <glib/gi18n.h>

#include "core/gown.h"
#include "core/key-labels.h"
#include "widgets/gtk-chart-common.h"
#include "widgets/gtk-chart-private.h"

namespace {

// hit_legend in gtk-chart-interact.cpp uses the same factor as a literal; change both together, or
// the pointer will pick the wrong legend line.
constexpr double LEGEND_LINE = 1.25;  // legend line pitch in line heights

int text_width(PangoLayout *layout, const std::string &text, int *height = nullptr) {
  int w = 0;
  chart_layout_set_text(layout, text);
  chart_layout_size(layout, &w, height);
  return w;
}

// Chooses the legend's place, beside the graph or below it, and takes the room from graph_w or
// graph_h. It expects at least one item, whose label gives the line height, and a graph area
// already reduced by titles and scale.
void legend_layout(cairo_t *cr, GtkChartPrivate *p, ChartGeometry *g) {
  const double n = p->nb_items();
  bool portrait = g->graph_w <= g->graph_h;

  g_autoptr(PangoLayout) layout = chart_layout_new(cr, p->font_desc, p->small_font_scale());
  int widest = 0, h = 0;
  for (const ChartItem &item : p->items) widest = std::max(widest, text_width(layout, item.label, &h));
  g->legend_font_h = h;

  const double lines_h = std::floor(n * g->legend_font_h * LEGEND_LINE);
  // Below the graph the legend may take at most half the height: 10 items of line height 16 need
  // 200 pixels, so a graph 380 high gets its legend at the side even if it is narrow.
  if (lines_h > g->graph_h / 2) portrait = false;
  if (portrait)
    g->legend_label_w = std::min<double>(widest, std::floor((g->graph_w - g->legend_font_h - 6) * 3 / 4));
  else
    g->legend_label_w = std::min<double>(widest, std::floor(g->graph_w / 4));
  g->legend_w = g->legend_font_h + 6 + g->legend_label_w;
  g->legend_h = std::min(lines_h, g->graph_h);

  // The value columns are as wide as the widest amount and share shown.
  double values_w = 0;
  if (p->show_legend_values) {
    // The geometry is reused between layouts, so the maxima must start again from 0.
    g->legend_value_w = g->legend_rate_w = 0;
    for (const ChartItem &item : p->items) {
      g->legend_value_w = std::max(g->legend_value_w,
                                   chart_text_box(layout, chart_amount_text(item.val1, p->kcur, p->minor), 0, 0).w);
      g->legend_rate_w =
          std::max(g->legend_rate_w, chart_text_box(layout, chart_rate_text(item.rate), 0, 0).w);
    }
    values_w = g->legend_value_w + 6 + 6 + g->legend_rate_w;
  }
  const double graph_w = g->graph_w, graph_h = g->graph_h;
  p->legend_shown = true;
  p->legend_values_shown = false;
  const double full_w = g->legend_w + values_w;

  if (!portrait) {
    // The amounts are shown if the graph stays wider than the full legend. With a legend of 120
    // and value columns of 130, a width of 600 leaves 350 > 250 and they appear; a width of 480
    // leaves 230 and they don't.
    if (g->graph_w - full_w > full_w) {
      g->legend_w += values_w;
      p->legend_values_shown = true;
    }
    g->graph_w -= g->legend_w + 12;
    // Computed from the already reduced width, so the shrinking above has to come first.
    g->legend_x = g->graph_x + g->graph_w + 12;
    g->legend_y = g->graph_y;
  } else {
    if (g->rect_w - full_w > 0) {
      g->legend_w += values_w;
      p->legend_values_shown = true;
    }
    // Under a bar chart the legend starts one axis-label line lower; the
    // graph gives up that line too, so the legend keeps all its lines.
    const double label_line = p->type != CHART_TYPE_PIE ? g->font_h + 3 : 0;
    g->graph_h -= g->legend_h + 12 + label_line;
    g->legend_x = g->graph_x + g->graph_w - g->legend_w;
    g->legend_y = g->graph_y + g->graph_h + 12 + label_line;
  }
  // A legend without room for one line would be "..." alone: the graph
  // keeps the room.
  if (chart_legend_lines(*g, p->nb_items(), nullptr) == 0) {
    g->graph_w = graph_w;
    g->graph_h = graph_h;
    p->legend_shown = p->legend_values_shown = false;
  }
}

// Centres the donut across the graph but keeps it at the top: an area of 500 by 300 gives a
// diameter of 300 and a centre 250 right of and 150 below the graph's corner. Negative sizes give
// a diameter of 0.
void donut_geometry(ChartGeometry *g) {
  const int w = static_cast<int>(g->graph_w);
  const int h = static_cast<int>(g->graph_h);
  g->diameter = std::max(0, std::min(w, h));
  g->ox = g->graph_x + w / 2;
  g->oy = g->graph_y + g->diameter / 2;
}

}  // namespace

double chart_nice_step(double span, int count) {
  // Written as !(span > 0) so that NaN is refused along with zero and negative spans.
  if (count <= 0 || !(span > 0) || !std::isfinite(span)) return 0;
  // Single precision, as the scale has always been computed.
  const float s = static_cast<float>(span) / static_cast<float>(count);
  const float p = std::pow(10.0f, std::floor(std::log10(s)));
  // m is the rounded leading digit of the raw step. A span of 1234 over 10 steps gives 123.4, m =
  // 1 and a step of 200; 4200 gives m = 4 and 500; 7000 gives m = 7 and 1000. Because of the
  // rounding a raw step of 540 becomes 500, so the scale can have more steps than `count`.
  const int m = static_cast<int>(s / p + 0.5f);
  int mult = 2;
  if (m > 5) mult = 10;
  else if (m > 2) mult = 5;
  return static_cast<double>(p * static_cast<float>(mult));
}

void chart_scale_compute(ChartGeometry *g, double dmin, double dmax) {
  int steps = 10;
  // Each step gets at least two line heights: a graph 200 high with lines of 16 allows 6 steps.
  if (g->font_h > 0) steps = std::min(10, static_cast<int>(std::floor(g->graph_h / (g->font_h * 2))));
  g->unit = chart_nice_step(dmax - dmin, steps);
  if (g->unit <= 0) {
    // Lower than two lines of text: no steps, no scale lines.
    g->scale_min = dmin;
    g->scale_max = dmax;
    g->range = dmax - dmin;
    g->div = 0;
    return;
  }
  // Both ends are rounded outwards to whole steps. For data from -130 to 870 with 10 steps the
  // unit is 200, the scale runs from -200 to 1000, the range is 1200 and div is 6.
  g->scale_min = std::ceil(-dmin / g->unit) * -g->unit;
  g->scale_max = std::ceil(dmax / g->unit) * g->unit;
  if (g->scale_min == 0) g->scale_min = 0;  // no negative zero
  g->range = g->scale_max - g->scale_min;
  g->div = static_cast<int32_t>(std::round(g->range / g->unit));
}

void chart_bar_geometry(ChartGeometry *g, int n, int barw, bool dual) {
  if (n <= 0) {
    g->visible = 0;
    g->blk_w = g->bar_w = 0;
    return;
  }
  if (barw > 0) {
    g->blk_w = barw;
    g->bar_w = barw - 3;
  } else if (n <= std::floor(g->graph_w / 44)) {
    g->bar_w = 41;
    g->blk_w = static_cast<int>((g->graph_w - 41.0 * n) / n + 41);
  } else {
    g->blk_w = std::max(8.0, std::floor(g->graph_w / n));
    g->bar_w = g->blk_w - 3;
  }
  // Two bars share the block in dual mode.
  if (dual) g->bar_w /= 2;
  g->visible = std::max(0, std::min(n, static_cast<int>(g->graph_w / g->blk_w)));
}

void chart_layout(cairo_t *cr, GtkChart *chart, ChartGeometry *g) {
  GtkChartPrivate *p = chart->priv;
  int w = 0, h = 0;

  g->title_h = 0;
  if (!p->title.empty()) {
    g_autoptr(PangoLayout) layout = chart_layout_new(cr, p->font_desc, CHART_FONT_TITLE);
    text_width(layout, p->title, &h);
    g->title_h = h;
  }
  g->subtitle_h = 0;
  g_autoptr(PangoLayout) normal = chart_layout_new(cr, p->font_desc, 1.0);
  if ((g->printing || p->show_subtitle) && !p->subtitle.empty()) {
    text_width(normal, p->subtitle, &h);
    g->subtitle_h = h;
  }
  g->subtitle_y = g->rect_y + g->title_h;

  double crumb_h = 0;
  if (p->drilled) {
    text_width(normal, _(labels_chart_root), &h);
    crumb_h = h;
    // The page's layout leaves the label on the screen where it is.
    if (!g->printing) gtk_widget_set_margin_top(p->breadcrumb, static_cast<int>(g->rect_y + g->title_h + g->subtitle_h));
  }

  g->graph_y = g->rect_y + g->title_h + g->subtitle_h + crumb_h;
  g->graph_h = g->rect_h - g->title_h - g->subtitle_h - crumb_h;
  if (g->title_h > 0 || g->subtitle_h > 0) {
    g->graph_y += 12;
    g->graph_h -= 12;
  }

  // The scale precedes the measuring of its texts, because their width depends on the rounded
  // limits. font_h is still the previous layout's value at this point.
  if (p->type == CHART_TYPE_STACK100) chart_scale_compute(g, 0, 100);
  else chart_scale_compute(g, p->min, p->max);

  w = text_width(normal, chart_amount_text(g->scale_min, p->kcur, p->minor, true));
  g->scale_w = std::max(w, text_width(normal, chart_amount_text(g->scale_max, p->kcur, p->minor, true), &h));
  g->font_h = h;

  if (p->type == CHART_TYPE_PIE) {
    g->graph_x = g->rect_x;
    g->graph_w = g->rect_w;
  } else {
    g->graph_x = g->rect_x + g->scale_w + 2;
    g->graph_w = g->rect_w - g->scale_w - 2;
    g->graph_y += g->font_h;
    g->graph_h -= g->font_h;
    if (p->show_xval) g->graph_h -= g->font_h + 6;
  }

  // Cleared for layouts without a legend, as legend_layout is the one that sets them.
  p->legend_shown = p->legend_values_shown = false;
  if (!p->items.empty() && p->show_legend) legend_layout(cr, p, g);

  if (p->type == CHART_TYPE_PIE) {
    donut_geometry(g);
    return;
  }
  // Comes after the legend, which may have narrowed the graph width that is divided among the
  // blocks here.
  chart_bar_geometry(g, p->is_stack() ? p->nb_cols : p->nb_items(), p->barw, p->dual);
  g->ox = g->rect_x;
  g->oy = g->rect_y + g->rect_h;
  // The zero line lies scale_max's share of the height below the graph's top: with a scale of -200
  // to 1000, a height of 300 and graph_y 50 it is at 300. A range of 0 leaves it at the bottom of
  // the rectangle.
  if (g->range > 0) g->oy = std::floor(g->graph_y + g->scale_max / g->range * g->graph_h);
}

int chart_legend_lines(const ChartGeometry &g, int nb_items, bool *cut) {
  const int y0 = static_cast<int>(g.legend_y);
  const int h = static_cast<int>(g.legend_font_h);
  const int pitch = static_cast<int>(std::floor(h * LEGEND_LINE));
  const int need = static_cast<int>(std::floor(2 * h * LEGEND_LINE));
  const int bottom = g.rect_y + g.rect_h;
  if (cut) *cut = false;
  for (int i = 0; i < nb_items; i++) {
    if (i != nb_items - 1 && y0 + i * pitch + need > bottom) {
      if (cut) *cut = true;
      return i;
    }
  }
  return nb_items;
}

void chart_relayout(GtkChart *chart) {
  GtkChartPrivate *p = chart->priv;
  if (!gtk_widget_get_realized(p->drawarea) || !p->surface) return;
  ChartGeometry *g = &p->geometry;
  g->rect_x = 12;
  g->rect_y = 12;
  g->rect_w = gtk_widget_get_allocated_width(p->drawarea) - 24;
  g->rect_h = gtk_widget_get_allocated_height(p->drawarea) - 24;
  cairo_t *cr = cairo_create(p->surface);
  chart_layout(cr, chart, g);
  cairo_destroy(cr);

  if (p->type == CHART_TYPE_PIE) {
    gtk_widget_hide(p->scrollbar);
    return;
  }
  // Moving the value would otherwise run on_value_changed and redraw in the middle of the
  // relayout; on_configure draws the static layer itself afterwards. The scroll range is set after
  // chart_layout because it depends on the visible count.
  g_signal_handler_block(p->adjustment, p->value_changed_id);
  gtk_adjustment_set_value(p->adjustment, 0);
  colchart_scrollbar_setvalues(chart);
  g_signal_handler_unblock(p->adjustment, p->value_changed_id);
}
