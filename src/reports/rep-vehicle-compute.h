// The vehicle cost report's computation, free of widgets: fuel fills and
// other costs of a vehicle category read from the memos ("d=" meter, "v="
// volume of a full fill, "v~" volume of a partial fill), and the rows of
// the fills with the distance since the previous fill, the consumption per
// 100 distance units and the distance per volume unit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/datatable.h"
#include "core/records.h"

// 1 for a vehicle memo ("d=" and one of "v=", "v~"), else 0. With an entry,
// its partial flag, meter and volume are set from the memo ("v=" wins).
int repvehicle_memo_parse(CarCost *entry, const char *memo);

// From the transactions of a range: the categories whose memos carry fills
// (each after its parent), and the cost entries of those categories and
// their subcategories, sorted by meter (stable).
void repvehicle_entries_collect(const std::vector<Transaction *> &txns, std::vector<uint32_t> &categories,
                                CarCostList &entries);

struct RepVehicleRow {
  uint32_t date = 0;
  std::string memo;
  uint32_t meter = 0;
  double volume = 0;
  double price = 0;  // 0 for a fill without volume
  double amount = 0;
  uint32_t distance = 0;
  double consumption = 0;      // volume per 100 distance units
  double dist_per_volume = 0;  // one decimal
  bool partial = false;
};

struct RepVehicleTotals {
  uint32_t distance = 0;
  double volume = 0;
  double fuel = 0;
  double other = 0;
};

// The fills of the category `key` and its subcategories in meter order;
// costs without a fill go to the other cost. Key 0 gives nothing.
std::vector<RepVehicleRow> repvehicle_rows_compute(const CarCostList &entries, uint32_t key, RepVehicleTotals &totals);
