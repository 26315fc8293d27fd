// The expense and income of report transactions summed per interval of a
// filter's date range, as the trend and balance reports list them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/records.h"

// Which transactions count, and for what amount.
enum class IntervalSumsOf {
  // Those that pass the filter, for the amount the filter counts
  // (datatable_txn_amount_get: split lines under a category criterion).
  FilterMatch,
  // Those of an account ticked in the filter's account selection, dated in
  // the filter's range, for their whole amount.
  TickedAccounts,
};

struct IntervalSums {
  // One value per interval, from the interval of the range's first day;
  // expense holds the negative amounts, income the others.
  std::vector<double> expense, income;
};

// The sums of `txns` (borrowed) per interval (DT_INTVL_*) from flt->mindate
// to flt->maxdate, as many intervals as datatable_interval_count_get gives.
// Amounts are in `kcur`: those of an account in another currency are
// converted to the base currency, so kcur is the base currency or the one
// currency of every account that counts.
IntervalSums interval_sums_compute(const std::vector<Transaction *> &txns, const Filter *flt, uint32_t interval,
                                   uint32_t kcur, IntervalSumsOf of);
