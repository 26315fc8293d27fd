// The statistics report's computation without a display: which rows of the
// engine's tables are listed in total and time mode (with their parents,
// markup labels and the total row), the totals, the forecast end date and
// the transactions behind one result row. The window (rep-stats.h) puts
// the result into its lists and charts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/datatable.h"

struct Filter;
struct Split;
struct Transaction;

// Report types of the "_Type:" combo.
enum : uint32_t { REPSTAT_TYPE_EXPENSE = 2, REPSTAT_TYPE_INCOME = 3, REPSTAT_TYPE_TOTAL = 4 };

// Most interval columns a time list shows.
constexpr uint32_t REPSTAT_MAX_COLUMNS = 1461;

struct RepStatOptions {
  uint32_t view = DT_GRP_CATEGORY;  // the grouping
  uint32_t type = REPSTAT_TYPE_TOTAL;
  uint32_t interval = DT_INTVL_MONTH;
  bool balance = false;       // applies to Account and Account Group only
  bool forecast = false;
  bool custom_range = false;  // the range combo is at "Custom"
};

// One listed row. `parent` is the key of the listed top-level row it goes
// under, or -1 for the top level.
struct RepStatRow {
  int pos = 0;
  int key = 0;
  std::string name;
  std::string markup;  // empty: none
  int parent = -1;
  double expense = 0;
  double income = 0;
  const DataRow *row = nullptr;  // time mode: the row in the time table
};

struct RepStatResult {
  bool inverted = false;  // nothing computed
  uint32_t end_date = 0;  // the forecast end date when later, else the filter's end
  std::vector<Transaction *> queue;
  // total mode
  double total_expense = 0;  // the table's total row
  double total_income = 0;
  std::vector<RepStatRow> total_rows;  // the total row last, when added
  // time mode
  bool too_many_columns = false;
  std::unique_ptr<DataTable> time_table;
  std::vector<RepStatRow> time_rows;  // the total row last, when added
  uint32_t time_nbrows = 0;           // listed rows, the total row not counted
  uint32_t time_nbcols = 0;
};

// The balance mode as it applies: only with Account and Account Group.
bool repstat_balance_applies(const RepStatOptions &opt);
// The whole computation of both modes over the filter; the filter is left
// as it was.
RepStatResult repstat_result_compute(Filter *flt, const RepStatOptions &opt);

// One transaction of the detail list: the amount shown and the split lines
// listed under it.
struct RepStatDetailRow {
  Transaction *txn = nullptr;
  double amount = 0;
  std::vector<Split *> lines;
};
// The transactions of the queue behind the result key; `column` is an
// interval index of the time list, or -1 for every date.
std::vector<RepStatDetailRow> repstat_detail_rows(const std::vector<Transaction *> &queue, const Filter *flt,
                                                  uint32_t view, uint32_t interval, int key, int column);
