// Statistics report benchmark: the statistics window by category over all
// dates on a wallet named on the command line.
//   gui_report FILE [ROUNDS]   FILE made by `wallet_io generate 100000 FILE`
// Run it under a display (xvfb-run). The process keeps to one core. Figures,
// each the median of the rounds:
//   open     repstat_window_open up to the end of the first map's set-up and
//            computation (both result lists, the charts' data)
//   draw     until the window has drawn itself
//   compute  one Refresh of the open window (repstat_compute)
//   detail   the detail list filled for the largest category
//   time     the switch to time mode drawn (no computation)
//   back     the switch back to total mode drawn and one Refresh there
//   close    the window closed and destroyed
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "core/callouts.h"
#include "core/filter.h"
#include "core/gown.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/wallet.h"
#include "core/xml-file.h"
#include "reports/rep-stats.h"
#include "shell/list-report.h"
#include "widgets/jvtk-switcher.h"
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

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: gui_report FILE [ROUNDS]\n");
    return 2;
  }
  const std::string file = argv[1];
  const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

  const std::string home = bench_gui_start(argc, argv, "jv-gui-report-XXXXXX");
  if (home.empty()) return 1;
  auto globals = std::make_unique<AppGlobals>();
  auto prefs = std::make_unique<Preferences>();
  GLOBALS = globals.get();
  PREFS = prefs.get();
  core_callouts_reset();
  prefs_defaults_set();
  PREFS->DateRangeRep = FLT_RANGE_ALL_DATE;
  PREFS->StatDetail = true;
  PREFS->Sta = WindowGeometry{0, 0, 1260, 860, 0};
  wallet_setup(1);
  const double t_load = now_s();
  if (xml_file_load(file.c_str()) != XML_LOAD_OK) {
    fprintf(stderr, "cannot load %s\n", file.c_str());
    return 1;
  }
  GLOBALS->today = 739000;  // the day wallet_io generates against
  size_t ntxn = 0;
  for (auto &[k, a] : GLOBALS->account_table) ntxn += a->txn_queue.size();
  printf("wallet: %zu transactions, loaded in %.3f s\n", ntxn, now_s() - t_load);

  std::vector<double> open, draw, compute, detail, time, back, close;
  for (int r = 0; r < rounds; ++r) {
    const double t0 = now_s();
    GtkWidget *window = repstat_window_open();
    StatReportWindow *d = repstat_window_get(window);
    while (!d->mapped) gtk_main_iteration();
    const double t1 = now_s();
    wait_drawn(window);
    const double t2 = now_s();
    repstat_compute(window, nullptr);
    const double t3 = now_s();
    const int key = largest_key(d);
    repstat_detail_fill(window, key);
    const double t4 = now_s();
    jvtk_switcher_set_active(JVTK_SWITCHER(d->sw_mode), REPSTAT_MODE_TIME);
    g_signal_emit_by_name(d->sw_mode, "changed");
    wait_drawn(window);
    const double t5 = now_s();
    jvtk_switcher_set_active(JVTK_SWITCHER(d->sw_mode), REPSTAT_MODE_TOTAL);
    g_signal_emit_by_name(d->sw_mode, "changed");
    repstat_compute(window, nullptr);
    wait_drawn(window);
    const double t5b = now_s();
    if (r == 0)
      printf("result: %zu category rows (%d top level), queue %zu transactions, time list %u rows x %u columns, "
             "detail %d rows\n",
             d->result.total_rows.size(), top_rows(d->lv_stat), d->result.queue.size(), d->result.time_nbrows,
             d->result.time_nbcols, top_rows(d->lv_detail));
    gtk_window_close(GTK_WINDOW(window));
    settle();
    if (GTK_IS_WIDGET(window)) gtk_widget_destroy(window);
    settle();
    const double t6 = now_s();
    open.push_back(t1 - t0);
    draw.push_back(t2 - t1);
    compute.push_back(t3 - t2);
    detail.push_back(t4 - t3);
    time.push_back(t5 - t4);
    back.push_back(t5b - t5);
    close.push_back(t6 - t5b);
  }
  printf("median of %d rounds: open %.3f s, draw %.3f s, compute %.3f s, detail %.3f s, time %.3f s, back %.3f s, "
         "close %.3f s\n",
         rounds, median(open), median(draw), median(compute), median(detail), median(time), median(back),
         median(close));
  wallet_cleanup(true);
  prefs_cleanup();
  return 0;
}
