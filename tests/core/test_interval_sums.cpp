// Interval sums of the trend and balance reports: every interval kind,
// ranges across a year's end, empty intervals, the two ways of choosing the
// transactions, split lines, transfers and accounts in another currency.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "core/datatable.h"
#include "core/filter.h"
#include "core/interval-sums.h"
#include "core/records.h"
#include "core/wallet.h"
#include "datatable_test_util.h"
#include "fixture.h"
#include "wallet_builders.h"

namespace {

constexpr uint32_t kBase = 1, kChf = 2;

// Accounts: 1 Checking and 2 Savings in the base currency, 3 Swiss in CHF
// at 2 per base unit. Categories: 1 Food, 2 Auto.
//   1 Dec 2023   Checking  -7
//   30 Dec 2023  Checking  -40    Food
//   2 Jan 2024   Checking  +1000
//   15 Jan 2024  Swiss     -100 CHF (-50)
//   10 Feb 2024  Checking  -100   split Food -30, Auto -70
//   20 Feb 2024  Checking  -200 -> Savings +200, a transfer
//   1 Mar 2024   Savings   +25
class IntervalSumsTest : public WalletTest {
 protected:
  Account *checking = nullptr, *savings = nullptr, *swiss = nullptr;

  void SetUp() override {
    make_currency(kChf, "CHF", 2.0);
    checking = make_account("Checking", kBase);
    savings = make_account("Savings", kBase);
    swiss = make_account("Swiss", kChf);
    put_category(1, "Food");
    put_category(2, "Auto");
    push_txn_with(checking, J(2023, 12, 1), -7, 0, 0);
    push_txn_with(checking, J(2023, 12, 30), -40, 1, 0);
    push_txn_with(checking, J(2024, 1, 2), 1000, 0, 0);
    push_txn_with(swiss, J(2024, 1, 15), -100, 0, 0);
    Transaction *split = push_txn_with(checking, J(2024, 2, 10), -100, 0, 0);
    split->flags |= TXN_SPLIT;
    split->splits = {{1, -30, "", 0}, {2, -70, "", 1}};
    Transaction *out = push_txn_with(checking, J(2024, 2, 20), -200, 0, 0);
    Transaction *in = push_txn_with(savings, J(2024, 2, 20), 200, 0, 0);
    out->flags |= TXN_INTXFER;
    in->flags |= TXN_INTXFER;
    out->dst_account = savings->key;
    in->dst_account = checking->key;
    out->kxfer = in->kxfer = 1;
    push_txn_with(savings, J(2024, 3, 1), 25, 0, 0);
  }
};

// Every transaction of the wallet, of all dates.
std::vector<Transaction *> all() { return wallet_report_txn_queue_get(FLT_DATE_MIN, FLT_DATE_MAX); }

struct SumsCase {
  const char *name;
  uint32_t interval;
  uint32_t from, to;
  IntervalSumsOf of;
  std::vector<uint32_t> accounts;  // the account selection; empty: criterion off
  uint32_t kcur;
  std::vector<double> expense, income;
};

void expect_sums(const IntervalSums &got, const SumsCase &c) {
  ASSERT_EQ(got.expense.size(), c.expense.size());
  ASSERT_EQ(got.income.size(), c.income.size());
  for (size_t i = 0; i < c.expense.size(); i++) {
    EXPECT_DOUBLE_EQ(got.expense[i], c.expense[i]) << "expense of interval " << i;
    EXPECT_DOUBLE_EQ(got.income[i], c.income[i]) << "income of interval " << i;
  }
}

// Each case's sums from every transaction of the wallet, its filter over
// the range with the account selection.
void expect_cases(std::initializer_list<SumsCase> cases) {
  for (const SumsCase &c : cases) {
    SCOPED_TRACE(c.name);
    auto flt = span_filter(c.from, c.to);
    if (!c.accounts.empty()) flt->option[FLT_GRP_ACCOUNT] = FLT_INCLUDE;
    for (uint32_t k : c.accounts) filter_acc_selection_set(flt.get(), k, 1);
    expect_sums(interval_sums_compute(all(), flt.get(), c.interval, c.kcur, c.of), c);
  }
}

// One column per interval from the interval of the first day; a
// transaction outside the range counts nowhere, an interval without any
// stays at zero.
TEST_F(IntervalSumsTest, SumsPerIntervalOfEachKind) {
  using enum IntervalSumsOf;
  expect_cases({
      {"days", DT_INTVL_DAY, J(2024, 2, 9), J(2024, 2, 11), FilterMatch, {}, kBase, {0, -100, 0}, {0, 0, 0}},
      // Weeks run Monday to Sunday: the first is the one of Wednesday 27
      // December, the third is empty.
      {"weeks across the year's end", DT_INTVL_WEEK, J(2023, 12, 27), J(2024, 1, 21), FilterMatch, {}, kBase,
       {-40, 0, 0, -50}, {0, 1000, 0, 0}},
      {"fortnights from the start's Monday", DT_INTVL_FORTNIGHT, J(2023, 12, 25), J(2024, 1, 21), FilterMatch, {},
       kBase, {-40, -50}, {1000, 0}},
      {"months across the year's end", DT_INTVL_MONTH, J(2023, 12, 15), J(2024, 2, 29), FilterMatch, {}, kBase,
       {-40, -50, -300}, {0, 1000, 200}},
      // The first quarter is the calendar quarter of 15 November.
      {"quarters from mid-quarter", DT_INTVL_QUARTER, J(2023, 11, 15), J(2024, 3, 31), FilterMatch, {}, kBase,
       {-47, -350}, {0, 1225}},
      {"half-years", DT_INTVL_HALFYEAR, J(2023, 7, 1), J(2024, 6, 30), FilterMatch, {}, kBase, {-47, -350}, {0, 1225}},
      {"years", DT_INTVL_YEAR, J(2023, 12, 15), J(2024, 2, 29), FilterMatch, {}, kBase, {-40, -350}, {0, 1200}},
      {"a range without transactions", DT_INTVL_MONTH, J(2024, 4, 1), J(2024, 6, 30), FilterMatch, {}, kBase,
       {0, 0, 0}, {0, 0, 0}},
      {"ticked accounts by month", DT_INTVL_MONTH, J(2023, 12, 15), J(2024, 2, 29), TickedAccounts, {1, 2, 3}, kBase,
       {-40, -50, -300}, {0, 1000, 200}},
  });
}

// Only the chosen accounts count: a transfer counts on the chosen side, on
// both when both are chosen (leaving it out is the caller's choice of
// transactions). An account in another currency counts converted unless its
// currency is the one asked for.
TEST_F(IntervalSumsTest, AccountsTransfersAndCurrencies) {
  using enum IntervalSumsOf;
  const uint32_t from = J(2023, 12, 15), to = J(2024, 2, 29);
  expect_cases({
      {"filter: one side of a transfer",
       DT_INTVL_MONTH, from, to, FilterMatch, {1}, kBase, {-40, 0, -300}, {0, 1000, 0}},
      {"ticked: one side of a transfer",
       DT_INTVL_MONTH, from, to, TickedAccounts, {1}, kBase, {-40, 0, -300}, {0, 1000, 0}},
      {"ticked: both sides of a transfer",
       DT_INTVL_MONTH, from, to, TickedAccounts, {1, 2}, kBase, {-40, 0, -300}, {0, 1000, 200}},
      {"ticked: the other side alone",
       DT_INTVL_MONTH, from, to, TickedAccounts, {2}, kBase, {0, 0, 0}, {0, 0, 200}},
      {"filter: another currency converted",
       DT_INTVL_MONTH, from, to, FilterMatch, {3}, kBase, {0, -50, 0}, {0, 0, 0}},
      {"ticked: another currency converted",
       DT_INTVL_MONTH, from, to, TickedAccounts, {1, 3}, kBase, {-40, -50, -300}, {0, 1000, 0}},
      {"ticked: in the accounts' own currency",
       DT_INTVL_MONTH, from, to, TickedAccounts, {3}, kChf, {0, -100, 0}, {0, 0, 0}},
      {"ticked: nothing ticked", DT_INTVL_MONTH, from, to, TickedAccounts, {}, kBase, {0, 0, 0}, {0, 0, 0}},
  });
}

// Under a category criterion the filter's way counts only the split lines
// of the chosen categories; the ticked accounts' way counts whole amounts.
TEST_F(IntervalSumsTest, SplitLinesUnderACategoryCriterion) {
  using enum IntervalSumsOf;
  auto flt = span_filter(J(2024, 2, 1), J(2024, 2, 29));
  flt->option[FLT_GRP_CATEGORY] = FLT_INCLUDE;
  filter_cat_selection_set(flt.get(), 2, 1);
  IntervalSums filtered = interval_sums_compute(all(), flt.get(), DT_INTVL_MONTH, kBase, FilterMatch);
  EXPECT_EQ(filtered.expense, std::vector<double>{-70});
  EXPECT_EQ(filtered.income, std::vector<double>{0});

  filter_acc_selection_set(flt.get(), checking->key, 1);
  IntervalSums ticked = interval_sums_compute(all(), flt.get(), DT_INTVL_MONTH, kBase, TickedAccounts);
  EXPECT_EQ(ticked.expense, std::vector<double>{-300});
}

// Without a date criterion the filter passes every date; what lies outside
// the range's intervals still counts nowhere.
TEST_F(IntervalSumsTest, DatesOutsideTheIntervalsCountNowhere) {
  auto flt = span_filter(J(2024, 1, 1), J(2024, 1, 31));
  flt->option[FLT_GRP_DATE] = FLT_OFF;
  IntervalSums sums = interval_sums_compute(all(), flt.get(), DT_INTVL_MONTH, kBase, IntervalSumsOf::FilterMatch);
  EXPECT_EQ(sums.expense, std::vector<double>{-50});
  EXPECT_EQ(sums.income, std::vector<double>{1000});
}

}  // namespace
