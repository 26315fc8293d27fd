// Pointer interaction, tooltips, drill-down and the breadcrumb, repaint
// areas, and printing of the chart widget.
#include "test_chart_data.h"

#include <cmath>

#include <glib/gstdio.h>

namespace {

class ChartInteractTest : public GtkWalletTest {
 protected:
  void SetUp() override { chart_color_theme_reset(); }

  // Spending with children under the second item.
  static GtkTreeStore *spending_store() {
    // The top rows add up to the total row, 300 + 600 + 100 = 1000, and the two children add up to
    // Home's 600, so shares come out as round figures. The caller owns the returned reference. The
    // tag in the first name is there for the plain-text tooltip test.
    GtkTreeStore *store = stat_store_new();
    stat_row(store, nullptr, 0, "Food <b>", 300);
    GtkTreeIter home = stat_row(store, nullptr, 1, "Home", 600);
    stat_row(store, &home, 0, "Rent", 500);
    stat_row(store, &home, 1, "Repairs", 100);
    stat_row(store, nullptr, 2, "Travel", 100);
    stat_total_row(store, 1000);
    return store;
  }

  // With c1 equal to c2 the chart has one amount per item; two different columns give the paired
  // expense and income bars. Positions may be read from the geometry only after the settle at the
  // end.
  static void load(ChartWindow &w, GtkTreeStore *store, int c1 = STAT_EXPENSE, int c2 = STAT_EXPENSE) {
    gtk_chart_set_currency(w.chart, GLOBALS->curr);
    gtk_chart_set_datas_total(w.chart, GTK_TREE_MODEL(store), c1, c2, "Spending", nullptr);
    w.settle();
  }

  // Centre of block i, halfway up the graph.
  static std::pair<double, double> block_centre(const ChartWindow &w, int i) {
    const ChartGeometry &g = w.g();
    // The index is that of the item, not of the place on screen, so the scroll offset comes off
    // first: with column 10 scrolled to the left edge, block 10 lies at offset 0.
    return {g.graph_x + (i - chart_first_visible(w.chart)) * g.blk_w + g.blk_w / 2, g.graph_y + g.graph_h / 2};
  }

  // Asks for the tooltip as GTK does when the pointer rests.
  static bool query_tooltip(ChartWindow &w, std::string *text = nullptr) {
    GtkTooltip *tooltip = GTK_TOOLTIP(g_object_new(GTK_TYPE_TOOLTIP, nullptr));
    gboolean shown = FALSE;
    // The position 10, 10 is only a filler. Which item the tooltip describes follows from the last
    // motion sent, so tests call send_motion before this.
    g_signal_emit_by_name(w.area(), "query-tooltip", 10, 10, FALSE, tooltip, &shown);
    g_object_unref(tooltip);
    // A refused query empties the text, so a string left from an earlier call can't pass for a new
    // tooltip.
    if (text) *text = shown ? chart_tooltip_text(w.chart) : "";
    return shown;
  }

  // The area waiting to be repainted, taken from the window.
  static cairo_region_t *take_update_area(GtkWidget *widget) {
    // GDK hands the region over and clears it on the window, so each call reports only what was
    // invalidated since the one before. The caller destroys the region, and gets null when nothing
    // is waiting.
    return gdk_window_get_update_area(gtk_widget_get_window(widget));
  }
};

TEST_F(ChartInteractTest, ColumnAndLineHitTestsFollowTheBlocks) {
  g_autoptr(GtkTreeStore) store = spending_store();
  for (gint type : {CHART_TYPE_COL, CHART_TYPE_LINE}) {
    SCOPED_TRACE(type);
    ChartWindow w(type, 800, 400);
    // Without a legend the space right of the last block belongs to no item, which the last check
    // below relies on.
    gtk_chart_show_legend(w.chart, FALSE, FALSE);
    load(w, store);
    for (int i = 0; i < 3; i++) {
      const auto [x, y] = block_centre(w, i);
      EXPECT_TRUE(send_motion(w.area(), x, y));
      EXPECT_EQ(w.p()->hover, i);
    }
    // Left of the graph, above it, and right of the last block.
    const ChartGeometry &g = w.g();
    send_motion(w.area(), g.graph_x - 3, g.graph_y + 20);
    EXPECT_EQ(w.p()->hover, -1);
    send_motion(w.area(), g.graph_x + 5, g.graph_y - 2);
    EXPECT_EQ(w.p()->hover, -1);
    // Three items fill offsets 0 to 3 * blk_w, so two pixels further on is past the last block
    // though still at graph height.
    send_motion(w.area(), g.graph_x + 3 * g.blk_w + 2, g.graph_y + 20);
    EXPECT_EQ(w.p()->hover, -1);
  }
}

TEST_F(ChartInteractTest, EmptyChartsLeaveMotionUnhandled) {
  ChartWindow w(CHART_TYPE_COL, 500, 300);
  gtk_chart_set_datas_none(w.chart);
  w.settle();
  // With no items the motion handler returns FALSE, while the press on the next line is still
  // reported as handled.
  EXPECT_FALSE(send_motion(w.area(), 100, 100));
  EXPECT_TRUE(send_button(w.area(), 3, 100, 100));
}

TEST_F(ChartInteractTest, LegendLinesHoverTheirItemsExceptInStacks) {
  g_autoptr(GtkTreeStore) store = spending_store();
  ChartWindow w(CHART_TYPE_COL, 900, 400);
  load(w, store);
  const ChartGeometry &g = w.g();
  ASSERT_TRUE(w.p()->legend_shown);
  const double pitch = std::floor(g.legend_font_h * 1.25);
  send_motion(w.area(), g.legend_x + 4, g.legend_y + pitch * 1 + 2);
  EXPECT_EQ(w.p()->hover, 1);
  EXPECT_TRUE(w.p()->drillable);
  // Hovering through the legend follows the same two-step tooltip rule as hovering a block: the
  // first query is refused, the second answers.
  EXPECT_FALSE(query_tooltip(w));
  std::string text;
  EXPECT_TRUE(query_tooltip(w, &text));
  EXPECT_EQ(text, "Home\n" + chart_amount_text(600, GLOBALS->curr, false));

  TimeData d;
  time_data_months(d, 3, 2024, -1);
  d.add(nullptr, 0, "Food", {-10, -20, -30});
  d.add(nullptr, 1, "Rent", {-50, -50, -50});
  ChartWindow s(CHART_TYPE_STACK, 900, 400);
  gtk_chart_set_datas_time(s.chart, d.treeview(), d.table.get(), 2, 3, nullptr, nullptr);
  s.settle();
  ASSERT_TRUE(s.p()->legend_shown);
  // This is the first legend line, which would hover item 0 in a column chart. In a stack chart it
  // must leave the hover at -1.
  send_motion(s.area(), s.g().legend_x + 4, s.g().legend_y + 2);
  EXPECT_EQ(s.p()->hover, -1);
}

TEST_F(ChartInteractTest, DonutRingOnlyAndClockwiseFromTheTop) {
  g_autoptr(GtkTreeStore) store = spending_store();  // 300, 600, 100 of 1000
  ChartWindow w(CHART_TYPE_PIE, 700, 420);
  gtk_chart_show_legend(w.chart, FALSE, FALSE);
  load(w, store);
  const ChartGeometry &g = w.g();
  const double r = g.diameter / 2;
  struct Case {
    const char *name;
    double dx, dy;
    int hover;
  };
  // Shares turn into angles clockwise from the top: 300 of 1000 is 108 degrees, 600 more end at
  // 324, and the last 100 fill the rest up to 360. Points at 0.8 of the radius lie in the ring and
  // those at 0.3 in the hole. The small sideways offsets at the top keep the pointer clear of the
  // border between the last item and the first.
  const Case cases[] = {
      {"in the hole", 0, -r * 0.3, -1},
      {"outside the ring", r + 4, 0, -1},
      {"just right of the top", 2, -r * 0.8, 0},
      {"right (90 degrees): still the first 108", r * 0.8, 0, 0},
      {"bottom (180 degrees)", 0, r * 0.8, 1},
      {"left (270 degrees)", -r * 0.8, 0, 1},
      {"just left of the top", -3, -r * 0.8, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    send_motion(w.area(), g.ox + c.dx, g.oy + c.dy);
    EXPECT_EQ(w.p()->hover, c.hover);
  }
  // The donut tooltip carries the share.
  send_motion(w.area(), g.ox, g.oy + r * 0.8);
  // The result is dropped on purpose: this query only notes the item, so that the next one shows
  // the tooltip.
  query_tooltip(w);
  std::string text;
  ASSERT_TRUE(query_tooltip(w, &text));
  EXPECT_EQ(text, "Home\n" + chart_amount_text(600, GLOBALS->curr, false) + "\n60.00%");
}

TEST_F(ChartInteractTest, StackHitTestWalksTheCellsOfAColumn) {
  TimeData d;
  time_data_months(d, 4, 2024, -1);
  d.add(nullptr, 0, "Food", {-100, -100, -100, -100});
  d.add(nullptr, 1, "Salary", {350, 350, 350, 350});
  d.add(nullptr, 2, "Rent", {-300, -300, -300, -300});
  d.add_total();
  ChartWindow w(CHART_TYPE_STACK, 800, 420);
  gtk_chart_show_legend(w.chart, FALSE, FALSE);
  gtk_chart_set_currency(w.chart, GLOBALS->curr);
  gtk_chart_set_datas_time(w.chart, d.treeview(), d.table.get(), 4, 4, nullptr, nullptr);
  w.settle();
  const ChartGeometry &g = w.g();
  // The middle of the third column, index 2, which is March.
  const double x = g.graph_x + 2 * g.blk_w + g.blk_w / 2;
  // Pixels for one unit of money, so the cases can be written as amounts above or below the zero
  // line.
  const double unit = g.graph_h / g.range;
  struct Case {
    const char *name;
    double y;
    int hover;
  };
  // Positive cells stack upwards from zero and negative ones downwards, in item order. Salary
  // covers 0 to 350 above the line; below it Food covers 0 to 100 and Rent 100 to 400. So 250
  // below the line is Rent, and 380 above it is past the top of Salary.
  const Case cases[] = {
      {"salary above the zero line", g.oy - 200 * unit, 1},
      {"food just below it", g.oy + 50 * unit, 0},
      {"rent below food", g.oy + 250 * unit, 2},
      {"above every cell", g.oy - 380 * unit, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    send_motion(w.area(), x, c.y);
    EXPECT_EQ(w.p()->hover, c.hover);
    // The column is known even where no cell is hit, so this also holds for the case above every
    // cell.
    EXPECT_EQ(w.p()->hover_col, 2);
  }
  send_motion(w.area(), x, g.oy + 250 * unit);
  query_tooltip(w);
  std::string text;
  ASSERT_TRUE(query_tooltip(w, &text));
  // The share is taken of the sizes of all cells in the column, 100 + 350 + 300 = 750, and keeps
  // the sign of the amount: -300 / 750 is -40 %.
  EXPECT_EQ(text, "Mar 2024\nRent\n" + chart_amount_text(-300, GLOBALS->curr, false) + "\n-40.00%");
  gtk_chart_set_showmono(w.chart, TRUE);
  // In mono mode the item's name and share drop out, leaving the month and the amount. The text is
  // read directly, so no pair of queries is needed.
  EXPECT_EQ(chart_tooltip_text(w.chart), "Mar 2024\n" + chart_amount_text(-300, GLOBALS->curr, false));

  // In percent every non-zero cell counts by its size, whatever its sign.
  gtk_chart_set_type(w.chart, CHART_TYPE_STACK100);
  w.settle();
  // All cells now stack upwards and fill the graph, so 750 spans its height. Food takes 0 to 100,
  // Salary 100 to 450 and Rent 450 to 750, which puts 300 in Salary and 50 in Food. The geometry
  // is read again because the new type has its own scale.
  const double pct = w.g().graph_h / 750;
  send_motion(w.area(), x, std::floor(w.g().oy) - 300 * pct);
  EXPECT_EQ(w.p()->hover, 1);
  send_motion(w.area(), x, std::floor(w.g().oy) - 50 * pct);
  EXPECT_EQ(w.p()->hover, 0);
}

TEST_F(ChartInteractTest, TooltipsWaitForTheSameItemAndShowPlainText) {
  g_autoptr(GtkTreeStore) store = spending_store();
  ChartWindow w(CHART_TYPE_COL, 800, 400);
  gtk_chart_show_legend(w.chart, FALSE, FALSE);
  load(w, store);
  const auto [x, y] = block_centre(w, 0);
  send_motion(w.area(), x, y);
  EXPECT_FALSE(query_tooltip(w));  // the first query only notes the item
  std::string text;
  EXPECT_TRUE(query_tooltip(w, &text));
  // The tag comes through as typed, so a name holding markup characters neither breaks the tooltip
  // nor changes its look.
  EXPECT_EQ(text, "Food <b>\n" + chart_amount_text(300, GLOBALS->curr, false));
  const auto [x2, y2] = block_centre(w, 2);
  send_motion(w.area(), x2, y2);
  // Moving to another item starts the wait over: the query noted for block 0 doesn't count for
  // block 2.
  EXPECT_FALSE(query_tooltip(w));

  g_autoptr(GtkTreeStore) dual = stat_store_new();
  // One row with both amounts, -250 as expense and 400 as income. The tooltip gives the income
  // first with a plus sign, then the expense without its minus.
  stat_row(dual, nullptr, 0, "Jan", -250, 400);
  ChartWindow d(CHART_TYPE_COL, 600, 400);
  gtk_chart_show_legend(d.chart, FALSE, FALSE);
  load(d, dual, STAT_EXPENSE, STAT_INCOME);
  const auto [dx, dy] = block_centre(d, 0);
  send_motion(d.area(), dx - 5, dy);
  EXPECT_EQ(chart_tooltip_text(d.chart), "Jan\n+" + chart_amount_text(400, GLOBALS->curr, false) + "\n" +
                                             chart_amount_text(250, GLOBALS->curr, false));
}

TEST_F(ChartInteractTest, HandCursorOverItemsWithChildren) {
  g_autoptr(GtkTreeStore) store = spending_store();
  ChartWindow w(CHART_TYPE_COL, 800, 400);
  gtk_chart_show_legend(w.chart, FALSE, FALSE);
  load(w, store);
  auto [x, y] = block_centre(w, 1);
  send_motion(w.area(), x, y);
  // Home has child rows, so a click would open it, and the cursor says so. Food, tried next, has
  // none and gets the arrow.
  EXPECT_EQ(cursor_type(w.area()), GDK_HAND2);
  std::tie(x, y) = block_centre(w, 0);
  send_motion(w.area(), x, y);
  EXPECT_EQ(cursor_type(w.area()), GDK_LEFT_PTR);
}

TEST_F(ChartInteractTest, DrillDownAndBackThroughTheBreadcrumb) {
  g_autoptr(GtkTreeStore) store = spending_store();
  ChartWindow w(CHART_TYPE_COL, 800, 400);
  gtk_chart_show_legend(w.chart, FALSE, FALSE);
  load(w, store);

  // A press where the pointer moved to; every press is taken.
  auto click = [&](guint button, double x, double y) {
    // The press acts on the item under the pointer, so the motion has to come first, as it does
    // with a real mouse.
    send_motion(w.area(), x, y);
    EXPECT_TRUE(send_button(w.area(), button, x, y));
  };
  // Items without children, empty space and other buttons do nothing.
  auto [x, y] = block_centre(w, 0);
  click(1, x, y);
  EXPECT_FALSE(w.p()->drilled);
  std::tie(x, y) = block_centre(w, 1);
  click(3, x, y);
  EXPECT_FALSE(w.p()->drilled);
  // One pixel past the third block: the hover is -1 there and the press has no item to open.
  click(1, w.g().graph_x + 3 * w.g().blk_w + 1, y);
  EXPECT_FALSE(w.p()->drilled);

  // x and y still point at Home, where button 3 did nothing a moment ago.
  click(1, x, y);
  w.settle();
  EXPECT_TRUE(w.p()->drilled);
  ASSERT_EQ(w.p()->nb_items(), 2);
  EXPECT_EQ(w.p()->items[0].label, "Rent");
  // The old index counted the top-level items. Kept as 1, it would now mean Repairs, which the
  // pointer never entered.
  EXPECT_EQ(w.p()->hover, -1);
  EXPECT_TRUE(gtk_widget_get_visible(w.p()->breadcrumb));
  // The largest of the children shown, not Home's own 600.
  EXPECT_EQ(w.p()->max, 500);

  EXPECT_TRUE(activate_link(w.p()->breadcrumb, "root"));
  w.settle();
  EXPECT_FALSE(w.p()->drilled);
  EXPECT_EQ(w.p()->nb_items(), 3);
  EXPECT_FALSE(gtk_widget_get_visible(w.p()->breadcrumb));
}

TEST_F(ChartInteractTest, StackChartsDrillIntoTheTimeRows) {
  TimeData d;
  time_data_months(d, 3, 2024, -1);
  d.add(nullptr, 0, "Food", {-100, -100, -100});
  GtkTreeIter home = d.add(nullptr, 1, "Home", {-300, -300, -300});
  d.add(&home, 0, "Rent", {-250, -250, -250});
  d.add(&home, 1, "Power", {-50, -50, -50});
  d.add_total();
  ChartWindow w(CHART_TYPE_STACK, 800, 420);
  gtk_chart_show_legend(w.chart, FALSE, FALSE);
  gtk_chart_set_datas_time(w.chart, d.treeview(), d.table.get(), 3, 3, nullptr, nullptr);
  w.settle();
  const ChartGeometry &g = w.g();
  const double x = g.graph_x + g.blk_w / 2;
  // Below the zero line Food covers 0 to 100 and Home 100 to 400, so an amount of 250 falls in the
  // middle of Home.
  const double y = g.oy + 250 / g.range * g.graph_h;
  send_motion(w.area(), x, y);
  ASSERT_EQ(w.p()->hover, 1);
  EXPECT_TRUE(send_button(w.area(), 1, x, y));
  w.settle();
  ASSERT_EQ(w.p()->nb_items(), 2);
  EXPECT_EQ(w.p()->items[1].label, "Power");
  EXPECT_EQ(w.p()->drill_index, 1);
  // The column totals are rebuilt from the children, 250 + 50, and held as a positive size
  // although the rows are negative.
  EXPECT_EQ(w.p()->col_totals[0], 300);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(w.p()->breadcrumb)), "Category > Home");
  activate_link(w.p()->breadcrumb, "root");
  // Read without settling: following the link reloads the items at once, and only the drawing may
  // come later.
  EXPECT_EQ(w.p()->nb_items(), 2);
  EXPECT_EQ(w.p()->items[1].label, "Home");
  EXPECT_EQ(w.p()->drill_index, -1);
}

TEST_F(ChartInteractTest, HoveringRepaintsTheBlocksItLeavesAndEnters) {
  g_autoptr(GtkTreeStore) store = spending_store();
  ChartWindow w(CHART_TYPE_COL, 800, 400);
  gtk_chart_show_legend(w.chart, FALSE, FALSE);
  load(w, store);
  // Throws away whatever loading left to repaint, so that the next region taken comes from the
  // motion alone.
  cairo_region_destroy(take_update_area(w.area()));
  const ChartGeometry &g = w.g();
  auto block = [&](int i) {
    // The rectangle reaches 6 pixels above and below the graph, so a repaint limited to the graph
    // itself would fail the test.
    return cairo_rectangle_int_t{static_cast<int>(g.graph_x + i * g.blk_w), static_cast<int>(g.graph_y - 6),
                                 static_cast<int>(g.blk_w), static_cast<int>(g.graph_h + 12)};
  };
  auto covers = [](cairo_region_t *region, cairo_rectangle_int_t r) {
    // A null region covers nothing, and a block that is only partly inside the region doesn't
    // count as repainted.
    return region && cairo_region_contains_rectangle(region, &r) == CAIRO_REGION_OVERLAP_IN;
  };

  auto [x0, y0] = block_centre(w, 0);
  send_motion(w.area(), x0, y0);
  cairo_region_t *region = take_update_area(w.area());
  EXPECT_TRUE(covers(region, block(0)));
  if (region) cairo_region_destroy(region);

  // Moving on before any tooltip: the block left behind loses its highlight.
  auto [x1, y1] = block_centre(w, 1);
  send_motion(w.area(), x1, y1);
  region = take_update_area(w.area());
  EXPECT_TRUE(covers(region, block(0)));
  EXPECT_TRUE(covers(region, block(1)));
  if (region) cairo_region_destroy(region);

  // Once the tooltip is shown, moving within the block repaints nothing.
  query_tooltip(w);
  // The first query notes the item and the second shows the tooltip, which is the state the next
  // motion has to start from.
  query_tooltip(w);
  send_motion(w.area(), x1 + 3, y1 + 5);
  region = take_update_area(w.area());
  EXPECT_EQ(region, nullptr);
  if (region) cairo_region_destroy(region);
}

TEST_F(ChartInteractTest, ScrollingMovesTheDrawnAndHitColumns) {
  std::vector<double> values(60);
  for (int i = 0; i < 60; i++) values[static_cast<size_t>(i)] = 10 + i;
  g_autoptr(GtkTreeStore) store = stat_store_of(values);
  ChartWindow w(CHART_TYPE_COL, 500, 300);
  gtk_chart_show_legend(w.chart, FALSE, FALSE);
  load(w, store);
  // The test needs columns that don't fit. If all 60 were visible there would be nothing to
  // scroll.
  ASSERT_LT(w.g().visible, 60);
  EXPECT_TRUE(gtk_widget_get_visible(w.p()->scrollbar));
  EXPECT_EQ(gtk_adjustment_get_value(w.p()->adjustment), 0);
  gtk_adjustment_set_value(w.p()->adjustment, 10);
  // After the scroll block 10 is the first one drawn, so this x lies in the leftmost block, where
  // item 0 was before.
  const auto [x, y] = block_centre(w, 10);
  send_motion(w.area(), x, w.g().graph_y + w.g().graph_h - 2);
  EXPECT_EQ(w.p()->hover, 10);
  (void)y;
  // Over the legend, right of the columns drawn, the legend line is hovered,
  // not a column scrolled out of view.
  gtk_chart_show_legend(w.chart, TRUE, FALSE);
  gtk_chart_queue_redraw(w.chart);
  // The redraw call lays the chart out again and puts the scroll back to 0, so the position has to
  // be set a second time.
  gtk_adjustment_set_value(w.p()->adjustment, 10);
  ASSERT_TRUE(w.p()->legend_shown);
  const ChartGeometry &g = w.g();
  // Makes sure that the pointer below is really outside the visible blocks. Otherwise a column
  // could rightly take the hover.
  ASSERT_GE(g.legend_x, g.graph_x + g.visible * g.blk_w);
  send_motion(w.area(), g.legend_x + 3, g.legend_y + 2 * std::floor(g.legend_font_h * 1.25) + 2);
  EXPECT_EQ(w.p()->hover, 2);
  // A new layout starts again at the first column.
  gtk_chart_queue_redraw(w.chart);
  EXPECT_EQ(gtk_adjustment_get_value(w.p()->adjustment), 0);
}

// ---------------------------------------------------------------- printing

TEST_F(ChartInteractTest, PrintToFileAddressesMadeFromFolderAndName) {
  struct Case {
    const char *folder;
    const char *name;
  };
  // Spaces, percent signs, hash signs and UTF-8 bytes need escaping in a URI: a bare # would start
  // a fragment, and a bare % would read as the start of an escape.
  const Case cases[] = {
      {"/tmp/my reports", "jv-repstat_Category"},
      {"/tmp/100% #1", "budget #2 50%"},
      {"/tmp/R\xC3\xA9sum\xC3\xA9s", "\xC3\xA9t\xC3\xA9 2024"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string uri = chart_print_output_uri(nullptr, c.folder, c.name);
    g_autofree gchar *back = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    ASSERT_NE(back, nullptr) << uri;
    // Decoding must give back the exact path. Without print settings the extension is pdf; the
    // cases after the loop take it from the output format.
    EXPECT_EQ(std::string(back), std::string(c.folder) + "/" + c.name + ".pdf");
    EXPECT_EQ(uri.find(' '), std::string::npos);
    EXPECT_EQ(uri.find('#'), std::string::npos);
  }
  g_autoptr(GtkPrintSettings) settings = gtk_print_settings_new();
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "svg");
  EXPECT_EQ(chart_print_output_uri(settings, "/tmp", "chart"), "file:///tmp/chart.svg");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "ps");
  EXPECT_EQ(chart_print_output_uri(settings, "/tmp", "chart"), "file:///tmp/chart.ps");
  // With the folder or the name missing there is no address to preset, and the result is empty
  // rather than half a path.
  EXPECT_EQ(chart_print_output_uri(nullptr, nullptr, "chart"), "");
  EXPECT_EQ(chart_print_output_uri(nullptr, "/tmp", nullptr), "");
}

TEST_F(ChartInteractTest, PrintRunsOneLandscapePageWithThePresetAddress) {
  g_autoptr(GtkTreeStore) store = spending_store();
  ChartWindow w(CHART_TYPE_COL, 800, 400);
  load(w, store);
  // GLib replaces the six X characters to make a unique folder. The space and the # in its name
  // carry the escaping check into a full print run.
  g_autofree gchar *dir = g_dir_make_tmp("jv chart #XXXXXX", nullptr);
  ASSERT_NE(dir, nullptr);
  const std::string pdf = std::string(dir) + "/export.pdf";
  {
    PrintCapture capture(pdf);
    gtk_chart_print(w.chart, GTK_WINDOW(w.window), dir, "jv-repstat_Category");
    EXPECT_EQ(capture.runs, 1);
    // The expected address is built by GLib from the plain path, so it doesn't depend on the
    // function under test.
    g_autofree gchar *expected = g_filename_to_uri((std::string(dir) + "/jv-repstat_Category.pdf").c_str(), nullptr,
                                                   nullptr);
    EXPECT_EQ(PrintCapture::output_uri, expected);
    EXPECT_EQ(PrintCapture::settings_orientation, GTK_PAGE_ORIENTATION_LANDSCAPE);
    EXPECT_EQ(PrintCapture::setup_orientation, GTK_PAGE_ORIENTATION_LANDSCAPE);
    EXPECT_EQ(PrintCapture::n_pages, 1);
    EXPECT_EQ(pdf_page_count(read_file(pdf)), 1);

    // A second print without a folder must also clear the address seen in the first.
    gtk_chart_print(w.chart, GTK_WINDOW(w.window), nullptr, "name");
    EXPECT_EQ(PrintCapture::output_uri, "");
  }
  // An empty chart still prints its one, blank, page.
  gtk_chart_set_datas_none(w.chart);
  {
    PrintCapture capture(pdf);
    gtk_chart_print(w.chart, GTK_WINDOW(w.window), nullptr, nullptr);
    EXPECT_EQ(pdf_page_count(read_file(pdf)), 1);
  }
  // The file goes first, because g_rmdir removes only an empty folder.
  g_remove(pdf.c_str());
  g_rmdir(dir);
}

// Fails the way GTK reports it, with the error filled in and the ERROR result returned, so the
// caller gets a message to show without any printer.
GtkPrintOperationResult failing_run(GtkPrintOperation *, GtkWindow *, GError **error) {
  g_set_error_literal(error, GTK_PRINT_ERROR, GTK_PRINT_ERROR_GENERAL, "Printer on fire");
  return GTK_PRINT_OPERATION_RESULT_ERROR;
}

TEST_F(ChartInteractTest, APrintErrorIsShownInAnErrorBox) {
  g_autoptr(GtkTreeStore) store = spending_store();
  ChartWindow w(CHART_TYPE_COL, 600, 400);
  load(w, store);
  chart_print_set_run_func(failing_run);
  gtk_chart_print(w.chart, GTK_WINDOW(w.window), nullptr, nullptr);
  // Taken out again right after the print, so later tests don't run into the failing function.
  chart_print_set_run_func(nullptr);
  GtkWidget *box = nullptr;
  GList *toplevels = gtk_window_list_toplevels();
  for (GList *l = toplevels; l; l = l->next)
    if (GTK_IS_MESSAGE_DIALOG(l->data)) box = GTK_WIDGET(l->data);
  // Frees only the list. The windows in it belong to GTK, so box stays valid.
  g_list_free(toplevels);
  ASSERT_NE(box, nullptr);
  g_autofree gchar *text = nullptr;
  GtkMessageType type = GTK_MESSAGE_OTHER;
  // g_object_get returns a copy of the text, which g_autofree releases.
  g_object_get(box, "text", &text, "message-type", &type, nullptr);
  EXPECT_STREQ(text, "Printer on fire");
  EXPECT_EQ(type, GTK_MESSAGE_ERROR);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(box)), GTK_WINDOW(w.window));
  gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_CLOSE);
  // Gives the response time to be handled before the windows are listed afresh; the dialog must be
  // gone by then.
  chart_settle();
  toplevels = gtk_window_list_toplevels();
  for (GList *l = toplevels; l; l = l->next) EXPECT_FALSE(GTK_IS_MESSAGE_DIALOG(l->data));
  g_list_free(toplevels);
}

}  // namespace
