/*
 * Turns transactions into cost entries, and those into fuel rows with totals.
 * repvehicle_entries_collect finds the categories in which some memo carries a fill, gathers the
 * costs booked on them and sorts by meter; repvehicle_rows_compute then walks that list once for
 * one category, so it depends on the order the first step leaves. A meter of 0 marks a cost
 * without a usable fill.
 */
#include "reports/rep-vehicle-compute.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/jv-utils.h"

namespace {

bool set_has(const std::vector<uint32_t> &set, uint32_t key) { return std::find(set.begin(), set.end(), key) != set.end(); }

void set_add(std::vector<uint32_t> &set, uint32_t key) {
  const Category *cat = category_get(key);
  if (!cat) return;
  if (cat->parent != 0 && category_get(cat->parent) && !set_has(set, cat->parent)) set.push_back(cat->parent);
  if (!set_has(set, key)) set.push_back(key);
}

// A parent in the set admits all its subcategories: a fill in category 12 under 10 adds 10 and 12,
// and a cost booked on 13 under 10 then counts as well.
bool in_set(const std::vector<uint32_t> &set, uint32_t key) {
  const Category *cat = category_get(key);
  if (!cat) return false;
  return set_has(set, key) || (cat->parent != 0 && set_has(set, cat->parent));
}

void entry_add(CarCostList &entries, uint32_t kcat, const Transaction *txn, double amount, const std::string &memo) {
  auto entry = datatable_carcost_new();
  entry->category = kcat;
  entry->date = txn->date;
  entry->amount = jv_amount_to_base(amount, txn->kcur);
  if (repvehicle_memo_parse(entry.get(), memo.c_str())) entry->memo = memo;
  entries.push_back(std::move(entry));
}

bool is_split(const Transaction *txn) { return (txn->flags & TXN_SPLIT) && !txn->splits.empty(); }

}  // namespace

// Clears the entry first, so a memo that does not match leaves zeros. From "d=12500 v=40.5" it
// takes meter 12500 and volume 40.5; a meter that is not positive still returns 1 but is stored as
// 0.
int repvehicle_memo_parse(CarCost *entry, const char *memo) {
  if (entry) {
    entry->partial = 0;
    entry->meter = 0;
    entry->volume = 0;
  }
  if (!memo) return 0;
  const char *d = std::strstr(memo, "d=");
  const char *full = std::strstr(memo, "v=");
  const char *part = std::strstr(memo, "v~");
  if (!d || (!full && !part)) return 0;
  if (entry) {
    const long meter = std::atol(d + 2);
    entry->meter = meter > 0 ? static_cast<uint32_t>(meter) : 0;
    if (full) {
      entry->volume = g_strtod(full + 2, nullptr);
    } else {
      entry->volume = g_strtod(part + 2, nullptr);
      entry->partial = 1;
    }
  }
  return 1;
}

void repvehicle_entries_collect(const std::vector<Transaction *> &txns, std::vector<uint32_t> &categories,
                                CarCostList &entries) {
  categories.clear();
  entries.clear();
  // Two passes, because a cost may stand before the first fill that brings its category into the
  // set.
  for (const Transaction *txn : txns) {
    if (is_split(txn)) {
      for (const Split &s : txn->splits)
        if (repvehicle_memo_parse(nullptr, s.memo.c_str())) set_add(categories, s.kcat);
    } else if (repvehicle_memo_parse(nullptr, txn->wording.c_str())) {
      set_add(categories, txn->category);
    }
  }
  for (const Transaction *txn : txns) {
    if (is_split(txn)) {
      for (const Split &s : txn->splits)
        if (in_set(categories, s.kcat)) entry_add(entries, s.kcat, txn, s.amount, s.memo);
    } else if (in_set(categories, txn->category)) {
      entry_add(entries, txn->category, txn, txn->amount, txn->wording);
    }
  }
  // Made in prepending order, then sorted by meter keeping that order.
  std::reverse(entries.begin(), entries.end());
  std::stable_sort(entries.begin(), entries.end(),
                   [](const std::unique_ptr<CarCost> &a, const std::unique_ptr<CarCost> &b) { return a->meter < b->meter; });
}

std::vector<RepVehicleRow> repvehicle_rows_compute(const CarCostList &entries, uint32_t key, RepVehicleTotals &totals) {
  std::vector<RepVehicleRow> rows;
  totals = RepVehicleTotals{};
  // Top-level categories have parent 0, so key 0 would match all of them below.
  if (key == 0) return rows;
  int fills = 0, full_fills = 0;
  uint32_t previous = 0;
  double acc_volume = 0, acc_distance = 0;
  for (const auto &entry : entries) {
    const Category *cat = category_get(entry->category);
    if (!cat || (cat->key != key && cat->parent != key)) continue;
    if (entry->meter == 0) {
      totals.other += entry->amount;
      continue;
    }
    // Meters ascend, so the unsigned difference cannot wrap; the first fill has no predecessor and
    // gets 0.
    const uint32_t distance = fills > 0 ? entry->meter - previous : 0;
    previous = entry->meter;
    fills++;
    RepVehicleRow row;
    if (!entry->partial) {
      if (full_fills > 0) {
        // Partial fills since the last full one are counted in: a full fill at 1000, a partial of
        // 20 at 1200 and a full one of 25 at 1500 give 45 * 100 / 500 = 9, while the row's own
        // distance is 300.
        if (acc_volume != 0 && acc_distance != 0) {
          acc_volume += entry->volume;
          acc_distance += distance;
          row.distance = distance;
          row.consumption = acc_volume * 100 / acc_distance;
        } else {
          row.distance = distance;
          row.consumption = distance != 0 ? entry->volume * 100 / distance : 0;
        }
      }
      // Each full fill starts a new stretch; the first one also drops the partial fills before it.
      acc_volume = acc_distance = 0;
      full_fills++;
    } else {
      acc_volume += entry->volume;
      acc_distance += distance;
      row.distance = distance;
    }
    row.dist_per_volume = row.consumption != 0 ? jv_amount_round(100 / row.consumption, 1) : 0;
    row.date = entry->date;
    row.memo = entry->memo;
    row.meter = entry->meter;
    row.volume = entry->volume;
    row.price = entry->volume != 0 ? std::fabs(entry->amount) / entry->volume : 0;
    row.amount = entry->amount;
    row.partial = entry->partial != 0;
    rows.push_back(std::move(row));
    // A fill without distance, such as the first, is listed but kept out of the totals, so fuel,
    // volume and distance cover the same fills.
    if (distance != 0) {
      totals.fuel += entry->amount;
      totals.volume += entry->volume;
      totals.distance += distance;
    }
  }
  return rows;
}
