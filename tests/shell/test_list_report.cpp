// The report result lists: statistics cells, shares, sort with the total row
// last, texts; trend-time columns from a data table, cells, sort ids and
// texts.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>

#include <set>
#include <string>
#include <vector>

#include "core/datatable.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/records.h"
#include "list_test_util.h"
#include "shell/list-report.h"
#include "support/model_rows.h"
#include "widgets/ui-list-fit.h"
#include "widgets/ui-widgets.h"

namespace {

// Base fixture for both list kinds. Expected texts come from the same formatter the lists are
// compared with, and cells are read through a column's renderers for one given row, so a test
// checks what is drawn and not just what the model stores.
class ListReportTest : public GtkListTest {
 protected:
  // Formats with the currency in GLOBALS->curr and the minor flag off, so an expected text stays
  // right whatever that currency's symbol and separators are.
  static std::string amount(double v) {
    char buf[64];
    jv_amount_format(buf, sizeof buf, v, GLOBALS->curr, false);
    return buf;
  }
  static GtkTreeViewColumn *column(GtkWidget *view, int index) {
    return gtk_tree_view_get_column(GTK_TREE_VIEW(view), index);
  }
  // The index-th of the trend-time columns that show a part of the list
  // (those with a sort id), in display order: the name, the intervals,
  // average and total.
  static GtkTreeViewColumn *shown_column(GtkWidget *view, int index) {
    // GTK hands over a new list but keeps the columns, so the list alone is freed and the returned
    // column still belongs to the view.
    GList *columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(view));
    GtkTreeViewColumn *found = nullptr;
    // The short-circuit makes index count down only on columns with a sort id; a column without
    // one reports -1 and is passed over. Visibility is not tested, so a hidden average still takes
    // up an index. Running past the last column yields null.
    for (GList *l = columns; l && !found; l = l->next)
      if (gtk_tree_view_column_get_sort_column_id(GTK_TREE_VIEW_COLUMN(l->data)) >= 0 && index-- == 0)
        found = GTK_TREE_VIEW_COLUMN(l->data);
    g_list_free(columns);
    return found;
  }
  static std::string shown_text(GtkWidget *view, int col, GtkTreeIter *iter) {
    auto cells = cells_for_row(shown_column(view, col), gtk_tree_view_get_model(GTK_TREE_VIEW(view)), iter);
    return cell_string(cells[0], "text");
  }
  static std::string text(GtkWidget *view, int col, GtkTreeIter *iter) {
    auto cells = cells_for_row(column(view, col), gtk_tree_view_get_model(GTK_TREE_VIEW(view)), iter);
    return cell_string(cells[0], "text");
  }
  // Reads model column 0 of the top-level rows, which holds the row position in both the
  // statistics and the trend-time store. Child rows do not appear: "Shop" under "Food" is absent
  // from the orders expected below.
  static std::vector<int> positions(GtkTreeModel *model) { return model_row_ints(model, 0); }
};

// ---------------------------------------------------------------- statistics

class StatTest : public ListReportTest {
 protected:
  GtkWidget *view = nullptr;
  GtkTreeStore *store = nullptr;
  // These iters are kept across sorting and edits, which works because the iters of a GtkTreeStore
  // stay valid as long as their row exists.
  GtkTreeIter food, rent, salary, total;
  void SetUp() override {
    put_category(1, "Food");
    put_category(2, "Shop", 1);
    put_category(3, "Rent; flat");
    // The new view is floating and most of these tests never put it in a container, so the fixture
    // takes its own reference, which TearDown releases after destroying the widget.
    view = GTK_WIDGET(g_object_ref_sink(list_report_stat_view_new()));
    store = GTK_TREE_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(view)));
    // The double parameters matter: callers pass plain ints such as -400, and the conversion
    // happens here, before the values reach the variadic GTK call, which needs real doubles for
    // these columns. The total is derived, so "Total" gets -400 + 1000 = 600.
    auto add = [&](GtkTreeIter *it, int pos, int key, const char *name, double e, double i) {
      gtk_tree_store_insert_with_values(store, it, nullptr, -1, LST_REPDIST_POS, pos, LST_REPDIST_KEY, key,
                                        LST_REPDIST_NAME, name, LST_REPDIST_EXPENSE, e, LST_REPDIST_INCOME, i,
                                        LST_REPDIST_TOTAL, e + i, -1);
    };
    // Inserted first on purpose for the checks: when it is later found at the end, sorting put it
    // there and not the insertion order.
    add(&total, LST_REPORT_POS_TOTAL, 0, "Total", -400, 1000);
    add(&food, 0, 1, "Food", -100, 0);
    add(&rent, 1, 3, "Rent", -300, 0);
    add(&salary, 2, 99, "Salary", 0, 1000);
    GtkTreeIter child;
    // The income is left out, so the store keeps its default of 0, which the text export writes as
    // 0.00. The amounts are written as -100.0 because no parameter converts them here.
    gtk_tree_store_insert_with_values(store, &child, &food, -1, LST_REPDIST_POS, 0, LST_REPDIST_KEY, 2,
                                      LST_REPDIST_NAME, "Shop", LST_REPDIST_EXPENSE, -100.0, LST_REPDIST_TOTAL, -100.0,
                                      -1);
    // The share columns divide by these sums, not by anything added up from the rows, so they must
    // agree with the rows above: -100 - 300 = -400 and 1000.
    ListReportStatData *rec = list_report_stat_view_get_data(view);
    rec->total_expense = -400;
    rec->total_income = 1000;
  }
  void TearDown() override {
    gtk_widget_destroy(view);
    g_object_unref(view);
  }
};

TEST_F(StatTest, CellsAndShares) {
  EXPECT_EQ(text(view, 0, &total), "Total");
  // Bold is read from the renderer after it was set up for the total row, since the same renderer
  // serves every row of the column.
  EXPECT_EQ(cell_int(cells_for_row(column(view, 0), GTK_TREE_MODEL(store), &total)[0], "weight"), PANGO_WEIGHT_BOLD);
  EXPECT_EQ(text(view, 1, &food), amount(-100));
  // Expense share: -100 of -400.
  EXPECT_EQ(text(view, 2, &food), "25.00 %");  // a quarter of the expenses
  EXPECT_EQ(text(view, 3, &food), "");         // no income: empty
  EXPECT_EQ(text(view, 4, &food), "");
  EXPECT_EQ(text(view, 5, &salary), amount(1000));
  // The share of the Total column is taken from the sum of both magnitudes: 1000 / (1000 + 400) =
  // 0.7143.
  EXPECT_EQ(text(view, 6, &salary), "71.43 %");  // of income minus expense
  EXPECT_EQ(text(view, 2, &total), "");          // none on the total row
  // The Total column shows a 0.
  gtk_tree_store_set(store, &salary, LST_REPDIST_INCOME, 0.0, LST_REPDIST_TOTAL, 0.0, -1);
  EXPECT_EQ(text(view, 5, &salary), amount(0));
  EXPECT_EQ(text(view, 3, &salary), "");
  // A label replaces the name.
  gtk_tree_store_set(store, &rent, LST_REPDIST_LABEL, "<i>Rent</i>", -1);
  // The label is markup. GTK parses it and leaves the plain characters in the "text" property; had
  // it been set as ordinary text, the tags would show up in this comparison.
  auto cell = cells_for_row(column(view, 0), GTK_TREE_MODEL(store), &rent)[0];
  EXPECT_EQ(cell_string(cell, "text"), "Rent");
  // Checked before the attempt as well, so that the last check proves the row refused to be
  // selected and was not merely cleared. Selecting by a call passes through the view's select
  // function just as a click does.
  EXPECT_FALSE(gtk_tree_selection_iter_is_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &total));
  gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &total);
  EXPECT_FALSE(gtk_tree_selection_iter_is_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &total));
}

TEST_F(StatTest, TotalRowStaysLast) {
  GtkTreeModel *model = GTK_TREE_MODEL(store);
  // No sort column has been chosen yet, and the rows already follow their position with the total
  // last.
  EXPECT_EQ(positions(model), (std::vector<int>{0, 1, 2, LST_REPORT_POS_TOTAL}));
  // Expenses are negative, so ascending gives -300, -100, 0. The total row's -400 would come first
  // if it were compared by value.
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), LST_REPDIST_EXPENSE, GTK_SORT_ASCENDING);
  EXPECT_EQ(positions(model), (std::vector<int>{1, 0, 2, LST_REPORT_POS_TOTAL}));  // largest expense first
  // GTK reverses the comparison result for a descending sort, so a compare function that keeps the
  // total last has to allow for the order in use.
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), LST_REPDIST_EXPENSE, GTK_SORT_DESCENDING);
  EXPECT_EQ(positions(model), (std::vector<int>{2, 0, 1, LST_REPORT_POS_TOTAL}));
  // For this column ascending means the highest total first: 1000, -100, -300. By value the total
  // row's 600 would fall between Salary and Food.
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), LST_REPDIST_TOTAL, GTK_SORT_ASCENDING);
  EXPECT_EQ(positions(model), (std::vector<int>{2, 0, 1, LST_REPORT_POS_TOTAL}));
  GtkWidget *window = list_window(view, 700, 160);
  gui_shot_screen(window, "list-report-stat");
  // Destroying the window would destroy the view inside it too. Taking the view out first leaves
  // it whole for TearDown, and the fixture's reference keeps it alive while it has no parent.
  gtk_container_remove(GTK_CONTAINER(gtk_widget_get_parent(view)), view);
  gtk_widget_destroy(window);
}

TEST_F(StatTest, Texts) {
  // With no title given, the first heading is "Result". Names are looked up by category key: the
  // row stored as "Rent" is written as "Rent; flat" and the child as "Food:Shop", while key 99 has
  // no category here and keeps its stored "Salary".
  std::string clip = take_string(list_report_stat_to_text(1, view, true, nullptr));
  EXPECT_EQ(clip, "Result\tExpense\tIncome\tTotal\n"
                  "Food\t-100.00\t0.00\t-100.00\n"
                  "Food:Shop\t-100.00\t0.00\t-100.00\n"
                  "Rent; flat\t-300.00\t0.00\t-300.00\n"
                  "Salary\t0.00\t1000.00\t1000.00\n"
                  "Total\t-400.00\t1000.00\t600.00\n");
  // The print form differs from the clipboard form in two ways checked here: the total line is
  // marked with a leading #, and amounts use the base currency format, here for 600.
  std::string print = take_string(list_report_stat_to_text(2, view, false, "By category"));
  char base[64];
  jv_amount_format_base(base, sizeof base, 600);
  EXPECT_NE(print.find(std::string("\n#Total\t")), std::string::npos) << print;
  EXPECT_NE(print.find(std::string("\t") + base + "\n"), std::string::npos) << print;
  // Both the title and one category name contain the separator, so the export has to quote them
  // for the reader to get four fields back. Six records are the heading, four top-level rows and
  // one child, which puts Rent at index 3.
  auto records = csv_read(take_string(list_report_stat_to_text(3, view, true, "Cat;egory")), ';');
  ASSERT_EQ(records.size(), 6u);
  EXPECT_EQ(records[0], (std::vector<std::string>{"Cat;egory", "Expense", "Income", "Total"}));
  EXPECT_EQ(records[3], (std::vector<std::string>{"Rent; flat", "-300.00", "0.00", "-300.00"}));
}

// ---------------------------------------------------------------- trend time

struct TimeTable {
  // The store rows hold pointers into this table, so it must outlive the rows that use it, and
  // table.rows must not be resized once those pointers are handed out.
  DataTable table;
  // Each inner vector needs ncols values, and income needs as many rows as expense, because both
  // are indexed together without a check.
  TimeTable(uint32_t ncols, const std::vector<std::vector<double>> &expense,
            const std::vector<std::vector<double>> &income) {
    table.nbcols = ncols;
    table.cols.resize(ncols);
    for (uint32_t i = 0; i < ncols; ++i) table.cols[i].label = "M" + std::to_string(i + 1);
    // Only tables of three or more intervals get a future column, always the last one.
    if (ncols > 2) table.cols[ncols - 1].flags = DT_COL_FUTURE;
    table.rows.resize(expense.size());
    for (size_t r = 0; r < expense.size(); ++r) fill(table.rows[r], static_cast<int>(r), expense[r], income[r]);
    table.total.nbcols = ncols;
    table.total.pos = LST_REPORT_POS_TOTAL;
    table.total.expense.assign(ncols, 0);
    table.total.income.assign(ncols, 0);
    // The total row is summed once, here. A test that changes an amount later has to adjust the
    // total itself. For expenses -10, -20 and incomes 5, 20 on two rows it holds -5 and 0 per
    // interval, and -30 + 25 = -5 overall.
    for (const DataRow &row : table.rows)
      for (uint32_t i = 0; i < ncols; ++i) {
        table.total.expense[i] += row.expense[i];
        table.total.income[i] += row.income[i];
        table.total.expense_total += row.expense[i];
        table.total.income_total += row.income[i];
      }
  }
  // Takes the column count from the table, so that must be set beforehand. The sums are added onto
  // the row's existing values, so a row is filled once only.
  void fill(DataRow &row, int pos, const std::vector<double> &e, const std::vector<double> &i) {
    row.nbcols = table.nbcols;
    row.pos = pos;
    row.expense = e;
    row.income = i;
    for (double v : e) row.expense_total += v;
    for (double v : i) row.income_total += v;
  }
};

TEST_F(ListReportTest, TimeColumnsCellsAndTexts) {
  put_category(7, "Leisure");
  // The second interval is chosen to cancel out, -20 against 20, and the third has no amounts at
  // all; the total row must tell these two cases apart.
  TimeTable t(3, {{-10, -20, 0}, {0, 0, 0}}, {{0, 0, 0}, {5, 20, 0}});
  GtkWidget *view = list_report_time_view_new();
  GtkTreeStore *store = GTK_TREE_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(view)));
  // The last argument hides the average here. It still counts as index 4 in shown_column, which is
  // why Total is read at index 5.
  list_report_time_set_columns(view, store, &t.table, false);
  GtkTreeIter r0, r1, tot;
  gtk_tree_store_insert_with_values(store, &r0, nullptr, -1, LST_REPTIME_POS, 0, LST_REPTIME_KEY, 7, LST_REPTIME_NAME,
                                    "Leisure", LST_REPTIME_ROW, &t.table.rows[0], -1);
  gtk_tree_store_insert_with_values(store, &r1, nullptr, -1, LST_REPTIME_POS, 1, LST_REPTIME_KEY, 99,
                                    LST_REPTIME_NAME, "Gifts", LST_REPTIME_ROW, &t.table.rows[1], -1);
  gtk_tree_store_insert_with_values(store, &tot, nullptr, -1, LST_REPTIME_POS, LST_REPORT_POS_TOTAL,
                                    LST_REPTIME_NAME, "Total", LST_REPTIME_ROW, &t.table.total, -1);
  GtkWidget *window = list_window(view, 600, 140);
  EXPECT_EQ(visible_titles(view), (std::vector<std::string>{"", "M1", "M2", "M3", "Total", ""}));
  EXPECT_EQ(cell_int(column_cells(shown_column(view, 3))[0], "style"), PANGO_STYLE_OBLIQUE);  // future column
  EXPECT_EQ(shown_text(view, 1, &r0), amount(-10));
  EXPECT_EQ(shown_text(view, 3, &r0), "");
  EXPECT_EQ(shown_text(view, 5, &r0), amount(-30));  // Total
  // The total row shows a cell whose expense and income cancel out.
  EXPECT_EQ(shown_text(view, 2, &tot), amount(0));
  EXPECT_EQ(cell_int(cells_for_row(shown_column(view, 2), GTK_TREE_MODEL(store), &tot)[0], "weight"), PANGO_WEIGHT_BOLD);
  // Expense and income are both 0 here, so the cell stays empty, unlike the cancelled 0 of the
  // second interval.
  EXPECT_EQ(shown_text(view, 3, &tot), "");
  gui_shot_screen(window, "list-report-time");

  // The hidden Average is still exported; names of categories become full
  // names; clipboard and CSV write "%.2f".
  std::string clip = take_string(list_report_time_to_text(1, view, true));
  // The average divides by all three intervals, the empty future one included: -30 / 3 = -10.00,
  // 25 / 3 = 8.33, -5 / 3 = -1.67.
  EXPECT_EQ(clip, "\tM1\tM2\tM3\tAverage\tTotal\n"
                  "Leisure\t-10.00\t-20.00\t0.00\t-10.00\t-30.00\n"
                  "Gifts\t5.00\t20.00\t0.00\t8.33\t25.00\n"
                  "Total\t-5.00\t0.00\t0.00\t-1.67\t-5.00\n");
  std::string print = take_string(list_report_time_to_text(2, view, false));
  EXPECT_NE(print.find("\n#Total\t"), std::string::npos);

  // Sorting by an interval keeps the total last; by name it is the row order.
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), 1, GTK_SORT_ASCENDING);
  // Sort id 1 is the second interval, as ids count from 0. Its values are -20 and 20, and the
  // total's 0 would land between them if it were compared.
  EXPECT_EQ(positions(GTK_TREE_MODEL(store)), (std::vector<int>{0, 1, LST_REPORT_POS_TOTAL}));
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), 1, GTK_SORT_DESCENDING);
  EXPECT_EQ(positions(GTK_TREE_MODEL(store)), (std::vector<int>{1, 0, LST_REPORT_POS_TOTAL}));
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), LST_REPTIME_SORT_NAME, GTK_SORT_ASCENDING);
  // Alphabetical order would put Gifts before Leisure; the expected result follows the row
  // positions instead.
  EXPECT_EQ(positions(GTK_TREE_MODEL(store)), (std::vector<int>{0, 1, LST_REPORT_POS_TOTAL}));
  gtk_widget_destroy(window);
}

TEST_F(ListReportTest, TimeColumnsHoldTheirWidestTextAndHeader) {
  put_category(7, "Leisure");
  // A long amount in a narrow-titled column, a short one under a long title,
  // the largest sum on the bold total row.
  TimeTable t(3, {{-123456789.25, -3, 0}, {-1, 0, 0}}, {{0, 0, 0}, {0, 0, 0}});
  t.table.cols[1].label = "A rather long interval title";
  GtkWidget *view = list_report_time_view_new();
  GtkTreeStore *store = GTK_TREE_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(view)));
  list_report_time_set_columns(view, store, &t.table, true);
  // Used twice. The rows carry pointers to the table's rows, so the second call shows whatever
  // amounts the table holds by then.
  auto fill = [&] {
    gtk_tree_store_insert_with_values(store, nullptr, nullptr, -1, LST_REPTIME_POS, 0, LST_REPTIME_KEY, 7,
                                      LST_REPTIME_NAME, "Leisure", LST_REPTIME_ROW, &t.table.rows[0], -1);
    gtk_tree_store_insert_with_values(store, nullptr, nullptr, -1, LST_REPTIME_POS, 1, LST_REPTIME_KEY, 99,
                                      LST_REPTIME_NAME, "Gifts", LST_REPTIME_ROW, &t.table.rows[1], -1);
    gtk_tree_store_insert_with_values(store, nullptr, nullptr, -1, LST_REPTIME_POS, LST_REPORT_POS_TOTAL,
                                      LST_REPTIME_NAME, "Total", LST_REPTIME_ROW, &t.table.total, -1);
  };
  fill();
  GtkWidget *window = list_window(view, 900, 140);
  gui_shot_settle(window);
  ASSERT_TRUE(gtk_widget_get_realized(view));
  // GTK allows fixed height mode only when every column has fixed sizing, so automatic widths are
  // not available and the list has to work out its own.
  EXPECT_TRUE(gtk_tree_view_get_fixed_height_mode(GTK_TREE_VIEW(view)));
  auto width = [&](int index) { return gtk_tree_view_column_get_fixed_width(shown_column(view, index)); };

  // Every column is fixed and holds its widest text and its header, with
  // room for the sort arrow.
  auto check = [&](double longest) {
    const struct {
      int index;
      double value;
    } widest[] = {{1, longest}, {2, -3}, {4, (longest - 4) / 3}, {5, longest - 4}};
    for (const auto &w : widest) {
      SCOPED_TRACE(w.index);
      GtkTreeViewColumn *c = shown_column(view, w.index);
      EXPECT_EQ(gtk_tree_view_column_get_sizing(c), GTK_TREE_VIEW_COLUMN_FIXED);
      // Measured in bold, because the widest amount can stand on the bold total row.
      EXPECT_GE(width(w.index), needed_width(view, c, amount(w.value), true));
      int header = 0;
      // Asks for the natural width of the header button; the extra 16 pixels are the room expected
      // for the arrow.
      gtk_widget_get_preferred_width(gtk_tree_view_column_get_button(c), nullptr, &header);
      EXPECT_GE(width(w.index), header + 16);
    }
  };
  check(-123456789.25 - 1);
  EXPECT_GE(width(0), needed_width(view, shown_column(view, 0), "Leisure", false));
  gui_shot_screen(window, "list-report-time-wide");

  // A refresh with the model detached and larger amounts widens the columns.
  g_object_ref(store);
  gtk_tree_view_set_model(GTK_TREE_VIEW(view), nullptr);
  gtk_tree_store_clear(store);
  // The table's sums are not recomputed, so the row and the total row are both changed by hand
  // before the columns are set again.
  t.table.rows[0].expense[0] = t.table.total.expense[0] = -98765432109.5;
  t.table.rows[0].expense_total = -98765432109.5 - 3;
  t.table.total.expense_total = t.table.rows[0].expense_total - 1;
  list_report_time_set_columns(view, store, &t.table, true);
  fill();
  gtk_tree_view_set_model(GTK_TREE_VIEW(view), GTK_TREE_MODEL(store));
  g_object_unref(store);
  gui_shot_settle(window);
  check(-98765432109.5 - 1);

  // The minor currency display widens the columns at the next frame.
  PREFS->EuroValue = 1e6;
  char minor[JV_AMOUNT_BUFSIZE];
  jv_amount_format(minor, sizeof minor, -98765432109.5 - 1, GLOBALS->curr, true);
  // Makes sure the minor text does not fit yet. Otherwise the width check after the redraw could
  // pass without any column having grown.
  ASSERT_GT(needed_width(view, shown_column(view, 1), minor, true), width(1));
  // Painting runs on the frame clock: give it some frames.
  auto frames = [] {
    // Ten rounds with a 10 ms pause each give the frame clock at least 100 ms; draining the
    // pending events once could finish before a frame is due.
    for (int i = 0; i < 10; ++i) {
      while (gtk_events_pending()) gtk_main_iteration();
      g_usleep(10000);
    }
  };
  // Only the flag changes and a redraw is queued. Neither the model nor the columns are touched,
  // so the widening has to come from painting.
  GLOBALS->minor_display = true;
  gtk_widget_queue_draw(view);
  frames();
  EXPECT_GE(width(1), needed_width(view, shown_column(view, 1), minor, true));
  // These are process-wide settings, so they are put back before the remaining checks and later
  // tests.
  GLOBALS->minor_display = false;
  PREFS->EuroValue = 1;
  gtk_widget_queue_draw(view);
  frames();

  // Rows added to the attached model are fitted on request.
  t.table.rows[1].expense[1] = -7777777777.75;
  gtk_tree_store_insert_with_values(store, nullptr, nullptr, -1, LST_REPTIME_POS, 2, LST_REPTIME_KEY, 98,
                                    LST_REPTIME_NAME, "Late", LST_REPTIME_ROW, &t.table.rows[1], -1);
  list_report_time_columns_fit(view);
  gui_shot_settle(window);
  EXPECT_GE(width(2), needed_width(view, shown_column(view, 2), amount(-7777777777.75), false));
  gtk_widget_destroy(window);
}

TEST_F(ListReportTest, EmptyIntervalColumnsAreAsWideAsTheirHeader) {
  // No amounts: each interval's column is as wide as its own header asks,
  // a short title the theme's least header width, digits included.
  const std::vector<std::string> titles = {"Q", "", "2024-Jan", "11/30/99", "A rather long interval title", "W"};
  const uint32_t n = static_cast<uint32_t>(titles.size());
  TimeTable t(n, {std::vector<double>(n, 0)}, {std::vector<double>(n, 0)});
  // The labels replace M1 to M6 before the columns are built, since the titles are taken from the
  // table at that point.
  for (uint32_t i = 0; i < n; ++i) t.table.cols[i].label = titles[i];
  GtkWidget *view = list_report_time_view_new();
  GtkTreeStore *store = GTK_TREE_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(view)));
  list_report_time_set_columns(view, store, &t.table, true);
  gtk_tree_store_insert_with_values(store, nullptr, nullptr, -1, LST_REPTIME_POS, 0, LST_REPTIME_KEY, 7,
                                    LST_REPTIME_NAME, "Leisure", LST_REPTIME_ROW, &t.table.rows[0], -1);
  GtkWidget *window = list_window(view, 1200, 140);
  gui_shot_settle(window);
  for (uint32_t i = 0; i < n; ++i) {
    SCOPED_TRACE(titles[i]);
    // Looked up by sort id, which equals the interval's index, so the name column needs no offset
    // here.
    GtkTreeViewColumn *c = ui_treeview_get_column_by_sortid(GTK_TREE_VIEW(view), static_cast<int>(i));
    ASSERT_NE(c, nullptr);
    // Exact equality, not a lower bound: an empty column must not be given spare width either.
    EXPECT_EQ(gtk_tree_view_column_get_fixed_width(c), ui_column_header_width(c));
  }
  gtk_widget_destroy(window);
}

TEST_F(ListReportTest, TimeColumnsAreKeptForTheSameIntervalsOnly) {
  GtkWidget *view = list_report_time_view_new();
  GtkTreeStore *store = GTK_TREE_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(view)));
  TimeTable t(3, {{-1, -2, -3}}, {{0, 0, 0}});
  list_report_time_set_columns(view, store, &t.table, true);
  GtkWidget *window = list_window(view, 900, 140);
  // The column object itself is compared later: the same pointer means the columns were kept,
  // another one that they were built anew.
  GtkTreeViewColumn *first = shown_column(view, 1);
  auto average_visible = [&] {
    return gtk_tree_view_column_get_visible(ui_treeview_get_column_by_sortid(GTK_TREE_VIEW(view), LST_REPTIME_SORT_AVERAGE));
  };
  auto oblique = [&](int index) {
    GList *cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(shown_column(view, index)));
    int style = 0;
    g_object_get(cells->data, "style", &style, nullptr);
    g_list_free(cells);
    return style == PANGO_STYLE_OBLIQUE;
  };
  // The cases run in order on one view, so each is compared with the columns left by the case
  // before it, not with the first table. Reordering them can change which ones need a rebuild.
  const struct {
    const char *what;
    std::function<void(DataTable &)> change;
    bool rebuilt;
  } cases[] = {
      {"same intervals", [](DataTable &) {}, false},
      {"a label", [](DataTable &tb) { tb.cols[0].label = "Q1"; }, true},
      {"a future mark", [](DataTable &tb) { tb.cols[1].flags = DT_COL_FUTURE; }, true},
      {"one interval more", [](DataTable &tb) {
         // Only the column description grows; the rows keep three values. That is enough because
         // no rows are put in the store in this test.
         tb.nbcols = 4;
         tb.cols.resize(4);
         tb.cols[3].label = "M4";
       }, true},
  };
  bool average = true;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    TimeTable next(3, {{-1, -2, -3}}, {{0, 0, 0}});
    c.change(next.table);
    // Flipped on every pass. In the first case the intervals are equal and the average goes from
    // shown to hidden, so its visibility has to change without a rebuild.
    average = !average;
    list_report_time_set_columns(view, store, &next.table, average);
    EXPECT_EQ(shown_column(view, 1) != first, c.rebuilt);
    first = shown_column(view, 1);
    EXPECT_EQ(average_visible(), average);
    // The columns are those of the table: titles, future marks, sort ids.
    for (uint32_t i = 0; i < next.table.nbcols; ++i) {
      GtkTreeViewColumn *col = ui_treeview_get_column_by_sortid(GTK_TREE_VIEW(view), static_cast<int>(i));
      ASSERT_NE(col, nullptr);
      EXPECT_EQ(gtk_tree_view_column_get_title(col), next.table.cols[i].label);
      // Index 0 is the name column, so interval i is shown at i + 1.
      EXPECT_EQ(oblique(static_cast<int>(i) + 1), (next.table.cols[i].flags & DT_COL_FUTURE) != 0);
    }
    // The id just past the last interval must find nothing, so no surplus interval column is left
    // in the view.
    EXPECT_EQ(ui_treeview_get_column_by_sortid(GTK_TREE_VIEW(view), static_cast<int>(next.table.nbcols)), nullptr);
  }
  gtk_widget_destroy(window);
}

TEST_F(ListReportTest, SortIdsNeverCollide) {
  // Far more intervals than any fixed id below them would allow: sorting by
  // the last interval, the total or the name each uses its own order.
  const uint32_t n = 2000;
  std::vector<double> last_only(n, 0);
  last_only[n - 1] = -10;
  // Row 0 has -1 everywhere and sums to -2000; row 1 has only -10 in the last interval. The last
  // interval therefore orders the rows the opposite way from the total, and a mix-up of their ids
  // would show.
  TimeTable t(n, {std::vector<double>(n, -1), last_only}, {std::vector<double>(n, 0), std::vector<double>(n, 0)});
  // This view never enters a window, so the test owns it and has to release it at the end.
  GtkWidget *view = GTK_WIDGET(g_object_ref_sink(list_report_time_view_new()));
  GtkTreeStore *store = GTK_TREE_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(view)));
  list_report_time_set_columns(view, store, &t.table, true);
  for (int r = 0; r < 2; ++r)
    gtk_tree_store_insert_with_values(store, nullptr, nullptr, -1, LST_REPTIME_POS, r, LST_REPTIME_KEY, r,
                                      LST_REPTIME_NAME, "Row", LST_REPTIME_ROW, &t.table.rows[static_cast<size_t>(r)], -1);
  // Ascending puts the larger expense first: -1 before 0 in the first interval, -10 before -1 in
  // the last, -2000 before -10 for the total and -1 before -0.005 for the average. Both rows have
  // the same name, so descending by name just reverses their positions.
  const struct {
    int id;
    GtkSortType order;
    std::vector<int> rows;
  } cases[] = {
      {0, GTK_SORT_ASCENDING, {0, 1}},
      {static_cast<int>(n) - 2, GTK_SORT_ASCENDING, {0, 1}},
      {static_cast<int>(n) - 1, GTK_SORT_ASCENDING, {1, 0}},
      {LST_REPTIME_SORT_TOTAL, GTK_SORT_ASCENDING, {0, 1}},
      {LST_REPTIME_SORT_AVERAGE, GTK_SORT_ASCENDING, {0, 1}},
      {LST_REPTIME_SORT_NAME, GTK_SORT_DESCENDING, {1, 0}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.id);
    gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), c.id, c.order);
    EXPECT_EQ(positions(GTK_TREE_MODEL(store)), c.rows);
  }
  gtk_widget_destroy(view);
  g_object_unref(view);
}

}  // namespace
