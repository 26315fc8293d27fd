// What the display benchmarks share besides bench_env.h: the start on one
// core with a configuration folder of their own, a wallet loaded as the
// program opens it, medians and laps, running the main loop dry, waiting for
// a window's next frame and counting a list's rows.
#pragma once

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "bench_env.h"
#include "core/account.h"
#include "core/gown.h"
#include "core/xml-file.h"
#include "shell/app.h"

// Keeps the process to one core, points XDG_CONFIG_HOME at a new folder
// made from the pattern (the benchmark leaves the user's alone) and opens
// the display. Gives the folder, "" when there is no display.
inline std::string bench_gui_start(int &argc, char **&argv, const char *pattern) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(std::max(0, sched_getcpu()), &one);
  sched_setaffinity(0, sizeof one, &one);
  const std::string home = take_string(g_dir_make_tmp(pattern, nullptr));
  g_setenv("XDG_CONFIG_HOME", home.c_str(), TRUE);
  g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
  if (!gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "no display (run it under xvfb-run)\n");
    return "";
  }
  return home;
}

// The program's folders and icons, then the wallet read, its queues sorted
// and its balances computed; false when the file cannot be loaded.
inline bool bench_gui_wallet_load(const char *path) {
  app_dirs_setup(false);
  gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), app_icons_dir_get().c_str());
  if (xml_file_load(path) != XML_LOAD_OK) {
    fprintf(stderr, "cannot load %s\n", path);
    return false;
  }
  app_today_refresh();
  account_txn_queues_sort();
  account_balances_compute(false);
  return true;
}

inline int top_rows(GtkWidget *view) {
  return gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(view)), nullptr);
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The steps of a round, timed one after the other: each take() gives the
// time since the last one (or the start) to its figure.
class Laps {
 public:
  Laps() : last_(now_s()) {}
  void take(std::vector<double> &figure) {
    const double t = now_s();
    figure.push_back(t - last_);
    last_ = t;
  }
  // The time since the last take() is left out of every figure.
  void skip() { last_ = now_s(); }

 private:
  double last_;
};

inline void settle() {
  while (gtk_events_pending()) gtk_main_iteration();
}

// Runs the loop until the window has drawn a frame. Only what the program
// invalidated is painted, as on screen; the one pixel asked for here makes
// sure a frame comes even when nothing changed.
inline void wait_frame(GtkWidget *window) {
  bool drawn = false;
  const gulong id = g_signal_connect_after(window, "draw", G_CALLBACK(+[](GtkWidget *, cairo_t *, gpointer d) -> gboolean {
                                             *static_cast<bool *>(d) = true;
                                             return FALSE;
                                           }), &drawn);
  gtk_widget_queue_draw_area(window, 0, 0, 1, 1);
  while (!drawn) gtk_main_iteration();
  g_signal_handler_disconnect(window, id);
}

// Runs the loop until the window has drawn a frame and nothing is pending.
inline void wait_drawn(GtkWidget *window) {
  wait_frame(window);
  settle();
}
