// Main window benchmark: from the start of the program to the main window
// drawn with every home panel filled, for a wallet named as on the command
// line.
//   gui_open FILE [ROUNDS]   FILE made by `wallet_io generate 100000 FILE`
// Run it under a display (xvfb-run). The process keeps to one core. Both
// home charts are set to all dates, so that they sum every transaction of
// the generated wallet (its dates lie years back). Figures, each the median
// of the rounds:
//   load   the wallet alone: data file read, queues sorted, balances
//   window mainwin_new
//   open   the command-line road: the file loaded into the window with every
//          panel computed (mainwin_open_file through app_start_open)
//   draw   until the window has drawn itself
//   total  window + open + draw
//   parse  the data file read and parsed bare (no records made), and the
//          ratio of total to it
// Each of these profiles by name (JV_BENCH_PROFILE=load, window, open, draw,
// total, parse) under valgrind --tool=callgrind --collect-atstart=no;
// and, for the first round, its phases and the time from the start of the
// process, which adds the toolkit's start and the first window's styles and
// icons.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include "core/account.h"
#include "core/filter.h"
#include "core/gown.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/wallet.h"
#include "core/xml-file.h"
#include "shell/app.h"
#include "shell/hub-transaction.h"
#include "shell/mainwindow.h"
#include "bench_gui.h"

int main(int argc, char **argv) {
  const double t_start = now_s();
  if (argc < 2) {
    fprintf(stderr, "usage: gui_open FILE [ROUNDS]\n");
    return 2;
  }
  const std::string file = argv[1];
  const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

  const std::string home = bench_gui_start(argc, argv, "jv-gui-open-XXXXXX");
  if (home.empty()) return 1;
  auto globals = std::make_unique<AppGlobals>();
  auto prefs = std::make_unique<Preferences>();
  GLOBALS = globals.get();
  PREFS = prefs.get();
  app_dirs_setup(false);
  app_config_dir_setup();
  prefs_defaults_set();
  PREFS->BakIsAutomatic = false;
  PREFS->ShowSplash = false;
  PREFS->HubTotViewRange = FLT_RANGE_ALL_DATE;
  PREFS->HubTimViewRange = FLT_RANGE_ALL_DATE;
  wallet_setup(1);
  app_today_refresh();
  gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), app_icons_dir_get().c_str());
  g_set_application_name("Jarvelle");
  GtkApplication *app = gtk_application_new("org.jarvelle.GuiOpenBench", G_APPLICATION_NON_UNIQUE);
  if (!g_application_register(G_APPLICATION(app), nullptr, nullptr)) return 1;
  GLOBALS->application = G_OBJECT(app);

  std::vector<double> load, window_new, open, draw, total, parse;
  double first_frame = 0;
  int status = 0;
  for (int r = 0; r < rounds; ++r) {
    // The road of the program: window, command-line file, first frame.
    double t0 = now_s();
    GtkWidget *window = nullptr;
    double t1 = 0, t2 = 0;
    {
      Profiled p("total");
      {
        Profiled w("window");
        window = mainwin_new();
        gtk_window_resize(GTK_WINDOW(window), 1260, 860);
      }
      t1 = now_s();
      {
        Profiled o("open");
        app_start_open(window, file);
      }
      t2 = now_s();
      Profiled d("draw");
      wait_drawn(window);
    }
    const double t3 = now_s();
    window_new.push_back(t1 - t0);
    open.push_back(t2 - t1);
    draw.push_back(t3 - t2);
    total.push_back(t3 - t0);
    if (r == 0) {
      first_frame = t3 - t_start;
      printf("first round: start to window %.3f s, window %.3f s, open %.3f s, draw %.3f s\n", t0 - t_start, t1 - t0,
             t2 - t1, t3 - t2);
    }

    MainWindow *rec = mainwin_get(window);
    if (r == 0 && rec) {
      size_t ntxn = 0;
      for (auto &[k, a] : GLOBALS->account_table) ntxn += a->txn_queue.size();
      printf("wallet: %zu transactions, %u accounts\n", ntxn, account_count());
      printf("panels: accounts tree %d top rows, scheduled %d rows, total chart %d items, time chart %d rows x %d "
             "months, future %d, remind %d\n",
             top_rows(rec->acc_view), top_rows(rec->sch_list), top_rows(rec->tot_list), rec->tim_rows, rec->tim_cols,
             top_rows(hub_txn_list_get(rec, HUB_TXN_FUTURE)), top_rows(hub_txn_list_get(rec, HUB_TXN_REMIND)));
    }
    gtk_widget_destroy(window);
    settle();
    wallet_cleanup(true);
    wallet_setup(1);

    BareParse bare;
    {
      Profiled p("parse");
      bare = bare_parse(file.c_str());
    }
    parse.push_back(bare.read + bare.parse);

    // The wallet alone.
    t0 = now_s();
    int rc = 0;
    {
      Profiled p("load");
      rc = xml_file_load(file.c_str());
      account_txn_queues_sort();
      account_balances_compute(true);
    }
    load.push_back(now_s() - t0);
    if (rc != XML_LOAD_OK) {
      fprintf(stderr, "cannot load %s (%d)\n", file.c_str(), rc);
      status = 1;
      break;
    }
    wallet_cleanup(true);
    wallet_setup(1);
  }
  if (status == 0) {
    printf("rounds: %d (median)\n", rounds);
    printf("load   %.3f s\n", median(load));
    printf("window %.3f s\n", median(window_new));
    printf("open   %.3f s\n", median(open));
    printf("draw   %.3f s\n", median(draw));
    printf("total  %.3f s\n", median(total));
    printf("parse  %.3f s (read + bare parse); total %.2fx that\n", median(parse), median(total) / median(parse));
    printf("first round from the process start: %.3f s\n", first_frame);
  }

  GLOBALS->application = nullptr;
  g_clear_object(&app);
  wallet_cleanup(true);
  prefs_cleanup();
  app_dirs_cleanup();
  std::string config = jv_build_filename(home, "jarvelle");
  g_remove(jv_build_filename(config, "lastopenedfiles").c_str());
  g_rmdir(config.c_str());
  g_rmdir(home.c_str());
  return status;
}
