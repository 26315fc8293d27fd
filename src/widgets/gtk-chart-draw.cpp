// Chart drawing. The static layer (background, titles, legend, scale, axis
// labels, average line, overdrawn bands) goes into the off-screen surface;
// the data layer (bars, line, stack cells, slices) is drawn over a copy of it
// on every "draw", so hovering only repaints.
#include <algorithm>
#include <cmath>

#include <pango/pangocairo.h>

#include "core/gown.h"
#include "widgets/gtk-chart-common.h"
#include "widgets/gtk-chart-private.h"

namespace {

constexpr double TEXT_ALPHA = 0.78;
constexpr double GOLDEN = 0.61803399;

// Text and base colours: the theme's on screen, black and white on paper.
const ChartColor &text_color(const ChartGeometry &g) { return g.printing ? chart_color_print_black : chart_color_text; }
const ChartColor &base_color(const ChartGeometry &g) { return g.printing ? chart_color_print_white : chart_color_base; }

// Paper shows no hovered item.
bool highlighted(const ChartGeometry &g, int index, int hover) { return !g.printing && index == hover; }

// Colour, dash and line width come from the caller's cairo state; the stroke also clears the path.
void hline(cairo_t *cr, double x1, double x2, double y) {
  cairo_move_to(cr, x1, y);
  cairo_line_to(cr, x2, y);
  cairo_stroke(cr);
}

void vline(cairo_t *cr, double x, double y1, double y2) {
  cairo_move_to(cr, x, y1);
  cairo_line_to(cr, x, y2);
  cairo_stroke(cr);
}

// Item i's own palette colour, or in single-colour mode the role colour of
// its sign.
const ChartColor &item_color(const GtkChartPrivate *p, int i, bool negative) {
  if (p->show_mono) return p->scheme.colors[negative ? p->scheme.red : p->scheme.green];
  return chart_color_scheme_item(p->scheme, i);
}

uint16_t column_flags(const GtkChartPrivate *p, int c) {
  // Other chart types and columns outside the list count as having no flags, so callers need no
  // bounds check.
  if (!p->is_stack() || c < 0 || static_cast<size_t>(c) >= p->cols.size()) return 0;
  return p->cols[static_cast<size_t>(c)].flags;
}

// The ticks under the axis labels drawn, the year lines and the line after
// the last past column.
void draw_axis_lines(cairo_t *cr, GtkChart *chart, const ChartGeometry &g, const std::vector<ChartText> &texts) {
  GtkChartPrivate *p = chart->priv;
  const ChartColor &text = text_color(g);
  const double bottom = g.graph_y + g.graph_h;
  chart_color_set_source_rgba(cr, text, TEXT_ALPHA);
  // Ticks take their place from the centre of each label's box, so an axis position without a
  // label gets no tick. The added 0.5 puts a one-pixel line on the middle of a pixel when the
  // centre is whole.
  for (const ChartText &t : texts)
    if (t.kind == CHART_TEXT_AXIS) vline(cr, t.box.x + t.box.w / 2 + 0.5, bottom + 3, bottom);
  const int first = chart_first_visible(chart);
  const int n = p->is_stack() ? p->nb_cols : p->nb_items();
  // The centre of the first visible block, moved on by one block per turn. With graph_x 50 and
  // blk_w 40 it is 71, and a year line falls at 71 + 0.5 - 20 = 51.5, by the block's left edge.
  double x = g.graph_x + g.blk_w / 2 + 1;
  chart_color_set_source_rgba(cr, text, 0.3);
  for (int i = first; i < first + g.visible && i < n; i++, x += g.blk_w) {
    const uint16_t flags = column_flags(p, i);
    if (flags & CHART_COL_YEAR_START) vline(cr, x + 0.5 - g.blk_w / 2, g.graph_y - 3, bottom + 3);
    if (flags & CHART_COL_LAST_PAST) vline(cr, x + 0.5, g.graph_y - 3, bottom + 3);
  }
}

void draw_average_overdrawn(cairo_t *cr, GtkChartPrivate *p, const ChartGeometry &g) {
  // The range is the divisor of the positions below.
  if (g.range <= 0) return;
  const double dash = 3;
  if (p->show_average) {
    // Distance from the zero line g.oy in pixels: an average of 50 with a range of 200 and a graph
    // 100 high gives 25, upwards for a positive average and downwards for a negative one.
    const double d = std::fabs(p->average) / g.range * g.graph_h;
    const double y = p->average >= 0 ? g.oy + 0.5 - d : g.oy + 0.5 + d;
    chart_color_set_source_rgb(cr, text_color(g));
    cairo_set_dash(cr, &dash, 1, 0);
    hline(cr, g.graph_x, g.graph_x + g.graph_w, y);
    // Dashes persist in the cairo context, so they are switched off before other lines are drawn.
    cairo_set_dash(cr, nullptr, 0, 0);
  }
  if (!p->show_overdrawn) return;
  // A translucent red band from the threshold to the scale's end, with a
  // dashed red line at the threshold.
  auto band = [&](double y, double height) {
    cairo_rectangle(cr, g.graph_x, y, g.graph_w, height);
    cairo_set_source_rgba(cr, 1, 0, 0, 0.165);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_set_dash(cr, &dash, 1, 0);
    hline(cr, g.graph_x, g.graph_x + g.graph_w, y);
    cairo_set_dash(cr, nullptr, 0, 0);
  };
  // The band appears only for a threshold below zero that lies within the scale. With range 200,
  // height 100, scale_min -100 and a threshold of -40 it starts at oy + 20.5 and is 50 - 20.5 + 1
  // = 30.5 high.
  if (p->overdrawn_min < 0 && p->overdrawn_min >= g.scale_min) {
    const double y = g.oy + 0.5 + std::fabs(p->overdrawn_min) / g.range * g.graph_h;
    band(y, std::fabs(g.scale_min) / g.range * g.graph_h - (y - g.oy) + 1);
  }
  if (p->overdrawn_max > 0 && p->overdrawn_max <= g.scale_max) {
    const double y = g.oy + 0.5 - std::fabs(p->overdrawn_max) / g.range * g.graph_h;
    // The height is negative because this band runs upwards to the top of the graph; cairo fills
    // such a rectangle just the same. With graph_y 100 and y 120.5 it is -20.
    band(y, (g.graph_y + 0.5) - y);
  }
}

// ---------------------------------------------------------------- data layer

void draw_columns(cairo_t *cr, GtkChartPrivate *p, const ChartGeometry &g, int first) {
  const int bw = static_cast<int>(g.bar_w);
  double x = g.graph_x;
  // x starts at the graph's left edge whatever the index of the first item, so scrolling changes
  // which items are drawn and not where the blocks lie.
  for (int i = first; i < first + g.visible && i < p->nb_items(); i++, x += g.blk_w) {
    const ChartItem &item = p->items[static_cast<size_t>(i)];
    const bool hl = highlighted(g, i, p->hover);
    // Places one bar, or a pair, around the middle of the block. For x 0, blk_w 40 and bw 10, a
    // single bar covers 16 to 26; a pair covers 10 to 20 and 21 to 31.
    const double left = p->dual ? x + g.blk_w / 2 - 1 - bw - 1 : x + g.blk_w / 2 - 1 - bw / 2;
    // Chosen outside the test of val1, because the second bar reuses this colour even when the
    // first one is not drawn.
    const ChartColor *color = &item_color(p, i, false);
    if (item.val1 != 0) {
      // The height keeps the sign of the value. For -50 with range 200 and graph height 100 it is
      // -25, so top becomes oy + 25, then oy + 26 with the extra pixel, and the rectangle reaches
      // back up to oy + 1.
      const double h = std::floor(item.val1 / g.range * g.graph_h);
      double top = g.oy - h;
      if (item.val1 < 0) {
        top += 1;
        color = &item_color(p, i, true);
      }
      chart_color_set_source_rgb_highlight(cr, *color, hl);
      cairo_rectangle(cr, left + 2, top, bw, h);
      cairo_fill(cr);
    }
    if (p->dual && item.val2 != 0) {
      const double h = std::floor(item.val2 / g.range * g.graph_h);
      chart_color_set_source_rgb_highlight(cr, *color, hl);
      cairo_rectangle(cr, left + bw + 1 + 2, g.oy - h, bw, h);
      cairo_fill(cr);
    }
  }
}

void draw_line(cairo_t *cr, GtkChartPrivate *p, const ChartGeometry &g, int first) {
  const ChartColor &blue = p->scheme.colors[p->scheme.blue];
  // Thin bars get a thinner line: a bar_w of 16 gives 3. The formula reaches 4 at 24, where the
  // fixed width takes over without a jump.
  const double lw = g.bar_w < 24 ? g.bar_w / 8 + 1 : 4;
  const int last = std::min(first + g.visible, p->nb_items());
  if (first >= last) return;
  auto point_x = [&](int i) { return g.graph_x + (i - first) * g.blk_w + g.blk_w / 2; };
  auto point_y = [&](int i) { return g.oy - p->items[static_cast<size_t>(i)].val1 / g.range * g.graph_h; };

  // Bevelled joins keep sharp turns from growing long spikes.
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
  cairo_set_dash(cr, nullptr, 0, 0);
  cairo_set_line_width(cr, lw);
  for (int i = first; i < last; i++) {
    if (i == first) cairo_move_to(cr, point_x(i), point_y(i));
    else cairo_line_to(cr, point_x(i), point_y(i));
  }
  chart_color_set_source_rgb(cr, blue);
  // The path is kept after the stroke, so that the two corners on the zero line can extend it into
  // the area filled below.
  cairo_stroke_preserve(cr);
  // With a single visible point there is no line to close, so the fill becomes a triangle from
  // that point to the graph's left edge.
  const double last_x = last - first > 1 ? point_x(last - 1) : g.graph_x;
  cairo_line_to(cr, last_x, g.oy);
  cairo_line_to(cr, point_x(first), g.oy);
  chart_color_set_source_rgba(cr, blue, 0.33);
  cairo_fill(cr);

  // Markers need a second pass: drawn in the first, they would be covered by the line and the
  // translucent area.
  for (int i = first; i < last; i++) {
    const double x = point_x(i);
    const bool hl = highlighted(g, i, p->hover);
    if (hl) {
      cairo_set_line_width(cr, 1);
      chart_color_set_source_rgba(cr, text_color(g), 0.1);
      vline(cr, x, g.graph_y, g.rect_y + g.rect_h - g.font_h);
    }
    // The radius follows the line width and grows by one pixel under the pointer.
    const double r = hl ? lw + 1 : lw;
    cairo_new_path(cr);
    cairo_arc(cr, x, point_y(i), r, 0, 2 * G_PI);
    cairo_set_line_width(cr, r / 2);
    chart_color_set_source_rgb(cr, base_color(g));
    // The outline is stroked first and the fill then covers its inner half. With r 4 the outline
    // is 2 wide, which leaves a ring in the base colour from 4 to 5 that sets the marker off from
    // the line.
    cairo_stroke_preserve(cr);
    chart_color_set_source_rgb(cr, blue);
    cairo_fill(cr);
  }
}

void draw_stack(cairo_t *cr, GtkChartPrivate *p, const ChartGeometry &g, int first) {
  const double dash = 3;
  const bool percent = p->type == CHART_TYPE_STACK100;
  cairo_set_line_width(cr, 1);
  // Bars start on a whole pixel; a fractional blk_w is still added in full for each column, so
  // rounding errors do not add up.
  double left = std::floor(g.graph_x + (g.blk_w - g.bar_w) / 2);
  for (int c = first; c < first + g.visible && c < p->nb_cols; c++, left += g.blk_w) {
    const size_t cc = static_cast<size_t>(c);
    const double col_total = cc < p->col_totals.size() ? p->col_totals[cc] : 0;
    const bool future = column_flags(p, c) & CHART_COL_FUTURE;
    // Two running edges: positive cells move top upwards and negative ones move bottom downwards,
    // both from the zero line. With range 200 and graph height 100, cells of 40, -20 and 60 take
    // 20 pixels above, 10 below, and 30 on top of the first.
    double top = std::floor(g.oy), bottom = std::floor(g.oy);
    for (int j = 0; j < p->nb_items(); j++) {
      const ChartItem &item = p->items[static_cast<size_t>(j)];
      // An item whose cell list is too short counts as zero in this column and is skipped.
      double v = cc < item.cells.size() ? item.cells[cc] : 0;
      if (v == 0) continue;
      double share;
      if (percent) {
        // Shares use absolute values, so in this mode the cells stack upwards whatever their sign.
        // A cell of -30 in a column total of 120 fills a quarter of the graph's height.
        v = std::fabs(v);
        share = col_total > 0 ? v / col_total : 0;
      } else {
        share = v / g.range;
      }
      const double h = g.graph_h * share;
      if (v > 0) {
        cairo_rectangle(cr, left + 2, top - h, g.bar_w, h);
        top -= h;
      } else {
        // h is negative here, so the rectangle is anchored at its lower edge and extends up to one
        // pixel below the previous edge; subtracting h then moves bottom down.
        cairo_rectangle(cr, left + 2, bottom - h + 1, g.bar_w, h);
        bottom -= h;
      }
      const ChartColor &color = item_color(p, j, v < 0);
      // A cell is hovered only when both its column and its item match.
      const bool hl = !g.printing && c == p->hover_col && j == p->hover;
      if (future) {
        cairo_set_dash(cr, &dash, 1, 0);
        chart_color_set_source_rgb_highlight(cr, color, hl);
        // The path has to survive the dashed outline, because the same rectangle is then filled at
        // half opacity.
        cairo_stroke_preserve(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        chart_color_set_source_rgba_highlight(cr, color, hl, 0.5);
      } else {
        chart_color_set_source_rgb_highlight(cr, color, hl);
      }
      cairo_fill(cr);
    }
  }
}

void draw_donut(cairo_t *cr, GtkChartPrivate *p, const ChartGeometry &g) {
  // The total is the divisor of the angles, so a zero total draws nothing.
  if (p->items.empty() || p->total == 0) return;
  const double r = g.diameter / 2;
  double s = 0;
  for (int i = 0; i < p->nb_items(); i++) {
    const double v = std::fabs(p->items[static_cast<size_t>(i)].val1);
    // Slices follow one another from the running sum s. Cairo's angle 0 points right and grows
    // clockwise on screen, so -90 degrees starts at the top: 50 of a total of 200 runs from -90 to
    // 0, the upper right quarter. The circle closes only if the total is the sum of the absolute
    // values.
    const double a1 = (s / p->total * 360 - 90) * G_PI / 180;
    const double a2 = ((s + v) / p->total * 360 - 90) * G_PI / 180;
    // Starting at the centre makes the arc a wedge instead of a segment cut off by a chord.
    cairo_move_to(cr, g.ox, g.oy);
    cairo_arc(cr, g.ox, g.oy, r, a1, a2);
    cairo_close_path(cr);
    chart_color_set_source_rgb_highlight(cr, chart_color_scheme_item(p->scheme, i), highlighted(g, i, p->hover));
    cairo_fill(cr);
    s += v;
  }
  // The hole is a disc painted over the slices in the base colour: a diameter of 200 gives a
  // radius of 61.8. It must come after the last slice.
  cairo_arc(cr, g.ox, g.oy, (g.diameter / 2) * GOLDEN, 0, 2 * G_PI);
  chart_color_set_source_rgb(cr, base_color(g));
  cairo_fill(cr);
}

void draw_legend_discs(cairo_t *cr, GtkChart *chart, const ChartGeometry &g, const std::vector<ChartText> &texts) {
  GtkChartPrivate *p = chart->priv;
  const int x = static_cast<int>(g.legend_x);
  const int h = static_cast<int>(g.legend_font_h);
  for (const ChartText &t : texts) {
    // Legend texts with a negative item belong to no palette entry and get no disc.
    if (t.kind != CHART_TEXT_LEGEND || t.item < 0) continue;
    const int y = static_cast<int>(t.box.y);
    cairo_new_path(cr);
    // Integer halves keep the disc on whole pixels: a font height of 13 gives a radius of 6. The
    // centre lies that far right of legend_x and below the top of the text.
    cairo_arc(cr, x + h / 2, y + h / 2, h / 2, 0, 2 * G_PI);
    chart_color_set_source_rgb(cr, chart_color_scheme_item(p->scheme, t.item));
    cairo_fill(cr);
  }
}

void draw_scale(cairo_t *cr, GtkChart *chart, const ChartGeometry &g, const std::vector<ChartText> &texts) {
  GtkChartPrivate *p = chart->priv;
  const ChartColor &text = text_color(g);
  cairo_set_line_width(cr, 1);
  cairo_set_dash(cr, nullptr, 0, 0);
  // Without a positive unit and range no scale lines are drawn, though the axis lines below do not
  // depend on them.
  if (g.unit > 0 && g.range > 0) {
    for (int i = 0; i <= g.div; i++) {
      const double v = chart_scale_value(g, i);
      // The zero line stands out at 0.8 opacity against 0.1 for the others.
      chart_color_set_source_rgba(cr, text, v == 0 ? 0.8 : 0.1);
      hline(cr, g.graph_x, g.graph_x + g.graph_w, chart_scale_y(g, i));
    }
  }
  if (p->show_xval) draw_axis_lines(cr, chart, g, texts);
  draw_average_overdrawn(cr, p, g);
}

void draw_texts(cairo_t *cr, GtkChart *chart, const ChartGeometry &g, const std::vector<ChartText> &texts) {
  GtkChartPrivate *p = chart->priv;
  const ChartColor &text = text_color(g);
  g_autoptr(PangoLayout) title = chart_layout_new(cr, p->font_desc, CHART_FONT_TITLE);
  g_autoptr(PangoLayout) normal = chart_layout_new(cr, p->font_desc, 1.0);
  g_autoptr(PangoLayout) small = chart_layout_new(cr, p->font_desc, p->small_font_scale());
  for (const ChartText &t : texts) {
    PangoLayout *layout = t.kind == CHART_TEXT_TITLE ? title : t.kind == CHART_TEXT_SUBTITLE ? normal : small;
    // The layouts are shared by many texts, so ellipsis and width are set anew for each one;
    // otherwise a shortened text would pass its limit on to the next. A negative cut means no
    // limit, which Pango expects as width -1.
    pango_layout_set_ellipsize(layout, t.cut >= 0 ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
    pango_layout_set_width(layout, t.cut >= 0 ? static_cast<int>(t.cut) * PANGO_SCALE : -1);
    if (t.kind == CHART_TEXT_TITLE || t.kind == CHART_TEXT_SUBTITLE) chart_color_set_source_rgb(cr, text);
    else chart_color_set_source_rgba(cr, text, TEXT_ALPHA);
    chart_layout_set_text(layout, t.text);
    chart_layout_show(cr, layout, t.box.x, t.box.y);
  }
}

// Texts last: the lines and bands of the scale run under them.
void draw_static_layer(cairo_t *cr, GtkChart *chart, const ChartGeometry &g) {
  GtkChartPrivate *p = chart->priv;
  // Laid out once and passed on, so that discs, ticks and texts use the same boxes.
  const std::vector<ChartText> texts = chart_texts(cr, chart, g);
  draw_legend_discs(cr, chart, g, texts);
  if (p->is_bars()) draw_scale(cr, chart, g, texts);
  draw_texts(cr, chart, g, texts);
}

}  // namespace

int chart_first_visible(GtkChart *chart) {
  // The adjustment counts in items or columns; a fractional position is cut to the whole one, so
  // 3.7 starts at 3.
  return std::max(0, static_cast<int>(gtk_adjustment_get_value(chart->priv->adjustment)));
}

void chart_draw_data(cairo_t *cr, GtkChart *chart, const ChartGeometry &g, int first) {
  GtkChartPrivate *p = chart->priv;
  if (p->items.empty()) return;
  // The donut is handled before the range test because its angles depend on the total and not on
  // the scale.
  if (p->type == CHART_TYPE_PIE) return draw_donut(cr, p, g);
  if (g.range <= 0) return;
  switch (p->type) {
    case CHART_TYPE_COL: draw_columns(cr, p, g, first); break;
    case CHART_TYPE_LINE: draw_line(cr, p, g, first); break;
    case CHART_TYPE_STACK:
    case CHART_TYPE_STACK100: draw_stack(cr, p, g, first); break;
    default: break;
  }
}

void chart_draw_static(GtkChart *chart) {
  GtkChartPrivate *p = chart->priv;
  if (!p->surface) return;
  cairo_t *cr = cairo_create(p->surface);
  GtkStyleContext *context = gtk_widget_get_style_context(p->drawarea);
  // The "view" class is needed only for the background; save and restore keep it from changing
  // later style lookups on the widget.
  gtk_style_context_save(context);
  gtk_style_context_add_class(context, "view");
  gtk_render_background(context, cr, 0, 0, gtk_widget_get_allocated_width(p->drawarea),
                        gtk_widget_get_allocated_height(p->drawarea));
  gtk_style_context_restore(context);
  // The background above is painted even for an empty chart, which clears the earlier drawing. The
  // texts and scale rely on p->geometry, so the layout must be up to date before this call.
  if (p->type != CHART_TYPE_NONE && !p->items.empty()) draw_static_layer(cr, chart, p->geometry);
  cairo_destroy(cr);
}

void chart_draw_page(cairo_t *cr, GtkChart *chart, ChartGeometry *g, const cairo_rectangle_int_t &rect) {
  GtkChartPrivate *p = chart->priv;
  if (p->type == CHART_TYPE_NONE) return;
  // Set on the caller's geometry, this flag selects the paper colours and turns off highlighting
  // in the drawing functions.
  g->printing = 1;
  g->rect_x = rect.x;
  g->rect_y = rect.y;
  g->rect_w = rect.width;
  g->rect_h = rect.height;
  cairo_save(cr);
  // The clip keeps the drawing inside the given rectangle, and the restore at the end lifts it.
  cairo_rectangle(cr, rect.x, rect.y, rect.width, rect.height);
  cairo_clip(cr);
  cairo_set_line_width(cr, 1);
  // Paper widths are always automatic.
  const int32_t barw = p->barw;
  // chart_layout gets the chart itself, so the width is changed in the shared state and must be
  // put back below, or the screen chart would lose its setting.
  p->barw = 0;
  chart_layout(cr, chart, g);
  if (!p->items.empty()) {
    draw_static_layer(cr, chart, *g);
    // The data starts at the same item that draw_axis_lines uses, so bars and axis lines stay
    // aligned.
    chart_draw_data(cr, chart, *g, chart_first_visible(chart));
  }
  p->barw = barw;
  cairo_restore(cr);
}

void chart_style_read(GtkChart *chart) {
  GtkChartPrivate *p = chart->priv;
  chart_color_theme_refresh(gtk_widget_get_style_context(p->drawarea));
  // Frees the previous description, so pointers to the old font must not be used after this call.
  chart_style_font_read(p->drawarea, &p->font_desc, true);
}
