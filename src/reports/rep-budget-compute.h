// The budget report's computation, free of widgets: the budgets of the
// categories over a run of whole months against what was spent or received
// in them, by category ("Total" mode, subcategories under their parent, the
// spending of unbudgeted categories in one last row) or by month ("Time"
// mode), with result, fulfilled ratio and status word per row; and the
// transactions behind a row for the detail list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/records.h"

// Key and position of the "(unbudgeted)" row; it sorts last and the
// progress chart leaves it out.
constexpr int REPBUDGET_UNBUDGETED_KEY = 2147483645;

enum : int { REPBUDGET_MODE_TOTAL = 0, REPBUDGET_MODE_TIME = 1 };
// The keys of labels_budget_type.
enum : int { REPBUDGET_TYPE_ALL = 1, REPBUDGET_TYPE_EXPENSE = 2, REPBUDGET_TYPE_INCOME = 3 };

struct RepBudgetOptions {
  int mode = REPBUDGET_MODE_TOTAL;
  int type = REPBUDGET_TYPE_ALL;
  bool only_out = false;  // "Only out of budget"
};

// One row of the result list.
struct RepBudgetRow {
  int pos = 0;
  int key = 0;
  int parent = -1;  // key of the top-level row it sits under, -1 at the top level
  std::string name;
  double spent = 0;
  double budget = 0;
  int percent = 0;
  double result = 0;
  std::string status;  // translated, with its leading blank; empty for none
};

struct RepBudgetResult {
  std::vector<RepBudgetRow> rows;  // parents before their children
  double total_spent = 0;
  double total_budget = 0;
};

// Result, ratio and status of a row that spent s against the budget b.
struct RepBudgetStatus {
  double result = 0;
  double ratio = 0;
  const char *status = "";  // translated
  bool out = false;         // " over" or " under"
};
RepBudgetStatus repbudget_status_get(double spent, double budget);

// Months touched from min to max (both months counted); 0 when max < min.
int repbudget_month_count(uint32_t min, uint32_t max);
// Adds the category's budget of `count` months from calendar month `first`
// (1..12, wrapping) to its slot and, for a subcategory, to its parent's.
void repbudget_budget_add(const Category *cat, std::vector<double> &budget, int first, int count);
// Adds a base-currency amount to the category's slot (and its parent's
// when either is budgeted or monitored), or to the unbudgeted total.
void repbudget_spent_add(uint32_t kcat, int type, double amount, std::vector<double> &spent, double &unbudgeted);

// The whole report over the filter's date range for the transactions of
// the collection that pass the filter.
RepBudgetResult repbudget_result_compute(const Filter *flt, const std::vector<Transaction *> &collection,
                                         const RepBudgetOptions &opt);

// A transaction behind a row: the amount shown (in the account's currency)
// and, for a split transaction, the lines that count.
struct RepBudgetDetailRow {
  Transaction *txn = nullptr;
  double amount = 0;
  std::vector<Split *> lines;
};
std::vector<RepBudgetDetailRow> repbudget_detail_rows(const std::vector<Transaction *> &collection, const Filter *flt,
                                                      const RepBudgetOptions &opt, int key);
