// Report tables over the 100,000-transaction wallet of `wallet_io generate`.
//   bench_report [benchmark options] [WALLET.xjv]
// Without a file the wallet is generated first with the wallet_io program
// beside this one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <glib.h>
#include <glib/gstdio.h>

#include "core/datatable.h"
#include "core/filter.h"
#include "core/gown.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/wallet.h"
#include "core/xml-file.h"
#include "support/wallet_env.h"

namespace {

constexpr uint32_t TODAY = 739000;  // the day wallet_io generates against

// Loads the file into the wallet that env makes current. A failed load is only noted in ok, which
// main checks before it registers anything.
struct LoadedWallet {
  WalletEnv env;
  bool ok = false;
  explicit LoadedWallet(const std::string &path) {
    ok = xml_file_load(path.c_str()) == XML_LOAD_OK;
    // Set after the load, so the reports run against this day whatever the load left there.
    env.globals.today = TODAY;
  }
};

// A reset filter widened to all dates. The preset also has to fill mindate and maxdate, as
// run_table and BM_ReportQueue fetch their transactions by these two.
std::unique_ptr<Filter> all_dates() {
  auto f = filter_new();
  filter_reset(f.get());
  filter_preset_daterange_set(f.get(), FLT_RANGE_ALL_DATE, 0);
  return f;
}

// Bytes held by the sums of a table: rows and columns, not keys.
double table_kib(const DataTable &dt) {
  // Counts capacity and not size, so memory reserved but unused is included. The 8 and 4 are the
  // bytes taken per key and per list entry.
  size_t bytes = dt.keyindex.keys.capacity() * 8 + dt.keylist.capacity() * 4;
  for (const DataRow &r : dt.rows) bytes += (r.expense.capacity() + r.income.capacity()) * sizeof(double);
  return (double)bytes / 1024.0;
}

// Shared body of the table benchmarks. The transactions are fetched once, before the timed loop,
// so the figures cover datatable_build alone; BM_ReportQueue times the fetch. The filter's dates
// have to be final before this is called.
void run_table(benchmark::State &state, uint32_t grouping, uint32_t interval, uint32_t flags, const Filter *flt) {
  const std::vector<Transaction *> txns = wallet_report_txn_queue_get(flt->mindate, flt->maxdate);
  std::unique_ptr<DataTable> last;
  for (auto _ : state) {
    auto dt = datatable_build(grouping, interval, flt, txns, flags);
    benchmark::DoNotOptimize(dt->total.expense_total);
    // Keeps the newest table for the counters below. From the second round on this also frees the
    // previous table, so that cost is part of the measured time.
    last = std::move(dt);
  }
  state.counters["transactions"] = (double)txns.size();
  state.counters["rows"] = last ? last->nbrows : 0;
  state.counters["cols"] = last ? last->nbcols : 0;
  state.counters["table_KiB"] = last ? table_kib(*last) : 0;
}

void BM_ReportQueue(benchmark::State &state) {
  auto f = all_dates();
  for (auto _ : state) benchmark::DoNotOptimize(wallet_report_txn_queue_get(f->mindate, f->maxdate).size());
}

void BM_ByCategory(benchmark::State &state) {
  // The interval is the Arg given in register_all.
  auto f = all_dates();
  run_table(state, DT_GRP_CATEGORY, (uint32_t)state.range(0), 0, f.get());
}

void BM_ByPayee(benchmark::State &state) {
  auto f = all_dates();
  run_table(state, DT_GRP_PAYEE, (uint32_t)state.range(0), 0, f.get());
}

void BM_ByMonth(benchmark::State &state) {
  auto f = all_dates();
  run_table(state, DT_GRP_MONTH, DT_INTVL_NONE, 0, f.get());
}

void BM_BalanceByMonth(benchmark::State &state) {
  auto f = all_dates();
  // Balances need the transactions of both signs, so the type condition is switched off on top of
  // the full date range.
  f->option[FLT_GRP_TYPE] = FLT_OFF;
  run_table(state, DT_GRP_ACCOUNT, DT_INTVL_MONTH, DT_FLAG_BALANCE, f.get());
}

void BM_ForecastYear(benchmark::State &state) {
  auto f = filter_new();
  filter_reset(f.get());
  // The range is marked as custom because the two dates are set by hand: today and the 365 days
  // after it.
  f->range = FLT_RANGE_CUSTOM;
  f->mindate = TODAY;
  f->maxdate = TODAY + 365;
  run_table(state, DT_GRP_CATEGORY, DT_INTVL_MONTH, DT_FLAG_FORECAST, f.get());
}

// Registered by a call from main and not by the BENCHMARK macro, so this happens once the wallet
// is loaded. The library appends an Arg's number to the benchmark's name.
void register_all() {
  auto ms = benchmark::kMillisecond;
  benchmark::RegisterBenchmark("ReportQueue/all_dates", BM_ReportQueue)->Unit(ms);
  benchmark::RegisterBenchmark("ByCategory/no_interval", BM_ByCategory)->Arg(DT_INTVL_NONE)->Unit(ms);
  benchmark::RegisterBenchmark("ByCategory/month", BM_ByCategory)->Arg(DT_INTVL_MONTH)->Unit(ms);
  benchmark::RegisterBenchmark("ByPayee/no_interval", BM_ByPayee)->Arg(DT_INTVL_NONE)->Unit(ms);
  benchmark::RegisterBenchmark("ByPayee/month", BM_ByPayee)->Arg(DT_INTVL_MONTH)->Unit(ms);
  benchmark::RegisterBenchmark("ByMonth/no_interval", BM_ByMonth)->Unit(ms);
  benchmark::RegisterBenchmark("BalanceByAccount/month", BM_BalanceByMonth)->Unit(ms);
  benchmark::RegisterBenchmark("ForecastYear/category_month", BM_ForecastYear)->Unit(ms);
}

// The wallet_io program beside this one writes a fresh wallet.
std::string generated_wallet(const char *argv0, std::string &tmpdir) {
  // The link gives the real path of the running program, so wallet_io is found beside it even when
  // this one was started through PATH or a symbolic link. argv0 is the fallback when the link
  // cannot be read.
  std::string exe = take_string(g_file_read_link("/proc/self/exe", nullptr));
  if (exe.empty()) exe = argv0;
  const std::string io = jv_build_filename(take_string(g_path_get_dirname(exe.c_str())), "wallet_io");
  // Handed back through the parameter so that main can remove the folder after loading.
  tmpdir = take_string(g_dir_make_tmp("jv-bench-XXXXXX", nullptr));
  if (tmpdir.empty()) return {};
  const std::string path = jv_build_filename(tmpdir, "wallet.xjv");
  const gchar *cmd[] = {io.c_str(), "generate", "100000", path.c_str(), nullptr};
  gint status = 0;
  g_autoptr(GError) error = nullptr;
  // Two ways to fail: the program cannot be started, which sets error, or it ends with a bad
  // status, which leaves error null and prints "it failed".
  if (!g_spawn_sync(nullptr, const_cast<gchar **>(cmd), nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, nullptr,
                    &status, &error) ||
      !g_spawn_check_wait_status(status, nullptr)) {
    fprintf(stderr, "cannot run %s: %s\n", io.c_str(), error ? error->message : "it failed");
    return {};
  }
  return path;
}

}  // namespace

int main(int argc, char **argv) {
  // Takes the benchmark options out of argv, so that argv[1] below can only be the wallet or
  // something the library does not know.
  benchmark::Initialize(&argc, argv);
  std::string tmpdir;
  const std::string path = argc > 1 ? argv[1] : generated_wallet(argv[0], tmpdir);
  if (path.empty()) return 1;
  // Lives until main returns, because the benchmarks reach the wallet through the globals.
  LoadedWallet w(path);
  // tmpdir is set only for a generated wallet, so a file named by the user is never deleted. The
  // data is in memory by now, and removing it before the check on ok covers a failed load too.
  if (!tmpdir.empty()) {
    g_remove(path.c_str());
    g_rmdir(tmpdir.c_str());
  }
  if (!w.ok) {
    fprintf(stderr, "cannot load %s\n", path.c_str());
    return 1;
  }
  register_all();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
