// The budget progress chart: its items, colours, layout, scrolling, pointer
// interaction, drill-down and printing over several pages.
#include "test_chart_data.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <regex>

#include <glib/gstdio.h>

#include "core/gown.h"

namespace {

// Tests build a store, load it into a chart in a real window, then compare the items, the computed
// geometry and the drawn pixels. Pointer positions come from that geometry, so they follow the
// layout at whatever window size a test picks.
class ChartProgressTest : public GtkWalletTest {
 protected:
  // The colour settings are global and outlive a test, and one test below overwrites the text
  // colour, so every test starts with a reset.
  void SetUp() override { chart_color_theme_reset(); }
  static void load(ProgressWindow &w, GtkTreeStore *store, const char *title = "Budget by category") {
    // The currency goes in before the data because amounts are formatted with it, and their text
    // widths decide the column widths.
    ui_chart_progress_set_currency(w.chart, GLOBALS->curr);
    ui_chart_progress_set_dualdatas(w.chart, GTK_TREE_MODEL(store), "Budget", "Result", title, "2024");
    // Waits until the window has come to rest, so that the geometry and the scroll range are up to
    // date when the test reads them.
    w.settle();
  }
  // A point inside row i's bar, of the rows shown.
  static std::pair<double, double> in_row(const ProgressWindow &w, int i) {
    const ProgressGeometry &g = w.g();
    // The point lies 3 pixels inside the bar's left edge, so even a bar with a small fill is hit
    // in its filled part. Row steps use the height cut to whole pixels; with a fractional step the
    // point would drift further off with each row.
    return {g.bar_x() + 3, g.rows_top() + 3 + i * static_cast<int>(g.row_h) + 4};
  }
  // The caller owns the returned store and releases it through g_autoptr.
  static GtkTreeStore *rows_store(int n) {
    GtkTreeStore *store = budget_store_new();
    for (int i = 0; i < n; i++) {
      std::string name = "Category " + std::to_string(i);
      // Spending repeats every 12 rows from 0 to 110 against a budget of 100. Row 10 meets its
      // budget exactly, and row 11 is the first one over it.
      const double spent = -10.0 * (i % 12);
      budget_row(store, nullptr, i, name.c_str(), spent, -100, spent < -100 ? " over" : " left");
    }
    return store;
  }
};

TEST_F(ChartProgressTest, RatesResultsAndColoursOfTheRows) {
  g_autoptr(GtkTreeStore) store = budget_store_new();
  budget_row(store, nullptr, 0, "Half", -50, -100, " left");
  budget_row(store, nullptr, 1, "Warning", -90, -100, " left");
  budget_row(store, nullptr, 2, "Over", -120, -100, " over");
  budget_row(store, nullptr, 3, "Exact", -100, -100, "");
  budget_row(store, nullptr, 4, "No budget", -30, 0, " over");
  budget_row(store, nullptr, 5, "Income above", 150, 100, " over");
  budget_row(store, nullptr, 6, "Income short", 90, 100, " under");
  // A row with this key is left out, so eight rows give seven items.
  budget_row(store, nullptr, CHART_PROGRESS_SKIP_KEY, "(unbudgeted)", -75, 0, nullptr);
  ProgressWindow w(900, 500);
  load(w, store);
  ASSERT_EQ(w.p()->nb_items(), 7);
  struct Expect {
    double rate, result;
    bool over;
  };
  // The result is spent minus budget with signs kept: -50 - (-100) = 50 and 90 - 100 = -10. A
  // negative result sets the over flag whatever the status text says, so "Income above" is not
  // over despite its " over". The rate is capped at 1 and is 0 without a budget.
  const Expect expect[] = {{0.5, 50, false}, {0.9, 10, false},  {1, -20, true}, {1, 0, false},
                           {0, -30, true},   {1, 50, false},    {0.9, -10, true}};
  for (int i = 0; i < 7; i++) {
    SCOPED_TRACE(w.p()->items[static_cast<size_t>(i)].label);
    EXPECT_DOUBLE_EQ(w.p()->items[static_cast<size_t>(i)].rate, expect[i].rate);
    EXPECT_DOUBLE_EQ(w.p()->items[static_cast<size_t>(i)].result, expect[i].result);
    EXPECT_EQ(w.p()->items[static_cast<size_t>(i)].over, expect[i].over);
  }

  const ChartColorScheme &s = w.p()->scheme;
  const ProgressGeometry &g = w.g();
  Pixels px(chart_draw_surface(w.area()));
  // Samples the drawn colour near the left end of a row's bar, where a row with a visible fill
  // shows its fill colour.
  auto fill = [&](int row) {
    const auto [x, y] = in_row(w, row);
    return px.at(static_cast<int>(x), static_cast<int>(y));
  };
  EXPECT_EQ(fill(0), rgb_of(s.colors[s.green]));
  // Being near the limit turns a bar orange while the result is still positive. "Income short" has
  // the same rate of 0.9 but is red, because its result is negative.
  EXPECT_EQ(fill(1), rgb_of(s.colors[s.orange]));
  EXPECT_EQ(fill(2), rgb_of(s.colors[s.red]));
  EXPECT_EQ(fill(3), rgb_of(s.colors[s.green]));
  EXPECT_EQ(fill(5), rgb_of(s.colors[s.green]));
  EXPECT_EQ(fill(6), rgb_of(s.colors[s.red]));
  // Without a budget the track stays empty: the text colour at 15 % over the base.
  EXPECT_NE(fill(4), rgb_of(s.colors[s.green]));
  EXPECT_NE(fill(4), rgb_of(s.colors[s.red]));
  // The half-filled bar ends in the middle of its track.
  const int mid_y = static_cast<int>(in_row(w, 0).second);
  // The samples lie two pixels to either side of the computed end of the fill, which keeps them
  // clear of a blended edge pixel.
  EXPECT_EQ(px.at(static_cast<int>(g.bar_x() + std::floor(0.5 * g.bar_w)) - 2, mid_y), rgb_of(s.colors[s.green]));
  EXPECT_NE(px.at(static_cast<int>(g.bar_x() + std::floor(0.5 * g.bar_w)) + 2, mid_y), rgb_of(s.colors[s.green]));
  chart_shot(w.window, "progress-rates");
}

TEST_F(ChartProgressTest, HeadingsAndTitlesAreCopiedAndStatusShrinks) {
  g_autoptr(GtkTreeStore) store = budget_store_new();
  budget_row(store, nullptr, 0, "Food", -50, -100, " a rather long status text");
  ProgressWindow w(800, 300);
  std::string budget = "Planned", result = "Left", title = "Budget by month";
  ui_chart_progress_set_currency(w.chart, GLOBALS->curr);
  ui_chart_progress_set_dualdatas(w.chart, GTK_TREE_MODEL(store), budget.c_str(), result.c_str(), title.c_str(),
                                  nullptr);
  // The strings change after the call, so the headings and the title compared below have to be the
  // chart's own copies.
  budget.assign(40, 'X');
  result.assign(40, 'X');
  title.assign(40, 'X');
  EXPECT_EQ(w.p()->budget_title, "Planned");
  EXPECT_EQ(w.p()->result_title, "Left");
  EXPECT_EQ(w.p()->title, "Budget by month");
  const double status_w = w.g().status_w;
  EXPECT_GT(status_w, 0);

  g_autoptr(GtkTreeStore) plain = budget_store_new();
  budget_row(plain, nullptr, 0, "Food", -50, -100, nullptr);
  // A null heading keeps the earlier one, while a null title clears it. Without any status text
  // the status column shrinks to nothing.
  ui_chart_progress_set_dualdatas(w.chart, GTK_TREE_MODEL(plain), nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(w.g().status_w, 0);
  EXPECT_GT(w.g().bar_w, 0);
  EXPECT_EQ(w.p()->budget_title, "Planned");
  EXPECT_TRUE(w.p()->title.empty());
}

TEST_F(ChartProgressTest, ColumnsAreAsWideAsTheirWidestTexts) {
  g_autoptr(GtkTreeStore) store = budget_store_new();
  // The widest amount stands neither first nor last, so a width taken from one end of the list
  // would be too small. Spending is half of each budget, which makes the results differ in width
  // as well: -11 - (-22) = 11.
  const double budgets[] = {-1, -22, -333, -4444.44, -111111.11, -88888.88, -7, -1000000, -99.99};
  int i = 0;
  for (double b : budgets) {
    const std::string name = std::string(static_cast<size_t>(3 + i), 'W');
    // Status texts alternate between a long and a short one, and the last row has the long one.
    budget_row(store, nullptr, i, name.c_str(), b / 2, b, i % 2 ? " left" : " a longer status");
    i++;
  }
  ProgressWindow w(900, 500);
  load(w, store);
  // This surface is only there to give Pango a context for measuring. Nothing is drawn on it, so
  // its size does not matter.
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
  cairo_t *cr = cairo_create(surface);
  PangoLayout *layout = chart_layout_new(cr, w.p()->font_desc, 1.0);
  auto width = [&](const std::string &text) {
    int tw = 0;
    chart_layout_set_text(layout, text);
    chart_layout_size(layout, &tw, nullptr);
    return tw;
  };
  // The headings share the columns with the amounts and so take part in the maximum. The status
  // column has no heading and starts from 0.
  int budget = width("Budget"), result = width("Result"), status = 0;
  for (const ProgressItem &item : w.p()->items) {
    budget = std::max(budget, width(chart_amount_text(item.budget, GLOBALS->curr, false)));
    result = std::max(result, width(chart_amount_text(item.result, GLOBALS->curr, false)));
    status = std::max(status, width(item.status));
  }
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  // The widths must match exactly, so any spacing between columns has to be kept outside these
  // fields.
  EXPECT_EQ(w.g().budget_w, budget);
  EXPECT_EQ(w.g().result_w, result);
  EXPECT_EQ(w.g().status_w, status);
}

// A spent amount too wide for its fill goes after it only when it fits in
// the track, else it is left out: at no size does a text run into another.
TEST_F(ChartProgressTest, TextsNeverOverlapAtAnySize) {
  g_autoptr(GtkTreeStore) store = budget_store_new();
  // The rows cover the tight spots for the spent text: a nearly full bar, a full one, no fill at
  // all without a budget, and a tiny fill, with 5 of 9000 being less than a thousandth of the
  // track.
  budget_row(store, nullptr, 0, "Groceries and household", -12345, -20000, " left");
  budget_row(store, nullptr, 1, "Transport", -270, -300, " left");
  budget_row(store, nullptr, 2, "Dining out", -260, -200, " over");
  budget_row(store, nullptr, 3, "Gifts", -35, 0, " over");
  budget_row(store, nullptr, 4, "Small", -5, -9000, " left");
  budget_row(store, nullptr, 5, "Salary", 3150, 3000, " over");
  const struct {
    int width, height;
  } sizes[] = {{420, 200}, {260, 110}, {600, 300}, {900, 400}, {200, 420}};
  for (const auto &size : sizes) {
    const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
    SCOPED_TRACE(name);
    ProgressWindow w(size.width, size.height);
    load(w, store);
    const ProgressGeometry &g = w.g();
    // The texts are collected with their boxes, so overlaps are found by geometry and not by
    // comparing images.
    const auto texts = texts_on_surface(w.chart, g, progress_texts);
    EXPECT_EQ(overlapping_texts(texts), "");
    for (const ProgressText &t : texts) {
      SCOPED_TRACE(t.text);
      // Both placements, inside the fill and after it, must keep the whole box between the two
      // ends of the track. A text left out is not in the list and needs no check.
      if (t.kind == PROGRESS_TEXT_SPENT || t.kind == PROGRESS_TEXT_SPENT_INSIDE) {
        EXPECT_GE(t.box.x, g.bar_x());
        EXPECT_LE(t.box.x + t.box.w, g.bar_x() + g.bar_w);  // within the track
      }
    }
    chart_shot(w.window, "progress-" + name);
  }
}

TEST_F(ChartProgressTest, ScrollingStaysWithinTheRows) {
  g_autoptr(GtkTreeStore) store = rows_store(30);
  ProgressWindow w(700, 400);
  load(w, store);
  const int visible = w.g().visible;
  // The scroll checks need more rows than fit, and more than a couple of visible ones. If a change
  // of font or layout breaks this, the test stops here and not at a misleading later check.
  ASSERT_GT(visible, 2);
  ASSERT_LT(visible, 30);
  GtkAdjustment *adj = w.p()->adjustment;
  // The adjustment counts rows, not pixels: its upper bound is the row count and its page size is
  // the number of rows shown.
  EXPECT_EQ(gtk_adjustment_get_upper(adj), 30);
  EXPECT_EQ(gtk_adjustment_get_page_size(adj), visible);
  EXPECT_TRUE(gtk_widget_get_visible(w.p()->scrollbar));
  // Below the last row shown, where no bar is drawn, nothing is hovered.
  const double below = w.g().rows_top() + visible * static_cast<int>(w.g().row_h) + 2;
  // The point has to lie inside the chart area, in the strip left over below the last whole row;
  // otherwise the hover check would prove nothing.
  ASSERT_LT(below, w.g().area_bottom);
  send_motion(w.area(), w.g().bar_x() + 3, below);
  EXPECT_EQ(w.p()->hover, -1);

  // At the top a step up changes nothing, yet the event is still reported as handled.
  EXPECT_TRUE(send_scroll(w.area(), GDK_SCROLL_UP));
  EXPECT_EQ(gtk_adjustment_get_value(adj), 0);
  EXPECT_TRUE(send_scroll(w.area(), GDK_SCROLL_DOWN));
  EXPECT_EQ(gtk_adjustment_get_value(adj), 1);
  EXPECT_EQ(w.g().first, 1);
  // Forty steps are more than the 30 rows, so the value must stop at the upper bound less one
  // page. With 12 rows visible, for example, that is 18.
  for (int i = 0; i < 40; i++) send_scroll(w.area(), GDK_SCROLL_DOWN);
  EXPECT_EQ(gtk_adjustment_get_value(adj), 30 - visible);
  send_scroll(w.area(), GDK_SCROLL_DOWN);
  EXPECT_EQ(gtk_adjustment_get_value(adj), 30 - visible);
  // Sideways scrolling must leave the position as it is.
  send_scroll(w.area(), GDK_SCROLL_LEFT);
  EXPECT_EQ(gtk_adjustment_get_value(adj), 30 - visible);

  // The hit test follows the scroll position.
  const auto [x, y] = in_row(w, 0);
  send_motion(w.area(), x, y);
  // The first bar shown now belongs to item 30 - visible, so the hover has to hold the index of
  // the item and not the row on screen.
  EXPECT_EQ(w.p()->hover, 30 - visible);
  chart_shot(w.window, "progress-scrolled");
  // A relayout starts at the top again.
  progress_redraw(w.chart);
  EXPECT_EQ(gtk_adjustment_get_value(adj), 0);
}

TEST_F(ChartProgressTest, RowsWithTwoSubcategoriesDrillDown) {
  g_autoptr(GtkTreeStore) store = budget_store_new();
  GtkTreeIter one = budget_row(store, nullptr, 0, "Health", -60, -50, " over");
  // One subcategory is not enough to open a row, so Health keeps the arrow cursor and a click on
  // it does not drill. Housing has two and can be opened.
  budget_row(store, &one, 0, "Pharmacy", -60, -50, " over");
  GtkTreeIter two = budget_row(store, nullptr, 1, "Housing", -1180, -1200, " left");
  budget_row(store, &two, 0, "Rent", -1100, -1100, "");
  budget_row(store, &two, 1, "Repairs <b>", -80, -100, " left");
  budget_row(store, nullptr, 2, "Gifts", -10, -20, " left");
  ProgressWindow w(800, 400);
  load(w, store);

  auto [x, y] = in_row(w, 0);
  EXPECT_TRUE(send_motion(w.area(), x, y));
  EXPECT_EQ(w.p()->hover, 0);
  EXPECT_EQ(cursor_type(w.area()), GDK_LEFT_PTR);
  // The click counts as handled even though it opens nothing. The right button on Housing below
  // behaves the same way.
  EXPECT_TRUE(send_button(w.area(), 1, x, y));
  EXPECT_FALSE(w.p()->drilled);

  std::tie(x, y) = in_row(w, 1);
  send_motion(w.area(), x, y);
  EXPECT_EQ(cursor_type(w.area()), GDK_HAND2);
  EXPECT_TRUE(send_button(w.area(), 3, x, y));
  EXPECT_FALSE(w.p()->drilled);
  EXPECT_TRUE(send_button(w.area(), 1, x, y));
  // The window has to settle after the drill before the new items and the breadcrumb's visibility
  // are read.
  w.settle();
  EXPECT_TRUE(w.p()->drilled);
  ASSERT_EQ(w.p()->nb_items(), 2);
  EXPECT_EQ(w.p()->items[1].label, "Repairs <b>");
  // A drill by click names the category without an amount.
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(w.p()->breadcrumb)), "Category > Housing");
  EXPECT_TRUE(gtk_widget_get_visible(w.p()->breadcrumb));

  // Below the last row shown nothing is hovered.
  send_motion(w.area(), x, w.g().rows_top() + 3 * w.g().row_h + 5);
  EXPECT_EQ(w.p()->hover, -1);

  // The breadcrumb's "root" link leads back to the top level, where the three categories return
  // and the breadcrumb is hidden again.
  EXPECT_TRUE(activate_link(w.p()->breadcrumb, "root"));
  w.settle();
  EXPECT_FALSE(w.p()->drilled);
  EXPECT_EQ(w.p()->nb_items(), 3);
  EXPECT_FALSE(gtk_widget_get_visible(w.p()->breadcrumb));
}

TEST_F(ChartProgressTest, HoveredBarTakesTheHighlightAndMovesOn) {
  g_autoptr(GtkTreeStore) store = rows_store(5);
  ProgressWindow w(700, 400);
  load(w, store);
  const ChartColorScheme &s = w.p()->scheme;
  const auto [x, y] = in_row(w, 3);
  // Row 3 has spent 30 of 100, so the point near the left end lies in its green fill, and only the
  // hover can change the colour there.
  send_motion(w.area(), x, y);
  {
    // Each drawing is a snapshot, so a fresh one is needed after every pointer move. The inner
    // block ends this one before the next is made.
    Pixels px(chart_draw_surface(w.area()));
    EXPECT_TRUE(rgb_near(px.at(static_cast<int>(x), static_cast<int>(y)), rgb_highlight(s.colors[s.green])));
  }
  const auto [x2, y2] = in_row(w, 2);
  send_motion(w.area(), x2, y2);
  Pixels px(chart_draw_surface(w.area()));
  // The row the pointer has left must be back to its plain colour, so that no more than one bar is
  // highlighted at a time.
  EXPECT_EQ(px.at(static_cast<int>(x), static_cast<int>(y)), rgb_of(s.colors[s.green]));
  EXPECT_TRUE(rgb_near(px.at(static_cast<int>(x2), static_cast<int>(y2)), rgb_highlight(s.colors[s.green])));
  send_motion(w.area(), 2, 2);
  EXPECT_EQ(w.p()->hover, -1);
}

TEST(ChartProgressPages, PageCounts) {
  struct Case {
    int items, visible, pages;
  };
  // The count is items divided by rows per page, rounded up: 45 / 20 gives 3 pages, while 40 / 20
  // gives exactly 2. It is never below 1, also for no items, and zero rows per page must not lead
  // to a division by zero.
  for (const Case c : {Case{45, 20, 3}, Case{40, 20, 2}, Case{1, 20, 1}, Case{0, 20, 1}, Case{5, 0, 1}}) {
    EXPECT_EQ(progress_page_count(c.items, c.visible), c.pages) << c.items << " / " << c.visible;
  }
}

// The page sizes of a PDF file: width and height of each MediaBox.
std::vector<std::pair<double, double>> pdf_media_boxes(const std::string &pdf) {
  std::vector<std::pair<double, double>> boxes;
  // Matches boxes that start at 0 0 and captures the other two numbers, which are then the width
  // and the height. It searches the raw bytes, so it finds only boxes written as plain text in the
  // file.
  const std::regex box(R"(/MediaBox \[ *0 0 ([0-9.]+) ([0-9.]+) *\])");
  for (std::sregex_iterator it(pdf.begin(), pdf.end(), box), end; it != end; ++it)
    boxes.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  return boxes;
}

TEST_F(ChartProgressTest, PrintsEveryRowOnLandscapePages) {
  g_autoptr(GtkTreeStore) store = rows_store(61);
  ProgressWindow w(700, 400);
  load(w, store);
  const std::string pdf = chart_shot_dir() + "/progress-print.pdf";
  // Removes the file of an earlier run, so that the pages counted below come from this print.
  g_remove(pdf.c_str());
  PrintCapture capture(pdf);
  gtk_chart_progress_print(w.chart, GTK_WINDOW(w.window), "/tmp/budget reports", "jv-repbudget_Category");
  EXPECT_EQ(PrintCapture::settings_orientation, GTK_PAGE_ORIENTATION_LANDSCAPE);
  EXPECT_EQ(PrintCapture::setup_orientation, GTK_PAGE_ORIENTATION_LANDSCAPE);
  // The target is built from the folder and the file name: the space is escaped as %20 and the
  // .pdf ending is added.
  EXPECT_EQ(PrintCapture::output_uri, "file:///tmp/budget%20reports/jv-repbudget_Category.pdf");
  const std::string data = read_file(pdf);
  const int pages = pdf_page_count(data);
  EXPECT_GE(pages, 3);
  // The pages found in the file must agree with the number the print operation announced.
  EXPECT_EQ(pages, PrintCapture::n_pages);
  const auto boxes = pdf_media_boxes(data);
  EXPECT_EQ(static_cast<int>(boxes.size()), pages);
  // Landscape has to show in the pages themselves, not just in the settings checked above.
  for (const auto &[width, height] : boxes) EXPECT_GT(width, height);

}

// What a call writes to standard output.
std::string stdout_of(const std::function<void()> &run) {
  // Text already buffered belongs to the real standard output and must leave before the descriptor
  // is redirected.
  fflush(stdout);
  gchar *path = nullptr;
  const int fd = g_file_open_tmp("jv-stdout-XXXXXX", &path, nullptr);
  if (fd < 0) return "<no file>";
  // Keeps a duplicate of the real output, since dup2 closes descriptor 1 when it puts the file in
  // its place.
  const int saved = dup(1);
  dup2(fd, 1);
  run();
  // Without this flush the call's text could still sit in the buffer and go to the real output
  // once that is restored.
  fflush(stdout);
  dup2(saved, 1);
  close(saved);
  close(fd);
  std::string out = read_file(path);
  g_remove(path);
  g_free(path);
  return out;
}

// A print tells on standard output its pages, rows and rows per page, then
// the first row of each page.
TEST_F(ChartProgressTest, PrintWritesItsPagesToStandardOutput) {
  // The three counts stand for many rows, a few rows and an empty chart, which still prints one
  // page.
  for (int rows : {45, 7, 0}) {
    SCOPED_TRACE(rows);
    g_autoptr(GtkTreeStore) store = rows_store(rows);
    ProgressWindow w(700, 400);
    load(w, store);
    const std::string pdf = chart_shot_dir() + "/progress-print-log.pdf";
    PrintCapture capture(pdf);
    const std::string out = stdout_of([&] { gtk_chart_progress_print(w.chart, GTK_WINDOW(w.window), nullptr, nullptr); });
    g_remove(pdf.c_str());

    // The match refers into the searched string and does not copy it, so the output is kept in a
    // named variable that lives as long as the match.
    std::smatch m;
    // The rows per page depend on fonts and paper, so that one number is read from the output and
    // everything else is worked out from it. With 20 per page, 45 rows would give 3 pages, a ratio
    // of 2.25 and first rows 0, 20 and 40.
    ASSERT_TRUE(std::regex_search(out, m, std::regex(" nb pages: [0-9]+, nbitems [0-9]+ / visi ([0-9]+) = "))) << out;
    const int visible = std::stoi(m[1]);
    const int pages = progress_page_count(rows, visible);
    std::string expected = "\n[chartprogress] print\n" +
                           take_string(g_strdup_printf(" nb pages: %d, nbitems %d / visi %d = %.2f\n", pages, rows,
                                                       visible, visible ? static_cast<double>(rows) / visible : 0.0));
    for (int page = 0; page < pages; page++)
      expected += " draw page " + std::to_string(page) + ", with first=" + std::to_string(page * visible) + "\n";
    EXPECT_EQ(out, expected);
    EXPECT_EQ(PrintCapture::n_pages, pages);
  }
}

TEST_F(ChartProgressTest, EmptyChartPrintsOneBlankPage) {
  // No data is ever loaded here, so printing has to cope with a chart that has neither items nor
  // titles.
  ProgressWindow w(600, 300);
  const std::string pdf = chart_shot_dir() + "/progress-print-empty.pdf";
  PrintCapture capture(pdf);
  gtk_chart_progress_print(w.chart, GTK_WINDOW(w.window), nullptr, nullptr);
  EXPECT_EQ(pdf_page_count(read_file(pdf)), 1);
  EXPECT_EQ(PrintCapture::output_uri, "");
  g_remove(pdf.c_str());
}

TEST_F(ChartProgressTest, PrintedRowsAreBlackOnWhiteAndLeaveTheScreenAlone) {
  g_autoptr(GtkTreeStore) store = budget_store_new();
  GtkTreeIter home = budget_row(store, nullptr, 0, "Housing", -1180, -1200, " left");
  budget_row(store, &home, 0, "Rent", -1100, -1100, "");
  budget_row(store, &home, 1, "Repairs", -80, -100, " left");
  ProgressWindow w(700, 300);
  load(w, store);
  // A light text colour, as on a dark theme, would be almost invisible on paper. Printing has to
  // ignore it and use black.
  chart_color_text = ChartColor{0xEE, 0xEE, 0xEC};
  send_motion(w.area(), in_row(w, 0).first, in_row(w, 0).second);
  // Drilling first brings up the breadcrumb, whose margin is noted below so that a change made by
  // the print layout would show.
  send_button(w.area(), 1, in_row(w, 0).first, in_row(w, 0).second);
  ASSERT_TRUE(w.p()->drilled);
  const int margin = gtk_widget_get_margin_top(w.p()->breadcrumb);

  // Only the printing flag, the page area and the bar height are set by hand. progress_layout
  // fills in the rest, so it has to run before progress_paint.
  ProgressGeometry g;
  g.printing = 1;
  g.area_w = 700;
  g.area_h = 400;
  g.bar_h = 26;
  cairo_surface_t *page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 700, 400);
  cairo_t *cr = cairo_create(page);
  // A new image surface starts out black in this format, so it is painted white to stand for
  // paper.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  progress_layout(cr, w.chart, &g);
  progress_paint(cr, w.chart, g);
  cairo_destroy(cr);
  cairo_surface_write_to_png(page, (chart_shot_dir() + "/progress-printed-page.png").c_str());
  EXPECT_EQ(gtk_widget_get_margin_top(w.p()->breadcrumb), margin);
  Pixels px(page);
  int darkest = 255;
  // Scans the left part of the title band. Smoothed black text on white gives only greys, with
  // equal red, green and blue, so any tint from the screen colours fails at once.
  for (int y = 0; y < static_cast<int>(g.title_h); y++)
    for (int x = 0; x < 150; x++) {
      const Rgb c = px.at(x, y);
      ASSERT_TRUE(c.r == c.g && c.g == c.b) << c;
      darkest = std::min(darkest, c.r);
    }
  // At least one pixel must be fully black. This also proves that a title was drawn, since a blank
  // band would leave the value at 255.
  EXPECT_EQ(darkest, 0);
  // The far corner stays white, so the print does not fill the page with a background of its own.
  EXPECT_EQ(px.at(699, 399), (Rgb{255, 255, 255}));
}

}  // namespace
