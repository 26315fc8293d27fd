// The chart widget's record and the functions its source files share: data
// loading (gtk-chart.cpp), layout and scale (gtk-chart-layout.cpp), drawing
// (gtk-chart-draw.cpp), pointer, scrolling and printing
// (gtk-chart-interact.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cairo.h>
#include <gtk/gtk.h>

#include "widgets/chart-colors.h"
#include "widgets/gtk-chart-common.h"
#include "widgets/gtk-chart.h"

// One shown item: a row of the model (total mode) or a stacked row (time
// mode).
struct ChartItem {
  std::string label;
  double val1 = 0;
  double val2 = 0;
  double rate = 0;     // share of |val1| in the total, percent
  int32_t n_child = 0;  // child rows of its row
  int32_t row = 0;      // index of its row among the rows of its level
  std::vector<double> cells;  // time mode: the row's value per interval column
};

// One interval column of a time-mode chart.
struct ChartColumn {
  std::string title;  // the report view's column title
  std::string short_label;
  std::string year_label;
  uint16_t flags = 0;
  bool has_datacol = false;  // the table had this column
};

// Column flags of the report table's columns.
constexpr uint16_t CHART_COL_YEAR_START = 0x01;
constexpr uint16_t CHART_COL_LAST_PAST = 0x02;
constexpr uint16_t CHART_COL_FUTURE = 0x04;

struct ChartGeometry {
  int32_t printing = 0;
  int32_t visible = 0;
  double range = 0, scale_max = 0, scale_min = 0, unit = 0;
  int32_t div = 0;
  double bar_w = 0, blk_w = 0;
  double font_h = 0;
  int32_t rect_x = 0, rect_y = 0, rect_w = 0, rect_h = 0;
  double graph_x = 0, graph_y = 0, graph_w = 0, graph_h = 0;
  double legend_x = 0, legend_y = 0, legend_w = 0, legend_h = 0;
  double scale_w = 0;
  double legend_font_h = 0, legend_label_w = 0, legend_value_w = 0, legend_rate_w = 0;
  double title_h = 0, subtitle_h = 0, subtitle_y = 0;
  double ox = 0, oy = 0;
  int32_t diameter = 0;
};

struct _GtkChartPrivate {
  GtkWidget *drawarea = nullptr;
  GtkAdjustment *adjustment = nullptr;
  GtkWidget *scrollbar = nullptr;
  GtkWidget *breadcrumb = nullptr;
  gulong value_changed_id = 0;

  GtkTreeModel *model = nullptr;  // total mode, not owned
  int32_t column1 = 0, column2 = 0;
  std::vector<ChartItem> items;
  double min = 0, max = 0, total = 0;

  GtkTreeModel *time_model = nullptr;  // time mode, not owned
  std::vector<double> col_totals;  // per interval column the sum of the absolute cells
  std::vector<ChartColumn> cols;
  int32_t nb_cols = 0;
  int32_t drill_index = -1;
  int32_t last_past_col = 0;

  std::string title, subtitle;  // empty: none
  int32_t type = CHART_TYPE_NONE;
  bool dual = false;
  bool absolute = false;
  bool drilled = false;
  bool show_legend = true, show_legend_values = false;
  bool legend_shown = false, legend_values_shown = false;
  bool smallfont = false;
  bool show_overdrawn = false, show_average = false, show_xval = false, show_mono = false, show_subtitle = false;
  uint32_t kcur = 0;
  bool minor = false;
  double minor_rate = 1.0;
  std::string minor_symbol;
  double overdrawn_min = 0, overdrawn_max = 0;
  double average = 0;
  int32_t barw = 0;
  ChartColorScheme scheme;

  cairo_surface_t *surface = nullptr;
  int32_t hover = -1;
  int32_t prev_hover = -1;  // hover at the previous pointer motion
  int32_t tooltip_hover = -1;
  int32_t hover_col = -1, prev_hover_col = -1;
  bool drillable = false;
  ChartGeometry geometry;
  PangoFontDescription *font_desc = nullptr;

  int32_t nb_items() const { return static_cast<int32_t>(items.size()); }
  bool is_stack() const { return type == CHART_TYPE_STACK || type == CHART_TYPE_STACK100; }
  bool is_bars() const { return type == CHART_TYPE_COL || type == CHART_TYPE_LINE || is_stack(); }
  // The font scale of the legend, the scale and the axis labels.
  double small_font_scale() const { return smallfont ? CHART_FONT_SMALL : 1.0; }
};

// The item at `index`, or NULL with the warning " chartitem out of bound".
ChartItem *chart_chartitem_get(GtkChart *chart, uint32_t index);

// ---------------------------------------------------------------- data (gtk-chart.cpp)

void chart_clear_items(GtkChartPrivate *p);
// Level -1 is the top level, otherwise the index of a top-level row.
void chart_load_total(GtkChartPrivate *p, int level);
void chart_load_time(GtkChartPrivate *p, int level);
// The loader of the chart's type for a level.
void chart_load_level(GtkChartPrivate *p, int level);

// ---------------------------------------------------------------- layout (gtk-chart-layout.cpp)

// The step of 2, 5 or 10 times a power of ten for a span over `count` steps;
// 0 when there is no usable step.
double chart_nice_step(double span, int count);
// The value scale for data from `dmin` to `dmax` in the geometry's graph
// height; font_h is the line height of the previous layout (0 the first time).
void chart_scale_compute(ChartGeometry *g, double dmin, double dmax);
// Bar and block widths and the visible count for n items in graph_w.
void chart_bar_geometry(ChartGeometry *g, int n, int barw, bool dual);
void chart_layout(cairo_t *cr, GtkChart *chart, ChartGeometry *g);
// Sets the rectangle from the drawing area, lays out and resets the scroll
// range; only when realized with a surface.
void chart_relayout(GtkChart *chart);
// Number of legend lines drawn from the legend's top before the bottom of the
// drawing rectangle; `cut` tells whether "..." takes the next line.
int chart_legend_lines(const ChartGeometry &g, int nb_items, bool *cut);

// ---------------------------------------------------------------- texts (gtk-chart-texts.cpp)

enum ChartTextKind : int {
  CHART_TEXT_TITLE,
  CHART_TEXT_SUBTITLE,
  CHART_TEXT_LEGEND,        // an item's label (or "..."), in the small font
  CHART_TEXT_LEGEND_VALUE,  // its amount or share
  CHART_TEXT_SCALE,
  CHART_TEXT_YEAR,
  CHART_TEXT_AXIS,
};

// One text of the static layer and the box it is drawn in.
struct ChartText {
  ChartTextKind kind;
  std::string text;
  ChartBox box;
  int item = -1;    // the legend line's item, the axis label's item or column
  double cut = -1;  // the width it is ellipsized to, -1 for none
};

// Value and line position of scale step i (0 at the top).
double chart_scale_value(const ChartGeometry &g, int i);
double chart_scale_y(const ChartGeometry &g, int i);
// The texts of the static layer for the geometry, as they are drawn: no
// two of them overlap, labels that would are left out.
std::vector<ChartText> chart_texts(cairo_t *cr, GtkChart *chart, const ChartGeometry &g);

// ---------------------------------------------------------------- drawing (gtk-chart-draw.cpp)

// The data layer of the chart's type, from item `first` on.
void chart_draw_data(cairo_t *cr, GtkChart *chart, const ChartGeometry &g, int first);
// Background, titles, legend and scale into the off-screen surface.
void chart_draw_static(GtkChart *chart);
// The whole chart as printed on a page: `rect` is the printable area.
void chart_draw_page(cairo_t *cr, GtkChart *chart, ChartGeometry *g, const cairo_rectangle_int_t &rect);
void chart_style_read(GtkChart *chart);
// The adjustment's value, truncated: the first item or column shown.
int chart_first_visible(GtkChart *chart);

// ---------------------------------------------------------------- interaction (gtk-chart-interact.cpp)

void colchart_scrollbar_setvalues(GtkChart *chart);
// Updates hover, hover_col and drillable for a pointer position.
void chart_hit_test(GtkChart *chart, int x, int y);
// The tooltip text for the hovered item; "" when there is none.
std::string chart_tooltip_text(GtkChart *chart);
void chart_connect_interaction(GtkChart *chart);
