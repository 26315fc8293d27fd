// Report tables: the transactions that pass a filter, summed by a grouping
// key (one row per key) and a time interval (one column per interval), each
// cell an expense sum and an income sum in the base currency, with row
// totals and a total row. Optional modes add the future occurrences of the
// scheduled templates (forecast) and turn the columns into running balances
// from the accounts' opening balances (balance mode).
//
// Reading a table: `keylist` gives the row keys in the order callers list
// them; datatable_row_get_by_key() gives the row of a key; each row has one
// expense and one income value per column (datatable_row_cell_value_get()
// gives their sum) and its two totals; `total` holds the column and grand
// totals; datatable_col_get() gives a column's labels and flags. The getters
// check their arguments and log a warning instead of reading out of range.
//
// The interval functions (count, column index, label and date) are shared by
// the report windows that do their own summing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/records.h"

// Row groupings.
enum : uint32_t {
  DT_GRP_NONE = 0,      // one row, key 0
  DT_GRP_CATEGORY = 1,  // every category (key 0 "no category" included)
  DT_GRP_PAYEE = 2,
  DT_GRP_ACCOUNT = 3,
  DT_GRP_TAG = 4,
  DT_GRP_MONTH = 5,     // key: months since the start month
  DT_GRP_YEAR = 6,      // key: years since the start year
  DT_GRP_ACCGROUP = 7,
  DT_GRP_TYPE = 8,      // two rows: key 0 expense, key 1 income
};

// Column intervals.
enum : uint32_t {
  DT_INTVL_NONE = 0,  // one column
  DT_INTVL_DAY = 1,
  DT_INTVL_WEEK = 2,  // Monday to Sunday
  DT_INTVL_FORTNIGHT = 3,
  DT_INTVL_MONTH = 4,
  DT_INTVL_QUARTER = 5,
  DT_INTVL_HALFYEAR = 6,
  DT_INTVL_YEAR = 7,
};

// Build flags.
constexpr uint32_t DT_FLAG_CATSIGN = 0x02;    // side by the category's type, not the amount's sign
constexpr uint32_t DT_FLAG_EXPENSE = 0x04;    // take expenses (and, without interval, only them)
constexpr uint32_t DT_FLAG_INCOME = 0x08;     // take income
constexpr uint32_t DT_FLAG_BALANCE = 0x100;   // opening balances and running balances
constexpr uint32_t DT_FLAG_FORECAST = 0x200;  // add the occurrences of scheduled templates

// Row flags.
constexpr uint16_t DT_ROW_YEAR_START = 0x01;  // month row of January after a row of an earlier year
// Column flags.
constexpr uint16_t DT_COL_YEAR_START = 0x01;  // first column of a year
constexpr uint16_t DT_COL_LAST_PAST = 0x02;   // last column before the future
constexpr uint16_t DT_COL_FUTURE = 0x04;      // after today, or holding a forecast occurrence

// Labels and short labels are cut to this many characters.
constexpr size_t DT_LABEL_MAX = 62;

struct DataRow {
  uint32_t nbcols = 0;
  int32_t pos = 0;  // row index; callers may mark the total row otherwise
  std::string label;
  uint16_t flags = 0;
  std::string short_label;  // month rows: the month abbreviation
  std::string year_label;   // month rows flagged DT_ROW_YEAR_START: "%d"
  std::vector<double> expense;  // one per column, sums of the expense side
  std::vector<double> income;   // one per column, sums of the income side
  double expense_total = 0;
  double income_total = 0;
};

struct DataCol {
  std::string label;
  uint16_t flags = 0;
  std::string short_label;
  std::string year_label;  // set on DT_COL_YEAR_START columns
};

// Row of each key, sized by the keys in use and never by the largest key:
// the keys in order, and a direct table only when the keys are dense.
struct DataKeyIndex {
  std::vector<uint32_t> keys;  // ascending
  std::vector<uint32_t> rows;  // row index of keys[i]
  std::vector<int32_t> direct;  // row by key, -1 none; empty unless dense
  // The row index of a key; -1 when the key has no row.
  int64_t find(uint32_t key) const;
};

struct DataTable {
  uint32_t nbkeys = 0;  // largest key of the rows + 1 (0 without rows)
  uint32_t nbrows = 0;
  uint32_t nbcols = 0;
  uint32_t mindate = 0;  // the filter's start date
  uint32_t maxdate = 0;  // the filter's end date
  uint32_t flags = 0;
  uint32_t grouping = 0;
  uint32_t interval = 0;
  DataKeyIndex keyindex;
  std::vector<uint32_t> keylist;  // row keys in listing order
  std::vector<DataRow> rows;
  DataRow total;
  std::vector<DataCol> cols;
};

// The table of the transactions of `txns` that pass the filter's criteria,
// over the filter's date span; nullptr when memory runs out or without a
// filter. `txns` are the candidates (callers pass the transactions of the
// span, wallet_report_txn_queue_get()). The filter is not changed.
std::unique_ptr<DataTable> datatable_build(uint32_t grouping, uint32_t interval, const Filter *flt,
                                           const std::vector<Transaction *> &txns, uint32_t flags);
// NULL-safe.
void datatable_free(std::unique_ptr<DataTable> table);

// nullptr with the warning "datatable invalid get col %d of %d".
const DataCol *datatable_col_get(const DataTable *dt, int col);
// nullptr with "datatable invalid get row key %d of %d" for a key without a
// row, or "datatable invalid get row %d of %d".
const DataRow *datatable_row_get_by_key(const DataTable *dt, uint32_t key);
// expense + income of the cell; 0 with the warning "invalid datarow column".
double datatable_row_cell_value_get(const DataRow *row, int col);

// Row key of a transaction: category its top-level category, payee, account,
// month and year the index from the start date (UINT32_MAX before it), group
// the group of its account (0 when the account is missing); others 0.
uint32_t datatable_txn_row_key_get(uint32_t grouping, uint32_t start, const Transaction *txn);
// Column of the transaction's date counted from the start date; negative
// before the first column.
int datatable_txn_interval_index_get(uint32_t interval, uint32_t start, const Transaction *txn);
int datatable_interval_index_get(uint32_t interval, uint32_t start, uint32_t date);
// Number of columns from start to end; 1 with the warning "report: intvl<0"
// when end lies before the start's column.
uint32_t datatable_interval_count_get(uint32_t interval, uint32_t start, uint32_t end);
// The date of column `col` (weeks: their Thursday, so its year is the week's
// ISO year).
uint32_t datatable_interval_date_get(uint32_t interval, uint32_t start, uint32_t col);
// Writes the label of column `col` into buf; returns the column's date.
uint32_t datatable_interval_label_get(char *buf, size_t size, uint32_t interval, uint32_t start, uint32_t col);
// Label and short label of a column date.
std::string datatable_interval_label(uint32_t interval, uint32_t date);
std::string datatable_interval_short_label(uint32_t interval, uint32_t date);

// The amount a report counts for a transaction, in its account's currency:
// its amount, or for a split transaction under an active category criterion
// the sum of the split lines that pass that criterion.
double datatable_txn_amount_get(const Filter *flt, const Transaction *txn);

// ---------------------------------------------------------------- vehicle cost entries

// One cost entry of the vehicle-cost report.
struct CarCost {
  uint32_t category = 0;
  uint32_t date = 0;
  std::string memo;  // the memo that carried the meter reading
  double amount = 0;  // in the base currency
  int partial = 0;    // 1 for a partial fill
  uint32_t meter = 0;
  double volume = 0;
  uint32_t distance = 0;
};

using CarCostList = std::vector<std::unique_ptr<CarCost>>;

std::unique_ptr<CarCost> datatable_carcost_new();
void datatable_carcost_list_free(CarCostList &list);
