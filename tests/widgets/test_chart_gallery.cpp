// The chart gallery: fixed data sets drawn in every chart type, several
// palettes, hover and drill states and both legend sides, written as PNG
// files under the build tree's shots/ folder, with one printed PDF. The
// checks read pixels that do not depend on fonts: bar centres carry their
// palette colours, a hovered bar its highlight, the donut hole the base
// colour, and a printed page is white with black text.
#include "test_chart_data.h"

#include <cmath>

#include <glib/gstdio.h>

#include "core/prefs.h"

namespace {

// Eight spending categories, one of them negative; three have children.
GtkTreeStore *categories_store() {
  GtkTreeStore *store = stat_store_new();
  GtkTreeIter groceries = stat_row(store, nullptr, 0, "Groceries", 612.40);
  stat_row(store, &groceries, 0, "Supermarket", 480.10);
  // The label mixes a plain ampersand with a two-byte UTF-8 letter, so drawing it covers non-ASCII
  // text and a character that Pango markup does not accept unescaped.
  stat_row(store, &groceries, 1, "Bakery & Caf\xC3\xA9", 132.30);
  GtkTreeIter housing = stat_row(store, nullptr, 1, "Housing", 1250.00);
  stat_row(store, &housing, 0, "Rent", 1100.00);
  stat_row(store, &housing, 1, "Repairs", 150.00);
  GtkTreeIter transport = stat_row(store, nullptr, 2, "Transport", 318.75);
  stat_row(store, &transport, 0, "Fuel", 210.00);
  stat_row(store, &transport, 1, "Parking", 58.75);
  stat_row(store, &transport, 2, "Train <ticket>", 50.00);
  stat_row(store, nullptr, 3, "Health", 145.20);
  stat_row(store, nullptr, 4, "Utilities", 236.90);
  stat_row(store, nullptr, 5, "Dining out", 188.00);
  // This label and "Train <ticket>" contain tags and an entity as literal text. Code that passed
  // them on as markup without escaping would drop characters or fail to parse them.
  stat_row(store, nullptr, 6, "Leisure <b>&amp;</b> hobbies", 96.50);
  stat_row(store, nullptr, 7, "Refunds", -130.00);
  // The total is the sum of the eight top-level rows, with Refunds subtracted: 2847.75 - 130.00 =
  // 2717.75. Child rows are not added again, because each parent already equals its children, as
  // in 480.10 + 132.30 = 612.40. Change it together with the amounts.
  stat_total_row(store, 2717.75);
  return store;
}

// 24 monthly columns from January 2023; June 2024 is the last past month.
void months_data(TimeData &d) {
  // Columns count from 0 for January 2023, so column 12 is January 2024 and 17 is June 2024.
  time_data_months(d, 24, 2023, 17);
  // Each series is a sine wave around its base, rounded to whole units, so the same data comes out
  // on every run. Groceries starts at -420 and stays between -480 and -360. The phase shifts the
  // waves so the categories do not rise and fall together.
  auto series = [](double base, double swing, double phase) {
    std::vector<double> v;
    for (int c = 0; c < 24; c++) v.push_back(std::round(base + swing * std::sin(c * 0.55 + phase)));
    return v;
  };
  d.add(nullptr, 0, "Groceries", series(-420, 60, 0));
  GtkTreeIter housing = d.add(nullptr, 1, "Housing", series(-1150, 40, 1));
  // The parentheses matter here: they give 24 equal values, one per column, while braces would
  // give a vector of the two numbers 24 and -1100.
  d.add(&housing, 0, "Rent", std::vector<double>(24, -1100));
  d.add(&housing, 1, "Repairs", series(-50, 40, 2));
  d.add(nullptr, 2, "Transport", series(-260, 90, 2));
  d.add(nullptr, 3, "Utilities", series(-210, 35, 3));
  d.add(nullptr, 4, "Leisure", series(-150, 80, 4));
  d.add(nullptr, 5, "Salary", series(2900, 120, 5));
  d.add_total();
}

// Under budget, 80 to 100 %, over budget, exact, without budget and income
// rows, two of them with subcategories, and the unbudgeted row.
GtkTreeStore *budget_store() {
  GtkTreeStore *store = budget_store_new();
  budget_row(store, nullptr, 0, "Groceries", -450, -600, " left");
  budget_row(store, nullptr, 1, "Transport", -270, -300, " left");
  budget_row(store, nullptr, 2, "Dining out", -260, -200, " over");
  budget_row(store, nullptr, 3, "Utilities", -200, -200, "");
  // A budget of zero with money spent is the case in which a ratio of result to budget has no
  // divisor.
  budget_row(store, nullptr, 4, "Gifts", -35, 0, " over");
  GtkTreeIter housing = budget_row(store, nullptr, 5, "Housing", -1180, -1200, " left");
  budget_row(store, &housing, 0, "Rent", -1100, -1100, "");
  budget_row(store, &housing, 1, "Repairs", -80, -100, " left");
  GtkTreeIter health = budget_row(store, nullptr, 6, "Health", -60, -50, " over");
  budget_row(store, &health, 0, "Pharmacy", -60, -50, " over");
  budget_row(store, nullptr, 7, "Salary", 3150, 3000, " over");
  budget_row(store, nullptr, 8, "Side income", 90, 100, " under");
  // The special key marks a row that is not drawn as a bar: the store has ten top-level rows, and
  // the progress test expects nine items.
  budget_row(store, nullptr, CHART_PROGRESS_SKIP_KEY, "(unbudgeted)", -75, 0, nullptr);
  return store;
}

// Fixture shared by the gallery tests. Its helpers configure a chart in a fixed way and recompute
// from the chart's own layout where a bar must be, so the pixel checks follow the window size and
// the fonts instead of relying on fixed coordinates.
class ChartGalleryTest : public GtkWalletTest {
 protected:
  // The theme colours are globals, and the printed page test overwrites two of them without
  // restoring them. Resetting before each test keeps the results independent of the order in which
  // the tests run.
  void SetUp() override { chart_color_theme_reset(); }

  static void setup(GtkChart *chart, int palette) {
    gtk_chart_set_color_scheme(chart, palette);
    gtk_chart_set_currency(chart, GLOBALS->curr);
  }

  // The categories as columns with the legend and its values, axis labels,
  // title and subtitle.
  static void show_categories(ChartWindow &w, GtkTreeStore *store, int palette) {
    setup(w.chart, palette);
    gtk_chart_show_legend(w.chart, TRUE, TRUE);
    gtk_chart_show_xval(w.chart, TRUE);
    // Passing the same column twice gives a chart with one series. Two different columns, as in
    // the dual test, turn on the paired bars.
    gtk_chart_set_datas_total(w.chart, GTK_TREE_MODEL(store), STAT_EXPENSE, STAT_EXPENSE, "Spending by category",
                              "January 2024");
    w.settle();
  }

  // The centre pixel of column i's bar (first series), from the layout.
  static std::pair<int, int> bar_centre(const ChartWindow &w, int i) {
    // This repeats the drawing code's arithmetic, so a change to the placement of bars there has
    // to be made here too. It reads the layout of the window, which means the chart must have
    // settled first.
    const ChartGeometry &g = w.g();
    // Item indexes are absolute while blocks are placed from the left edge of the view, so the
    // first visible column is subtracted.
    const int first = chart_first_visible(w.chart);
    const int bw = static_cast<int>(g.bar_w);
    const double x = g.graph_x + (i - first) * g.blk_w;
    // A single bar is centred in its block, while in a dual chart the first series ends just left
    // of the centre. With graph_x 100, blk_w 60 and column 2, x is 220: a single bar 40 wide gets
    // left 229 and centre 251, and a dual bar 20 wide gets left 228 and centre 240.
    const double left = w.p()->dual ? x + g.blk_w / 2 - 1 - bw - 1 : x + g.blk_w / 2 - 1 - bw / 2;
    const double v = w.p()->items[static_cast<size_t>(i)].val1;
    // The height keeps the sign of the value, and floor rounds a negative one away from zero. For
    // -130 with a range of 2000 and a graph height of 300, -19.5 becomes -20, and the centre lies
    // at oy + 1 + 10, below the zero line.
    const double h = std::floor(v / g.range * g.graph_h);
    const double cy = v >= 0 ? g.oy - h / 2 : g.oy + 1 - h / 2;
    return {static_cast<int>(left + 2 + bw / 2.0), static_cast<int>(cy)};
  }
};

TEST_F(ChartGalleryTest, ColumnChartsBarsCarryTheirPaletteColours) {
  g_autoptr(GtkTreeStore) store = categories_store();
  for (int palette : {0, 3, 10}) {
    SCOPED_TRACE(palette);
    ChartWindow w(CHART_TYPE_COL, 900, 420);
    show_categories(w, store, palette);
    ASSERT_EQ(w.p()->nb_items(), 8);
    // All eight columns must be in view, because the loop below samples each of them and a column
    // scrolled out would have its computed centre outside the graph.
    ASSERT_EQ(w.g().visible, 8);
    chart_shot(w.window, "chart-column-palette" + std::to_string(palette) + "-legend-right");
    Pixels px(chart_draw_surface(w.area()));
    for (int i = 0; i < 8; i++) {
      SCOPED_TRACE(i);
      const auto [x, y] = bar_centre(w, i);
      // The item index doubles as the palette index. The negative Refunds bar also takes its
      // palette colour here; only the single colour mode picks colours by sign.
      EXPECT_EQ(px.at(x, y), rgb_of(chart_color_scheme_item(w.p()->scheme, i)));
    }
    EXPECT_GE(w.g().legend_x, w.g().graph_x + w.g().graph_w);
  }
}

TEST_F(ChartGalleryTest, ColumnChartWithTheLegendBelowHoveredAndDrilled) {
  g_autoptr(GtkTreeStore) store = categories_store();
  // The window is taller than it is wide, and that shape puts the legend under the graph. The 900
  // by 420 windows get it on the right.
  ChartWindow w(CHART_TYPE_COL, 520, 760);
  setup(w.chart, 0);
  gtk_chart_show_legend(w.chart, TRUE, TRUE);
  gtk_chart_set_datas_total(w.chart, GTK_TREE_MODEL(store), STAT_EXPENSE, STAT_EXPENSE, "Spending by category",
                            nullptr);
  w.settle();
  EXPECT_GT(w.g().legend_y, w.g().graph_y + w.g().graph_h);
  chart_shot(w.window, "chart-column-legend-below");

  // Hover the third bar: it takes its colour's highlight form.
  const auto [x, y] = bar_centre(w, 2);
  ASSERT_TRUE(send_motion(w.area(), x, y));
  EXPECT_EQ(w.p()->hover, 2);
  chart_shot(w.window, "chart-column-hover");
  {
    Pixels px(chart_draw_surface(w.area()));
    // The highlight is compared with a tolerance, while the neighbouring bar below must still
    // match its palette colour exactly, which shows that the hover affects one bar only.
    EXPECT_TRUE(rgb_near(px.at(x, y), rgb_highlight(chart_color_scheme_item(w.p()->scheme, 2))))
        << px.at(x, y);
    const auto [x1, y1] = bar_centre(w, 1);
    EXPECT_EQ(px.at(x1, y1), rgb_of(chart_color_scheme_item(w.p()->scheme, 1)));
  }

  // Transport has three subcategories: a click shows them with the breadcrumb.
  ASSERT_TRUE(send_button(w.area(), 1, x, y));
  // The click replaces the items, so the chart has to settle before its new state is read.
  w.settle();
  EXPECT_TRUE(w.p()->drilled);
  EXPECT_EQ(w.p()->nb_items(), 3);
  EXPECT_TRUE(gtk_widget_get_visible(w.p()->breadcrumb));
  chart_shot(w.window, "chart-column-drilled");
}

TEST_F(ChartGalleryTest, DualSeriesAndSingleColourColumns) {
  g_autoptr(GtkTreeStore) store = stat_store_new();
  const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun"};
  for (int i = 0; i < 6; i++) stat_row(store, nullptr, i, months[i], -1800 - 90.0 * i, 2600 - 140.0 * (i % 3));
  // The totals follow from the loop: 6 * 1800 + 90 * 15 = 12150 for expense, and 6 * 2600 - 140 *
  // 6 = 14760 for income.
  stat_total_row(store, -12150, 14760);
  ChartWindow w(CHART_TYPE_COL, 820, 400);
  setup(w.chart, 5);
  gtk_chart_show_legend(w.chart, FALSE, FALSE);
  gtk_chart_show_xval(w.chart, TRUE);
  gtk_chart_set_datas_total(w.chart, GTK_TREE_MODEL(store), STAT_EXPENSE, STAT_INCOME, "Expense and income", nullptr);
  w.settle();
  EXPECT_TRUE(w.p()->dual);
  chart_shot(w.window, "chart-column-dual");

  ChartWindow mono(CHART_TYPE_COL, 820, 400);
  setup(mono.chart, 5);
  gtk_chart_set_showmono(mono.chart, TRUE);
  gtk_chart_show_legend(mono.chart, FALSE, FALSE);
  gtk_chart_show_xval(mono.chart, TRUE);
  g_autoptr(GtkTreeStore) categories = categories_store();
  gtk_chart_set_datas_total(mono.chart, GTK_TREE_MODEL(categories), STAT_EXPENSE, STAT_EXPENSE, "Single colour",
                            nullptr);
  mono.settle();
  chart_shot(mono.window, "chart-column-mono");
  Pixels px(chart_draw_surface(mono.area()));
  const ChartColorScheme &s = mono.p()->scheme;
  const auto [xg, yg] = bar_centre(mono, 0);
  // In single colour mode the sign decides: Groceries is positive and takes the scheme's green,
  // Refunds is negative and takes its red.
  EXPECT_EQ(px.at(xg, yg), rgb_of(s.colors[s.green]));
  const auto [xr, yr] = bar_centre(mono, 7);  // Refunds, below the zero line
  EXPECT_EQ(px.at(xr, yr), rgb_of(s.colors[s.red]));
  // Pixel rows count downwards, so a larger y means below the zero line.
  EXPECT_GT(yr, mono.g().oy);
}

TEST_F(ChartGalleryTest, DonutHoleHasTheBaseColour) {
  g_autoptr(GtkTreeStore) store = categories_store();
  ChartWindow w(CHART_TYPE_PIE, 860, 440);
  setup(w.chart, 3);
  gtk_chart_show_legend(w.chart, TRUE, TRUE);
  gtk_chart_set_datas_total(w.chart, GTK_TREE_MODEL(store), STAT_EXPENSE, STAT_EXPENSE, "Spending by category",
                            nullptr);
  w.settle();
  chart_shot(w.window, "chart-donut-palette3");
  const ChartGeometry &g = w.g();
  {
    Pixels px(chart_draw_surface(w.area()));
    EXPECT_EQ(px.at(static_cast<int>(g.ox), static_cast<int>(g.oy)), rgb_of(chart_color_base));
    // Just inside the ring at the top, right of 12 o'clock: the first slice.
    const int ring = static_cast<int>(g.diameter / 2 * 0.8);
    // The sample lies at 80 % of the outer radius, which is in the ring and outside the hole: a
    // diameter of 300 gives 120 of 150 pixels. Two pixels right of the centre line is enough to be
    // in the first slice, as the slices run clockwise from the top.
    EXPECT_EQ(px.at(static_cast<int>(g.ox) + 2, static_cast<int>(g.oy) - ring),
              rgb_of(chart_color_scheme_item(w.p()->scheme, 0)));
  }
  const int ring = static_cast<int>(g.diameter / 2 * 0.8);
  ASSERT_TRUE(send_motion(w.area(), g.ox + 2, g.oy - ring));
  EXPECT_EQ(w.p()->hover, 0);
  chart_shot(w.window, "chart-donut-hover");
  Pixels px(chart_draw_surface(w.area()));
  EXPECT_TRUE(rgb_near(px.at(static_cast<int>(g.ox) + 2, static_cast<int>(g.oy) - ring),
                       rgb_highlight(chart_color_scheme_item(w.p()->scheme, 0))));
}

TEST_F(ChartGalleryTest, LineChartWithAverageAndOverdrawnBands) {
  g_autoptr(GtkTreeStore) store = stat_store_new();
  // The values cross both limits set below: April and May fall under -100, and September rises
  // above 1100, so both bands have something to show.
  const double balances[] = {820, 640, 310, -120, -260, 90, 450, 980, 1250, 700, 380, 150};
  const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int i = 0; i < 12; i++) stat_row(store, nullptr, i, months[i], balances[i]);
  ChartWindow w(CHART_TYPE_LINE, 880, 420);
  setup(w.chart, 10);
  gtk_chart_show_legend(w.chart, FALSE, FALSE);
  gtk_chart_show_xval(w.chart, TRUE);
  gtk_chart_show_average(w.chart, 442.5, TRUE);
  gtk_chart_set_overdrawn(w.chart, -100, 1100);
  gtk_chart_show_overdrawn(w.chart, TRUE);
  gtk_chart_set_datas_total(w.chart, GTK_TREE_MODEL(store), STAT_EXPENSE, STAT_EXPENSE, "Balance by month",
                            nullptr);
  w.settle();
  chart_shot(w.window, "chart-line-palette10");
  // A point of the line is filled in the palette's line colour.
  const ChartGeometry &g = w.g();
  // August is index 7, and its point sits in the middle of its block: with blk_w 60 that is 420 +
  // 30 = 450 pixels right of graph_x. No first visible column is subtracted, so this counts on the
  // chart starting at January.
  const int x = static_cast<int>(g.graph_x + 7 * g.blk_w + g.blk_w / 2);
  const int y = static_cast<int>(g.oy - balances[7] / g.range * g.graph_h);
  Pixels px(chart_draw_surface(w.area()));
  EXPECT_EQ(px.at(x, y), rgb_of(w.p()->scheme.colors[w.p()->scheme.blue]));
}

TEST_F(ChartGalleryTest, StackChartsOfMonthsHoveredAndDrilled) {
  TimeData d;
  months_data(d);
  for (gint type : {CHART_TYPE_STACK, CHART_TYPE_STACK100}) {
    SCOPED_TRACE(type);
    ChartWindow w(type, 960, 460);
    setup(w.chart, 5);
    gtk_chart_show_xval(w.chart, TRUE);
    // The table is lent through get() and stays owned by d, which is declared before the windows
    // and therefore outlives them.
    gtk_chart_set_datas_time(w.chart, d.treeview(), d.table.get(), 7, 24, "Spending by month", nullptr);
    w.settle();
    ASSERT_EQ(w.p()->nb_items(), 6);
    const std::string name = type == CHART_TYPE_STACK ? "chart-stack-palette5-months" : "chart-stack100-months";
    chart_shot(w.window, name);

    // The first cell of the first shown column: Groceries, palette colour 0.
    const ChartGeometry &g = w.g();
    const int first = chart_first_visible(w.chart);
    const double left = std::floor(g.graph_x + (g.blk_w - g.bar_w) / 2) + 2;
    const double v = std::fabs(w.p()->items[0].cells[static_cast<size_t>(first)]);
    // A plain stack scales the amount by the value range of the axis, while the 100 % stack scales
    // it by the total of its own column.
    const double share = type == CHART_TYPE_STACK ? v / g.range : v / w.p()->col_totals[static_cast<size_t>(first)];
    const int x = static_cast<int>(left + g.bar_w / 2);
    // Expenses hang down from the zero line in the plain stack but build upwards in the 100 %
    // stack, hence the opposite signs. Half the cell's height reaches its middle: with graph_h
    // 300, a share of 0.07 is 21 pixels high and gives oy + 11, and a share of 0.2 is 60 pixels
    // high and gives oy - 29.
    const int y = static_cast<int>(std::floor(g.oy) + 1 + (type == CHART_TYPE_STACK ? share * g.graph_h / 2
                                                                                      : -share * g.graph_h / 2));
    {
      Pixels px(chart_draw_surface(w.area()));
      EXPECT_EQ(px.at(x, y), rgb_of(chart_color_scheme_item(w.p()->scheme, 0)));
    }
    ASSERT_TRUE(send_motion(w.area(), x, y));
    EXPECT_EQ(w.p()->hover, 0);
    // The hovered column is an absolute index, so it equals the first visible column and not 0
    // when the chart is scrolled.
    EXPECT_EQ(w.p()->hover_col, first);
    Pixels px(chart_draw_surface(w.area()));
    EXPECT_TRUE(rgb_near(px.at(x, y), rgb_highlight(chart_color_scheme_item(w.p()->scheme, 0))));
    if (type == CHART_TYPE_STACK) chart_shot(w.window, "chart-stack-hover");
  }

  ChartWindow w(CHART_TYPE_STACK, 960, 460);
  setup(w.chart, 5);
  gtk_chart_show_xval(w.chart, TRUE);
  gtk_chart_set_datas_time(w.chart, d.treeview(), d.table.get(), 7, 24, "Spending by month", nullptr);
  w.settle();
  // This drills without a click: the items are cleared, then the children of item 1, Housing, are
  // loaded. The count of two afterwards, Rent and Repairs, shows that none of the six top-level
  // rows stayed.
  chart_clear_items(w.p());
  chart_load_time(w.p(), 1);
  gtk_chart_queue_redraw(w.chart);
  w.settle();
  EXPECT_EQ(w.p()->nb_items(), 2);
  chart_shot(w.window, "chart-stack-drilled");
}

TEST_F(ChartGalleryTest, EmptyChartShowsOnlyTheBackground) {
  ChartWindow w(CHART_TYPE_COL, 600, 360);
  setup(w.chart, 0);
  gtk_chart_set_datas_none(w.chart);
  w.settle();
  chart_shot(w.window, "chart-empty");
  Pixels px(chart_draw_surface(w.area()));
  // The corner serves as the reference, so the check needs no knowledge of the background colour.
  // Every seventh pixel in both directions must equal it, and the first difference ends the test.
  const Rgb corner = px.at(2, 2);
  for (int y = 0; y < px.height(); y += 7)
    for (int x = 0; x < px.width(); x += 7) ASSERT_EQ(px.at(x, y), corner) << x << "," << y;
}

TEST_F(ChartGalleryTest, PrintedPageIsWhiteWithBlackText) {
  g_autoptr(GtkTreeStore) store = categories_store();
  ChartWindow w(CHART_TYPE_COL, 900, 420);
  show_categories(w, store, 0);
  // A dark theme's colours must not reach the paper.
  chart_color_base = ChartColor{0x20, 0x20, 0x28};
  chart_color_text = ChartColor{0xEE, 0xEE, 0xEC};

  const int pw = 842, ph = 595;
  cairo_surface_t *page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph);
  cairo_t *cr = cairo_create(page);
  // A new cairo image surface starts zeroed, which is black in this format, so the paper has to be
  // painted white before the chart is drawn.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  ChartGeometry g;
  // The page gets a layout of its own, written to g. The checks below must use it and not w.g(),
  // which describes the window.
  chart_draw_page(cr, w.chart, &g, cairo_rectangle_int_t{0, 0, pw, ph});
  cairo_destroy(cr);
  cairo_surface_write_to_png(page, (chart_shot_dir() + "/chart-column-printed-page.png").c_str());
  Pixels px(page);

  // Outside the graph the page stays white; the title is grey on white only,
  // with black at the heart of its glyphs.
  EXPECT_EQ(px.at(pw - 2, ph - 2), (Rgb{255, 255, 255}));
  EXPECT_EQ(px.at(1, ph / 2), (Rgb{255, 255, 255}));
  int darkest = 255;
  for (int y = g.rect_y; y < g.rect_y + static_cast<int>(g.title_h); y++)
    for (int x = g.rect_x; x < g.rect_x + 200; x++) {
      const Rgb c = px.at(x, y);
      // Neither theme colour set above has equal channels, 0x20 against 0x28 and 0xEE against
      // 0xEC, so either one reaching the title would fail here, even when blended with white at a
      // glyph's edge.
      ASSERT_TRUE(c.r == c.g && c.g == c.b) << c << " at " << x << "," << y;
      darkest = std::min(darkest, c.r);
    }
  EXPECT_EQ(darkest, 0);
  // The bars keep their palette colours on paper.
  const int bw = static_cast<int>(g.bar_w);
  // The same arithmetic as in bar_centre, written out because that helper reads the window's
  // layout. Item 1 is Housing, one block to the right of graph_x.
  const double h = std::floor(w.p()->items[1].val1 / g.range * g.graph_h);
  const int cx = static_cast<int>(g.graph_x + g.blk_w + g.blk_w / 2 - 1 - bw / 2 + 2 + bw / 2.0);
  EXPECT_EQ(px.at(cx, static_cast<int>(g.oy - h / 2)), rgb_of(chart_color_scheme_item(w.p()->scheme, 1)));
}

TEST_F(ChartGalleryTest, PrintedPdfOfTheColumnChart) {
  g_autoptr(GtkTreeStore) store = categories_store();
  ChartWindow w(CHART_TYPE_COL, 900, 420);
  show_categories(w, store, 0);
  const std::string pdf = chart_shot_dir() + "/chart-column-print.pdf";
  // A file left by an earlier run would satisfy the checks even if nothing were printed. The
  // result is ignored because the file may not exist yet.
  g_remove(pdf.c_str());
  // The capture must exist before the print call, and its run count shows that exactly one print
  // took place.
  PrintCapture capture(pdf);
  gtk_chart_print(w.chart, GTK_WINDOW(w.window), nullptr, nullptr);
  EXPECT_EQ(capture.runs, 1);
  const std::string data = read_file(pdf);
  // On an empty file compare returns a nonzero value and does not throw, so the test fails with a
  // plain message.
  EXPECT_EQ(data.compare(0, 5, "%PDF-"), 0);
  EXPECT_EQ(pdf_page_count(data), 1);
}

// Each disc, bar and line of a printed chart is a path of its own: a disc
// drawn after a text once carried a line from the text to its edge, a
// hairline on paper.
TEST_F(ChartGalleryTest, PrintedShapesStartPathsOfTheirOwn) {
  g_autoptr(GtkTreeStore) store = categories_store();
  for (gint type : {CHART_TYPE_COL, CHART_TYPE_LINE}) {
    SCOPED_TRACE(type);
    ChartWindow w(type, 900, 420);
    show_categories(w, store, 0);
    const std::string pdf = chart_shot_dir() + "/chart-print-" + std::to_string(type) + ".pdf";
    g_remove(pdf.c_str());
    PrintCapture capture(pdf);
    gtk_chart_print(w.chart, GTK_WINDOW(w.window), nullptr, nullptr);
    int discs = 0;
    for (const std::string &content : pdf_content_streams(read_file(pdf)))
      for (const std::string &path : pdf_painted_paths(content)) {
        const bool curved = path.find('c') != std::string::npos;
        // The rfind call with position 0 tests for a prefix: a disc starts with a move followed
        // directly by a curve, as in "m c c c c h". A path such as "m l c c" is not counted and
        // also fails the check below, while "m l l h" has no curve and passes.
        discs += curved && path.rfind("m c", 0) == 0;
        EXPECT_FALSE(curved && path.find(" l") != std::string::npos) << path;  // no line into a curve
      }
    // The legend is on and lists eight categories, so eight discs is the lower bound for both
    // chart types.
    EXPECT_GE(discs, 8);  // the legend's, and on a line chart its points
  }
}

TEST_F(ChartGalleryTest, ProgressChartOfABudget) {
  g_autoptr(GtkTreeStore) store = budget_store();
  ProgressWindow w(900, 560);
  ui_chart_progress_set_color_scheme(w.chart, 0);
  ui_chart_progress_set_currency(w.chart, GLOBALS->curr);
  ui_chart_progress_set_dualdatas(w.chart, GTK_TREE_MODEL(store), "Budget", "Result", "Budget by category",
                                  "January 2024");
  w.settle();
  // Only top-level rows count, and the row with the skip key is left out.
  ASSERT_EQ(w.p()->nb_items(), 9);
  chart_shot(w.window, "progress-budget");

  const ProgressGeometry &g = w.g();
  const ChartColorScheme &s = w.p()->scheme;
  // Samples the fill close to the left end of a row's bar, so that a partly filled bar is still
  // hit. The row height is cut to a whole number before it is multiplied: with row_h 28.7, row 5
  // starts 140 pixels down, not 143.
  auto fill_at = [&](const Pixels &px, int row) {
    return px.at(static_cast<int>(g.bar_x()) + 2, static_cast<int>(g.rows_top() + 3 + row * static_cast<int>(g.row_h) + 2));
  };
  {
    Pixels px(chart_draw_surface(w.area()));
    EXPECT_EQ(fill_at(px, 0), rgb_of(s.colors[s.green]));   // 75 %
    EXPECT_EQ(fill_at(px, 1), rgb_of(s.colors[s.orange]));  // 90 %
    EXPECT_EQ(fill_at(px, 2), rgb_of(s.colors[s.red]));     // over
    // Spending 200 of 200 is green again although 90 % is orange, so the orange range stops short
    // of the full budget.
    EXPECT_EQ(fill_at(px, 3), rgb_of(s.colors[s.green]));   // exactly the budget
    // Side income reaches 90 of 100, the same ratio as Transport, but is red: for income, falling
    // short is the bad case.
    EXPECT_EQ(fill_at(px, 8), rgb_of(s.colors[s.red]));     // income short of its target
  }

  // Hover Housing: its bar takes the highlight form; a click shows its two
  // subcategories.
  const int y = static_cast<int>(g.rows_top() + 5 * static_cast<int>(g.row_h) + 10);
  ASSERT_TRUE(send_motion(w.area(), g.bar_x() + 4, y));
  EXPECT_EQ(w.p()->hover, 5);
  chart_shot(w.window, "progress-hover");
  {
    Pixels px(chart_draw_surface(w.area()));
    // Housing has used 1180 of 1200, about 98 %, so the highlight is derived from orange.
    EXPECT_TRUE(rgb_near(fill_at(px, 5), rgb_highlight(s.colors[s.orange]))) << fill_at(px, 5);
  }
  ASSERT_TRUE(send_button(w.area(), 1, g.bar_x() + 4, y));
  w.settle();
  EXPECT_TRUE(w.p()->drilled);
  EXPECT_EQ(w.p()->nb_items(), 2);
  chart_shot(w.window, "progress-drilled");
}

}  // namespace
