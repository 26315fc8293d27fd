// Report tables built from a small wallet: every grouping with hand-computed
// totals, the expense/income split and clamp, filters, currencies, balance
// mode and the forecast of scheduled templates.
#include <gtest/gtest.h>

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/datatable.h"
#include "core/filter.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/wallet.h"
#include "datatable_test_util.h"
#include "core/fixture.h"
#include "wallet_builders.h"

namespace {

// Expected sums of one row: per column expense and income, then totals.
struct RowSums {
  uint32_t key;
  std::vector<double> expense;
  std::vector<double> income;
};

// Categories: 1 Food, 2 Auto, 3 Salary (income), 4 Groceries under Food.
// Accounts: 1 Checking (group Daily, opening 500), 2 Savings (group Reserve,
// opening 1000), 3 Swiss (in CHF at 2 per base unit, no group, opening 200).
// Transactions, January to March 2024:
//   5 Jan   Checking  -40    Groceries  Market    tag trip
//   20 Jan  Checking  +1000  Salary     Employer  tag work
//   10 Feb  Swiss     -100 CHF (-50) Food  Market tags trip, work
//   15 Feb  Checking  -100 split Groceries -30, Auto -70   Market
//   20 Feb  Checking  +10    Groceries  Market    (a refund)
//   1 Mar   Savings   +25    Groceries  (a refund)
//   5 Mar   Checking -200 -> Savings +200, a transfer
class DataTableBuildTest : public WalletTest {
 protected:
  Account *checking = nullptr, *savings = nullptr, *swiss = nullptr;

  void SetUp() override {
    env_->globals.today = J(2024, 3, 15);
    make_currency(2, "CHF", 2.0);
    add_group("Daily");
    add_group("Reserve");
    checking = make_account("Checking");
    checking->grp = 1;
    checking->initial = 500;
    savings = make_account("Savings");
    savings->grp = 2;
    savings->initial = 1000;
    swiss = make_account("Swiss", 2);
    swiss->initial = 200;
    put_category(1, "Food");
    put_category(2, "Auto");
    put_category(3, "Salary")->flags |= CAT_INCOME;
    put_category(4, "Groceries", 1);
    put_payee(1, "Market");
    put_payee(2, "Employer");
    put_tag(1, "trip");
    put_tag(2, "work");

    add(checking, J(2024, 1, 5), -40, 4, 1, {1});
    add(checking, J(2024, 1, 20), 1000, 3, 2, {2});
    add(swiss, J(2024, 2, 10), -100, 1, 1, {1, 2});
    Transaction *split = add(checking, J(2024, 2, 15), -100, 0, 1);
    split->flags |= TXN_SPLIT;
    split->splits = {{4, -30, "", 0}, {2, -70, "", 1}};
    add(checking, J(2024, 2, 20), 10, 4, 1);
    add(savings, J(2024, 3, 1), 25, 4, 0);
    add_transfer(checking, savings, J(2024, 3, 5), -200, 200, 1);
  }

  // A transfer: `paid` leaves `from`, `received` comes into `to`.
  static void add_transfer(Account *from, Account *to, uint32_t date, double paid, double received, uint32_t kxfer) {
    Transaction *out = add(from, date, paid, 0, 0);
    Transaction *in = add(to, date, received, 0, 0);
    out->flags |= TXN_INTXFER;
    in->flags |= TXN_INTXFER;
    out->dst_account = to->key;
    in->dst_account = from->key;
    out->kxfer = in->kxfer = kxfer;
  }

  static Transaction *add(Account *acc, uint32_t date, double amount, uint32_t cat, uint32_t payee,
                          TagArray tags = {}) {
    return push_txn_with(acc, date, amount, cat, payee, std::move(tags));
  }

  std::unique_ptr<Filter> quarter() const { return span_filter(J(2024, 1, 1), J(2024, 3, 31)); }

  static std::unique_ptr<DataTable> build(uint32_t grouping, uint32_t interval, const Filter *f, uint32_t flags = 0) {
    return datatable_build(grouping, interval, f, wallet_report_txn_queue_get(f->mindate, f->maxdate), flags);
  }

  static void expect_row(const DataTable &dt, const RowSums &want, const char *what) {
    const DataRow *row = datatable_row_get_by_key(&dt, want.key);
    ASSERT_NE(row, nullptr) << what << " key " << want.key;
    ASSERT_EQ(row->expense.size(), want.expense.size()) << what;
    double exp = 0, inc = 0;
    for (size_t c = 0; c < want.expense.size(); c++) {
      EXPECT_NEAR(row->expense[c], want.expense[c], 1e-9) << what << " key " << want.key << " expense col " << c;
      EXPECT_NEAR(row->income[c], want.income[c], 1e-9) << what << " key " << want.key << " income col " << c;
      exp += want.expense[c];
      inc += want.income[c];
    }
    EXPECT_NEAR(row->expense_total, exp, 1e-9) << what << " key " << want.key;
    EXPECT_NEAR(row->income_total, inc, 1e-9) << what << " key " << want.key;
  }

  static void expect_total(const DataTable &dt, const std::vector<double> &expense, const std::vector<double> &income,
                           const char *what) {
    const DataRow &row = dt.total;
    double exp = 0, inc = 0;
    for (size_t c = 0; c < expense.size(); c++) {
      EXPECT_NEAR(row.expense[c], expense[c], 1e-9) << what << " total expense col " << c;
      EXPECT_NEAR(row.income[c], income[c], 1e-9) << what << " total income col " << c;
      exp += expense[c];
      inc += income[c];
    }
    EXPECT_NEAR(row.expense_total, exp, 1e-9) << what;
    EXPECT_NEAR(row.income_total, inc, 1e-9) << what;
  }
};

TEST_F(DataTableBuildTest, CategoryByMonth) {
  auto f = quarter();
  auto dt = build(DT_GRP_CATEGORY, DT_INTVL_MONTH, f.get());
  ASSERT_TRUE(dt);
  // A subcategory counts in its own row and in its parent's, once in the
  // total; a split adds each line to its own category.
  expect_row(*dt, {4, {-40, -30, 0}, {0, 10, 25}}, "Groceries");
  expect_row(*dt, {1, {-40, -80, 0}, {0, 10, 25}}, "Food");
  expect_row(*dt, {2, {0, -70, 0}, {0, 0, 0}}, "Auto");
  expect_row(*dt, {3, {0, 0, 0}, {1000, 0, 0}}, "Salary");
  expect_row(*dt, {0, {0, 0, -200}, {0, 0, 200}}, "no category");
  expect_total(*dt, {-40, -150, -200}, {1000, 10, 225}, "category");

  // Rows by full name; the key list by top-level key, parents first.
  std::vector<std::string> labels;
  for (const DataRow &r : dt->rows) labels.push_back(r.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"(no category)", "Auto", "Food", "Groceries", "Salary"}));
  EXPECT_EQ(dt->keylist, (std::vector<uint32_t>{0, 1, 4, 2, 3}));
}

struct GroupingCase {
  const char *name;
  uint32_t grouping;
  std::vector<RowSums> rows;
  double total_expense, total_income;
};

TEST_F(DataTableBuildTest, OtherGroupingsWithoutInterval) {
  const GroupingCase cases[] = {
      {"payee",
       DT_GRP_PAYEE,
       {{1, {-190}, {10}}, {2, {0}, {1000}}, {0, {-200}, {225}}},
       -390,
       1235},
      // Swiss: -100 CHF at 2 CHF per base unit.
      {"account", DT_GRP_ACCOUNT, {{1, {-340}, {1010}}, {2, {0}, {225}}, {3, {-50}, {0}}}, -390, 1235},
      {"account group", DT_GRP_ACCGROUP, {{1, {-340}, {1010}}, {2, {0}, {225}}, {0, {-50}, {0}}}, -390, 1235},
      // The transaction with two tags counts in both rows and twice in the
      // total.
      {"tag", DT_GRP_TAG, {{1, {-90}, {0}}, {2, {-50}, {1000}}, {0, {-300}, {235}}}, -440, 1235},
      {"none", DT_GRP_NONE, {{0, {-390}, {1235}}}, -390, 1235},
  };
  auto f = quarter();
  for (const GroupingCase &c : cases) {
    auto dt = build(c.grouping, DT_INTVL_NONE, f.get());
    ASSERT_TRUE(dt) << c.name;
    for (const RowSums &r : c.rows) expect_row(*dt, r, c.name);
    EXPECT_NEAR(dt->total.expense_total, c.total_expense, 1e-9) << c.name;
    EXPECT_NEAR(dt->total.income_total, c.total_income, 1e-9) << c.name;
  }
}

TEST_F(DataTableBuildTest, MonthRows) {
  auto f = quarter();
  auto dt = build(DT_GRP_MONTH, DT_INTVL_NONE, f.get());
  ASSERT_TRUE(dt);
  expect_row(*dt, {0, {-40}, {1000}}, "January");
  expect_row(*dt, {1, {-150}, {10}}, "February");
  expect_row(*dt, {2, {-200}, {225}}, "March");
}

TEST_F(DataTableBuildTest, ExpenseIncomeByCategoryTypeWithClamp) {
  auto f = quarter();
  // Sides by the category's type: refunds lower the expense row, a month
  // whose net is a refund shows 0, and uncategorized transfers count nowhere.
  auto dt = build(DT_GRP_TYPE, DT_INTVL_MONTH, f.get(), DT_FLAG_CATSIGN | DT_FLAG_EXPENSE | DT_FLAG_INCOME);
  ASSERT_TRUE(dt);
  expect_row(*dt, {0, {-40, -140, 0}, {0, 0, 0}}, "exp");
  expect_row(*dt, {1, {0, 0, 0}, {1000, 0, 0}}, "inc");
  EXPECT_EQ(dt->rows[0].label, "exp");
  EXPECT_EQ(dt->total.expense_total, 0.0);

  // Raw amounts: sides by sign, split lines one by one.
  auto raw = build(DT_GRP_TYPE, DT_INTVL_MONTH, f.get(), DT_FLAG_EXPENSE | DT_FLAG_INCOME);
  ASSERT_TRUE(raw);
  expect_row(*raw, {0, {-40, -150, -200}, {0, 0, 0}}, "raw exp");
  expect_row(*raw, {1, {0, 0, 0}, {1000, 10, 225}}, "raw inc");

  auto only_exp = build(DT_GRP_TYPE, DT_INTVL_MONTH, f.get(), DT_FLAG_EXPENSE);
  ASSERT_TRUE(only_exp);
  expect_row(*only_exp, {1, {0, 0, 0}, {0, 0, 0}}, "expense only");
}

TEST_F(DataTableBuildTest, NoIntervalWithExpenseFlagDropsIncome) {
  auto f = quarter();
  auto dt = build(DT_GRP_CATEGORY, DT_INTVL_NONE, f.get(), DT_FLAG_EXPENSE);
  ASSERT_TRUE(dt);
  ASSERT_EQ(dt->nbcols, 1u);
  expect_row(*dt, {4, {-70}, {0}}, "Groceries");
  expect_row(*dt, {3, {0}, {0}}, "Salary");
  EXPECT_EQ(dt->total.income_total, 0.0);
}

TEST_F(DataTableBuildTest, SplitsCountOnlyTheLinesOfTheCategoryCriterion) {
  auto f = quarter();
  f->option[FLT_GRP_CATEGORY] = FLT_INCLUDE;
  filter_cat_selection_set(f.get(), 4, 1);
  Transaction *split = checking->txn_queue[2].get();
  EXPECT_DOUBLE_EQ(datatable_txn_amount_get(f.get(), split), -30);

  auto cats = build(DT_GRP_CATEGORY, DT_INTVL_NONE, f.get());
  ASSERT_TRUE(cats);
  expect_row(*cats, {4, {-70}, {35}}, "Groceries");
  expect_row(*cats, {2, {0}, {0}}, "Auto");
  auto accs = build(DT_GRP_ACCOUNT, DT_INTVL_NONE, f.get());
  ASSERT_TRUE(accs);
  expect_row(*accs, {1, {-70}, {10}}, "Checking");
  expect_row(*accs, {2, {0}, {25}}, "Savings");
  auto types = build(DT_GRP_TYPE, DT_INTVL_NONE, f.get(), DT_FLAG_EXPENSE | DT_FLAG_INCOME);
  ASSERT_TRUE(types);
  expect_row(*types, {0, {-70}, {0}}, "exp");

  // Exclude mode: the lines outside the selection.
  f->option[FLT_GRP_CATEGORY] = FLT_EXCLUDE;
  EXPECT_DOUBLE_EQ(datatable_txn_amount_get(f.get(), split), -70);
}

TEST_F(DataTableBuildTest, SplitsFollowTheirCategoriesInOtherGroupings) {
  // With sides by category, a split transaction (no category of its own)
  // counts by its lines.
  checking->txn_queue[2]->splits = {{4, -30, "", 0}, {3, 5, "", 1}, {2, -75, "", 2}};
  auto f = quarter();
  auto dt = build(DT_GRP_PAYEE, DT_INTVL_NONE, f.get(), DT_FLAG_CATSIGN);
  ASSERT_TRUE(dt);
  // Market: -40 and +10 Groceries, -50 Food, and the split: -30 Groceries,
  // -75 Auto on the expense side, +5 Salary on the income side.
  expect_row(*dt, {1, {-40 + 10 - 50 - 30 - 75}, {5}}, "Market");
}

TEST_F(DataTableBuildTest, TransfersWithinAndAcrossTheSelectedAccounts) {
  auto f = quarter();
  f->option[FLT_GRP_ACCOUNT] = FLT_INCLUDE;
  filter_acc_selection_set(f.get(), checking->key, 1);
  auto across = build(DT_GRP_NONE, DT_INTVL_MONTH, f.get());
  ASSERT_TRUE(across);
  // Only the outgoing side lies in the selection.
  expect_row(*across, {0, {-40, -100, -200}, {1000, 10, 0}}, "Checking only");

  filter_acc_selection_set(f.get(), savings->key, 1);
  auto within = build(DT_GRP_NONE, DT_INTVL_MONTH, f.get());
  ASSERT_TRUE(within);
  // Both sides: the transfer nets to zero.
  expect_row(*within, {0, {-40, -100, -200}, {1000, 10, 225}}, "Checking and Savings");
}

TEST_F(DataTableBuildTest, ImportedAndPendingTransactionsAreJudgedByTheCriteria) {
  auto f = quarter();
  f->option[FLT_GRP_ACCOUNT] = FLT_INCLUDE;
  filter_acc_selection_set(f.get(), checking->key, 1);
  Transaction *imported = add(savings, J(2024, 3, 10), -500, 2, 0);
  imported->flags |= TXN_IMPORTED;
  Transaction *pending = add(savings, J(2024, 3, 11), -300, 2, 0);
  pending->flags |= TXN_PENDING;
  // Ledgers still show them.
  EXPECT_EQ(filter_txn_match(f.get(), imported), 1);
  EXPECT_EQ(filter_txn_match(f.get(), pending), 1);

  std::vector<Transaction *> txns = wallet_report_txn_queue_get(f->mindate, f->maxdate);
  txns.push_back(imported);
  txns.push_back(pending);
  auto dt = datatable_build(DT_GRP_ACCOUNT, DT_INTVL_NONE, f.get(), txns, 0);
  ASSERT_TRUE(dt);
  expect_row(*dt, {2, {0}, {0}}, "Savings");
  EXPECT_NEAR(dt->total.expense_total, -340, 1e-9);

  // Without an account criterion they count like any other.
  f->option[FLT_GRP_ACCOUNT] = FLT_OFF;
  auto all = datatable_build(DT_GRP_ACCOUNT, DT_INTVL_NONE, f.get(), txns, 0);
  ASSERT_TRUE(all);
  expect_row(*all, {2, {-800}, {225}}, "Savings");
}

TEST_F(DataTableBuildTest, ATransactionBeforeTheStartIsDroppedWithAWarning) {
  auto f = span_filter(J(2024, 2, 1), J(2024, 3, 31));
  f->option[FLT_GRP_DATE] = FLT_OFF;
  LogCapture log;
  auto dt = datatable_build(DT_GRP_NONE, DT_INTVL_MONTH, f.get(), {checking->txn_queue[0].get()}, 0);
  ASSERT_TRUE(dt);
  EXPECT_TRUE(log.has("datatable add invalid col -1 of 2"));
  EXPECT_EQ(dt->total.expense_total, 0.0);
}

TEST_F(DataTableBuildTest, MissingKeysFindNoRow) {
  Transaction *lost = add(checking, J(2024, 3, 20), -9, 99, 77);
  auto f = quarter();
  auto cats = datatable_build(DT_GRP_CATEGORY, DT_INTVL_NONE, f.get(), {lost}, 0);
  auto pays = datatable_build(DT_GRP_PAYEE, DT_INTVL_NONE, f.get(), {lost}, 0);
  ASSERT_TRUE(cats && pays);
  EXPECT_EQ(cats->total.expense_total, 0.0);
  EXPECT_EQ(pays->total.expense_total, 0.0);
}

// ---------------------------------------------------------------- balance mode

TEST_F(DataTableBuildTest, BalanceByAccountStartsFromOpeningBalances) {
  auto f = span_filter(J(2024, 2, 1), J(2024, 3, 31));
  auto dt = build(DT_GRP_ACCOUNT, DT_INTVL_MONTH, f.get(), DT_FLAG_BALANCE);
  ASSERT_TRUE(dt);
  // Column 0: opening balance, January and February; column 1 runs on.
  auto balance = [&](uint32_t key, int col) { return datatable_row_cell_value_get(datatable_row_get_by_key(dt.get(), key), col); };
  EXPECT_NEAR(balance(1, 0), 500 - 40 + 1000 - 100 + 10, 1e-9);
  EXPECT_NEAR(balance(1, 1), 1370 - 200, 1e-9);
  EXPECT_NEAR(balance(2, 0), 1000, 1e-9);
  EXPECT_NEAR(balance(2, 1), 1225, 1e-9);
  EXPECT_NEAR(balance(3, 0), 100 - 50, 1e-9);  // 200 CHF opening
  EXPECT_NEAR(balance(3, 1), 50, 1e-9);
  EXPECT_NEAR(dt->total.expense[1] + dt->total.income[1], 1170 + 1225 + 50, 1e-9);
  EXPECT_NEAR(dt->total.expense[0] + dt->total.income[0], 1370 + 1000 + 50, 1e-9);
}

TEST_F(DataTableBuildTest, BalanceGroupingsAndTheAccountCriterion) {
  auto f = span_filter(J(2024, 2, 1), J(2024, 3, 31));
  savings->flags |= ACC_NOREPORT;
  auto groups = build(DT_GRP_ACCGROUP, DT_INTVL_MONTH, f.get(), DT_FLAG_BALANCE);
  ASSERT_TRUE(groups);
  EXPECT_NEAR(datatable_row_cell_value_get(datatable_row_get_by_key(groups.get(), 1), 1), 1170, 1e-9);
  EXPECT_NEAR(datatable_row_cell_value_get(datatable_row_get_by_key(groups.get(), 2), 1), 0, 1e-9);
  EXPECT_NEAR(datatable_row_cell_value_get(datatable_row_get_by_key(groups.get(), 0), 1), 50, 1e-9);

  savings->flags = 0;
  f->option[FLT_GRP_ACCOUNT] = FLT_EXCLUDE;
  filter_acc_selection_set(f.get(), checking->key, 1);
  auto all = build(DT_GRP_NONE, DT_INTVL_MONTH, f.get(), DT_FLAG_BALANCE);
  ASSERT_TRUE(all);
  EXPECT_NEAR(datatable_row_cell_value_get(&all->rows[0], 0), 1000 + 50, 1e-9);
  EXPECT_NEAR(datatable_row_cell_value_get(&all->rows[0], 1), 1225 + 50, 1e-9);
}

TEST_F(DataTableBuildTest, BalanceRunsIntoAColumnThatStartsOnTheEndDate) {
  // The March column starts on the end date itself: it still carries the
  // balance, not March's movement alone.
  auto f = span_filter(J(2024, 2, 1), J(2024, 3, 1));
  auto dt = build(DT_GRP_ACCOUNT, DT_INTVL_MONTH, f.get(), DT_FLAG_BALANCE);
  ASSERT_TRUE(dt);
  ASSERT_EQ(dt->nbcols, 2u);
  EXPECT_NEAR(datatable_row_cell_value_get(datatable_row_get_by_key(dt.get(), 2), 1), 1025, 1e-9);
}

// ---------------------------------------------------------------- forecast

class DataTableForecastTest : public DataTableBuildTest {
 protected:
  static Template *schedule(uint32_t account, double amount, uint32_t next, uint8_t unit, uint32_t cat = 2) {
    return TemplateBuilder()
        .key((uint32_t)GLOBALS->templates.size() + 1)
        .account(account)
        .amount(amount)
        .income(amount > 0)
        .category(cat)
        .scheduled(next, unit)
        .put();
  }

  static std::vector<double> expenses(const DataTable &dt, uint32_t key) {
    return datatable_row_get_by_key(&dt, key)->expense;
  }
};

TEST_F(DataTableForecastTest, MonthlyTemplateFallsInItsMonthsAndMarksThem) {
  schedule(checking->key, -50, J(2024, 2, 10), TPL_UNIT_MONTH);
  auto f = span_filter(J(2024, 1, 1), J(2024, 6, 30));
  auto dt = datatable_build(DT_GRP_CATEGORY, DT_INTVL_MONTH, f.get(), {}, DT_FLAG_FORECAST);
  ASSERT_TRUE(dt);
  EXPECT_EQ(expenses(*dt, 2), (std::vector<double>{0, -50, -50, -50, -50, -50}));
  // February lies before today (15 March) but holds an occurrence.
  EXPECT_TRUE(dt->cols[1].flags & DT_COL_FUTURE);
  EXPECT_FALSE(dt->cols[0].flags & DT_COL_FUTURE);

  // Without the flag, or without interval, nothing is forecast.
  auto plain = datatable_build(DT_GRP_CATEGORY, DT_INTVL_MONTH, f.get(), {}, 0);
  auto single = datatable_build(DT_GRP_CATEGORY, DT_INTVL_NONE, f.get(), {}, DT_FLAG_FORECAST);
  EXPECT_EQ(plain->total.expense_total, 0.0);
  EXPECT_EQ(single->total.expense_total, 0.0);
}

TEST_F(DataTableForecastTest, OccurrencesAreDatedOnTheirScheduleDates) {
  // The weekend rule moves the posting day, not the month an occurrence is
  // forecast in: 30 March 2024 is a Saturday, 1 June a Saturday, 30 June a
  // Sunday.
  const struct {
    uint32_t next;
    uint8_t weekend;
    uint32_t from, to;
    std::vector<double> months;
  } cases[] = {
      {J(2024, 3, 30), TPL_WEEKEND_AFTER, J(2024, 3, 1), J(2024, 4, 30), {-20, -20}},
      {J(2024, 6, 1), TPL_WEEKEND_BEFORE, J(2024, 5, 1), J(2024, 6, 30), {0, -20}},
      {J(2024, 1, 30), TPL_WEEKEND_AFTER, J(2024, 1, 1), J(2024, 6, 30), {-20, -20, -20, -20, -20, -20}},
      {J(2024, 1, 30), TPL_WEEKEND_POSSIBLE, J(2024, 1, 1), J(2024, 6, 30), {-20, -20, -20, -20, -20, -20}},
  };
  for (const auto &c : cases) {
    GLOBALS->templates.clear();
    Template *tpl = schedule(checking->key, -20, c.next, TPL_UNIT_MONTH);
    tpl->weekend = c.weekend;
    auto dt = datatable_build(DT_GRP_CATEGORY, DT_INTVL_MONTH, span_filter(c.from, c.to).get(), {}, DT_FLAG_FORECAST);
    ASSERT_TRUE(dt);
    EXPECT_EQ(expenses(*dt, 2), c.months) << "next " << c.next << " rule " << (int)c.weekend;
  }
  Template *tpl = GLOBALS->templates.back().get();
  tpl->amount = -10;

  // The month-end rule: the 31st comes back after February.
  tpl->weekend = TPL_WEEKEND_POSSIBLE;
  tpl->nextdate = J(2024, 1, 31);
  auto days = datatable_build(DT_GRP_CATEGORY, DT_INTVL_DAY, span_filter(J(2024, 3, 31), J(2024, 3, 31)).get(), {},
                              DT_FLAG_FORECAST);
  ASSERT_TRUE(days);
  EXPECT_EQ(expenses(*days, 2), (std::vector<double>{-10}));
}

TEST_F(DataTableForecastTest, OrdinalTemplateAndLimit) {
  // The last Friday of every month from 26 January 2024.
  Template *tpl = schedule(checking->key, -20, J(2024, 1, 26), TPL_UNIT_MONTH);
  tpl->recflg |= TPL_ORDINAL;
  tpl->ordn = 5;
  tpl->wkdy = 5;
  auto f = span_filter(J(2024, 1, 1), J(2024, 4, 30));
  auto dt = datatable_build(DT_GRP_NONE, DT_INTVL_WEEK, f.get(), {}, DT_FLAG_FORECAST);
  ASSERT_TRUE(dt);
  std::vector<int> cols;
  for (uint32_t c = 0; c < dt->nbcols; c++)
    if (dt->rows[0].expense[c] != 0) cols.push_back((int)c);
  const uint32_t monday = J(2024, 1, 1);
  auto week = [&](uint32_t d) { return (int)((d - monday) / 7); };
  EXPECT_EQ(cols, (std::vector<int>{week(J(2024, 1, 26)), week(J(2024, 2, 23)), week(J(2024, 3, 29)),
                                    week(J(2024, 4, 26))}));

  // Two postings left: two occurrences.
  tpl->recflg |= TPL_LIMIT;
  tpl->limit = 2;
  auto limited = datatable_build(DT_GRP_NONE, DT_INTVL_MONTH, f.get(), {}, DT_FLAG_FORECAST);
  ASSERT_TRUE(limited);
  EXPECT_EQ(limited->rows[0].expense, (std::vector<double>{-20, -20, 0, 0}));
  // The stored template is left as it was.
  EXPECT_EQ(tpl->nextdate, J(2024, 1, 26));
  EXPECT_EQ(tpl->limit, 2);
}

TEST_F(DataTableForecastTest, OverdueOccurrencesLandInColumnZeroInBalanceMode) {
  Account *fresh = make_account("Fresh");
  schedule(fresh->key, -10, J(2023, 11, 10), TPL_UNIT_MONTH);
  auto f = span_filter(J(2024, 1, 1), J(2024, 3, 31));
  f->option[FLT_GRP_ACCOUNT] = FLT_INCLUDE;
  filter_acc_selection_set(f.get(), fresh->key, 1);
  auto dt = datatable_build(DT_GRP_ACCOUNT, DT_INTVL_MONTH, f.get(), {}, DT_FLAG_FORECAST | DT_FLAG_BALANCE);
  ASSERT_TRUE(dt);
  // 10 November, 10 December and 10 January in column 0; then one a month.
  EXPECT_EQ(expenses(*dt, fresh->key), (std::vector<double>{-30, -40, -50}));

  // Outside balance mode the date criterion keeps them out.
  auto plain = datatable_build(DT_GRP_ACCOUNT, DT_INTVL_MONTH, f.get(), {}, DT_FLAG_FORECAST);
  ASSERT_TRUE(plain);
  EXPECT_EQ(expenses(*plain, fresh->key), (std::vector<double>{-10, -10, -10}));
}

TEST_F(DataTableForecastTest, TransferTemplatesCountTheSidesTheFilterKeeps) {
  Template *tpl = schedule(checking->key, -100, J(2024, 4, 5), TPL_UNIT_MONTH, 0);
  tpl->flags |= TXN_INTXFER;
  tpl->paymode = PAYMODE_XFER;
  tpl->dst_account = savings->key;
  auto f = span_filter(J(2024, 4, 1), J(2024, 5, 31));
  auto both = datatable_build(DT_GRP_ACCOUNT, DT_INTVL_MONTH, f.get(), {}, DT_FLAG_FORECAST);
  ASSERT_TRUE(both);
  expect_row(*both, {1, {-100, -100}, {0, 0}}, "source");
  expect_row(*both, {2, {0, 0}, {100, 100}}, "target");

  // Only the source account is selected: the target side stays out.
  f->option[FLT_GRP_ACCOUNT] = FLT_INCLUDE;
  filter_acc_selection_set(f.get(), checking->key, 1);
  auto source = datatable_build(DT_GRP_ACCOUNT, DT_INTVL_MONTH, f.get(), {}, DT_FLAG_FORECAST);
  ASSERT_TRUE(source);
  expect_row(*source, {2, {0, 0}, {0, 0}}, "target outside the selection");
  f->option[FLT_GRP_ACCOUNT] = FLT_OFF;

  // A closed target: the source side alone.
  savings->flags |= ACC_CLOSED;
  auto closed_target = datatable_build(DT_GRP_ACCOUNT, DT_INTVL_MONTH, f.get(), {}, DT_FLAG_FORECAST);
  ASSERT_TRUE(closed_target);
  expect_row(*closed_target, {2, {0, 0}, {0, 0}}, "closed target");
  EXPECT_NEAR(closed_target->total.expense_total, -200, 1e-9);

  // A closed source: nothing, though the target is open.
  savings->flags = 0;
  checking->flags |= ACC_CLOSED;
  auto closed_source = datatable_build(DT_GRP_ACCOUNT, DT_INTVL_MONTH, f.get(), {}, DT_FLAG_FORECAST);
  ASSERT_TRUE(closed_source);
  EXPECT_EQ(closed_source->total.expense_total, 0.0);
  EXPECT_EQ(closed_source->total.income_total, 0.0);
}

TEST_F(DataTableForecastTest, StoredSchedulesThatCannotAdvanceEnd) {
  // A step of 0 counts as 1; a next date outside the stored range is left
  // out; neither keeps the forecast from ending.
  Template *daily = schedule(checking->key, -1, J(2024, 4, 1), TPL_UNIT_DAY);
  daily->every = 0;
  schedule(checking->key, -5, 0, TPL_UNIT_DAY);
  auto f = span_filter(J(2024, 4, 1), J(2024, 4, 10));
  auto dt = datatable_build(DT_GRP_NONE, DT_INTVL_MONTH, f.get(), {}, DT_FLAG_FORECAST);
  ASSERT_TRUE(dt);
  EXPECT_NEAR(dt->total.expense_total, -10, 1e-9);
}

}  // namespace

namespace {

// Sums of one grouping's rows straight from the transactions, as the home
// charts read them: every line (the split lines of a split transaction) in
// the base currency, on the side of its category's type or of its sign, in
// the column of its calendar month counted from the start's month.
struct DirectSums {
  std::map<uint32_t, std::vector<double>> expense, income;
};

int direct_column(uint32_t interval, uint32_t start, uint32_t date) {
  GDate s, d;
  g_date_clear(&s, 1);
  g_date_clear(&d, 1);
  g_date_set_julian(&s, start);
  g_date_set_julian(&d, date);
  const int sy = g_date_get_year(&s), sm = g_date_get_month(&s) - 1;
  const int dy = g_date_get_year(&d), dm = g_date_get_month(&d) - 1;
  switch (interval) {
    case DT_INTVL_MONTH: return 12 * (dy - sy) + (dm - sm);
    case DT_INTVL_QUARTER: return (12 * (dy - sy) + (dm - sm / 3 * 3)) / 3;
    case DT_INTVL_YEAR: return dy - sy;
    default: return 0;
  }
}

DirectSums direct_sums(uint32_t grouping, uint32_t interval, const Filter *f, const std::vector<Transaction *> &txns,
                       uint32_t flags, size_t ncols) {
  DirectSums out;
  auto add = [&](uint32_t key, int col, double amount, int side) {
    auto &e = out.expense[key], &i = out.income[key];
    e.resize(ncols);
    i.resize(ncols);
    (side < 0 ? e : i)[(size_t)col] += amount;
  };
  for (const Transaction *t : txns) {
    if (!filter_txn_criteria_match(f, t)) continue;
    const Currency *cur = currency_get(account_get(t->account)->curr);
    const double rate = cur && cur->key != GLOBALS->curr ? cur->rate : 1;
    std::vector<std::pair<uint32_t, double>> lines;
    if (t->splits.empty())
      lines.emplace_back(t->category, t->amount);
    else
      for (const Split &s : t->splits) lines.emplace_back(s.kcat, s.amount);
    const int col = direct_column(interval, f->mindate, t->date);
    for (auto [kcat, amount] : lines) {
      const double base = std::round(amount / rate * 100) / 100;
      const Category *cat = category_get(kcat);
      const Category *top = cat && cat->parent ? category_get(cat->parent) : cat;
      const int side = !(flags & DT_FLAG_CATSIGN) ? (base < 0 ? -1 : 1)
                       : !top || kcat == 0        ? 0
                       : (top->flags & CAT_INCOME) ? 1
                                                   : -1;
      if (side == 0) continue;
      if (grouping == DT_GRP_TYPE) {
        if (side < 0 && (flags & DT_FLAG_EXPENSE)) add(0, col, base, side);
        if (side > 0 && (flags & DT_FLAG_INCOME)) add(1, col, base, side);
        continue;
      }
      if (interval == DT_INTVL_NONE && (flags & DT_FLAG_EXPENSE) && side > 0) continue;
      add(kcat, col, base, side);
      if (cat && cat->parent) add(cat->parent, col, base, side);
    }
  }
  // Sides by category: a type row keeps no cell on the other side of zero.
  if (grouping == DT_GRP_TYPE && (flags & DT_FLAG_CATSIGN)) {
    if (auto it = out.expense.find(0); it != out.expense.end())
      for (double &v : it->second) v = std::min(v, 0.0);
    if (auto it = out.income.find(1); it != out.income.end())
      for (double &v : it->second) v = std::max(v, 0.0);
  }
  return out;
}

}  // namespace

TEST_F(DataTableBuildTest, HomeChartSumsEqualADirectSumOverTheTransactions) {
  // More lines on month edges, in the future, in CHF, an income subcategory
  // of a large key, a split across both sides, a transfer and a refund.
  put_category(5000, "Bonus", 3);
  add(swiss, J(2024, 1, 31), -30, 2, 1);
  add(checking, J(2024, 2, 1), -7.5, 4, 1);
  add(swiss, J(2024, 2, 29), 21, 5000, 2);
  add(checking, J(2024, 3, 31), 300, 5000, 2);
  add(savings, J(2024, 4, 1), -12.25, 1, 1);
  add(swiss, J(2024, 4, 30), 9, 2, 1);
  add(checking, J(2024, 7, 1), -80, 2, 1);
  add(swiss, J(2025, 1, 1), -64, 4, 1);
  Transaction *mixed = add(swiss, J(2024, 5, 15), -15, 0, 1);
  mixed->flags |= TXN_SPLIT;
  mixed->splits = {{5000, 45, "", 0}, {1, -60, "", 1}};
  add_transfer(swiss, checking, J(2024, 6, 10), -40, 20, 2);

  // In date order, a month's last day next to the next month's first; and
  // the accounts' transactions interleaved, dates out of order.
  std::vector<Transaction *> by_date, interleaved;
  for (size_t i = 0;; ++i) {
    bool any = false;
    for (Account *acc : {swiss, checking, savings})
      if (i < acc->txn_queue.size()) {
        interleaved.push_back(acc->txn_queue[acc->txn_queue.size() - 1 - i].get());
        any = true;
      }
    if (!any) break;
  }
  ASSERT_GE(interleaved.size(), 18u);
  by_date = interleaved;
  std::stable_sort(by_date.begin(), by_date.end(),
                   [](const Transaction *a, const Transaction *b) { return a->date < b->date; });

  const struct {
    uint32_t grouping, interval, flags;
    bool transfers;
  } cases[] = {
      {DT_GRP_CATEGORY, DT_INTVL_NONE, DT_FLAG_EXPENSE | DT_FLAG_CATSIGN, false},
      {DT_GRP_CATEGORY, DT_INTVL_NONE, DT_FLAG_EXPENSE, false},
      {DT_GRP_CATEGORY, DT_INTVL_NONE, DT_FLAG_EXPENSE | DT_FLAG_CATSIGN, true},
      {DT_GRP_CATEGORY, DT_INTVL_MONTH, DT_FLAG_CATSIGN, true},
      {DT_GRP_TYPE, DT_INTVL_MONTH, DT_FLAG_EXPENSE | DT_FLAG_INCOME | DT_FLAG_CATSIGN, false},
      {DT_GRP_TYPE, DT_INTVL_MONTH, DT_FLAG_EXPENSE | DT_FLAG_INCOME, false},
      {DT_GRP_TYPE, DT_INTVL_MONTH, DT_FLAG_EXPENSE | DT_FLAG_CATSIGN, true},
      {DT_GRP_TYPE, DT_INTVL_MONTH, DT_FLAG_INCOME | DT_FLAG_CATSIGN, false},
      {DT_GRP_TYPE, DT_INTVL_QUARTER, DT_FLAG_EXPENSE | DT_FLAG_INCOME | DT_FLAG_CATSIGN, true},
      {DT_GRP_TYPE, DT_INTVL_YEAR, DT_FLAG_EXPENSE | DT_FLAG_INCOME, true},
  };
  for (const std::vector<Transaction *> *order : {&by_date, &interleaved})
  for (uint32_t start : {J(2024, 1, 1), J(2024, 1, 10), J(2024, 2, 29)})
    for (const auto &c : cases) {
      const std::vector<Transaction *> &txns = *order;
      auto f = span_filter(start, J(2025, 3, 31));
      if (!c.transfers) filter_preset_type_set(f.get(), FLT_TYPE_INTXFER, FLT_EXCLUDE);
      auto dt = datatable_build(c.grouping, c.interval, f.get(), txns, c.flags);
      ASSERT_TRUE(dt);
      const std::string what = "grouping " + std::to_string(c.grouping) + " interval " + std::to_string(c.interval) +
                               " flags " + std::to_string(c.flags) + " start " + std::to_string(start) +
                               (order == &by_date ? " by date" : " interleaved");
      const DirectSums want = direct_sums(c.grouping, c.interval, f.get(), txns, c.flags, dt->nbcols);
      ASSERT_FALSE(want.expense.empty()) << what;
      for (uint32_t key : dt->keyindex.keys) {
        const DataRow *row = datatable_row_get_by_key(dt.get(), key);
        ASSERT_NE(row, nullptr) << what;
        for (size_t col = 0; col < dt->nbcols; ++col) {
          auto cell = [&](const std::map<uint32_t, std::vector<double>> &m) {
            auto it = m.find(key);
            return it == m.end() ? 0.0 : it->second[col];
          };
          EXPECT_NEAR(row->expense[col], cell(want.expense), 1e-9) << what << " key " << key << " col " << col;
          EXPECT_NEAR(row->income[col], cell(want.income), 1e-9) << what << " key " << key << " col " << col;
        }
      }
    }
}
