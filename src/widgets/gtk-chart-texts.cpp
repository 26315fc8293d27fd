// The texts of the chart's static layer and where they go: titles, legend
// lines, scale labels, year labels and axis labels. A label that would run
// into a text placed before it is left out, so no two texts overlap.
#include <algorithm>
#include <cmath>

#include "core/gown.h"
#include "widgets/gtk-chart-common.h"
#include "widgets/gtk-chart-private.h"

namespace {

// Builds the list of texts for the chart's static layer, each with the box it fills. chart_texts()
// hands one vector to a Placer, and that vector is both the result and the record of the space
// already taken. Title, subtitle and legend go in without a test; scale, year and axis labels
// follow and go in only where their box is free. The order of the calls therefore decides which of
// two colliding labels survives.
constexpr double LEGEND_LINE = 1.25;  // legend line pitch in line heights
constexpr int LABEL_GAP = 6;          // between two axis labels

struct Placer {
  std::vector<ChartText> &texts;

  bool free(const ChartBox &box) const {
    return std::none_of(texts.begin(), texts.end(),
                        [&](const ChartText &t) { return chart_boxes_overlap(t.box, box); });
  }
  // Appends without a test. item and cut stay -1 for texts that pass none; legend labels pass the
  // width of their column as cut.
  void add(ChartTextKind kind, const std::string &text, const ChartBox &box, int item = -1, double cut = -1) {
    texts.push_back({kind, text, box, item, cut});
  }
  // Adds the text unless it runs into one already placed.
  bool add_if_free(ChartTextKind kind, const std::string &text, const ChartBox &box, int item = -1) {
    if (!free(box)) return false;
    add(kind, text, box, item);
    return true;
  }
};

std::string scale_text(const GtkChartPrivate *p, const ChartGeometry &g, double v) {
  // On the 100 % chart v is a share of the range: 125 of a range of 250 reads 50%. The range must
  // not be 0, which scale_texts checks first.
  if (p->type == CHART_TYPE_STACK100) return take_string(g_strdup_printf("%.0f%%", v * 100 / g.range));
  return chart_amount_text(v, p->kcur, p->minor, true);
}

// The axis label of item or column i.
std::string axis_label(const GtkChartPrivate *p, int i) {
  if (!p->is_stack()) return p->items[static_cast<size_t>(i)].label;
  if (static_cast<size_t>(i) >= p->cols.size()) return {};
  const ChartColumn &col = p->cols[static_cast<size_t>(i)];
  return col.has_datacol ? col.short_label : col.title;
}

void legend_texts(Placer &place, PangoLayout *layout, const GtkChartPrivate *p, const ChartGeometry &g) {
  if (!p->show_legend || !p->legend_shown) return;
  const int x = static_cast<int>(g.legend_x);
  int y = static_cast<int>(g.legend_y);
  const int h = static_cast<int>(g.legend_font_h);
  const int pitch = static_cast<int>(std::floor(h * LEGEND_LINE));
  const bool values = p->show_legend_values && p->legend_values_shown;
  bool cut = false;
  const int lines = chart_legend_lines(g, p->nb_items(), &cut);
  for (int i = 0; i < lines; i++, y += pitch) {
    const ChartItem &item = p->items[static_cast<size_t>(i)];
    const ChartBox label = chart_text_box(layout, item.label, x + h + 6, y);
    // The box is narrowed to the label column, so a longer text takes up no more room than that in
    // the overlap tests.
    place.add(CHART_TEXT_LEGEND, item.label, {label.x, label.y, std::min(label.w, g.legend_label_w), label.h}, i,
              g.legend_label_w);
    if (!values) continue;
    const std::string amount = chart_amount_text(item.val1, p->kcur, p->minor);
    const std::string rate = chart_rate_text(item.rate);
    // Each column starts 6 pixels after the one before: with x 400, h 12 and widths 100, 60 and 40
    // the label spans 418 to 518, the amount ends at 584 and the rate at 630.
    place.add(CHART_TEXT_LEGEND_VALUE, amount,
              chart_text_box_right(layout, amount, x + h + g.legend_label_w + 12 + g.legend_value_w, y));
    place.add(CHART_TEXT_LEGEND_VALUE, rate,
              chart_text_box_right(layout, rate, x + h + g.legend_label_w + g.legend_value_w + g.legend_rate_w + 18, y));
  }
  // The loop has already moved y on, so the dots take the line below the last entry.
  if (cut) place.add(CHART_TEXT_LEGEND, "...", chart_text_box(layout, "...", x + h + 6, y));
}

// From the top down; a label that would run into the one above is left out.
void scale_texts(Placer &place, PangoLayout *layout, const GtkChartPrivate *p, const ChartGeometry &g) {
  if (g.unit <= 0 || g.range <= 0) return;
  for (int i = 0; i <= g.div; i++) {
    const std::string label = scale_text(p, g, chart_scale_value(g, i));
    ChartBox box = chart_text_box(layout, label, 0, 0);
    box.x = g.graph_x - 2 - box.w;
    box.y = chart_scale_y(g, i) - 0.8 * box.h;
    place.add_if_free(CHART_TEXT_SCALE, label, box);
  }
}

// Interval columns are labelled at an even step that leaves room for the
// widest label; items left to right, each after the previous one with a
// gap.
void axis_texts(Placer &place, PangoLayout *layout, const GtkChartPrivate *p, const ChartGeometry &g, int first) {
  const int n = p->is_stack() ? p->nb_cols : p->nb_items();
  if (g.blk_w <= 0) return;
  int step = 1;
  if (p->is_stack()) {
    double widest = 0;
    // All columns are measured, not just the visible ones, so scrolling does not change the step.
    // A widest label of 40 on blocks of 20 gives ceil(46 / 20) = 3: columns 0, 3, 6 and so on.
    for (int i = 0; i < n; i++) widest = std::max(widest, chart_text_box(layout, axis_label(p, i), 0, 0).w);
    step = std::max(1, static_cast<int>(std::ceil((widest + LABEL_GAP) / g.blk_w)));
  }
  const double label_y = g.graph_y + g.graph_h + 3;
  double leftmost = g.rect_x;
  double x = g.graph_x + g.blk_w / 2 + 1;
  for (int i = first; i < first + g.visible && i < n; i++, x += g.blk_w) {
    // Tested on the column's own index, so scrolling does not shift the labels to other columns.
    if (i % step != 0) continue;
    const std::string label = axis_label(p, i);
    ChartBox box = chart_text_box(layout, label, 0, label_y);
    box.x = x - box.w / 2;
    if (box.x < leftmost || !place.add_if_free(CHART_TEXT_AXIS, label, box, i)) continue;
    // Moves only for a placed label; one left out keeps the room free for the next.
    leftmost = box.x + box.w + LABEL_GAP;
  }
}

void year_texts(Placer &place, PangoLayout *layout, const GtkChartPrivate *p, const ChartGeometry &g, int first) {
  if (!p->is_stack()) return;
  double x = g.graph_x + g.blk_w / 2 + 1;
  for (int i = first; i < first + g.visible && i < p->nb_cols; i++, x += g.blk_w) {
    const ChartColumn &col = p->cols[static_cast<size_t>(i)];
    if (!(col.flags & CHART_COL_YEAR_START)) continue;
    ChartBox box = chart_text_box(layout, col.year_label, x + 0.5 - g.blk_w / 2 + 2, 0);
    box.y = g.graph_y - box.h;
    place.add_if_free(CHART_TEXT_YEAR, col.year_label, box);
  }
}

}  // namespace

double chart_scale_value(const ChartGeometry &g, int i) {
  const double v = g.scale_max - i * g.unit;
  // Rounding can miss zero: 0.3 - 3 * 0.1 gives about -5.6e-17, which could print as a negative
  // zero. Anything below a millionth of a unit counts as 0.
  return std::fabs(v) < g.unit * 1e-6 ? 0 : v;
}

// Half a pixel past a whole one is where cairo draws a one-pixel line sharp: 70.25 becomes 70.5.
// range is the divisor and must not be 0.
double chart_scale_y(const ChartGeometry &g, int i) { return std::floor(g.graph_y + i * g.unit / g.range * g.graph_h) + 0.5; }

std::vector<ChartText> chart_texts(cairo_t *cr, GtkChart *chart, const ChartGeometry &g) {
  GtkChartPrivate *p = chart->priv;
  std::vector<ChartText> texts;
  if (p->type == CHART_TYPE_NONE || p->items.empty()) return texts;
  Placer place{texts};
  if (!p->title.empty()) {
    g_autoptr(PangoLayout) layout = chart_layout_new(cr, p->font_desc, CHART_FONT_TITLE);
    place.add(CHART_TEXT_TITLE, p->title, chart_text_box(layout, p->title, g.rect_x, g.rect_y));
  }
  if ((g.printing || p->show_subtitle) && !p->subtitle.empty()) {
    g_autoptr(PangoLayout) layout = chart_layout_new(cr, p->font_desc, 1.0);
    place.add(CHART_TEXT_SUBTITLE, p->subtitle, chart_text_box(layout, p->subtitle, g.rect_x, g.subtitle_y));
  }
  g_autoptr(PangoLayout) small = chart_layout_new(cr, p->font_desc, p->small_font_scale());
  legend_texts(place, small, p, g);
  if (!p->is_bars()) return texts;
  scale_texts(place, small, p, g);
  if (p->show_xval) {
    const int first = chart_first_visible(chart);
    // Year labels go first and so win a collision with an axis label.
    year_texts(place, small, p, g, first);
    axis_texts(place, small, p, g, first);
  }
  return texts;
}
