// The progress chart's record and the functions its two source files share:
// data, layout and drawing (chart-progress.cpp), scrolling, pointer and
// printing (chart-progress-interact.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <cairo.h>
#include <gtk/gtk.h>

#include "widgets/chart-colors.h"
#include "widgets/chart-progress.h"
#include "widgets/gtk-chart-common.h"

struct ProgressItem {
  std::string label;
  double spent = 0;
  double budget = 0;
  double result = 0;   // spent - budget
  std::string status;  // empty: none
  int32_t n_child = 0;
  int32_t row = 0;     // index of its row among the rows of its level
  double rate = 0;     // spent / budget within 0..1, 0 without a budget
  bool over = false;   // the result is below 0 at two decimals
};

struct ProgressGeometry {
  int32_t printing = 0;
  int32_t first = 0;
  int32_t visible = 0;
  double bar_h = 0, row_h = 0;
  double area_x = 0, area_y = 0, area_bottom = 0, area_right = 0, area_w = 0, area_h = 0;
  double bar_w = 0;
  double rows_h = 0;
  double title_h = 0, subtitle_h = 0, subtitle_y = 0, header_h = 0, header_y = 0;
  double label_w = 0, budget_w = 0, result_w = 0, status_w = 0;

  // Top of the first row.
  double rows_top() const { return area_y + title_h + header_h + subtitle_h; }
  // Left end of the bars.
  double bar_x() const { return area_x + label_w + 6; }
};

struct _ChartProgressPrivate {
  GtkWidget *drawarea = nullptr;
  GtkAdjustment *adjustment = nullptr;
  GtkWidget *scrollbar = nullptr;
  GtkWidget *breadcrumb = nullptr;
  gulong value_changed_id = 0;

  GtkTreeModel *model = nullptr;  // not owned
  std::vector<ProgressItem> items;
  bool drilled = false;
  std::string title, subtitle;  // empty: none
  std::string budget_title = "Budget", result_title = "Result";
  bool minor = false;
  uint32_t kcur = 0;
  ChartColorScheme scheme;
  cairo_surface_t *surface = nullptr;
  int32_t hover = -1, prev_hover = -1;
  ProgressGeometry geometry;
  PangoFontDescription *font_desc = nullptr;

  // Widest texts of the items on screen, measured once per data, font and
  // amount format.
  struct TextWidths {
    bool valid = false;
    guint key = 0;
    int label = 0, budget = 0, result = 0, status = 0;
  } widths;

  int32_t nb_items() const { return static_cast<int32_t>(items.size()); }
};

// Level -1 is the top level, otherwise the index of a top-level row.
void progress_load(ChartProgressPrivate *p, int level);
void progress_clear_items(ChartProgressPrivate *p);
void progress_layout(cairo_t *cr, ChartProgress *chart, ProgressGeometry *g);
void progress_relayout(ChartProgress *chart);
enum ProgressTextKind : int {
  PROGRESS_TEXT_TITLE,
  PROGRESS_TEXT_SUBTITLE,
  PROGRESS_TEXT_HEADING,
  PROGRESS_TEXT_LABEL,
  PROGRESS_TEXT_SPENT_INSIDE,  // the spent amount inside the fill
  PROGRESS_TEXT_SPENT,         // the spent amount after the fill
  PROGRESS_TEXT_BUDGET,
  PROGRESS_TEXT_RESULT,
  PROGRESS_TEXT_STATUS,
};

// One text of the chart as drawn, with its box.
struct ProgressText {
  ProgressTextKind kind;
  std::string text;
  ChartBox box;
  int row = -1;     // the item of its row
  double cut = -1;  // the width it is ellipsized to, -1 for none
};

// The titles, headings and the texts of the rows from g.first on, where
// they are drawn: no two overlap (a spent amount that fits neither in its
// fill nor after it is left out).
std::vector<ProgressText> progress_texts(cairo_t *cr, ChartProgress *chart, const ProgressGeometry &g);
// The rows from g.first on, with the headings and titles.
void progress_paint(cairo_t *cr, ChartProgress *chart, const ProgressGeometry &g);
void progress_draw_static(ChartProgress *chart);
void progress_redraw(ChartProgress *chart);
// The row under a pointer position among those drawn; -1 for none.
int progress_hit_test(ChartProgress *chart, int x, int y);
// Pages a print of the chart takes for the given rows per page.
int progress_page_count(int nb_items, int visible);
void progress_connect_interaction(ChartProgress *chart);
