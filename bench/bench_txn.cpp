// Adding transactions one by one to a large wallet, and the transfer
// candidate search on a large account.
#include <benchmark/benchmark.h>

#include <glib.h>

#include "core/prefs.h"
#include "core/records.h"
#include "core/transaction.h"
#include "core/wallet.h"
#include "core/xfer.h"
#include "support/wallet_env.h"

namespace {

constexpr int kBase = 100000;
constexpr int kAdded = 10000;

// An account "big" with kBase transactions and an empty one, "other". The references are
// shorthands into env, which must therefore be declared before them.
struct BigWallet {
  WalletEnv env;
  AppGlobals &globals = env.globals;
  Preferences &prefs = env.prefs;
  Account *acc = nullptr;
  Account *other = nullptr;
  uint32_t first_day = 0;

  BigWallet() {
    GDate d;
    // A GDate on the stack has to be cleared before it is set.
    g_date_clear(&d, 1);
    g_date_set_dmy(&d, 1, G_DATE_JANUARY, 2000);
    first_day = g_date_get_julian(&d);
    globals.today = first_day + 9000;
    for (uint32_t key : {1u, 2u}) {
      auto a = std::make_unique<Account>();
      a->key = key;
      a->name = key == 1 ? "big" : "other";
      a->curr = globals.curr;
      globals.account_table[key] = std::move(a);
    }
    acc = globals.account_table[1].get();
    other = globals.account_table[2].get();
    // 100,000 transactions over about 25 years, a dozen a day.
    for (int i = 0; i < kBase; i++) {
      auto t = txn_new();
      t->account = 1;
      // Eleven a day in rising date order. The last offset is 99999 / 11 = 9090, so the final 90
      // days lie after today, which is set at 9000.
      t->date = first_day + (uint32_t)(i / 11);
      t->amount = -(double)(i % 500) - 1;
      txn_queue_append(std::move(t));
    }
  }
};

void BM_TxnAdd10kInto100k(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    // Adding makes the wallet grow, so each round starts from a fresh one. Building it and freeing
    // it both happen while the timer is paused.
    auto w = std::make_unique<BigWallet>();
    w->prefs.TxnMemoAcp = true;
    Transaction t;
    t.account = 1;
    t.wording = "groceries";
    state.ResumeTiming();
    // The day offset is i * 7919 modulo 9090: 0, 7919, 6748, 5577 and so on. The two numbers share
    // no factor, so the first 9090 adds fall on different days before the sequence repeats.
    for (int i = 0; i < kAdded; i++) {
      // Spread over the whole range so most inserts land in the middle.
      t.date = w->first_day + (uint32_t)((i * 7919) % (kBase / 11));
      t.amount = -(double)(i % 300);
      benchmark::DoNotOptimize(txn_add(nullptr, false, &t));
    }
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kAdded);
}
BENCHMARK(BM_TxnAdd10kInto100k)->Unit(benchmark::kMillisecond);

void BM_XferCandidates100k(benchmark::State &state) {
  BigWallet w;
  Transaction src;
  // The source is a transfer from the empty account into the big one, which makes the 100,000
  // transactions the ones to search.
  src.account = 2;
  src.dst_account = 1;
  src.flags = TXN_INTXFER;
  src.amount = 42;
  uint32_t i = 0;
  for (auto _ : state) {
    // Steps 37 days a round and wraps at 9090, so the searches move through the whole range and do
    // not repeat one date.
    src.date = w.first_day + (i++ * 37) % (kBase / 11);
    benchmark::DoNotOptimize(txn_xfer_candidates_get(&src, 0));
  }
}
BENCHMARK(BM_XferCandidates100k)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
