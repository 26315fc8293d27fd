// Filter matching over a large wallet and bulk application of pattern rules.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/assign.h"
#include "core/callouts.h"
#include "core/filter.h"
#include "core/prefs.h"
#include "core/records.h"

namespace {

// GLOBALS and PREFS point into this object, so it must stay in place and outlive the calls under
// test. The accounts own the transactions; txns is a flat list of borrowed pointers in creation
// order.
struct BenchWallet {
  AppGlobals globals;
  Preferences prefs;
  std::vector<Transaction *> txns;

  explicit BenchWallet(int count) {
    core_callouts_reset();
    GLOBALS = &globals;
    PREFS = &prefs;
    globals.today = 739000;
    // Keys 1 to 4 match the account numbers 1 + i % 4 given to the transactions below.
    for (uint32_t k = 1; k <= 4; k++) {
      auto a = std::make_unique<Account>();
      a->key = k;
      globals.account_table[k] = std::move(a);
    }
    static const char *const memos[] = {"Weekly groceries at the market", "Fuel station 24h", "Monthly rent",
                                        "Caf\xC3\xA9 au lait", "Cinema tickets", "Insurance premium"};
    txns.reserve((size_t)count);
    for (int i = 0; i < count; i++) {
      auto t = std::make_unique<Transaction>();
      t->account = 1 + (uint32_t)(i % 4);
      // A hundred transactions share a day, so 100,000 of them end at 738999, the day before
      // today.
      t->date = 738000 + (uint32_t)(i / 100);
      t->amount = -1.0 - (i % 500);
      t->category = (uint32_t)(i % 40);
      t->paymode = (uint8_t)(i % 13);
      t->wording = std::string(memos[i % 6]) + " #" + std::to_string(i % 997);
      t->info = "REF" + std::to_string(i);
      // The pointer is noted before the move empties t; the transaction itself stays at its
      // address.
      txns.push_back(t.get());
      globals.account_table[t->account]->txn_queue.push_back(std::move(t));
    }
  }
  ~BenchWallet() {
    GLOBALS = nullptr;
    PREFS = nullptr;
  }
};

void BM_FilterTxnMatchText(benchmark::State &state) {
  BenchWallet w(100000);
  auto flt = filter_new();
  filter_reset(flt.get());
  flt->option[FLT_GRP_TEXT] = FLT_INCLUDE;
  flt->memo_text = "GROCERIES";
  flt->option[FLT_GRP_PAYMODE] = FLT_INCLUDE;
  flt->option[FLT_GRP_AMOUNT] = FLT_INCLUDE;
  // Amounts run from -1 to -500, so this range keeps four fifths of them.
  flt->minamount = -400;
  flt->maxamount = 0;
  for (auto _ : state) {
    int shown = 0;
    for (const Transaction *t : w.txns) shown += filter_txn_match(flt.get(), t);
    benchmark::DoNotOptimize(shown);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)w.txns.size());
}
BENCHMARK(BM_FilterTxnMatchText)->Unit(benchmark::kMillisecond);

void BM_AssignApplyPatternRules(benchmark::State &state) {
  BenchWallet w(50000);
  for (int i = 0; i < 50; i++) {
    auto r = assign_new();
    // The # and the closing $ pin the whole number: rule 1 ends in #7 and does not take #17 or
    // #77. The rules ask for the numbers 0, 7, 14 up to 343, while the memos carry 0 to 996.
    r->name = "^(weekly|monthly|fuel).*#" + std::to_string(i * 7) + "$";
    r->flags = ASGF_REGEX | ASGF_DOCAT | ASGF_OVWCAT;
    // Categories 100 to 149 lie outside the 0 to 39 the wallet starts with.
    r->category = (uint32_t)(100 + i);
    assign_append(r);
  }
  // The wallet is built once, so whatever one pass changes is still there for the next.
  for (auto _ : state) {
    int changed = assign_apply_to_txns(w.txns, 0, false);
    benchmark::DoNotOptimize(changed);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)w.txns.size());
}
BENCHMARK(BM_AssignApplyPatternRules)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
