// Report tables: interval arithmetic and labels, column flags, the checked
// getters and the key index.
#include <gtest/gtest.h>

#include <glib.h>

#include <string>
#include <vector>

#include "core/datatable.h"
#include "core/filter.h"
#include "core/prefs.h"
#include "core/records.h"
#include "datatable_test_util.h"
#include "core/fixture.h"
#include "wallet_builders.h"

namespace {

class DataTableIntervalTest : public WalletTest {
 protected:
  // Fixes the current day, because the future flags of the columns and the preset date ranges
  // depend on it.
  void SetUp() override { env_->globals.today = J(2024, 3, 15); }

  static std::vector<std::string> labels(const DataTable &dt) {
    std::vector<std::string> out;
    for (const DataCol &c : dt.cols) out.push_back(c.label);
    return out;
  }
};

// The index counts from 0 at the column that contains start, and -1 stands for a date before that
// column.
struct IndexCase {
  const char *name;
  uint32_t interval;
  uint32_t start, date;
  int index;
};

// The column of a date, and the number of columns from the start to it.
TEST_F(DataTableIntervalTest, ColumnIndexAndCount) {
  // Columns follow the calendar and not the start day. From 15 January to 1 March is two month
  // columns, although it is less than two full months. A fortnight starting on Wednesday 3 January
  // runs from Monday the 1st to Sunday the 14th, so the 15th opens column 1 and the 29th column 2.
  const IndexCase cases[] = {
      {"day", DT_INTVL_DAY, J(2024, 1, 15), J(2024, 1, 20), 5},
      {"days of a leap year", DT_INTVL_DAY, J(2024, 1, 1), J(2024, 12, 31), 365},
      {"day before the start", DT_INTVL_DAY, J(2024, 1, 15), J(2024, 1, 14), -1},
      // Wednesday 3 January 2024: column 0 starts on Monday 1 January.
      {"week: the Monday before the start", DT_INTVL_WEEK, J(2024, 1, 3), J(2024, 1, 1), 0},
      {"week: the next Monday", DT_INTVL_WEEK, J(2024, 1, 3), J(2024, 1, 8), 1},
      {"week: the Sunday before", DT_INTVL_WEEK, J(2024, 1, 3), J(2023, 12, 31), -1},
      {"fortnight", DT_INTVL_FORTNIGHT, J(2024, 1, 3), J(2024, 1, 15), 1},
      {"fortnight: last day of the first", DT_INTVL_FORTNIGHT, J(2024, 1, 3), J(2024, 1, 14), 0},
      {"fortnight: the third", DT_INTVL_FORTNIGHT, J(2024, 1, 3), J(2024, 1, 29), 2},
      {"month: 1 March from 15 January", DT_INTVL_MONTH, J(2024, 1, 15), J(2024, 3, 1), 2},
      {"month: same month before the start day", DT_INTVL_MONTH, J(2024, 1, 15), J(2024, 1, 2), 0},
      {"month across a year end", DT_INTVL_MONTH, J(2023, 11, 30), J(2024, 2, 1), 3},
      {"quarter from mid-February", DT_INTVL_QUARTER, J(2024, 2, 15), J(2024, 4, 1), 1},
      {"quarter: January in the first", DT_INTVL_QUARTER, J(2024, 2, 15), J(2024, 1, 5), 0},
      {"quarter: December before", DT_INTVL_QUARTER, J(2024, 2, 15), J(2023, 12, 31), -1},
      {"half-year", DT_INTVL_HALFYEAR, J(2024, 5, 1), J(2024, 7, 1), 1},
      {"half-year: a year on", DT_INTVL_HALFYEAR, J(2024, 5, 1), J(2025, 1, 1), 2},
      {"year", DT_INTVL_YEAR, J(2022, 12, 31), J(2024, 1, 1), 2},
      {"none", DT_INTVL_NONE, J(2024, 1, 1), J(2030, 1, 1), 0},
  };
  for (const IndexCase &c : cases) {
    Transaction t;
    t.date = c.date;
    EXPECT_EQ(datatable_txn_interval_index_get(c.interval, c.start, &t), c.index) << c.name;
    // The count includes the columns at both ends, so it is one more than the index: day 5 is the
    // sixth column. The rule does not extend to -1, as a reversed span gives one column and not
    // zero.
    if (c.index >= 0) {
      EXPECT_EQ(datatable_interval_count_get(c.interval, c.start, c.date), (uint32_t)c.index + 1) << c.name;
    }
  }
}

TEST_F(DataTableIntervalTest, EndBeforeStartGivesOneColumnAndAWarning) {
  // Has to exist before the call whose warning it is to catch.
  LogCapture log;
  EXPECT_EQ(datatable_interval_count_get(DT_INTVL_DAY, J(2024, 3, 1), J(2024, 2, 1)), 1u);
  EXPECT_TRUE(log.has("report: intvl<0"));

  // A table over such a span still has one column and, for the date
  // groupings, one row.
  auto f = span_filter(J(2024, 3, 1), J(2023, 2, 1));
  auto dt = datatable_build(DT_GRP_MONTH, DT_INTVL_MONTH, f.get(), {}, 0);
  ASSERT_TRUE(dt);
  EXPECT_EQ(dt->nbcols, 1u);
  EXPECT_EQ(dt->nbrows, 1u);
}

struct LabelCase {
  const char *name;
  uint32_t interval;
  uint32_t start;
  uint32_t col;
  const char *label;
  const char *short_label;
};

TEST_F(DataTableIntervalTest, LabelsAndShortLabels) {
  // The user's format shows up in the labels of day and fortnight columns. Weeks, months,
  // quarters, half-years and years have fixed forms of their own.
  PREFS->DateFmt = "%d/%m/%Y";
  const LabelCase cases[] = {
      {"day", DT_INTVL_DAY, J(2024, 1, 15), 2, "17/01/2024", "Jan-17"},
      {"fortnight from a Wednesday", DT_INTVL_FORTNIGHT, J(2024, 1, 3), 1, "15/01/2024", "Jan-15"},
      {"month", DT_INTVL_MONTH, J(2024, 1, 15), 1, "2024-Feb", "Feb"},
      {"quarter", DT_INTVL_QUARTER, J(2024, 2, 15), 1, "2024-q2", "q2"},
      {"half-year", DT_INTVL_HALFYEAR, J(2024, 5, 1), 1, "2024-h2", "h2"},
      {"year", DT_INTVL_YEAR, J(2022, 6, 1), 2, "2024", "2024"},
      {"none", DT_INTVL_NONE, J(2022, 6, 1), 0, "", ""},
      // The week of 1 January 2023 (a Sunday) is week 52 of 2022; the next
      // one is week 1 of 2023.
      {"week across a year end", DT_INTVL_WEEK, J(2022, 12, 28), 0, "2022-w52", "w52"},
      {"week after the year end", DT_INTVL_WEEK, J(2022, 12, 28), 1, "2023-w01", "w01"},
      // Monday 29 December 2025 starts week 1 of 2026.
      {"week of the next ISO year", DT_INTVL_WEEK, J(2025, 12, 29), 0, "2026-w01", "w01"},
  };
  for (const LabelCase &c : cases) {
    // The first day of the column, from which its label is made. Column 1 of the fortnights from
    // Wednesday 3 January begins on Monday the 15th, hence "15/01/2024".
    const uint32_t date = datatable_interval_date_get(c.interval, c.start, c.col);
    char buf[64];
    // The call fills the buffer and also returns the column's date, which must agree with the date
    // function.
    EXPECT_EQ(datatable_interval_label_get(buf, sizeof buf, c.interval, c.start, c.col), date) << c.name;
    EXPECT_STREQ(buf, c.label) << c.name;
    // The short label is made from the column's date alone and needs neither the start nor the
    // column number.
    EXPECT_EQ(datatable_interval_short_label(c.interval, date), c.short_label) << c.name;
  }
}

TEST_F(DataTableIntervalTest, MonthColumnsFromMidJanuary) {
  auto f = span_filter(J(2024, 1, 15), J(2024, 3, 14));
  auto dt = datatable_build(DT_GRP_NONE, DT_INTVL_MONTH, f.get(), {}, 0);
  ASSERT_TRUE(dt);
  // The span is one day short of two months but touches three calendar months, and each of them
  // gets a column.
  EXPECT_EQ(labels(*dt), (std::vector<std::string>{"2024-Jan", "2024-Feb", "2024-Mar"}));
  EXPECT_EQ(dt->cols[1].short_label, "Feb");
}

TEST_F(DataTableIntervalTest, FiscalYearQuarters) {
  PREFS->FiscYearDay = 1;
  PREFS->FiscYearMonth = 4;
  env_->globals.today = J(2024, 2, 15);
  auto f = filter_new();
  filter_preset_daterange_set(f.get(), FLT_RANGE_THIS_YEAR, 0);
  // With a fiscal year from 1 April, 15 February 2024 still belongs to the year that began in
  // 2023. The labels below nevertheless count calendar quarters, so the first one is q2.
  ASSERT_EQ(f->mindate, J(2023, 4, 1));
  auto dt = datatable_build(DT_GRP_NONE, DT_INTVL_QUARTER, f.get(), {}, 0);
  ASSERT_TRUE(dt);
  EXPECT_EQ(labels(*dt), (std::vector<std::string>{"2023-q2", "2023-q3", "2023-q4", "2024-q1"}));
  // 2024-q1 starts a year; its date, 1 January, is not after today.
  EXPECT_EQ(dt->cols[3].flags & DT_COL_YEAR_START, DT_COL_YEAR_START);
  EXPECT_EQ(dt->cols[3].year_label, "2024");
  EXPECT_EQ(dt->cols[3].flags & DT_COL_FUTURE, 0);
}

TEST_F(DataTableIntervalTest, LabelsAreCutTo62Characters) {
  // The full text would have 20 + 4 + 60 = 84 characters. The cut falls within the trailing y's.
  PREFS->DateFmt = std::string(20, 'x') + "%Y" + std::string(60, 'y');
  const std::string label = datatable_interval_label(DT_INTVL_DAY, J(2024, 1, 1));
  EXPECT_EQ(label.size(), 62u);
  // Positions 18 and 19 hold the last two x's, 20 to 23 the year, and 24 and 25 the first y's, so
  // the cut took nothing from the front.
  EXPECT_EQ(label.substr(18, 8), "xx2024yy");
}

TEST_F(DataTableIntervalTest, FutureAndYearColumns) {
  // Today is 15 March 2024; columns start on the 1st of each month.
  auto f = span_filter(J(2023, 11, 1), J(2024, 6, 30));
  auto dt = datatable_build(DT_GRP_NONE, DT_INTVL_MONTH, f.get(), {}, 0);
  ASSERT_TRUE(dt);
  ASSERT_EQ(dt->nbcols, 8u);
  // The complete flags of all eight columns are compared, so a stray mark on one of them fails the
  // test as well as a missing one.
  std::vector<uint16_t> flags;
  for (const DataCol &c : dt->cols) flags.push_back(c.flags);
  const uint16_t Y = DT_COL_YEAR_START, P = DT_COL_LAST_PAST, F = DT_COL_FUTURE;
  // Nov, Dec, Jan (a new year), Feb, Mar (last before the future), Apr..Jun.
  EXPECT_EQ(flags, (std::vector<uint16_t>{0, 0, Y, 0, P, F, F, F}));
  EXPECT_EQ(dt->cols[2].year_label, "2024");

  // Year columns carry no year mark.
  auto years = datatable_build(DT_GRP_NONE, DT_INTVL_YEAR, f.get(), {}, 0);
  ASSERT_TRUE(years);
  // Column 1 is 2024 and begins on 1 January, so it would be marked if years were treated like
  // months.
  EXPECT_EQ(years->cols[1].flags & DT_COL_YEAR_START, 0);
}

TEST_F(DataTableIntervalTest, FirstFutureColumnOneMarksColumnZero) {
  auto f = span_filter(J(2024, 3, 1), J(2024, 5, 31));
  auto dt = datatable_build(DT_GRP_NONE, DT_INTVL_MONTH, f.get(), {}, 0);
  ASSERT_TRUE(dt);
  // The smallest case of the mark on the column before the future: April is the first future
  // column, at index 1, so the mark lands on index 0. The comparison is exact, so March must carry
  // no other flag.
  EXPECT_EQ(dt->cols[0].flags, DT_COL_LAST_PAST);
  EXPECT_EQ(dt->cols[1].flags, DT_COL_FUTURE);
}

TEST_F(DataTableIntervalTest, MonthAndYearRows) {
  auto f = span_filter(J(2023, 11, 10), J(2024, 2, 5));
  auto months = datatable_build(DT_GRP_MONTH, DT_INTVL_NONE, f.get(), {}, 0);
  ASSERT_TRUE(months);
  // No transactions are passed in. The rows come from the span alone, one for each month it
  // touches, from November to February.
  ASSERT_EQ(months->nbrows, 4u);
  std::vector<std::string> rows;
  for (const DataRow &r : months->rows) rows.push_back(r.label);
  EXPECT_EQ(rows, (std::vector<std::string>{"2023-Nov", "2023-Dec", "2024-Jan", "2024-Feb"}));
  EXPECT_EQ(months->rows[2].flags, DT_ROW_YEAR_START);
  EXPECT_EQ(months->rows[2].year_label, "2024");
  EXPECT_EQ(months->rows[2].short_label, "Jan");
  EXPECT_EQ(months->rows[1].flags, 0);
  // The row keys are offsets from the month of the start, so November 2023 is 0 and January 2024
  // is 2.
  EXPECT_EQ(months->keylist, (std::vector<uint32_t>{0, 1, 2, 3}));

  auto years = datatable_build(DT_GRP_YEAR, DT_INTVL_NONE, f.get(), {}, 0);
  ASSERT_TRUE(years);
  ASSERT_EQ(years->nbrows, 2u);
  EXPECT_EQ(years->rows[0].label, "2023");
  EXPECT_EQ(years->rows[1].label, "2024");

  Transaction t;
  t.date = J(2024, 1, 31);
  // Uses the same offsets as the rows above: 31 January 2024 lies two months and one calendar year
  // after the start.
  EXPECT_EQ(datatable_txn_row_key_get(DT_GRP_MONTH, f->mindate, &t), 2u);
  EXPECT_EQ(datatable_txn_row_key_get(DT_GRP_YEAR, f->mindate, &t), 1u);
  t.date = J(2023, 10, 31);
  // A date before the start has no row, and the largest key value says so. Callers must check for
  // it before using the key as a row.
  EXPECT_EQ(datatable_txn_row_key_get(DT_GRP_MONTH, f->mindate, &t), UINT32_MAX);
}

TEST_F(DataTableIntervalTest, GettersCheckTheirArguments) {
  put_category(3, "Food");
  auto f = span_filter(J(2024, 1, 1), J(2024, 3, 31));
  auto dt = datatable_build(DT_GRP_CATEGORY, DT_INTVL_MONTH, f.get(), {}, 0);
  ASSERT_TRUE(dt);
  LogCapture log;
  EXPECT_NE(datatable_col_get(dt.get(), 2), nullptr);
  // January to March gives three columns, so 2 is the last valid index and 3 the first one beyond.
  EXPECT_EQ(datatable_col_get(dt.get(), 3), nullptr);
  EXPECT_EQ(datatable_col_get(dt.get(), -1), nullptr);
  EXPECT_TRUE(log.has("datatable invalid get col 3 of 3"));
  EXPECT_TRUE(log.has("datatable invalid get col -1 of 3"));

  const DataRow *row = datatable_row_get_by_key(dt.get(), 3);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->label, "Food");
  // Key 2 lies below the limit of 4, which is the highest key plus one, but no category has it. A
  // key in range can therefore still give null.
  EXPECT_EQ(datatable_row_get_by_key(dt.get(), 2), nullptr);
  EXPECT_TRUE(log.has("datatable invalid get row key 2 of 4"));

  EXPECT_EQ(datatable_row_cell_value_get(row, 1), 0.0);
  // An invalid column reads as 0.0, the same as an empty cell, so the warning checked next is what
  // tells the two apart.
  EXPECT_EQ(datatable_row_cell_value_get(row, 3), 0.0);
  EXPECT_TRUE(log.has("invalid datarow column"));
  // Takes over the table, and the row pointer obtained above must not be used from here on.
  datatable_free(std::move(dt));
  datatable_free(nullptr);
}

TEST_F(DataTableIntervalTest, KeyIndexIsSizedByTheKeysInUse) {
  // A payee key read from a file can be as large as the type allows; the
  // table still holds one index entry per payee.
  put_payee(7, "Baker");
  // Larger than a signed 32-bit integer can hold, so a lookup that passed keys through int would
  // fail here too.
  put_payee(4000000000u, "Far away");
  Account *acc = make_account("Cash");
  Transaction *t = push_txn(acc);
  t->date = J(2024, 1, 5);
  t->amount = -12.5;
  t->payee = 4000000000u;
  auto f = span_filter(J(2024, 1, 1), J(2024, 1, 31));
  auto dt = datatable_build(DT_GRP_PAYEE, DT_INTVL_NONE, f.get(), {t}, 0);
  ASSERT_TRUE(dt);
  EXPECT_EQ(dt->nbrows, 3u);  // key 0 "(no payee)" included
  EXPECT_EQ(dt->keyindex.keys.size(), 3u);
  // The highest key plus one. It is a bound for checking keys and not a size: the index above
  // holds three entries for it.
  EXPECT_EQ(dt->nbkeys, 4000000001u);
  const DataRow *far = datatable_row_get_by_key(dt.get(), 4000000000u);
  ASSERT_NE(far, nullptr);
  EXPECT_EQ(far->label, "Far away");
  // The amount is negative and goes into the expense total with its sign kept.
  EXPECT_DOUBLE_EQ(far->expense_total, -12.5);
  EXPECT_EQ(datatable_row_get_by_key(dt.get(), 0)->label, "(no payee)");
}

}  // namespace
