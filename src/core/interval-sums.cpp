/*
 * Spreads the transactions that count over the intervals of the filter's date range and adds each
 * amount to that interval's expense or income, by its sign. The mode decides both which
 * transactions count and whether the filter's amount or the whole one is summed.
 */
#include "core/interval-sums.h"

#include "core/account.h"
#include "core/datatable.h"
#include "core/filter.h"
#include "core/jv-utils.h"

namespace {

bool counts(const Filter *flt, const Transaction *txn, IntervalSumsOf of) {
  if (of == IntervalSumsOf::FilterMatch) return filter_txn_match(flt, txn) != 0;
  return filter_acc_selection_get(flt, txn->account) == 1 && txn->date >= flt->mindate &&
         txn->date <= flt->maxdate;
}

}  // namespace

IntervalSums interval_sums_compute(const std::vector<Transaction *> &txns, const Filter *flt, uint32_t interval,
                                   uint32_t kcur, IntervalSumsOf of) {
  const uint32_t n = datatable_interval_count_get(interval, flt->mindate, flt->maxdate);
  IntervalSums out;
  out.expense.assign(n, 0.0);
  out.income.assign(n, 0.0);
  for (const Transaction *txn : txns) {
    if (!counts(flt, txn, of)) continue;
    const int i = datatable_txn_interval_index_get(interval, flt->mindate, txn);
    // An index outside the n slots is skipped, which keeps the addition below inside both vectors.
    if (i < 0 || static_cast<uint32_t>(i) >= n) continue;
    const double raw = of == IntervalSumsOf::FilterMatch ? datatable_txn_amount_get(flt, txn) : txn->amount;
    const Account *acc = account_get(txn->account);
    // Converted before the sign test; zero goes to income.
    const double amount = acc && acc->curr != kcur ? jv_amount_to_base(raw, acc->curr) : raw;
    (amount < 0 ? out.expense : out.income)[static_cast<size_t>(i)] += amount;
  }
  return out;
}
