// Recomputing all balances of a wallet of 100,000 transactions.
#include <benchmark/benchmark.h>

#include "core/account.h"
#include "core/records.h"
#include "support/wallet_env.h"

namespace {

// Ten accounts of 10,000 transactions each, built through GLOBALS, which env has to set up before
// the constructor body runs.
struct BigWallet {
  WalletEnv env{740000};
  BigWallet() {
    for (int a = 0; a < 10; ++a) {
      auto acc = account_new();
      acc->name = "Account " + std::to_string(a);
      acc->minimum = -1000;
      Account *stored = account_append(acc);
      for (int i = 0; i < 10000; ++i) {
        auto txn = std::make_unique<Transaction>();
        txn->account = stored->key;
        // One transaction a day from 735000 to 744999, so with the wallet's day at 740000 about
        // half of them lie ahead of it and the future balance differs from today's.
        txn->date = 735000 + static_cast<uint32_t>(i);
        txn->amount = (i % 7 == 0) ? 1500.25 : -12.5 - (i % 13);
        txn->st = static_cast<uint16_t>(i % 4);
        if (i % 97 == 0) txn->flags |= TXN_PENDING;
        if (i % 101 == 0) txn->flags |= TXN_REMIND;
        stored->txn_queue.push_back(std::move(txn));
      }
    }
  }
};

void BM_BalancesCompute(benchmark::State &state) {
  BigWallet w;
  for (auto _ : state) {
    account_balances_compute(false);
    benchmark::DoNotOptimize(GLOBALS->account_table.begin()->second->bal_future);
  }
  // Has to stay equal to the 10 x 10,000 transactions that BigWallet creates.
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_BalancesCompute)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
