// The chart's data: total mode from a statistics store, time mode from a
// trend view and its report table, options, copies of borrowed texts and
// the precondition checks.
#include "test_chart_data.h"

#include <cmath>

namespace {

// Each test gets its own chart. The fixture keeps a raw pointer to the private data, so tests can
// read and set fields that the public functions do not expose; it stays usable for as long as the
// fixture holds its reference.
class ChartModelTest : public GtkWalletTest {
 protected:
  // Sinking the floating reference makes the fixture an owner, so the chart outlives
  // gtk_widget_destroy in TearDown and is released by the unref after it.
  GtkChart *chart = GTK_CHART(g_object_ref_sink(gtk_chart_new(CHART_TYPE_COL)));
  // Members are initialised in declaration order, so this line has to stay below the one that
  // creates the chart.
  GtkChartPrivate *p = chart->priv;
  void TearDown() override {
    gtk_widget_destroy(GTK_WIDGET(chart));
    g_object_unref(chart);
  }
  // Passing one column twice, as the defaults do, gives a single series. Two different columns
  // make the chart dual.
  void load(GtkTreeStore *store, int column1 = STAT_EXPENSE, int column2 = STAT_EXPENSE) {
    gtk_chart_set_datas_total(chart, GTK_TREE_MODEL(store), column1, column2, "Title", nullptr);
  }
};

TEST_F(ChartModelTest, TotalModeRangesAndValues) {
  struct Case {
    const char *name;
    std::vector<double> values;
    bool absolute;
    std::vector<double> items;
    double min, max;
  };
  // The range includes 0 and falls back to 0 to 100 when there is nothing to scale, that is
  // without items or with zeros only. With -20 and 10, absolute mode stores 20 and 10 and gives 0
  // to 20, while signed mode gives -20 to 10.
  const Case cases[] = {
      {"only a total row", {}, false, {}, 0, 100},
      {"0 and 30", {0, 30}, false, {0, 30}, 0, 30},
      {"all zero", {0, 0, 0}, false, {0, 0, 0}, 0, 100},
      {"-20 and 10 absolute", {-20, 10}, true, {20, 10}, 0, 20},
      {"-20 and 10 signed", {-20, 10}, false, {-20, 10}, -20, 10},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    g_autoptr(GtkTreeStore) store = stat_store_of(c.values);
    // The option is set before the load, and one chart serves all cases, so a load also has to
    // replace the items and the range of the case before.
    gtk_chart_set_absolute(chart, c.absolute);
    load(store);
    ASSERT_EQ(p->nb_items(), static_cast<int>(c.items.size()));
    for (size_t i = 0; i < c.items.size(); i++) EXPECT_EQ(p->items[i].val1, c.items[i]);
    EXPECT_EQ(p->min, c.min);
    EXPECT_EQ(p->max, c.max);
    EXPECT_FALSE(p->dual);
  }
}

TEST_F(ChartModelTest, SharesOfAllZeroValuesAreZeroNotNan) {
  g_autoptr(GtkTreeStore) store = stat_store_of({0, 0});
  load(store);
  ASSERT_EQ(p->nb_items(), 2);
  for (const ChartItem &item : p->items) {
    EXPECT_FALSE(std::isnan(item.rate));
    EXPECT_EQ(item.rate, 0);
  }
  // Shares are percentages of the sum of absolute values: -30 and 10 give a total of 40, hence 30
  // / 40 = 75 and 10 / 40 = 25. In the store of zeros above that sum is 0, and a plain division
  // would give NaN.
  g_autoptr(GtkTreeStore) shares = stat_store_of({-30, 10});
  load(shares);
  EXPECT_DOUBLE_EQ(p->items[0].rate, 75);
  EXPECT_DOUBLE_EQ(p->items[1].rate, 25);
  EXPECT_EQ(p->total, 40);
}

TEST_F(ChartModelTest, TwoValueColumnsAreDualAndAbsolute) {
  g_autoptr(GtkTreeStore) store = stat_store_new();
  stat_row(store, nullptr, 0, "Jan", -300, 500);
  stat_row(store, nullptr, 1, "Feb", -700, 200);
  // This row would push the maximum to 1000 if it were counted. The expected 700 is the largest
  // absolute value in either column of the two month rows.
  stat_total_row(store, -1000, 700);
  load(store, STAT_EXPENSE, STAT_INCOME);
  EXPECT_TRUE(p->dual);
  ASSERT_EQ(p->nb_items(), 2);
  // Expenses turn positive although the test never calls gtk_chart_set_absolute: two series are
  // compared by size, so the minimum is 0.
  EXPECT_EQ(p->items[0].val1, 300);
  EXPECT_EQ(p->items[0].val2, 500);
  EXPECT_EQ(p->min, 0);
  EXPECT_EQ(p->max, 700);
  // A new type clears the two-series flag.
  gtk_chart_set_type(chart, CHART_TYPE_PIE);
  EXPECT_FALSE(p->dual);
}

TEST_F(ChartModelTest, TotalRowsAreSkippedWhereverTheyStand) {
  g_autoptr(GtkTreeStore) store = stat_store_new();
  // With the total in row 0, A is row 1 and B is row 2, so item index and row number differ by
  // one. A drill by item index would open A instead of B.
  stat_total_row(store, 60);
  stat_row(store, nullptr, 0, "A", 10);
  GtkTreeIter b = stat_row(store, nullptr, 1, "B", 50);
  stat_row(store, &b, 0, "B1", 20);
  stat_row(store, &b, 1, "B2", 30);
  load(store);
  ASSERT_EQ(p->nb_items(), 2);
  EXPECT_EQ(p->items[0].label, "A");
  EXPECT_EQ(p->items[1].label, "B");
  EXPECT_EQ(p->items[1].n_child, 2);
  // The item keeps the position of its row, which drilling follows.
  const int row = p->items[1].row;
  EXPECT_EQ(row, 2);
  // Clearing first makes sure that the two items counted below come from the drilled load alone.
  chart_clear_items(p);
  chart_load_total(p, row);
  ASSERT_EQ(p->nb_items(), 2);
  EXPECT_EQ(p->items[0].label, "B1");
  EXPECT_TRUE(p->drilled);
}

TEST_F(ChartModelTest, TheBreadcrumbShowsUserTextLiterally) {
  g_autoptr(GtkTreeStore) store = stat_store_new();
  // The name holds both a tag and an entity. gtk_label_get_text returns the text after markup is
  // parsed, so an unescaped name would lose its <b> and show "&amp;" as a plain ampersand.
  GtkTreeIter row = stat_row(store, nullptr, 0, "Food <b>&amp;</b> drink", 1234.5);
  stat_row(store, &row, 0, "Market", 1234.5);
  load(store);
  chart_clear_items(p);
  chart_load_total(p, 0);
  // The expected amount is formatted with the chart's own currency, so the check does not depend
  // on how that currency is written.
  const std::string amount = chart_amount_text(1234.5, p->kcur, false);
  EXPECT_EQ(std::string(gtk_label_get_text(GTK_LABEL(p->breadcrumb))),
            "Category > Food <b>&amp;</b> drink " + amount);

  TimeData d;
  time_data_months(d, 3, 2024, -1);
  GtkTreeIter parent = d.add(nullptr, 0, "R&D <i>", {-1, -2, -3});
  d.add(&parent, 0, "Lab", {-1, -2, -3});
  gtk_chart_set_type(chart, CHART_TYPE_STACK);
  gtk_chart_set_datas_time(chart, d.treeview(), d.table.get(), 1, 3, nullptr, nullptr);
  chart_clear_items(p);
  chart_load_time(p, 0);
  // In time mode the breadcrumb ends with the row's name, whereas the total mode above adds the
  // amount after it.
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(p->breadcrumb)), "Category > R&D <i>");
  EXPECT_EQ(p->nb_items(), 1);
}

TEST_F(ChartModelTest, TimeModeSkipsTheTotalRowAndSumsColumns) {
  TimeData d;
  time_data_months(d, 4, 2024, 2);
  d.add(nullptr, 0, "Food", {-100, -50, 0, -20});
  d.add(nullptr, 1, "Salary", {300, 0, 200, 100});
  d.add(nullptr, 2, "Travel", {-40, -60, 0, 0});
  d.add_total();
  gtk_chart_set_type(chart, CHART_TYPE_STACK);
  // The row count passed in includes the total row, so 4 rows give 3 items.
  gtk_chart_set_datas_time(chart, d.treeview(), d.table.get(), 4, 4, "Months", nullptr);
  ASSERT_EQ(p->nb_items(), 3);
  EXPECT_EQ(p->items[2].label, "Travel");
  EXPECT_EQ(p->nb_cols, 4);
  ASSERT_EQ(p->col_totals.size(), 4u);
  // Column totals add absolute values: 100 + 300 + 40 = 440 in the first month. The range keeps
  // the signs apart, so the same month gives -100 - 40 = -140 below zero and 300 above.
  EXPECT_EQ(p->col_totals[0], 440);
  EXPECT_EQ(p->col_totals[1], 110);
  EXPECT_EQ(p->col_totals[3], 120);
  EXPECT_EQ(p->min, -140);  // the largest negative column sum
  EXPECT_EQ(p->max, 300);
  EXPECT_EQ(p->items[1].cells[2], 200);
  EXPECT_EQ(p->last_past_col, 2);
  EXPECT_EQ(p->cols[1].title, "Feb 2024");
  EXPECT_EQ(p->cols[1].short_label, "Feb");
  // The helper marked column 2 as the last past one, so column 3 is the first in the future.
  EXPECT_TRUE(p->cols[3].flags & CHART_COL_FUTURE);

  // A total row first in the store is skipped just the same.
  TimeData first;
  time_data_months(first, 2, 2024, -1);
  first.add(nullptr, CHART_TOTAL_ROW_KEY, "Total", {-10, -10});
  first.add(nullptr, 0, "Only", {-10, -10});
  gtk_chart_set_datas_time(chart, first.treeview(), first.table.get(), 2, 2, nullptr, nullptr);
  ASSERT_EQ(p->nb_items(), 1);
  EXPECT_EQ(p->items[0].label, "Only");
  // The item keeps its position in the store, 1 and not 0, because the skipped total row still
  // counts as a row.
  EXPECT_EQ(p->items[0].row, 1);
}

TEST_F(ChartModelTest, LastPastColumnSearchAndItsResetForTotalCharts) {
  struct Case {
    int flagged;  // column carrying the last-past flag, -1 for none
    int expected;
  };
  // No flag and a flag on column 0 both give 0. The order matters: the last case leaves 11 behind,
  // which the total-mode check below needs as a non-zero starting value.
  for (const Case c : {Case{-1, 0}, Case{0, 0}, Case{5, 5}, Case{11, 11}}) {
    SCOPED_TRACE(c.flagged);
    TimeData d;
    time_data_months(d, 12, 2024, c.flagged);
    d.add(nullptr, 0, "Food", std::vector<double>(12, -10));
    gtk_chart_set_datas_time(chart, d.treeview(), d.table.get(), 1, 12, nullptr, nullptr);
    EXPECT_EQ(p->last_past_col, c.expected);
  }
  // A total-mode load must not start where the previous time chart did.
  ASSERT_EQ(p->last_past_col, 11);
  g_autoptr(GtkTreeStore) store = stat_store_of({1, 2, 3});
  load(store);
  EXPECT_EQ(p->last_past_col, 0);
}

TEST_F(ChartModelTest, BorrowedTextsAreCopied) {
  TimeData d;
  time_data_months(d, 2, 2024, -1);
  d.add(nullptr, 0, "Food", {-1, -2});
  GtkTreeView *view = d.treeview();
  std::string title = "Spending", symbol = "EUR";
  gtk_chart_set_minor_prefs(chart, 0.9, symbol.c_str());
  gtk_chart_set_datas_time(chart, view, d.table.get(), 1, 2, title.c_str(), nullptr);
  // The caller's strings, and then the view's column title, change after the chart has taken them.
  // Had the chart kept pointers, the comparisons below would meet the new text or a buffer the
  // string has given up.
  title.assign("XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX");
  symbol.assign("XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX");
  gtk_tree_view_column_set_title(gtk_tree_view_get_column(view, 1), "Changed afterwards");
  EXPECT_EQ(p->title, "Spending");
  EXPECT_EQ(p->minor_symbol, "EUR");
  EXPECT_EQ(p->minor_rate, 0.9);
  EXPECT_EQ(p->cols[0].title, "Jan 2024");
}

// The axis titles come from the table, whatever columns the view has (a
// view may show only some of the intervals, or none).
TEST_F(ChartModelTest, TimeTitlesFromTheTable) {
  TimeData d;
  time_data_months(d, 3, 2024, -1);
  d.add(nullptr, 0, "Food", {-1, -2, -3});
  GtkTreeView *titled = d.treeview();
  gtk_tree_view_column_set_title(gtk_tree_view_get_column(titled, 2), "Own title");
  // A view made from a model alone has no columns, so titles read from the view would be missing
  // here. The renamed column in the other view covers the case where they would differ.
  g_autoptr(GtkWidget) bare = GTK_WIDGET(g_object_ref_sink(gtk_tree_view_new_with_model(GTK_TREE_MODEL(d.store))));
  const struct {
    GtkTreeView *view;
    std::vector<std::string> titles;
  } cases[] = {{titled, {"Jan 2024", "Feb 2024", "Mar 2024"}}, {GTK_TREE_VIEW(bare), {"Jan 2024", "Feb 2024", "Mar 2024"}}};
  for (const auto &c : cases) {
    gtk_chart_set_datas_time(chart, c.view, d.table.get(), 1, 3, nullptr, nullptr);
    ASSERT_EQ(p->cols.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(p->cols[i].title, c.titles[i]) << i;
    EXPECT_EQ(p->items.size(), 1u);
  }
}

TEST_F(ChartModelTest, NothingLoadsWithoutATableOrCounts) {
  TimeData d;
  time_data_months(d, 2, 2024, -1);
  d.add(nullptr, 0, "Food", {-1, -2});
  struct Case {
    DataTable *table;
    guint rows, cols;
  };
  for (const Case c : {Case{nullptr, 1, 2}, Case{d.table.get(), 0, 2}, Case{d.table.get(), 1, 0}}) {
    // A valid chart is loaded before each bad call, so the empty result proves that the call
    // cleared the old data. The title must be empty too, neither "Old" nor "New".
    gtk_chart_set_datas_time(chart, d.treeview(), d.table.get(), 1, 2, "Old", nullptr);
    ASSERT_EQ(p->nb_items(), 1);
    gtk_chart_set_datas_time(chart, d.treeview(), c.table, c.rows, c.cols, "New", nullptr);
    EXPECT_EQ(p->nb_items(), 0);
    EXPECT_TRUE(p->title.empty());
  }
  // A model that is not a tree model leaves the chart empty.
  g_autoptr(GtkTreeStore) store = stat_store_of({5});
  load(store);
  ASSERT_EQ(p->nb_items(), 1);
  gtk_chart_set_datas_total(chart, nullptr, 3, 3, "X", nullptr);
  EXPECT_EQ(p->nb_items(), 0);
  EXPECT_EQ(p->model, nullptr);
}

TEST_F(ChartModelTest, StackTypesReloadFromTheTimeModel) {
  TimeData d;
  time_data_months(d, 3, 2024, -1);
  d.add(nullptr, 0, "Food", {-1, -2, -3});
  d.add(nullptr, 1, "Rent", {-5, -5, -5});
  gtk_chart_set_type(chart, CHART_TYPE_STACK);
  gtk_chart_set_datas_time(chart, d.treeview(), d.table.get(), 2, 3, nullptr, nullptr);
  // The hover is set by hand, without pointer events. It holds an item and a column index, which a
  // reload has to reset because the items they refer to are rebuilt.
  p->hover = 1;
  p->hover_col = 2;
  gtk_chart_set_type(chart, CHART_TYPE_STACK100);
  EXPECT_EQ(p->nb_items(), 2);
  // The last month sums to 3 + 5 = 8, which shows that the totals were built again from the time
  // model after the type change.
  EXPECT_EQ(p->col_totals[2], 8);
  EXPECT_EQ(p->hover, -1);
  EXPECT_EQ(p->hover_col, -1);
}

TEST_F(ChartModelTest, BarWidthOptions) {
  struct Case {
    double width;
    int stored;
  };
  // Widths from 8 to 41 are kept with the fraction cut off, and others are stored as 0. The range
  // applies to the width before the cut: 41.5 gives 0, although cutting it first would give an
  // accepted 41.
  for (const Case c : {Case{7.9, 0}, Case{8, 8}, Case{20.7, 20}, Case{41, 41}, Case{41.5, 0}, Case{42, 0}}) {
    gtk_chart_set_barw(chart, c.width);
    EXPECT_EQ(p->barw, c.stored) << c.width;
  }
}

TEST_F(ChartModelTest, PreconditionsNameTheFunctionAndLeaveNoEffect) {
  GtkWidget *label = GTK_WIDGET(g_object_ref_sink(gtk_label_new("x")));
  LogCapture log;
  // A plain reinterpret_cast is used because the checking cast macro could log a warning of its
  // own, and the messages examined below should come from the called functions.
  gtk_chart_set_datas_none(reinterpret_cast<GtkChart *>(label));
  gtk_chart_set_type(reinterpret_cast<GtkChart *>(label), CHART_TYPE_PIE);
  gtk_chart_print(reinterpret_cast<GtkChart *>(label), nullptr, nullptr, nullptr);
  EXPECT_TRUE(log_has_part(log, "gtk_chart_set_datas_none"));
  EXPECT_TRUE(log_has_part(log, "gtk_chart_set_type"));
  EXPECT_TRUE(log_has_part(log, "gtk_chart_print"));
  EXPECT_TRUE(log_has_part(log, "GTK_IS_CHART (chart)"));
  // gtk_chart_queue_redraw checks quietly.
  log.messages.clear();
  gtk_chart_queue_redraw(reinterpret_cast<GtkChart *>(label));
  EXPECT_TRUE(log.messages.empty());
  g_object_unref(label);

  g_autoptr(GtkTreeStore) store = stat_store_of({1, 2});
  load(store);
  EXPECT_EQ(chart_chartitem_get(chart, 1), &p->items[1]);
  // Two items make 2 the first index out of range. The message gives the index first and then the
  // item count.
  EXPECT_EQ(chart_chartitem_get(chart, 2), nullptr);
  EXPECT_TRUE(log_has_part(log, " chartitem out of bound 2 of 2"));
}

TEST_F(ChartModelTest, AModelWithoutTheExpectedColumnsLoadsNothing) {
  g_autoptr(GtkListStore) store = gtk_list_store_new(3, G_TYPE_INT, G_TYPE_INT, G_TYPE_STRING);
  // The store has columns 0 to 2 and one ordinary row, so the empty chart below is due to the
  // request for column 3 and not to a lack of rows.
  gtk_list_store_insert_with_values(store, nullptr, -1, 0, 1, 1, 1, 2, "A", -1);
  LogCapture log;
  gtk_chart_set_datas_total(chart, GTK_TREE_MODEL(store), 3, 3, nullptr, nullptr);
  EXPECT_EQ(p->nb_items(), 0);
  EXPECT_TRUE(log_has_part(log, "model column 3"));
}

TEST(ChartText, CutsKeepWholeCharacters) {
  // "é" is two bytes: a cut through it drops it whole.
  EXPECT_EQ(chart_text_cut("ab\xC3\xA9", 3), "ab");
  EXPECT_EQ(chart_text_cut("ab\xC3\xA9", 4), "ab\xC3\xA9");
  // The euro sign takes three bytes. A limit of 2 falls inside it and leaves nothing, while a
  // limit of 3 just holds it.
  EXPECT_EQ(chart_text_cut("\xE2\x82\xAC 12", 2), "");
  EXPECT_EQ(chart_text_cut("\xE2\x82\xAC 12", 3), "\xE2\x82\xAC");
  // Invalid UTF-8 ends the text where it starts.
  EXPECT_EQ(chart_text_cut("ok\xFF tail", 100), "ok");
  std::string long_text(200, 'x');
  // The two-byte character takes bytes 126 and 127 of the text. The default limit does not hold it
  // whole, so it is dropped and the 126 letters before it remain.
  long_text.replace(126, 2, "\xC3\xA9");
  EXPECT_EQ(chart_text_cut(long_text).size(), 126u);
  EXPECT_TRUE(g_utf8_validate(chart_text_cut(long_text).c_str(), -1, nullptr));
}

}  // namespace
