/*
 * Turns a filter and the chosen options into plain result rows, without touching a widget.
 * repstat_result_compute settles the end date, fetches one transaction queue reaching to it and
 * runs both mode fills over that queue. Each fill asks the engine for a table, drops rows with
 * nothing to show, puts subcategories under listed parents and appends a total row when more than
 * one row is listed. repstat_detail_rows later walks the stored queue again to find the
 * transactions behind one result key.
 */
#include "reports/rep-stats-compute.h"

#include <glib/gi18n.h>

#include <algorithm>
#include <set>

#include "core/category.h"
#include "core/filter.h"
#include "core/jv-utils.h"
#include "core/records.h"
#include "core/wallet.h"

namespace {

// Acts only in the tag view with the tag criterion on. A transaction may carry several tags, so
// matching the filter by one of them does not make its other tags wanted rows.
bool tag_row_hidden(const Filter *flt, uint32_t view, uint32_t key) {
  return view == DT_GRP_TAG && flt->option[FLT_GRP_TAG] != 0 && !filter_tag_selection_get(flt, key);
}

// Markup label and parent row of a category row; false for a key that names
// no category.
bool category_row_place(uint32_t key, const std::set<int> &listed_tops, RepStatRow &out, bool *top_level) {
  const Category *cat = category_get(key);
  if (!cat) return false;
  if (cat->key != 0) out.markup = cat->label;
  *top_level = cat->parent == 0;
  // A subcategory whose parent was dropped, or has not been listed yet, keeps parent -1 and shows
  // at the top level.
  if (cat->parent != 0 && listed_tops.count(static_cast<int>(cat->parent))) out.parent = static_cast<int>(cat->parent);
  return true;
}

// Position G_MAXINT sorts the row last by position, and key -1 makes repstat_detail_rows return
// nothing for it.
RepStatRow total_row(double expense, double income, const DataRow *row) {
  RepStatRow t;
  t.pos = G_MAXINT;
  t.key = -1;
  t.name = _("Total");
  t.expense = expense;
  t.income = income;
  t.row = row;
  return t;
}

void total_mode_fill(Filter *flt, const RepStatOptions &opt, RepStatResult &res) {
  const uint32_t flags = repstat_balance_applies(opt) ? DT_FLAG_BALANCE : 0;
  std::unique_ptr<DataTable> a = datatable_build(opt.view, opt.interval, flt, res.queue, flags);
  if (!a) return;
  res.total_expense = a->total.expense_total;
  res.total_income = a->total.income_total;
  const bool dated_view = opt.view == DT_GRP_MONTH || opt.view == DT_GRP_YEAR;
  double sum_exp = 0, sum_inc = 0;
  std::set<int> listed_tops;
  for (uint32_t k : a->keylist) {
    const DataRow *r = datatable_row_get_by_key(a.get(), k);
    if (!r) continue;
    // With type Expense, a row with expense 0 and income 50 is dropped; with type Total it stays.
    // Month and year rows stay even when both are zero.
    if (!dated_view) {
      const bool no_exp = r->expense_total == 0, no_inc = r->income_total == 0;
      if ((opt.type == REPSTAT_TYPE_EXPENSE && no_exp) || (opt.type == REPSTAT_TYPE_INCOME && no_inc) ||
          (no_exp && no_inc))
        continue;
    }
    if (tag_row_hidden(flt, opt.view, k)) continue;
    RepStatRow row;
    row.pos = r->pos;
    row.key = static_cast<int>(k);
    row.name = r->label;
    row.expense = r->expense_total;
    row.income = r->income_total;
    bool counts = true;
    if (opt.view == DT_GRP_CATEGORY) {
      bool top = false;
      counts = category_row_place(k, listed_tops, row, &top) && top;
    }
    // In the category view only top-level categories are summed: a parent at -100 with a listed
    // child at -40 adds -100, not -140.
    if (counts) {
      sum_exp += row.expense;
      sum_inc += row.income;
    }
    if (row.parent < 0) listed_tops.insert(row.key);
    res.total_rows.push_back(std::move(row));
  }
  if (res.total_rows.size() > 1) res.total_rows.push_back(total_row(sum_exp, sum_inc, nullptr));
}

void time_mode_fill(Filter *flt, const RepStatOptions &opt, RepStatResult &res) {
  const uint32_t n = datatable_interval_count_get(opt.interval, flt->mindate, flt->maxdate);
  if (n > REPSTAT_MAX_COLUMNS) {
    res.too_many_columns = true;
    return;
  }
  uint32_t flags = opt.forecast ? DT_FLAG_FORECAST : 0;
  if (repstat_balance_applies(opt)) flags |= DT_FLAG_BALANCE;
  // The filter is lent the later end date for the build only. It is put back because the window
  // goes on using the same filter for its labels and detail rows.
  const uint32_t maxdate = flt->maxdate;
  flt->maxdate = res.end_date;
  res.time_table = datatable_build(opt.view, opt.interval, flt, res.queue, flags);
  flt->maxdate = maxdate;
  DataTable *b = res.time_table.get();
  if (!b) return;
  std::set<int> listed_tops;
  int count = 0;
  for (uint32_t k : b->keylist) {
    const DataRow *r = datatable_row_get_by_key(b, k);
    if (!r) continue;
    if (jv_amount_compare(r->expense_total, 0) == 0 && jv_amount_compare(r->income_total, 0) == 0) continue;
    if (tag_row_hidden(flt, opt.view, k)) continue;
    RepStatRow row;
    // Positions run 1, 2, 3 over the listed rows, while total mode keeps the engine's own
    // position.
    row.pos = ++count;
    row.key = static_cast<int>(k);
    row.name = r->label;
    row.expense = r->expense_total;
    row.income = r->income_total;
    // Points into the table owned by the result. Moving the result keeps the pointer valid, as the
    // table itself stays where it is on the heap.
    row.row = r;
    if (opt.view == DT_GRP_CATEGORY) {
      bool top = false;
      category_row_place(k, listed_tops, row, &top);
    }
    if (row.parent < 0) listed_tops.insert(row.key);
    res.time_rows.push_back(std::move(row));
  }
  res.time_nbrows = static_cast<uint32_t>(count);
  res.time_nbcols = b->nbcols;
  if (count > 1) {
    b->total.pos = G_MAXINT;
    res.time_rows.push_back(total_row(b->total.expense_total, b->total.income_total, &b->total));
  }
}

}  // namespace

bool repstat_balance_applies(const RepStatOptions &opt) {
  return opt.balance && (opt.view == DT_GRP_ACCOUNT || opt.view == DT_GRP_ACCGROUP);
}

RepStatResult repstat_result_compute(Filter *flt, const RepStatOptions &opt) {
  RepStatResult res;
  if (flt->maxdate < flt->mindate) {
    res.inverted = true;
    return res;
  }
  // The forecast runs the span on to its end date; it never cuts the range.
  res.end_date = flt->maxdate;
  if (!opt.custom_range && opt.forecast) res.end_date = std::max(res.end_date, filter_forecast_date_get());
  res.queue = wallet_report_txn_queue_get(flt->mindate, res.end_date);
  total_mode_fill(flt, opt, res);
  time_mode_fill(flt, opt, res);
  return res;
}

std::vector<RepStatDetailRow> repstat_detail_rows(const std::vector<Transaction *> &queue, const Filter *flt,
                                                  uint32_t view, uint32_t interval, int key, int column) {
  std::vector<RepStatDetailRow> out;
  // Covers both no selection and the total row.
  if (key < 0) return out;
  const uint32_t k = static_cast<uint32_t>(key);
  const Category *kc = category_get(k);
  const bool own = view == DT_GRP_CATEGORY && kc && kc->parent != 0;
  for (Transaction *x : queue) {
    if (column >= 0 && datatable_txn_interval_index_get(interval, flt->mindate, x) != column) continue;
    if (!filter_txn_match(flt, x)) continue;
    RepStatDetailRow row;
    row.txn = x;
    row.amount = x->amount;
    bool match = false;
    if (view == DT_GRP_CATEGORY) {
      if (x->splits.empty()) {
        match = category_get_main_key(x->category, own) == k;
      } else {
        // Only the matching split lines count: splits of 60 and 40 with just the first in the
        // category show 60.
        double sum = 0;
        for (Split &s : x->splits) {
          if (category_get_main_key(s.kcat, own) != k) continue;
          match = true;
          sum += s.amount;
          row.lines.push_back(&s);
        }
        row.amount = sum;
      }
    } else {
      // In the tag view key 0 stands for transactions without tags.
      if (view == DT_GRP_TAG)
        match = x->tags.empty() ? k == 0 : std::find(x->tags.begin(), x->tags.end(), k) != x->tags.end();
      else
        match = datatable_txn_row_key_get(view, flt->mindate, x) == k;
      for (Split &s : x->splits) row.lines.push_back(&s);
    }
    if (match) out.push_back(std::move(row));
  }
  return out;
}
