// Chart layout and scale: nice steps, bar and block widths, visible columns,
// legend side and lines, the scroll range and the breadcrumb margin.
#include "test_chart_data.h"

namespace {

// Checks the chart's layout arithmetic on two levels. The scale, bar and legend-line tests fill a
// bare ChartGeometry by hand and call one function on it, so they need no window. The
// ChartLayoutTest cases load data into a real chart window and read the geometry, scrollbar and
// breadcrumb that the layout left behind. Many of them are tables of inputs and expected results,
// with the failing row named through SCOPED_TRACE.
struct ScaleCase {
  const char *name;
  double dmin, dmax;
  int steps;  // room for this many steps (0: a first layout)
  double unit, scale_min, scale_max;
  int div;
};

TEST(ChartScale, NiceStepsAndScaleEnds) {
  // The raw step is the range divided by the steps that fit, rounded up to 1, 2 or 5 times a power
  // of ten: 275 / 6 = 45.8 gives 50, and the ends then move out to -50 and 250. A raw step of
  // exactly 10 or 100 goes on to 20 or 200, as the percent rows with 10 steps and 1 step show,
  // while 20 and 50 stay as they are.
  const ScaleCase cases[] = {
      {"0 to 930 in 10", 0, 930, 10, 100, 0, 1000, 10},
      {"-45 to 230 in 6", -45, 230, 6, 50, -50, 250, 6},
      {"raw 1.2 becomes 2", 0, 12, 10, 2, 0, 12, 6},
      {"first layout gets 10 steps", 0, 930, 0, 100, 0, 1000, 10},
      {"more room than 10 steps", 0, 930, 40, 100, 0, 1000, 10},
      {"percent, 10 steps", 0, 100, 10, 20, 0, 100, 5},
      {"percent, 5 steps", 0, 100, 5, 20, 0, 100, 5},
      {"percent, 4 steps", 0, 100, 4, 50, 0, 100, 2},
      {"percent, 2 steps", 0, 100, 2, 50, 0, 100, 2},
      {"percent, 1 step", 0, 100, 1, 200, 0, 200, 1},
      {"negative only", -730, 0, 8, 100, -800, 0, 8},
      {"small amounts", 0, 0.93, 10, 0.1, 0, 1.0, 10},
  };
  for (const ScaleCase &c : cases) {
    SCOPED_TRACE(c.name);
    ChartGeometry g;
    // A font height of 0 stands for the first layout, when no text has been measured yet.
    g.font_h = c.steps > 0 ? 10 : 0;
    // A step needs two text lines, here 20 pixels. The 5 spare pixels are too few for another
    // step: 10 steps give 205, and 205 / 20 is still 10.
    g.graph_h = c.steps > 0 ? c.steps * 20 + 5 : 300;
    chart_scale_compute(&g, c.dmin, c.dmax);
    // The tolerance follows the step, because steps such as 0.1 have no exact binary value.
    EXPECT_NEAR(g.unit, c.unit, c.unit * 1e-6);
    EXPECT_NEAR(g.scale_min, c.scale_min, c.unit * 1e-6);
    EXPECT_NEAR(g.scale_max, c.scale_max, c.unit * 1e-6);
    EXPECT_NEAR(g.range, c.scale_max - c.scale_min, c.unit * 1e-6);
    EXPECT_EQ(g.div, c.div);
  }
}

TEST(ChartScale, AGraphLowerThanTwoLinesHasNoSteps) {
  ChartGeometry g;
  g.font_h = 14;
  // Two lines of 14 need 28 pixels, so not even one step fits. Unit and div become 0 while the
  // data's own maximum stays as the end of the scale.
  g.graph_h = 20;
  chart_scale_compute(&g, 0, 500);
  EXPECT_EQ(g.unit, 0);
  EXPECT_EQ(g.div, 0);
  EXPECT_EQ(g.scale_max, 500);
  // No range or no room gives a step of 0 instead of a division by zero.
  EXPECT_EQ(chart_nice_step(0, 10), 0);
  EXPECT_EQ(chart_nice_step(100, 0), 0);
}

struct BarCase {
  int n;
  double graph_w;
  int barw;
  bool dual;
  double blk_w, bar_w;
  int visible;
};

TEST(ChartBars, BarAndBlockWidthsAndVisibleCount) {
  // With barw 0 the width is shared out and rounded down, 600 / 13 giving 46, but a block doesn't
  // go below 8: 100 items in 600 show 600 / 8 = 75 of them. A given barw of 20 sets the block
  // width itself. Dual charts split the bar between two amounts, 41 becoming 20.5, and the visible
  // count stops at the number of items.
  const BarCase cases[] = {
      {12, 600, 0, false, 50, 41, 12},  {13, 600, 0, false, 46, 41, 13},  {30, 600, 0, false, 20, 17, 30},
      {100, 600, 0, false, 8, 5, 75},   {12, 600, 0, true, 50, 20.5, 12}, {10, 600, 20, false, 20, 17, 10},
      {40, 600, 20, true, 20, 8.5, 30}, {1461, 900, 0, false, 8, 5, 112}, {0, 600, 0, false, 0, 0, 0},
  };
  for (const BarCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " items in " << c.graph_w << ", barw " << c.barw);
    ChartGeometry g;
    g.graph_w = c.graph_w;
    chart_bar_geometry(&g, c.n, c.barw, c.dual);
    EXPECT_DOUBLE_EQ(g.blk_w, c.blk_w);
    EXPECT_DOUBLE_EQ(g.bar_w, c.bar_w);
    EXPECT_EQ(g.visible, c.visible);
  }
}

TEST(ChartLegend, LinesDrawnBeforeTheBottomAndTheEllipsis) {
  struct Case {
    int items;
    double room_lines;  // legend top to rectangle bottom, in line pitches
    int drawn;
    bool cut;
  };
  // When the items don't all fit, the last line goes to the ellipsis: room for 10 lines shows 9 of
  // 12 items, while exactly 10 items need no ellipsis. A single item is drawn even with no room at
  // all.
  const Case cases[] = {{20, 10, 9, true}, {10, 10, 10, false}, {5, 10, 5, false}, {12, 10, 9, true}, {1, 0, 1, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.items << " items, room for " << c.room_lines);
    ChartGeometry g;
    g.legend_font_h = 16;  // pitch 20
    g.legend_y = 100;
    g.rect_y = 12;
    // Places the rectangle's bottom room_lines pitches under the legend's top. For 10 lines the
    // height is 288, and with rect_y at 12 the bottom lies at 300, 200 pixels below 100.
    g.rect_h = static_cast<int>(100 + c.room_lines * 20 - 12);
    bool cut = false;
    EXPECT_EQ(chart_legend_lines(g, c.items, &cut), c.drawn);
    EXPECT_EQ(cut, c.cut);
  }
}

class ChartLayoutTest : public GtkWalletTest {};

// Rows worth 100, 110, 120 and so on. The caller owns the store.
GtkTreeStore *named_store(int n) {
  std::vector<double> values;
  for (int i = 0; i < n; i++) values.push_back(100.0 + 10 * i);
  return stat_store_of(values);
}

TEST_F(ChartLayoutTest, LegendAtTheRightWhenWideBelowWhenTall) {
  struct Case {
    const char *name;
    int width, height, items;
    bool right;
  };
  const Case cases[] = {
      {"wide", 900, 400, 8, true},
      {"tall", 420, 900, 8, false},
      {"tall but too many lines for half the height", 420, 600, 30, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ChartWindow w(CHART_TYPE_COL, c.width, c.height);
    g_autoptr(GtkTreeStore) store = named_store(c.items);
    gtk_chart_set_datas_total(w.chart, GTK_TREE_MODEL(store), STAT_EXPENSE, STAT_EXPENSE, "Spending", nullptr);
    const ChartGeometry &g = w.g();
    ASSERT_TRUE(w.p()->legend_shown);
    if (c.right) {
      EXPECT_GE(g.legend_x, g.graph_x + g.graph_w + 12);
      EXPECT_EQ(g.legend_y, g.graph_y);
    } else {
      EXPECT_GE(g.legend_y, g.graph_y + g.graph_h + 12);
      // Below the graph, the legend is lined up with the graph's right edge.
      EXPECT_DOUBLE_EQ(g.legend_x + g.legend_w, g.graph_x + g.graph_w);
    }
    EXPECT_LE(g.legend_x + g.legend_w, g.rect_x + g.rect_w + 1);
    // The room the layout keeps for the legend holds all its lines.
    if (!c.right) {
      // Starts as true so that the check fails unless the function really clears it.
      bool cut = true;
      EXPECT_EQ(chart_legend_lines(g, c.items, &cut), c.items);
      EXPECT_FALSE(cut);
      EXPECT_LE(g.legend_y + g.legend_h, g.rect_y + g.rect_h);
    }
  }
}

TEST_F(ChartLayoutTest, LegendValuesOnlyWhereTheyFit) {
  ChartWindow wide(CHART_TYPE_PIE, 900, 420);
  g_autoptr(GtkTreeStore) store = named_store(6);
  gtk_chart_show_legend(wide.chart, TRUE, TRUE);
  gtk_chart_set_datas_total(wide.chart, GTK_TREE_MODEL(store), STAT_EXPENSE, STAT_EXPENSE, nullptr, nullptr);
  EXPECT_TRUE(wide.p()->legend_values_shown);
  EXPECT_GT(wide.g().legend_value_w, 0);

  ChartWindow narrow(CHART_TYPE_PIE, 220, 160);
  gtk_chart_show_legend(narrow.chart, TRUE, TRUE);
  gtk_chart_set_datas_total(narrow.chart, GTK_TREE_MODEL(store), STAT_EXPENSE, STAT_EXPENSE, nullptr, nullptr);
  EXPECT_TRUE(narrow.p()->legend_shown);
  // When the width runs short the amounts go first and the names stay, even though the values were
  // asked for.
  EXPECT_FALSE(narrow.p()->legend_values_shown);
}

TEST_F(ChartLayoutTest, DonutCentreAndDiameterAndColumnZeroLine) {
  ChartWindow donut(CHART_TYPE_PIE, 700, 400);
  g_autoptr(GtkTreeStore) store = stat_store_of({-45, 230, 100});
  gtk_chart_show_legend(donut.chart, FALSE, FALSE);
  gtk_chart_set_datas_total(donut.chart, GTK_TREE_MODEL(store), STAT_EXPENSE, STAT_EXPENSE, nullptr, nullptr);
  const ChartGeometry &d = donut.g();
  EXPECT_EQ(d.diameter, std::min(static_cast<int>(d.graph_w), static_cast<int>(d.graph_h)));
  EXPECT_EQ(d.ox, d.graph_x + static_cast<int>(d.graph_w) / 2);
  // The centre is half a diameter below the graph's top, so in a tall graph the spare height is
  // left under the ring.
  EXPECT_EQ(d.oy, d.graph_y + d.diameter / 2);
  EXPECT_FALSE(gtk_widget_get_visible(donut.p()->scrollbar));

  ChartWindow col(CHART_TYPE_COL, 700, 400);
  gtk_chart_set_datas_total(col.chart, GTK_TREE_MODEL(store), STAT_EXPENSE, STAT_EXPENSE, nullptr, nullptr);
  const ChartGeometry &g = col.g();
  ASSERT_GT(g.range, 0);
  EXPECT_LT(g.scale_min, 0);
  // The zero line lies below the top by the positive part of the scale. On a scale from -50 to 250
  // that is 250 / 300, or five sixths of the height.
  EXPECT_EQ(g.oy, std::floor(g.graph_y + g.scale_max / g.range * g.graph_h));
  EXPECT_EQ(g.graph_x, g.rect_x + g.scale_w + 2);
}

// Titles, legend lines with their amounts and shares, scale, year and axis
// labels: at no size does a text run into another, the legend's amounts
// and shares stay in their columns and interval columns are labelled at an
// even step.
TEST_F(ChartLayoutTest, TextBoxesNeverOverlapAtAnySize) {
  g_autoptr(GtkTreeStore) categories = stat_store_new();
  const char *names[] = {"Groceries", "Housing", "Transport", "Health", "Utilities", "Dining out", "Leisure", "Refunds"};
  const double values[] = {612.4, 1250, 318.75, 145.2, 236.9, 188, 96.5, -130};
  for (int i = 0; i < 8; i++) stat_row(categories, nullptr, i, names[i], values[i]);
  // The total includes the refund of -130, so it is the net sum of the eight values.
  stat_total_row(categories, 2717.75);
  g_autoptr(GtkTreeStore) whole = stat_store_of({250});  // one item at 100 %
  TimeData months;
  time_data_months(months, 12, 2024, 11);
  months.add(nullptr, 0, "Expense", std::vector<double>(12, -1480));
  months.add_total();

  enum Source { CATEGORIES, WHOLE, MONTHS };
  const struct Case {
    const char *name;
    gint type;
    Source source;
  } cases[] = {
      {"column", CHART_TYPE_COL, CATEGORIES}, {"line", CHART_TYPE_LINE, CATEGORIES}, {"donut", CHART_TYPE_PIE, CATEGORIES},
      {"donut-whole", CHART_TYPE_PIE, WHOLE}, {"stack-months", CHART_TYPE_STACK, MONTHS},
      {"stack100-months", CHART_TYPE_STACK100, MONTHS},
  };
  const struct {
    int width, height;
  } sizes[] = {{260, 110}, {330, 330}, {420, 200}, {600, 300}, {900, 420}};
  for (const Case &c : cases)
    for (const auto &size : sizes) {
      const std::string name = std::string(c.name) + "-" + std::to_string(size.width) + "x" + std::to_string(size.height);
      SCOPED_TRACE(name);
      ChartWindow w(c.type, size.width, size.height);
      gtk_chart_set_currency(w.chart, GLOBALS->curr);
      gtk_chart_show_xval(w.chart, TRUE);
      if (c.source == MONTHS) {
        gtk_chart_show_legend(w.chart, FALSE, FALSE);
        gtk_chart_set_showmono(w.chart, TRUE);
        gtk_chart_set_datas_time(w.chart, months.treeview(), months.table.get(), 1, 12, "Spending", nullptr);
      } else {
        gtk_chart_show_legend(w.chart, TRUE, TRUE);
        gtk_chart_set_showsubtitle(w.chart, TRUE);
        gtk_chart_set_datas_total(w.chart, GTK_TREE_MODEL(c.source == WHOLE ? whole : categories), STAT_EXPENSE,
                                  STAT_EXPENSE, "Spending by category", "January 2024");
      }
      // The texts are collected from the settled layout, so that they match the size given to this
      // window.
      w.settle();
      const ChartGeometry &g = w.g();
      const auto texts = texts_on_surface(w.chart, g, chart_texts);
      EXPECT_EQ(overlapping_texts(texts), "");

      std::vector<int> labelled;
      // The legend's columns start after the colour mark, as wide as the font is high, and the
      // label. If that ends at 200 and amounts are 60 wide, amounts run from 212 to 272 and shares
      // start at 278.
      const double values_x = g.legend_x + static_cast<int>(g.legend_font_h) + g.legend_label_w;
      for (size_t i = 0; i < texts.size(); i++) {
        const ChartText &t = texts[i];
        SCOPED_TRACE(t.text);
        if (t.kind == CHART_TEXT_AXIS) labelled.push_back(t.item);
        if (t.kind != CHART_TEXT_LEGEND_VALUE) continue;
        const bool share = t.text.back() == '%';
        const double start = share ? values_x + g.legend_value_w + 18 : values_x + 12;
        const double end = share ? start + g.legend_rate_w : start + g.legend_value_w;
        EXPECT_GE(t.box.x, start);
        EXPECT_LE(t.box.x + t.box.w, end);
      }
      // A legend shows at least one item, never "..." alone.
      const auto legend_lines = std::count_if(texts.begin(), texts.end(), [](const ChartText &t) {
        return t.kind == CHART_TEXT_LEGEND && t.item >= 0;
      });
      // Holds both ways: a shown legend has an item line, and a hidden one draws none.
      EXPECT_EQ(w.p()->legend_shown, legend_lines > 0);
      if (c.source == MONTHS) {
        // The first two labels set the step and each later pair must match it, so with fewer than
        // three labels there is nothing to compare.
        for (size_t i = 2; i < labelled.size(); i++) EXPECT_EQ(labelled[i] - labelled[i - 1], labelled[1] - labelled[0]);
      }
      if (c.type == CHART_TYPE_COL || c.source == MONTHS || size.width == 900) chart_shot(w.window, "chart-texts-" + name);
    }
}

// A stack chart of `ncols` monthly columns sized so that exactly 12 fit.
struct TwelveFit {
  // Declared before the window so that it is destroyed after it: the chart may still use the tree
  // view and the table until then.
  TimeData data;
  std::unique_ptr<ChartWindow> w;
  TwelveFit(int ncols, int last_past) {
    time_data_months(data, ncols, 2023, last_past);
    data.add(nullptr, 0, "Food", std::vector<double>(static_cast<size_t>(ncols), -50));
    data.add_total();
    w = std::make_unique<ChartWindow>(CHART_TYPE_STACK, 440, 300);
    gtk_chart_show_legend(w->chart, FALSE, FALSE);
    gtk_chart_set_datas_time(w->chart, data.treeview(), data.table.get(), 2, static_cast<guint>(ncols), nullptr,
                             nullptr);
    // Comes after loading because graph_w is known only once the chart has a layout. Rounding down
    // keeps the twelfth block inside: a width of 400 gives 33, and 12 * 33 = 396.
    gtk_chart_set_barw(w->chart, std::floor(w->g().graph_w / 12));
  }
};

TEST_F(ChartLayoutTest, LastPastColumnCentresTheViewAndTheEndStaysReachable) {
  TwelveFit t(24, 17);
  GtkAdjustment *adj = t.w->p()->adjustment;
  ASSERT_EQ(t.w->g().visible, 12);
  EXPECT_EQ(t.w->p()->last_past_col, 17);
  // Column 17 goes to the middle of a view of 12: 17 - 12 / 2 = 11, so columns 11 to 22 are shown.
  EXPECT_EQ(gtk_adjustment_get_value(adj), 11);
  EXPECT_EQ(gtk_adjustment_get_upper(adj), 24);
  EXPECT_EQ(gtk_adjustment_get_page_size(adj), 12);
  EXPECT_TRUE(gtk_widget_get_visible(t.w->p()->scrollbar));
  // GTK limits the value to upper minus page size, 24 - 12 = 12, so the view ends on column 23,
  // the last one.
  gtk_adjustment_set_value(adj, 100);
  EXPECT_EQ(chart_first_visible(t.w->chart) + t.w->g().visible - 1, 23);
}

TEST_F(ChartLayoutTest, ScrollbarShownOnlyWhenColumnsDoNotFit) {
  TwelveFit thirteen(13, -1);
  ASSERT_EQ(thirteen.w->g().visible, 12);
  EXPECT_TRUE(gtk_widget_get_visible(thirteen.w->p()->scrollbar));
  // With no past column, given as -1, the view starts at the first column.
  EXPECT_EQ(gtk_adjustment_get_value(thirteen.w->p()->adjustment), 0);

  TwelveFit twelve(12, -1);
  ASSERT_EQ(twelve.w->g().visible, 12);
  EXPECT_FALSE(gtk_widget_get_visible(twelve.w->p()->scrollbar));
}

TEST_F(ChartLayoutTest, ThePrintedLayoutLeavesTheBreadcrumbMarginAlone) {
  ChartWindow w(CHART_TYPE_COL, 700, 400);
  g_autoptr(GtkTreeStore) store = stat_store_new();
  GtkTreeIter food = stat_row(store, nullptr, 0, "Food", 300);
  stat_row(store, &food, 0, "Market", 200);
  stat_row(store, &food, 1, "Bakery", 100);
  gtk_chart_set_showsubtitle(w.chart, FALSE);
  gtk_chart_set_datas_total(w.chart, GTK_TREE_MODEL(store), STAT_EXPENSE, STAT_EXPENSE, "Title", "Subtitle");
  // Opens Food by its index without a click. The old items are cleared before its children are
  // loaded, and the redraw then lays the chart out and places the breadcrumb.
  chart_clear_items(w.p());
  chart_load_total(w.p(), 0);
  gtk_chart_queue_redraw(w.chart);
  const int margin = gtk_widget_get_margin_top(w.p()->breadcrumb);
  EXPECT_EQ(margin, static_cast<int>(w.g().rect_y + w.g().title_h));

  // The page's subtitle line would move the label if the layout wrote it.
  cairo_surface_t *page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 842, 595);
  cairo_t *cr = cairo_create(page);
  // The page gets a geometry of its own, so drawing it doesn't overwrite the one the widget uses
  // for hit tests.
  ChartGeometry pg;
  chart_draw_page(cr, w.chart, &pg, cairo_rectangle_int_t{0, 0, 842, 595});
  cairo_destroy(cr);
  cairo_surface_destroy(page);
  // Shows that the page really had a subtitle line, unlike the window where it is turned off.
  // Without that the unchanged margin would prove nothing.
  EXPECT_GT(pg.subtitle_h, 0);
  EXPECT_EQ(gtk_widget_get_margin_top(w.p()->breadcrumb), margin);
}

}  // namespace
