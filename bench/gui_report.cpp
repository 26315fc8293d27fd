// Report window benchmark: the report windows opened over all dates on a
// wallet named on the command line.
//   gui_report FILE [ROUNDS] [WINDOW...]   FILE made by `wallet_io generate`
// WINDOW is stats, trend, balance, budget or vehicle (all of them when none
// is named). Run it under a display (xvfb-run). The process keeps to one
// core. Figures, each the median of the rounds:
//   open     the window opened up to the end of its first computation (it
//            computes when it maps)
//   draw     until the window has drawn itself
//   refresh  one Refresh (its toolbar button), up to the end of its
//            computation (the frame after it is not counted)
//   mode     the window's other presentation drawn: the statistics time
//            mode, the trend and balance lists by week, the budget by month
//   close    the window closed and destroyed
// and for the statistics window (by category):
//   table    the computation alone (repstat_result_compute), to compare
//            with open and refresh
//   detail   the detail list filled for the largest category
//   back     the switch back to total mode and one Refresh there, drawn
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "core/callouts.h"
#include "core/datatable.h"
#include "core/filter.h"
#include "core/gown.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/wallet.h"
#include "reports/rep-balance.h"
#include "reports/rep-budget.h"
#include "reports/rep-stats.h"
#include "reports/rep-time.h"
#include "reports/rep-vehicle.h"
#include "shell/list-report.h"
#include "widgets/jvtk-switcher.h"
#include "widgets/ui-widgets.h"
#include "bench_gui.h"

namespace {

// The key of the category row with the largest expense.
int largest_key(StatReportWindow *d) {
  int key = -1;
  double most = 0;
  for (const RepStatRow &r : d->result.total_rows)
    if (r.key >= 0 && r.expense < most) {
      most = r.expense;
      key = r.key;
    }
  return key;
}

void switcher_set(GtkWidget *sw, int mode) {
  jvtk_switcher_set_active(JVTK_SWITCHER(sw), mode);
  g_signal_emit_by_name(sw, "changed");
}

void close_window(GtkWidget *window) {
  gtk_window_close(GTK_WINDOW(window));
  settle();
  if (GTK_IS_WIDGET(window)) gtk_widget_destroy(window);
  settle();
}

// How a window is driven. `mode` is empty for a window with one
// presentation.
struct WindowDrive {
  const char *name;
  std::function<GtkWidget *()> open;
  std::function<bool(GtkWidget *)> mapped;
  std::function<GtkWidget *(GtkWidget *)> refresh_button;
  std::function<void(GtkWidget *)> mode;
};

template <class W>
WindowDrive drive(const char *name, std::function<GtkWidget *()> open, W *(*get)(GtkWidget *),
                  std::function<void(W *)> mode) {
  WindowDrive w;
  w.name = name;
  w.open = std::move(open);
  w.mapped = [get](GtkWidget *window) { return get(window)->mapped != 0; };
  w.refresh_button = [get](GtkWidget *window) { return get(window)->bt_refresh; };
  if (mode) w.mode = [get, mode](GtkWidget *window) { mode(get(window)); };
  return w;
}

void run_window(const WindowDrive &w, int rounds) {
  std::vector<double> open, draw, refresh, mode, close;
  for (int r = 0; r < rounds; ++r) {
    Laps lap;
    GtkWidget *window = nullptr;
    {
      Profiled p("open");
      window = w.open();
      while (!w.mapped(window)) gtk_main_iteration();
    }
    lap.take(open);
    {
      Profiled p("draw");
      wait_drawn(window);
    }
    lap.take(draw);
    {
      Profiled p("refresh");
      g_signal_emit_by_name(w.refresh_button(window), "clicked");
    }
    lap.take(refresh);
    wait_drawn(window);
    lap.skip();
    if (w.mode) {
      Profiled p("mode");
      w.mode(window);
      wait_drawn(window);
    }
    lap.take(mode);
    close_window(window);
    lap.take(close);
  }
  printf("%-8s open %.3f s, draw %.3f s, refresh %.3f s, mode %s, close %.3f s\n", w.name, median(open),
         median(draw), median(refresh), w.mode ? (std::to_string(median(mode)).substr(0, 5) + " s").c_str() : "-",
         median(close));
}

void run_stats(int rounds) {
  std::vector<double> open, draw, table, compute, detail, time, back, close;
  for (int r = 0; r < rounds; ++r) {
    Laps lap;
    GtkWidget *window = nullptr;
    StatReportWindow *d = nullptr;
    {
      Profiled p("open");
      window = repstat_window_open();
      d = repstat_window_get(window);
      while (!d->mapped) gtk_main_iteration();
    }
    lap.take(open);
    {
      Profiled p("draw");
      wait_drawn(window);
    }
    lap.take(draw);
    { RepStatResult res = repstat_result_compute(d->filter.get(), repstat_options_get(d)); }
    lap.take(table);
    {
      Profiled p("refresh");
      g_signal_emit_by_name(d->bt_refresh, "clicked");
    }
    lap.take(compute);
    wait_drawn(window);
    lap.skip();
    repstat_detail_fill(window, largest_key(d));
    lap.take(detail);
    const int detail_rows = d->lv_detail ? top_rows(d->lv_detail) : 0;
    {
      Profiled p("mode");
      switcher_set(d->sw_mode, REPSTAT_MODE_TIME);
      wait_drawn(window);
    }
    lap.take(time);
    switcher_set(d->sw_mode, REPSTAT_MODE_TOTAL);
    g_signal_emit_by_name(d->bt_refresh, "clicked");
    wait_drawn(window);
    lap.take(back);
    if (r == 0)
      printf("stats: %zu category rows (%d top level), queue %zu transactions, time list %u rows x %u columns, "
             "detail %d rows\n",
             d->result.total_rows.size(), top_rows(d->lv_stat), d->result.queue.size(), d->result.time_nbrows,
             d->result.time_nbcols, detail_rows);
    close_window(window);
    lap.take(close);
  }
  printf("stats    open %.3f s, draw %.3f s, refresh %.3f s, mode %.3f s, close %.3f s; table %.4f s, detail %.3f s, "
         "back %.3f s\n",
         median(open), median(draw), median(compute), median(time), median(close), median(table), median(detail),
         median(back));
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: gui_report FILE [ROUNDS] [stats|trend|balance|budget|vehicle]...\n");
    return 2;
  }
  const std::string file = argv[1];
  const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
  std::vector<std::string> names;
  for (int i = 3; i < argc; ++i) names.emplace_back(argv[i]);
  auto wanted = [&](const char *name) {
    return names.empty() || std::find(names.begin(), names.end(), name) != names.end();
  };

  const std::string home = bench_gui_start(argc, argv, "jv-gui-report-XXXXXX");
  if (home.empty()) return 1;
  auto globals = std::make_unique<AppGlobals>();
  auto prefs = std::make_unique<Preferences>();
  GLOBALS = globals.get();
  PREFS = prefs.get();
  core_callouts_reset();
  prefs_defaults_set();
  PREFS->DateRangeRep = FLT_RANGE_ALL_DATE;
  // The statistics detail list shown, unless JV_BENCH_STAT_DETAIL=0 (the
  // default preferences have it hidden).
  PREFS->StatDetail = g_strcmp0(g_getenv("JV_BENCH_STAT_DETAIL"), "0") != 0;
  for (WindowGeometry *g : {&PREFS->Sta, &PREFS->Tme, &PREFS->Ove, &PREFS->Bud, &PREFS->Car})
    *g = WindowGeometry{0, 0, 1260, 860, 0};
  wallet_setup(1);
  const double t_load = now_s();
  // The program's icons on the theme's path, as the application has them.
  if (!bench_gui_wallet_load(file.c_str())) return 1;
  GLOBALS->today = 739000;  // the day wallet_io generates against
  size_t ntxn = 0;
  for (auto &[k, a] : GLOBALS->account_table) ntxn += a->txn_queue.size();
  printf("wallet: %zu transactions, loaded in %.3f s; median of %d rounds:\n", ntxn, now_s() - t_load, rounds);

  if (wanted("stats")) run_stats(rounds);
  const auto week = [](GtkWidget *combo) { ui_combo_set_active_id(combo, DT_INTVL_WEEK); };
  const WindowDrive others[] = {
      drive<TrendReportWindow>("trend", [] { return reptime_window_open(0); }, reptime_window_get,
                               [week](TrendReportWindow *d) { week(d->cy_intvl); }),
      drive<BalanceReportWindow>("balance", [] { return repbalance_window_open(0); }, repbalance_window_get,
                                 [week](BalanceReportWindow *d) { week(d->cy_intvl); }),
      drive<BudgetReportWindow>("budget", repbudget_window_open, repbudget_window_get,
                                [](BudgetReportWindow *d) { switcher_set(d->sw_mode, 1); }),
      drive<VehicleReportWindow>("vehicle", repvehicle_window_open, repvehicle_window_get, nullptr),
  };
  for (const WindowDrive &w : others)
    if (wanted(w.name)) run_window(w, rounds);
  wallet_cleanup(true);
  prefs_cleanup();
  return 0;
}
