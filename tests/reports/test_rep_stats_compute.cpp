// The statistics computation without a window: listed rows, parents, sums
// and the total row of both modes against the wallet's hand sums and the
// core's table, balance mode, forecast end, the column limit, and the
// transactions behind a result row.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "core/category.h"
#include "core/datatable.h"
#include "core/wallet.h"
#include "reports/rep-stats-compute.h"
#include "repstat_test_util.h"

namespace {

// Each test gets its own wallet and its own quarter filter from SetUp, so a test may add
// transactions or move the filter's dates without touching the next one. The tests call the
// computation directly and compare keys, sums and table cells, with no widget involved.
class RepStatComputeTest : public WalletTest {
 protected:
  StatWallet w;
  std::unique_ptr<Filter> flt;
  void SetUp() override {
    w.build(env_->globals);
    flt = stat_quarter_filter();
  }

  // Sets custom_range so that the filter's own end date bounds the time columns: with a custom
  // range the forecast adds no columns. Tests that need a forecast or balance mode fill the
  // options themselves.
  RepStatResult run(uint32_t view, uint32_t type = REPSTAT_TYPE_TOTAL, uint32_t interval = DT_INTVL_MONTH) {
    RepStatOptions opt;
    opt.view = view;
    opt.type = type;
    opt.interval = interval;
    opt.custom_range = true;
    return repstat_result_compute(flt.get(), opt);
  }

  // Returns a pointer into the given vector, or nullptr when the key is not listed. The pointer
  // goes stale as soon as the result it came from is assigned again.
  static const RepStatRow *find(const std::vector<RepStatRow> &rows, int key) {
    for (const RepStatRow &r : rows)
      if (r.key == key) return &r;
    return nullptr;
  }
  // Keeps the list order, so comparing its output checks the order of the rows as well as their
  // presence, the total row showing up as -1.
  static std::vector<int> keys(const std::vector<RepStatRow> &rows) {
    std::vector<int> out;
    for (const RepStatRow &r : rows) out.push_back(r.key);
    return out;
  }
};

// Expenses are negative and incomes positive, as in the computed rows, so a net amount is their
// plain sum.
struct Expect {
  int key;
  double expense, income;
};

TEST_F(RepStatComputeTest, TotalsByGroupingMatchTheWallet) {
  // The sums are stated apart from the rows because adding the rows can count money twice: the
  // category expenses add up to -130 - 70 - 570 = -770, while the total is -700.
  struct Case {
    uint32_t view;
    std::vector<Expect> rows;
    double sum_exp, sum_inc;
  } cases[] = {
      {DT_GRP_CATEGORY, {{1, -130, 25}, {2, -70, 0}, {3, -570, 0}, {4, 0, 1000}}, -700, 1025},
      {DT_GRP_PAYEE, {{0, 0, 25}, {1, -200, 0}, {2, -500, 0}, {3, 0, 1000}}, -700, 1025},
      {DT_GRP_MONTH, {{0, -540, 1000}, {1, -160, 0}, {2, 0, 25}}, -700, 1025},
      {DT_GRP_ACCOUNT, {{1, -700, 1000}, {2, 0, 25}}, -700, 1025},
      {DT_GRP_ACCGROUP, {{1, -700, 1000}, {2, 0, 25}}, -700, 1025},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.view);
    RepStatResult res = run(c.view);
    ASSERT_FALSE(res.inverted);
    EXPECT_DOUBLE_EQ(res.total_expense, -700);
    EXPECT_DOUBLE_EQ(res.total_income, 1025);
    // One more than the expected rows, for the total row. Since the loop below only looks up the
    // keys it knows, this count is what catches a row that should not be listed.
    ASSERT_EQ(res.total_rows.size(), c.rows.size() + 1);
    for (const Expect &e : c.rows) {
      const RepStatRow *r = find(res.total_rows, e.key);
      ASSERT_NE(r, nullptr) << "key " << e.key;
      EXPECT_DOUBLE_EQ(r->expense, e.expense) << "key " << e.key;
      EXPECT_DOUBLE_EQ(r->income, e.income) << "key " << e.key;
    }
    const RepStatRow &total = res.total_rows.back();
    // The largest int as position keeps the total row behind the others when the rows are ordered
    // by position.
    EXPECT_EQ(total.pos, G_MAXINT);
    EXPECT_EQ(total.key, -1);
    EXPECT_EQ(total.name, "Total");
    EXPECT_DOUBLE_EQ(total.expense, c.sum_exp);
    EXPECT_DOUBLE_EQ(total.income, c.sum_inc);
  }
}

TEST_F(RepStatComputeTest, CategoryRowsCarryParentAndMarkupAndSumTopLevelOnly) {
  RepStatResult res = run(DT_GRP_CATEGORY);
  const RepStatRow *shop = find(res.total_rows, 2);
  const RepStatRow *food = find(res.total_rows, 1);
  // Both pointers are read right after, so a missing row has to end the test here.
  ASSERT_TRUE(shop && food);
  EXPECT_EQ(shop->parent, 1);
  // A parent of -1 marks a top-level row.
  EXPECT_EQ(food->parent, -1);
  EXPECT_EQ(food->markup, category_get(1)->label);
  EXPECT_EQ(shop->markup, category_get(2)->label);
  // Shop's -70 is inside Food's -130: the total row adds the top level only.
  EXPECT_DOUBLE_EQ(res.total_rows.back().expense, -700);
}

TEST_F(RepStatComputeTest, ListedRowsFollowTypeAndCountForTheTotalRow) {
  // Expense hides the groups without expense in total mode, not in time mode.
  RepStatResult res = run(DT_GRP_CATEGORY, REPSTAT_TYPE_EXPENSE);
  // Category 4 has an income of 1000 and no expense, so the expense type drops it from the total
  // list.
  EXPECT_EQ(find(res.total_rows, 4), nullptr);
  EXPECT_NE(find(res.time_rows, 4), nullptr);
  res = run(DT_GRP_CATEGORY, REPSTAT_TYPE_INCOME);
  // Only categories 1 (25) and 4 (1000) have income. Two listed rows are enough to bring the total
  // row, key -1, after them.
  EXPECT_EQ((std::vector<int>{1, 4, -1}), keys(res.total_rows));

  // One listed row: no total row; two: a total row.
  flt->mindate = flt->maxdate = J(2024, 1, 20);
  // The income of category 4 is what falls on 20 January, so one row is left in both lists.
  res = run(DT_GRP_CATEGORY);
  EXPECT_EQ((std::vector<int>{4}), keys(res.total_rows));
  EXPECT_EQ((std::vector<int>{4}), keys(res.time_rows));
  flt->mindate = J(2024, 1, 1);
  flt->maxdate = J(2024, 1, 31);
  res = run(DT_GRP_PAYEE);
  // January has payees 1, 2 and 3, which makes three rows and the total row.
  EXPECT_EQ(res.total_rows.size(), 4u);
  EXPECT_EQ(res.total_rows.back().key, -1);
}

TEST_F(RepStatComputeTest, MonthViewListsEmptyMonthsInTotalModeOnly) {
  // Month keys count from the filter's first month, so January is 0 and May is 4. April and May
  // have no transactions, yet total mode lists them.
  flt->maxdate = J(2024, 5, 31);
  RepStatResult res = run(DT_GRP_MONTH);
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, -1}), keys(res.total_rows));
  EXPECT_EQ((std::vector<int>{0, 1, 2, -1}), keys(res.time_rows));
}

TEST_F(RepStatComputeTest, TagRowsOutsideTheTagSelectionAreLeftOut) {
  // Switches the tag group of the filter on, then selects tag 1. The expense left is -40 - 60 =
  // -100, and a single row gets no total row.
  flt->option[FLT_GRP_TAG] = 1;
  filter_tag_selection_set(flt.get(), 1, 1);
  RepStatResult res = run(DT_GRP_TAG);
  EXPECT_EQ((std::vector<int>{1}), keys(res.total_rows));
  EXPECT_DOUBLE_EQ(res.total_rows[0].expense, -100);
  EXPECT_EQ((std::vector<int>{1}), keys(res.time_rows));
}

TEST_F(RepStatComputeTest, TimeRowsHoldTheTableRowsAndItsTotal) {
  RepStatResult res = run(DT_GRP_CATEGORY);
  ASSERT_TRUE(res.time_table);
  EXPECT_EQ(res.time_nbcols, 3u);
  EXPECT_EQ(res.time_nbrows, 4u);
  const RepStatRow *rent = find(res.time_rows, 3);
  ASSERT_NE(rent, nullptr);
  ASSERT_NE(rent->row, nullptr);
  // Cells are indexed by interval: 0 is January with the -500 payment, 1 is February with the -70
  // split line.
  EXPECT_DOUBLE_EQ(datatable_row_cell_value_get(rent->row, 0), -500);
  EXPECT_DOUBLE_EQ(datatable_row_cell_value_get(rent->row, 1), -70);
  EXPECT_EQ(rent->pos, 3);
  const RepStatRow &total = res.time_rows.back();
  EXPECT_EQ(total.key, -1);
  // The total row points into the table held by the result instead of owning a copy, so it can be
  // read only while that result keeps its table.
  EXPECT_EQ(total.row, &res.time_table->total);
  EXPECT_EQ(res.time_table->total.pos, G_MAXINT);
  EXPECT_EQ(find(res.time_rows, 2)->parent, 1);
}

TEST_F(RepStatComputeTest, BalanceModeOnlyForAccountsAndGroupsAsTheCoreBuildsIt) {
  RepStatOptions opt;
  opt.view = DT_GRP_ACCOUNT;
  opt.custom_range = true;
  opt.balance = true;
  EXPECT_TRUE(repstat_balance_applies(opt));
  RepStatResult res = repstat_result_compute(flt.get(), opt);
  // Builds the reference from the same filter and dates directly in the core, so the expected
  // balances need no hand sums.
  auto table = datatable_build(DT_GRP_ACCOUNT, DT_INTVL_MONTH, flt.get(),
                               wallet_report_txn_queue_get(flt->mindate, flt->maxdate), DT_FLAG_BALANCE);
  ASSERT_TRUE(table);
  for (uint32_t k : {1u, 2u}) {
    const RepStatRow *r = find(res.total_rows, static_cast<int>(k));
    ASSERT_NE(r, nullptr);
    // Compares the net of expense and income, because the balance of an account is the sum of both
    // parts.
    EXPECT_DOUBLE_EQ(r->expense + r->income, datatable_row_get_by_key(table.get(), k)->expense_total +
                                                  datatable_row_get_by_key(table.get(), k)->income_total);
  }
  RepStatResult plain = run(DT_GRP_ACCOUNT);
  // Guards against a balance flag that is silently ignored: the second account must differ from
  // its plain result.
  EXPECT_NE(find(res.total_rows, 2)->income, find(plain.total_rows, 2)->income);

  // The balance option stays set while the view changes. Payees must then give the ordinary sum,
  // -40 - 60 - 100 = -200.
  opt.view = DT_GRP_PAYEE;
  EXPECT_FALSE(repstat_balance_applies(opt));
  RepStatResult payee = repstat_result_compute(flt.get(), opt);
  EXPECT_DOUBLE_EQ(find(payee.total_rows, 1)->expense, -200);
}

TEST_F(RepStatComputeTest, ForecastRunsTheTimeColumnsToTheForecastEndOnly) {
  RepStatOptions opt;
  opt.view = DT_GRP_CATEGORY;
  opt.forecast = true;
  opt.custom_range = false;
  RepStatResult res = repstat_result_compute(flt.get(), opt);
  EXPECT_EQ(res.end_date, filter_forecast_date_get());
  EXPECT_EQ(res.end_date, J(2024, 9, 30));
  // January to September makes nine monthly columns, against three for the quarter alone.
  EXPECT_EQ(res.time_nbcols, 9u);
  EXPECT_EQ(flt->maxdate, J(2024, 3, 31));  // restored
  RepStatResult plain = run(DT_GRP_CATEGORY);
  // The loop indexes both lists by the rows of the plain one, so their sizes must match first.
  ASSERT_EQ(res.total_rows.size(), plain.total_rows.size());
  for (size_t i = 0; i < plain.total_rows.size(); i++)
    EXPECT_DOUBLE_EQ(res.total_rows[i].expense, plain.total_rows[i].expense);
  // With a custom range the forecast adds nothing.
  opt.custom_range = true;
  EXPECT_EQ(repstat_result_compute(flt.get(), opt).time_nbcols, 3u);
}

TEST_F(RepStatComputeTest, ForecastNeverCutsTheRange) {
  // A real transaction after the forecast end (30 September), within a
  // preset range that runs to the end of the year.
  StatWallet::add(w.checking, J(2024, 11, 5), -70, 3, 2);
  flt->maxdate = J(2024, 12, 31);
  RepStatOptions opt;
  opt.view = DT_GRP_CATEGORY;
  opt.custom_range = false;
  opt.forecast = false;
  const RepStatResult plain = repstat_result_compute(flt.get(), opt);
  opt.forecast = true;
  const RepStatResult forecast = repstat_result_compute(flt.get(), opt);

  EXPECT_EQ(forecast.end_date, J(2024, 12, 31));
  for (const RepStatResult *res : {&plain, &forecast}) {
    // The quarter's -700 and the new -70.
    EXPECT_DOUBLE_EQ(res->total_expense, -770);
    ASSERT_NE(find(res->total_rows, 3), nullptr);
    EXPECT_DOUBLE_EQ(find(res->total_rows, 3)->expense, -570 - 70);
    // The time columns run to the range's end, November's holding it.
    EXPECT_EQ(res->time_nbcols, 12u);
    const DataRow *rent = datatable_row_get_by_key(res->time_table.get(), 3);
    ASSERT_NE(rent, nullptr);
    // Column 10 counted from January as 0 is November.
    EXPECT_DOUBLE_EQ(datatable_row_cell_value_get(rent, 10), -70);
  }
  // The added transaction must be in the queue exactly once: extending the range for the forecast
  // may neither drop it nor collect it twice.
  EXPECT_EQ(std::count(forecast.queue.begin(), forecast.queue.end(), w.checking->txn_queue.back().get()), 1);
}

TEST_F(RepStatComputeTest, DayColumnsAreLimitedTo1461) {
  flt->mindate = J(2024, 1, 1);
  // Both ends count, so an end 1460 days after the start gives 1461 columns, the last number
  // accepted. One day more is refused.
  flt->maxdate = flt->mindate + 1460;
  RepStatResult ok = run(DT_GRP_CATEGORY, REPSTAT_TYPE_TOTAL, DT_INTVL_DAY);
  EXPECT_FALSE(ok.too_many_columns);
  EXPECT_EQ(ok.time_nbcols, 1461u);
  flt->maxdate++;
  RepStatResult refused = run(DT_GRP_CATEGORY, REPSTAT_TYPE_TOTAL, DT_INTVL_DAY);
  EXPECT_TRUE(refused.too_many_columns);
  EXPECT_TRUE(refused.time_rows.empty());
  EXPECT_FALSE(refused.time_table);
  // The refusal concerns the time table alone: the four categories and the total row are still
  // computed.
  EXPECT_EQ(refused.total_rows.size(), 5u);
}

TEST_F(RepStatComputeTest, InvertedRangeComputesNothing) {
  // An end one day before the start is the smallest inverted range.
  flt->maxdate = flt->mindate - 1;
  RepStatResult res = run(DT_GRP_CATEGORY);
  EXPECT_TRUE(res.inverted);
  EXPECT_TRUE(res.total_rows.empty());
  EXPECT_TRUE(res.queue.empty());
  EXPECT_EQ(res.total_expense, 0);
}

// ---------------------------------------------------------------- detail rows

TEST_F(RepStatComputeTest, DetailRowsBehindAResultKey) {
  const auto queue = wallet_report_txn_queue_get(flt->mindate, flt->maxdate);
  // A column of -1 means the whole range. The field lines holds how many split lines each detail
  // row lists, and amounts holds the part of the transaction that belongs to the key.
  struct Case {
    uint32_t view;
    int key;
    int column;
    std::vector<Transaction *> txns;
    std::vector<double> amounts;
    std::vector<size_t> lines;
  } cases[] = {
      // A subcategory: its own transactions and the split line in it.
      {DT_GRP_CATEGORY, 2, -1, {w.a, w.e}, {-40, -30}, {0, 1}},
      // A top-level category takes its subcategories' lines too.
      {DT_GRP_CATEGORY, 1, -1, {w.a, w.d, w.e, w.f}, {-40, -60, -30, 25}, {0, 0, 1, 0}},
      {DT_GRP_CATEGORY, 3, -1, {w.b, w.e}, {-500, -70}, {0, 1}},
      // Only the interval column clicked.
      {DT_GRP_CATEGORY, 1, 1, {w.d, w.e}, {-60, -30}, {0, 1}},
      {DT_GRP_TAG, 1, -1, {w.a, w.d}, {-40, -60}, {0, 0}},
      {DT_GRP_TAG, 0, -1, {w.b, w.e, w.f}, {-500, -100, 25}, {0, 2, 0}},
      // Other views list every split line.
      {DT_GRP_MONTH, 1, -1, {w.d, w.e}, {-60, -100}, {0, 2}},
      {DT_GRP_PAYEE, 0, -1, {w.f}, {25}, {0}},
      {DT_GRP_PAYEE, -1, -1, {}, {}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.view << " key " << c.key << " column " << c.column);
    auto rows = repstat_detail_rows(queue, flt.get(), c.view, DT_INTVL_MONTH, c.key, c.column);
    // The loop reads rows and expectations by the same index, so a different length must stop the
    // case before it.
    ASSERT_EQ(rows.size(), c.txns.size());
    for (size_t i = 0; i < rows.size(); i++) {
      EXPECT_EQ(rows[i].txn, c.txns[i]) << i;
      EXPECT_DOUBLE_EQ(rows[i].amount, c.amounts[i]) << i;
      EXPECT_EQ(rows[i].lines.size(), c.lines[i]) << i;
    }
  }
  // The transfer is filtered out even though its category is "none".
  auto none = repstat_detail_rows(queue, flt.get(), DT_GRP_CATEGORY, DT_INTVL_MONTH, 0, -1);
  EXPECT_TRUE(std::none_of(none.begin(), none.end(), [&](const RepStatDetailRow &r) { return r.txn == w.g_out; }));
}

}  // namespace
