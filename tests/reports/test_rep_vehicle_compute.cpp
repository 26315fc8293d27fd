// The vehicle cost computation without a window: memo parsing, the
// categories and entries a range gives, and the fills with their distances,
// consumptions and the cost totals against figures worked out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "core/wallet.h"
#include "reports/rep-vehicle-compute.h"
#include "repvehicle_test_util.h"

namespace {

// A memo is a fill only when it has both a d= and a volume, in either order. "v=" is a full tank
// and "v~" a partial one, and "v=" wins when both are there. A d= without a number still counts,
// with meter 0, while "v=3 oil" and "d=100 only" each lack one half.
TEST(RepVehicleMemo, ParseTable) {
  struct Case {
    const char *memo;
    int result;
    uint32_t meter;
    double volume;
    int partial;
  } cases[] = {
      {"d=10000 v=40", 1, 10000, 40, 0},
      {"fill d=10200 v~15", 1, 10200, 15, 1},
      {"v=20.5 d=10500", 1, 10500, 20.5, 0},
      {"d=11000 v=30 v~5", 1, 11000, 30, 0},
      {"d=abc v=2.5", 1, 0, 2.5, 0},
      {"v=3 oil", 0, 0, 0, 0},
      {"d=100 only", 0, 0, 0, 0},
      {"", 0, 0, 0, 0},
      {nullptr, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    // Streaming a null memo into the trace is avoided by naming it.
    SCOPED_TRACE(c.memo ? c.memo : "(none)");
    CarCost entry;
    // The fields start with values that no case expects, so a parse that leaves one untouched is
    // noticed. A memo that is no fill has to reset them to 0 as well.
    entry.meter = 7;
    entry.volume = 7;
    entry.partial = 1;
    EXPECT_EQ(repvehicle_memo_parse(&entry, c.memo), c.result);
    // Without an entry to fill in, the call only tells whether the memo is a fill.
    EXPECT_EQ(repvehicle_memo_parse(nullptr, c.memo), c.result);
    EXPECT_EQ(entry.meter, c.meter);
    EXPECT_DOUBLE_EQ(entry.volume, c.volume);
    EXPECT_EQ(entry.partial, c.partial);
  }
}

// SetUp builds the wallet and collects the first quarter of 2024 once. The tests then compute rows
// from the shared entries, or collect again after changing the wallet or the range.
class RepVehicleComputeTest : public WalletTest {
 protected:
  VehicleWallet w;
  std::vector<uint32_t> set;
  CarCostList entries;
  void SetUp() override {
    w.build(env_->globals);
    collect(J(2024, 1, 1), J(2024, 3, 31));
  }
  // Collecting again replaces the category set and the entries and does not add to them, so a
  // second call gives no duplicates.
  void collect(uint32_t min, uint32_t max) { repvehicle_entries_collect(wallet_report_txn_queue_get(min, max), set, entries); }
};

TEST_F(RepVehicleComputeTest, CategoriesAndEntries) {
  // Each category after its parent; Food's snack line carries no fill.
  EXPECT_EQ(set, (std::vector<uint32_t>{1, 2, 5}));
  // Every cost of Car and its subcategories and of Bike, by meter.
  ASSERT_EQ(entries.size(), 8u);
  std::vector<uint32_t> meters;
  for (const auto &e : entries) meters.push_back(e->meter);
  // Costs without a meter reading carry 0 and so sort first. 300 is the Bike fill and the other
  // five belong to the car.
  EXPECT_EQ(meters, (std::vector<uint32_t>{0, 0, 300, 10000, 10200, 10500, 10800, 11000}));
  EXPECT_EQ(entries[3]->memo, "d=10000 v=40");
  EXPECT_EQ(entries[6]->category, 2u);
  EXPECT_DOUBLE_EQ(entries[6]->amount, -45);
}

TEST_F(RepVehicleComputeTest, FillsOfTheVehicleCategory) {
  RepVehicleTotals t;
  // Category 1 takes in its subcategories: the fill at 10800 is booked on category 2 and still
  // belongs here.
  const std::vector<RepVehicleRow> rows = repvehicle_rows_compute(entries, 1, t);
  struct Want {
    uint32_t meter;
    double volume, price, amount;
    uint32_t distance;
    double consumption, dpv;
    bool partial;
  } want[] = {
      {10000, 40, 1.5, -60, 0, 0, 0, false},        // first fill: no distance
      {10200, 15, 2.0, -30, 200, 0, 0, true},       // partial: distance, no consumption
      {10500, 20, 2.5, -50, 300, 7.0, 14.3, false},  // (15 + 20) * 100 / (200 + 300)
      {10800, 21, 45.0 / 21, -45, 300, 7.0, 14.3, false},
      {11000, 30, 2.2, -66, 200, 15.0, 6.7, false},
  };
  // Must stop the test on a mismatch, as the loop uses the same index for both lists.
  ASSERT_EQ(rows.size(), std::size(want));
  for (size_t n = 0; n < rows.size(); ++n) {
    SCOPED_TRACE(want[n].meter);
    EXPECT_EQ(rows[n].meter, want[n].meter);
    EXPECT_DOUBLE_EQ(rows[n].volume, want[n].volume);
    EXPECT_NEAR(rows[n].price, want[n].price, 1e-9);
    EXPECT_DOUBLE_EQ(rows[n].amount, want[n].amount);
    EXPECT_EQ(rows[n].distance, want[n].distance);
    EXPECT_NEAR(rows[n].consumption, want[n].consumption, 1e-9);
    // The distance per volume is rounded to one decimal: 500 / 35 = 14.29 becomes 14.3, and 200 /
    // 30 = 6.67 becomes 6.7.
    EXPECT_NEAR(rows[n].dist_per_volume, want[n].dpv, 1e-9);
    EXPECT_EQ(rows[n].partial, want[n].partial);
  }
  // The first fill stays out of the totals; the oil and the repair are other costs.
  EXPECT_EQ(t.distance, 1000u);
  // 15 + 20 + 21 + 30 = 86. The 40 of the first fill is left out, since the distance it was used
  // for is unknown.
  EXPECT_DOUBLE_EQ(t.volume, 86);
  // 30 + 50 + 45 + 66 = 191, again without the 60 of the first fill.
  EXPECT_DOUBLE_EQ(t.fuel, -191);
  EXPECT_DOUBLE_EQ(t.other, -215);
}

TEST_F(RepVehicleComputeTest, OtherCategoriesAndNone) {
  RepVehicleTotals t;
  // A single fill has no earlier one to measure from, so the distance and the fuel total stay 0.
  const auto bike = repvehicle_rows_compute(entries, 5, t);
  ASSERT_EQ(bike.size(), 1u);
  EXPECT_EQ(bike[0].meter, 300u);
  EXPECT_EQ(t.distance, 0u);
  EXPECT_DOUBLE_EQ(t.fuel, 0);

  // A subcategory alone: its own fills, no other cost.
  const auto fuel = repvehicle_rows_compute(entries, 2, t);
  // The same five fills as for the parent; the other costs are not booked on this category.
  EXPECT_EQ(fuel.size(), 5u);
  EXPECT_DOUBLE_EQ(t.other, 0);

  EXPECT_TRUE(repvehicle_rows_compute(entries, 0, t).empty());
  // The totals object is reused on purpose: each call has to start from zero, even when it finds
  // no category.
  EXPECT_EQ(t.distance, 0u);
  EXPECT_TRUE(repvehicle_rows_compute(entries, 4, t).empty());
}

TEST_F(RepVehicleComputeTest, FillWithoutVolumeHasNoPrice) {
  // The meter moves on by 100, but with a volume of 0 neither price nor consumption can be worked
  // out, so both have to be 0 and not the result of a division by zero.
  w.add(J(2024, 3, 12), -10, 2, "d=11100 v=0");
  collect(J(2024, 1, 1), J(2024, 3, 31));
  RepVehicleTotals t;
  const auto rows = repvehicle_rows_compute(entries, 1, t);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows.back().price, 0);
  EXPECT_EQ(rows.back().consumption, 0);
  EXPECT_EQ(rows.back().distance, 100u);
}

TEST_F(RepVehicleComputeTest, RangeStartsAtTheFirstFillInIt) {
  // The fills of January are out of range, so 10500 becomes the first fill and gets no distance,
  // although the wallet holds earlier readings.
  collect(J(2024, 2, 1), J(2024, 3, 31));
  RepVehicleTotals t;
  const auto rows = repvehicle_rows_compute(entries, 1, t);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].meter, 10500u);
  EXPECT_EQ(rows[0].distance, 0u);
  // 21 * 100 / 300 = 7.0, independent of the January fills.
  EXPECT_NEAR(rows[1].consumption, 7.0, 1e-9);
  // 300 + 200, the distances of the two fills after the first.
  EXPECT_EQ(t.distance, 500u);
  // 15 less than over the whole quarter: that part of the other costs falls in January.
  EXPECT_DOUBLE_EQ(t.other, -200);
}

}  // namespace
