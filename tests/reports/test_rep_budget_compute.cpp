// The budget computation without a window, against the figures of the small
// budget wallet worked out by hand: budgets over whole months (wrapping at
// the year's end), spending by category with the parents' sums and the
// unbudgeted total, results, ratios and status words, the type and "Only
// out of budget" options, "Time" mode, currencies and the detail selection.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/category.h"
#include "core/prefs.h"
#include "core/wallet.h"
#include "reports/rep-budget-compute.h"
#include "repbudget_test_util.h"

namespace {

struct Expected {
  int key;
  int parent;
  double spent, budget;
  int percent;
  double result;
  const char *status;
};

class RepBudgetComputeTest : public WalletTest {
 protected:
  BudgetWallet w;
  std::unique_ptr<Filter> flt;
  void SetUp() override {
    w.build(env_->globals);
    flt = budget_quarter_filter();
  }

  RepBudgetResult run(int mode, int type = REPBUDGET_TYPE_ALL, bool only_out = false) {
    RepBudgetOptions opt;
    opt.mode = mode;
    opt.type = type;
    opt.only_out = only_out;
    return repbudget_result_compute(flt.get(), wallet_budget_txn_queue_get(flt->mindate, flt->maxdate), opt);
  }

  static void expect_rows(const RepBudgetResult &res, const std::vector<Expected> &want) {
    ASSERT_EQ(res.rows.size(), want.size());
    for (size_t n = 0; n < want.size(); ++n) {
      SCOPED_TRACE(testing::Message() << "row " << n << " key " << want[n].key);
      const RepBudgetRow &r = res.rows[n];
      EXPECT_EQ(r.key, want[n].key);
      EXPECT_EQ(r.parent, want[n].parent);
      EXPECT_NEAR(r.spent, want[n].spent, 1e-9);
      EXPECT_NEAR(r.budget, want[n].budget, 1e-9);
      EXPECT_EQ(r.percent, want[n].percent);
      EXPECT_NEAR(r.result, want[n].result, 1e-9);
      EXPECT_EQ(r.status, want[n].status);
    }
  }

  std::vector<const Transaction *> detail_txns(int mode, int key, int type = REPBUDGET_TYPE_ALL) {
    RepBudgetOptions opt;
    opt.mode = mode;
    opt.type = type;
    std::vector<const Transaction *> out;
    for (const RepBudgetDetailRow &row :
         repbudget_detail_rows(wallet_budget_txn_queue_get(flt->mindate, flt->maxdate), flt.get(), opt, key))
      out.push_back(row.txn);
    return out;
  }
};

TEST_F(RepBudgetComputeTest, StatusTable) {
  struct Case {
    double spent, budget, result, ratio;
    const char *status;
    bool out;
  } cases[] = {
      {-150, -200, 50, 0.75, " left", false},  {-250, -200, -50, 1.25, " over", true},
      {-200, -200, 0, 1.0, "", false},         {-0.50, 0, -0.5, 0.5, "", false},
      {-50, 0, -50, 50, " over", true},        {600, 1000, -400, 0.6, " under", true},
      {1200, 1000, 200, 1.2, " over", true},   {0, 0, 0, 0, "", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.spent << " against " << c.budget);
    const RepBudgetStatus st = repbudget_status_get(c.spent, c.budget);
    EXPECT_DOUBLE_EQ(st.result, c.result);
    EXPECT_DOUBLE_EQ(st.ratio, c.ratio);
    EXPECT_STREQ(st.status, c.status);
    EXPECT_EQ(st.out, c.out);
  }
}

TEST_F(RepBudgetComputeTest, MonthCount) {
  EXPECT_EQ(repbudget_month_count(J(2024, 1, 1), J(2024, 3, 31)), 3);
  EXPECT_EQ(repbudget_month_count(J(2023, 11, 15), J(2024, 1, 2)), 3);
  EXPECT_EQ(repbudget_month_count(J(2024, 5, 31), J(2024, 5, 1)), 0);
  EXPECT_EQ(repbudget_month_count(J(1900, 1, 1), J(2200, 12, 31)), 301 * 12);
}

TEST_F(RepBudgetComputeTest, BudgetAddWrapsAtYearEnd) {
  std::vector<double> budget(9, 0.0);
  // November to January: b11 + b12 + b1, also into the parent.
  repbudget_budget_add(category_get(4), budget, 11, 3);
  EXPECT_DOUBLE_EQ(budget[4], -10 - 20 - 50);
  EXPECT_DOUBLE_EQ(budget[3], -80);
  // Every month alike: b0 times the count.
  repbudget_budget_add(category_get(1), budget, 11, 3);
  EXPECT_DOUBLE_EQ(budget[1], -600);
  // Without the budget flag nothing.
  repbudget_budget_add(category_get(6), budget, 1, 3);
  EXPECT_DOUBLE_EQ(budget[6], 0);
}

TEST_F(RepBudgetComputeTest, TotalByCategory) {
  const RepBudgetResult res = run(REPBUDGET_MODE_TOTAL);
  // Food -150 -100 (Groceries) -80 (split line); Car takes Fuel's budget and
  // spending; the forced Fees shows without a status; Groceries, Leisure
  // and Gifts go to "(unbudgeted)": -100 -40 -30 +50.
  expect_rows(res, {
                       {1, -1, -330, -600, 55, 270, " left"},
                       {3, -1, -130, -190, 68, 60, " left"},
                       {4, 3, -130, -190, 68, 60, " left"},
                       {5, -1, 1900, 3000, 63, -1100, " under"},
                       {7, -1, -0.5, 0, 0, -0.5, ""},
                       {REPBUDGET_UNBUDGETED_KEY, -1, -120, 0, 0, 0, ""},
                   });
  EXPECT_EQ(res.rows[0].name, "Food");
  EXPECT_EQ(res.rows.back().name, "(unbudgeted)");
  EXPECT_EQ(res.rows.back().pos, REPBUDGET_UNBUDGETED_KEY);
  // Top-level rows only, never the unbudgeted row.
  EXPECT_NEAR(res.total_spent, -330 - 130 + 1900 - 0.5, 1e-9);
  EXPECT_NEAR(res.total_budget, -600 - 190 + 3000, 1e-9);
}

TEST_F(RepBudgetComputeTest, TotalExpenseAndIncomeTypes) {
  const RepBudgetResult exp = run(REPBUDGET_MODE_TOTAL, REPBUDGET_TYPE_EXPENSE);
  // Salary hidden; the positive Gifts amount left out of the unbudgeted row.
  expect_rows(exp, {
                       {1, -1, -330, -600, 55, 270, " left"},
                       {3, -1, -130, -190, 68, 60, " left"},
                       {4, 3, -130, -190, 68, 60, " left"},
                       {7, -1, -0.5, 0, 0, -0.5, ""},
                       {REPBUDGET_UNBUDGETED_KEY, -1, -170, 0, 0, 0, ""},
                   });
  EXPECT_NEAR(exp.total_spent, -460.5, 1e-9);
  EXPECT_NEAR(exp.total_budget, -790, 1e-9);

  const RepBudgetResult inc = run(REPBUDGET_MODE_TOTAL, REPBUDGET_TYPE_INCOME);
  expect_rows(inc, {
                       {5, -1, 1900, 3000, 63, -1100, " under"},
                       {REPBUDGET_UNBUDGETED_KEY, -1, 50, 0, 0, 0, ""},
                   });
}

TEST_F(RepBudgetComputeTest, OnlyOutOfBudget) {
  // Salary is the one " under"; make Fees go " over" too.
  w.h->amount = -50;
  const RepBudgetResult res = run(REPBUDGET_MODE_TOTAL, REPBUDGET_TYPE_ALL, true);
  expect_rows(res, {
                       {5, -1, 1900, 3000, 63, -1100, " under"},
                       {7, -1, -50, 0, 0, -50, " over"},
                       {REPBUDGET_UNBUDGETED_KEY, -1, -120, 0, 0, 0, ""},
                   });
  EXPECT_NEAR(res.total_spent, 1850, 1e-9);
  EXPECT_NEAR(res.total_budget, 3000, 1e-9);
}

TEST_F(RepBudgetComputeTest, OnlyOutKeepsMixedCategories) {
  category_get(1)->flags |= CAT_MIXED;
  const RepBudgetResult res = run(REPBUDGET_MODE_TOTAL, REPBUDGET_TYPE_ALL, true);
  ASSERT_GE(res.rows.size(), 2u);
  EXPECT_EQ(res.rows[0].key, 1);
  EXPECT_EQ(res.rows[0].status, " left");
  EXPECT_EQ(res.rows[1].key, 5);
}

TEST_F(RepBudgetComputeTest, SubcategoriesExcludedFromUnbudgeted) {
  PREFS->BudgUnExclSub = true;
  const RepBudgetResult res = run(REPBUDGET_MODE_TOTAL);
  // Groceries now counts under its budgeted parent only.
  ASSERT_FALSE(res.rows.empty());
  EXPECT_EQ(res.rows.back().key, REPBUDGET_UNBUDGETED_KEY);
  EXPECT_NEAR(res.rows.back().spent, -20, 1e-9);
  EXPECT_NEAR(res.rows[0].spent, -330, 1e-9);
}

TEST_F(RepBudgetComputeTest, OtherCurrencyConvertedToBase) {
  make_currency(2, "EUR", 2.0);
  Account *eur = make_account("Euro", 2);
  BudgetWallet::add(eur, J(2024, 3, 12), -40, 1);
  const RepBudgetResult res = run(REPBUDGET_MODE_TOTAL);
  ASSERT_FALSE(res.rows.empty());
  EXPECT_EQ(res.rows[0].key, 1);
  EXPECT_NEAR(res.rows[0].spent, -350, 1e-9);
}

TEST_F(RepBudgetComputeTest, TimeByMonth) {
  const RepBudgetResult res = run(REPBUDGET_MODE_TIME);
  // Budgets: Food -200, Fuel -50/-80/-60, Salary +1000. Spending in
  // budgeted or monitored categories (Groceries through Food, Fees).
  expect_rows(res, {
                       {0, -1, 750, 750, 100, 0, ""},
                       {1, -1, 750, 720, 104, 30, " over"},
                       {2, -1, -60.5, 740, -8, -800.5, " under"},
                   });
  EXPECT_EQ(res.rows[0].name, "2024-Jan");
  EXPECT_NEAR(res.total_spent, 750 + 750 - 60.5, 1e-9);
  EXPECT_NEAR(res.total_budget, 750 + 720 + 740, 1e-9);

  const RepBudgetResult exp = run(REPBUDGET_MODE_TIME, REPBUDGET_TYPE_EXPENSE);
  expect_rows(exp, {
                       {0, -1, -250, -250, 100, 0, ""},
                       {1, -1, -150, -280, 53, 130, " left"},
                       {2, -1, -60.5, -260, 23, 199.5, " left"},
                   });
}

TEST_F(RepBudgetComputeTest, TimeSkipsMonthsWithoutBudgetButOnlyOutKeepsTotals) {
  // April to June: Fuel has no budget then, Food and Salary do; drop them
  // for May alone by a per-month Food and no Salary.
  Category *food = category_get(1);
  food->flags |= CAT_CUSTOM;
  food->budget = {};
  food->budget[4] = -100;
  food->budget[6] = -100;
  category_get(5)->flags &= static_cast<uint16_t>(~CAT_BUDGET);
  BudgetWallet::add(w.checking, J(2024, 4, 3), -120, 1);
  BudgetWallet::add(w.checking, J(2024, 5, 3), -10, 1);
  flt->mindate = J(2024, 4, 1);
  flt->maxdate = J(2024, 6, 30);
  const RepBudgetResult res = run(REPBUDGET_MODE_TIME);
  expect_rows(res, {
                       {0, -1, -120, -100, 120, -20, " over"},
                       {2, -1, 0, -100, 0, 100, " left"},
                   });
  EXPECT_NEAR(res.total_spent, -120, 1e-9);
  EXPECT_NEAR(res.total_budget, -200, 1e-9);

  const RepBudgetResult out = run(REPBUDGET_MODE_TIME, REPBUDGET_TYPE_ALL, true);
  expect_rows(out, {{0, -1, -120, -100, 120, -20, " over"}});
  EXPECT_NEAR(out.total_budget, -200, 1e-9);
}

TEST_F(RepBudgetComputeTest, InvertedRangeGivesNothing) {
  flt->mindate = J(2024, 4, 1);
  flt->maxdate = J(2024, 3, 1);
  const RepBudgetResult res = run(REPBUDGET_MODE_TOTAL);
  EXPECT_TRUE(res.rows.empty());
  EXPECT_EQ(res.total_budget, 0);
}

TEST_F(RepBudgetComputeTest, DetailSelection) {
  using V = std::vector<const Transaction *>;
  // A top-level category takes its subcategories' transactions and the
  // matching split line.
  EXPECT_EQ(detail_txns(REPBUDGET_MODE_TOTAL, 1), (V{w.a, w.b, w.e}));
  // A subcategory exactly its own.
  EXPECT_EQ(detail_txns(REPBUDGET_MODE_TOTAL, 4), (V{w.d, w.j}));
  EXPECT_EQ(detail_txns(REPBUDGET_MODE_TOTAL, 2), (V{w.b}));
  EXPECT_EQ(detail_txns(REPBUDGET_MODE_TOTAL, REPBUDGET_UNBUDGETED_KEY), (V{w.b, w.e, w.g, w.i}));
  EXPECT_EQ(detail_txns(REPBUDGET_MODE_TOTAL, REPBUDGET_UNBUDGETED_KEY, REPBUDGET_TYPE_INCOME), (V{w.i}));
  // February by month: budgeted lines only.
  EXPECT_EQ(detail_txns(REPBUDGET_MODE_TIME, 1), (V{w.d, w.e, w.f}));
  EXPECT_TRUE(detail_txns(REPBUDGET_MODE_TOTAL, -1).empty());

  // The split shows only the lines that count, with their sum.
  RepBudgetOptions opt;
  auto rows = repbudget_detail_rows(wallet_budget_txn_queue_get(flt->mindate, flt->maxdate), flt.get(), opt,
                                    REPBUDGET_UNBUDGETED_KEY);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].txn, w.e);
  ASSERT_EQ(rows[1].lines.size(), 1u);
  EXPECT_EQ(rows[1].lines[0]->kcat, 6u);
  EXPECT_DOUBLE_EQ(rows[1].amount, -40);
  EXPECT_DOUBLE_EQ(rows[0].amount, -100);
}

}  // namespace
