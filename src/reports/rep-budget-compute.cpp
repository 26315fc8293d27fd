/*
 * Works out budget against actual amounts for a date range, with one row per category or one per
 * month. repbudget_result_compute turns the range into a first calendar month and a count of
 * months and passes both to compute_total or compute_time, which sum budgets and spending into
 * vectors and then make rows out of them. repbudget_status_get judges a row the same way in both
 * modes. repbudget_detail_rows later finds the transactions for a row key, so it has to be given
 * the same filter and options as the result. Nothing is kept between calls.
 */
#include "reports/rep-budget-compute.h"

#include <glib/gi18n.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "core/category.h"
#include "core/datatable.h"
#include "core/filter.h"
#include "core/jv-utils.h"

namespace {

int month_of(uint32_t julian) {
  GDate d = jv_date_of(julian);
  return static_cast<int>(g_date_get_month(&d));
}

int year_of(uint32_t julian) {
  GDate d = jv_date_of(julian);
  return g_date_get_year(&d);
}

// The calendar month (1..12) `offset` months after `first`.
int month_wrap(int first, int offset) { return (first - 1 + offset) % 12 + 1; }

// Decides by sign, so a zero amount passes for either type, and REPBUDGET_TYPE_ALL lets everything
// through.
bool type_skips_amount(int type, double amount) {
  return (type == REPBUDGET_TYPE_EXPENSE && amount > 0) || (type == REPBUDGET_TYPE_INCOME && amount < 0);
}

// Time mode and the detail: the type on the transaction's income flag.
bool type_skips_txn(int type, const Transaction *txn) {
  const bool income = (txn->flags & TXN_INCOME) != 0;
  return (type == REPBUDGET_TYPE_EXPENSE && income) || (type == REPBUDGET_TYPE_INCOME && !income);
}

// A transaction flagged as split but without lines is treated as a plain one, so its amount still
// counts under its own category.
bool is_split(const Transaction *txn) { return (txn->flags & TXN_SPLIT) && !txn->splits.empty(); }

constexpr uint16_t kBudgetOrForced = CAT_BUDGET | CAT_FORCED;

void compute_total(const Filter *flt, const std::vector<Transaction *> &coll, const RepBudgetOptions &opt, int first,
                   int months, RepBudgetResult &res) {
  const std::vector<Category *> list = category_list_sorted_get(0);
  // The vectors are indexed by category key, not by list position, hence the size of the largest
  // key plus one.
  uint32_t maxkey = 0;
  for (const Category *cat : list) maxkey = std::max(maxkey, cat->key);
  std::vector<double> spent(maxkey + 1, 0.0), budget(maxkey + 1, 0.0);
  for (const Category *cat : list) repbudget_budget_add(cat, budget, first, months);

  double unbudgeted = 0;
  for (const Transaction *txn : coll) {
    if (filter_txn_match(flt, txn) != 1) continue;
    if (is_split(txn)) {
      for (const Split &s : txn->splits)
        repbudget_spent_add(s.kcat, opt.type, jv_amount_to_base(s.amount, txn->kcur), spent, unbudgeted);
    } else {
      repbudget_spent_add(txn->category, opt.type, jv_amount_to_base(txn->amount, txn->kcur), spent, unbudgeted);
    }
  }

  // Remembers which top-level rows were really written. A subcategory whose parent was skipped
  // keeps parent -1 and appears at the top level; this relies on parents coming first in the list.
  std::map<uint32_t, bool> top_shown;
  int counter = 0;
  for (const Category *cat : list) {
    const double s = spent[cat->key], b = budget[cat->key];
    if (jv_amount_compare(b, 0) == 0 && jv_amount_compare(s, 0) == 0) continue;
    const bool sub = cat->parent != 0;
    if (opt.type == REPBUDGET_TYPE_EXPENSE || opt.type == REPBUDGET_TYPE_INCOME) {
      // A subcategory is judged by its parent's type, so that it is kept or dropped along with it.
      // Its own type serves when the parent is not found.
      const Category *top = sub ? category_get(cat->parent) : cat;
      const int sign = category_get_type(top ? top : cat);
      if (opt.type == REPBUDGET_TYPE_EXPENSE && sign == 1) continue;
      if (opt.type == REPBUDGET_TYPE_INCOME && sign == -1) continue;
    }
    const RepBudgetStatus st = repbudget_status_get(s, b);
    if (opt.only_out && !st.out && !(cat->flags & CAT_MIXED)) continue;

    RepBudgetRow row;
    row.pos = counter++;
    row.key = static_cast<int>(cat->key);
    if (sub && top_shown.count(cat->parent)) row.parent = static_cast<int>(cat->parent);
    row.name = cat->key == 0 ? _("(None)") : cat->name;
    row.spent = s;
    row.budget = b;
    // Without a budget the ratio is just the absolute amount spent, which is no percentage, so 0
    // is stored. Spending -45 of -60 gives 0.75 and thus 75.
    row.percent = jv_amount_compare(b, 0) != 0 ? static_cast<int>(jv_amount_round(st.ratio * 100, 0)) : 0;
    row.result = st.result;
    row.status = st.status;
    res.rows.push_back(std::move(row));
    // Subcategory amounts have already been added to the parent's slot. With 100 on the parent and
    // 50 on its child the slots hold 150 and 50, and adding both would count the 50 twice.
    if (!sub) {
      top_shown[cat->key] = true;
      res.total_spent += s;
      res.total_budget += b;
    }
  }

  if (jv_amount_compare(unbudgeted, 0) != 0) {
    RepBudgetRow row;
    row.pos = row.key = REPBUDGET_UNBUDGETED_KEY;
    row.name = _("(unbudgeted)");
    row.spent = unbudgeted;
    res.rows.push_back(std::move(row));
  }
}

void compute_time(const Filter *flt, const std::vector<Transaction *> &coll, const RepBudgetOptions &opt, int first,
                  int months, RepBudgetResult &res) {
  std::vector<double> spent(static_cast<size_t>(months) + 1, 0.0), budget(static_cast<size_t>(months) + 1, 0.0);
  for (const Category *cat : category_list_sorted_get(0)) {
    if (!(cat->flags & CAT_BUDGET)) continue;
    const bool income = (cat->flags & CAT_INCOME) != 0;
    if ((opt.type == REPBUDGET_TYPE_EXPENSE && income) || (opt.type == REPBUDGET_TYPE_INCOME && !income)) continue;
    // A category with CAT_CUSTOM has its own amount per calendar month in slots 1 to 12; otherwise
    // slot 0 is the amount for each month.
    for (int j = 0; j < months; ++j)
      budget[j] += (cat->flags & CAT_CUSTOM) ? cat->budget[month_wrap(first, j)] : cat->budget[0];
  }

  for (const Transaction *txn : coll) {
    if (filter_txn_match(flt, txn) != 1) continue;
    const int j = datatable_txn_interval_index_get(DT_INTVL_MONTH, flt->mindate, txn);
    // The index is used to address the vectors, so a transaction outside the months of the range
    // must be dropped here.
    if (j < 0 || j >= months) continue;
    if (type_skips_txn(opt.type, txn)) continue;
    if (is_split(txn)) {
      for (const Split &s : txn->splits)
        if (category_has_budget(s.kcat)) spent[j] += jv_amount_to_base(s.amount, txn->kcur);
    } else if (category_has_budget(txn->category)) {
      spent[j] += jv_amount_to_base(txn->amount, txn->kcur);
    }
  }

  for (int j = 0; j < months; ++j) {
    // A month without a budget gets no row, and what was spent in it stays out of the totals too.
    if (budget[j] == 0) continue;
    const RepBudgetStatus st = repbudget_status_get(spent[j], budget[j]);
    // Added before the only_out test, so the totals also cover months that the option hides.
    res.total_spent += spent[j];
    res.total_budget += budget[j];
    if (opt.only_out && !st.out) continue;
    char label[64] = "";
    datatable_interval_label_get(label, sizeof label, DT_INTVL_MONTH, flt->mindate, static_cast<uint32_t>(j));
    RepBudgetRow row;
    row.pos = row.key = j;
    row.name = label;
    row.spent = spent[j];
    row.budget = budget[j];
    row.percent = static_cast<int>(std::trunc(st.ratio * 100));
    row.result = st.result;
    row.status = st.status;
    res.rows.push_back(std::move(row));
  }
}

// Whether a category counts for the detail of a row key.
bool detail_category_matches(const RepBudgetOptions &opt, int key, uint32_t kcat) {
  if (opt.mode == REPBUDGET_MODE_TIME) return category_has_budget(kcat);
  if (key == REPBUDGET_UNBUDGETED_KEY) return category_is_unbudgeted(kcat);
  const Category *row_cat = category_get(static_cast<uint32_t>(key));
  const bool sub = row_cat && row_cat->parent != 0;
  // A line whose category no longer exists belongs to no category row.
  if (!category_get(kcat)) return false;
  return category_get_main_key(kcat, sub) == static_cast<uint32_t>(key);
}

}  // namespace

// Amounts are signed, expenses negative. Spending -120 of -100 gives ratio 1.2 and " over"; -80 of
// -100 gives 0.8 and " left", which does not count as out; receiving 80 of 100 gives " under",
// which does. With b at 0 the ratio is the absolute amount, which avoids a division by zero. An
// exact match to two decimals has no status.
RepBudgetStatus repbudget_status_get(double s, double b) {
  RepBudgetStatus st;
  st.result = jv_amount_round(s - b, 2);
  st.ratio = b != 0 ? s / b : std::fabs(s);
  if (st.result != 0) {
    if (st.ratio > 1) {
      st.status = _(" over");
      st.out = true;
    } else if (b < 0) {
      st.status = _(" left");
    } else if (b > 0) {
      st.status = _(" under");
      st.out = true;
    }
  }
  return st;
}

// Days do not matter: 31 January to 1 March gives 3 - 1 + 1 = 3, and November to February of the
// next year gives 12 + 2 - 11 + 1 = 4.
int repbudget_month_count(uint32_t min, uint32_t max) {
  if (max < min) return 0;
  return (year_of(max) - year_of(min)) * 12 + month_of(max) - month_of(min) + 1;
}

void repbudget_budget_add(const Category *cat, std::vector<double> &budget, int first, int count) {
  if (!cat || !(cat->flags & CAT_BUDGET)) return;
  const bool sub = (cat->flags & CAT_SUB) && cat->parent < budget.size();
  if (cat->key >= budget.size()) return;
  if (cat->flags & CAT_CUSTOM) {
    for (int i = 0; i < count; ++i) {
      // The month wraps at the year's end: with first 11, the third month (i = 2) is (10 + 2) % 12
      // + 1 = 1, January.
      const double amount = cat->budget[month_wrap(first, i)];
      budget[cat->key] += amount;
      if (sub) budget[cat->parent] += amount;
    }
  } else {
    const double amount = cat->budget[0] * count;
    budget[cat->key] += amount;
    if (sub) budget[cat->parent] += amount;
  }
}

void repbudget_spent_add(uint32_t kcat, int type, double amount, std::vector<double> &spent, double &unbudgeted) {
  if (type_skips_amount(type, amount)) return;
  const Category *cat = category_get(kcat);
  if (!cat || kcat >= spent.size()) return;
  if (cat->flags & kBudgetOrForced)
    spent[kcat] += amount;
  else if (category_is_unbudgeted(kcat))
    unbudgeted += amount;
  // The parent gets the amount even if just one of the two carries the flag, so spending in an
  // unflagged subcategory still counts against a budget set on its parent.
  if (cat->flags & CAT_SUB) {
    const Category *parent = category_get(cat->parent);
    if (parent && parent->key < spent.size() && ((cat->flags | parent->flags) & kBudgetOrForced))
      spent[parent->key] += amount;
  }
}

RepBudgetResult repbudget_result_compute(const Filter *flt, const std::vector<Transaction *> &collection,
                                         const RepBudgetOptions &opt) {
  RepBudgetResult res;
  if (!flt || flt->maxdate < flt->mindate) return res;
  // Budgets count in whole months: a range from 15 January to 10 February is set against two full
  // months.
  const int months = repbudget_month_count(flt->mindate, flt->maxdate);
  const int first = month_of(flt->mindate);
  if (opt.mode == REPBUDGET_MODE_TIME)
    compute_time(flt, collection, opt, first, months, res);
  else
    compute_total(flt, collection, opt, first, months, res);
  return res;
}

std::vector<RepBudgetDetailRow> repbudget_detail_rows(const std::vector<Transaction *> &collection, const Filter *flt,
                                                      const RepBudgetOptions &opt, int key) {
  std::vector<RepBudgetDetailRow> out;
  // Key -1 stands for no row and gives an empty list.
  if (key == -1 || !flt) return out;
  for (Transaction *txn : collection) {
    if (filter_txn_match(flt, txn) != 1 || type_skips_txn(opt.type, txn)) continue;
    if (opt.mode == REPBUDGET_MODE_TIME &&
        datatable_txn_interval_index_get(DT_INTVL_MONTH, flt->mindate, txn) != key)
      continue;
    if (is_split(txn)) {
      RepBudgetDetailRow row;
      row.txn = txn;
      for (Split &s : txn->splits)
        if (detail_category_matches(opt, key, s.kcat)) {
          // Points into the transaction's own splits, so the rows must be dropped before those
          // splits are changed.
          row.lines.push_back(&s);
          row.amount += s.amount;
        }
      if (!row.lines.empty()) out.push_back(std::move(row));
    } else if (detail_category_matches(opt, key, txn->category)) {
      out.push_back({txn, txn->amount, {}});
    }
  }
  return out;
}
