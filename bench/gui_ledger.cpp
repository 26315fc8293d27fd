// Ledger window benchmark: the all-accounts ledger opened on a wallet, a
// text search typed into it, the quick type filter changed, and the list
// sorted by amount.
//   gui_ledger FILE [ROUNDS]   FILE made by `wallet_io generate 100000 FILE`
// Run it under a display (xvfb-run). The process keeps to one core. Each
// figure is the median of the rounds, measured until the window has drawn
// the result, first as the ledger opens (its list focused, so GTK keeps an
// accessibility object for it and tells it of every cell of each new
// model), then with a list that never takes the focus:
//   open     ledger_window_new (the window built and shown, empty)
//   fill     ledger_window_init: every transaction collected, listed, sorted
//   key      one keystroke of the search text "Memo 12" (the mean of its
//            keystrokes from the second character on, where the search runs)
//   clear    the search emptied again
//   quick    the type combo set to Expense, then back to Any Type (mean)
//   sort     the list sorted by amount
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "core/account.h"
#include "core/gown.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/wallet.h"
#include "core/xml-file.h"
#include "bench_env.h"
#include "bench_gui.h"
#include "shell/app.h"
#include "shell/ledger.h"
#include "shell/list-operation.h"
#include "widgets/ui-widgets.h"

namespace {

int rows(const LedgerWindow *l) {
  return gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(l->list)), nullptr);
}

// Types the text into the search entry as the entry reports it: one
// "search-changed" per keystroke, without the entry's typing delay.
void search_set(LedgerWindow *l, const char *text) {
  gtk_entry_set_text(GTK_ENTRY(l->en_search), text);
  g_signal_emit_by_name(l->en_search, "search-changed");
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gui_ledger FILE [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  const std::string home = bench_gui_start(argc, argv, "jv-gui-ledger-XXXXXX");
  if (home.empty()) return 1;
  Env env;
  app_dirs_setup(false);
  gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), app_icons_dir_get().c_str());
  if (xml_file_load(argv[1]) != XML_LOAD_OK) {
    std::fprintf(stderr, "cannot load %s\n", argv[1]);
    return 1;
  }
  app_today_refresh();
  account_txn_queues_sort();
  account_balances_compute(false);
  PREFS->Acc = {0, 0, 1260, 860, 0};

  const std::string text = "Memo 12";
  auto measure = [&](bool focusable) {
    std::vector<double> open, fill, key, clear, quick, sort;
    int filled = 0, found = 0, expenses = 0;
    for (int r = 0; r < rounds; ++r) {
      double t0 = now_s();
      GtkWidget *window = ledger_window_new(nullptr);
      wait_drawn(window);
      LedgerWindow *l = ledger_get(window);
      // A list that never takes the focus never gets an accessibility
      // object, which GTK tells of every cell of each new model.
      gtk_widget_set_can_focus(l->list, focusable);
      double t1 = now_s();
      ledger_window_init(window);
      wait_drawn(window);
      double t2 = now_s();
      open.push_back(t1 - t0);
      fill.push_back(t2 - t1);
      filled = rows(l);

      double typed = 0;
      int keys = 0;
      for (size_t n = 2; n <= text.size(); ++n) {
        const double k0 = now_s();
        search_set(l, text.substr(0, n).c_str());
        wait_drawn(window);
        typed += now_s() - k0;
        keys++;
      }
      key.push_back(typed / keys);
      found = rows(l);
      double c0 = now_s();
      search_set(l, "");
      wait_drawn(window);
      clear.push_back(now_s() - c0);

      double q0 = now_s();
      ui_combo_set_active_id(l->cy_type, 2);
      wait_drawn(window);
      expenses = rows(l);
      ui_combo_set_active_id(l->cy_type, 0);
      wait_drawn(window);
      quick.push_back((now_s() - q0) / 2);

      double s0 = now_s();
      gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(list_txn_view_get_store(l->list)), LIST_TXN_COL_AMOUNT,
                                           GTK_SORT_ASCENDING);
      wait_drawn(window);
      sort.push_back(now_s() - s0);
      if (r == 0) {
        GtkTreeModel *m = gtk_tree_view_get_model(GTK_TREE_VIEW(l->list));
        GtkTreeIter first, last;
        const int n = gtk_tree_model_iter_n_children(m, nullptr);
        if (n > 0 && gtk_tree_model_get_iter_first(m, &first) &&
            gtk_tree_model_iter_nth_child(m, &last, nullptr, n - 1))
          std::printf("  sorted by amount: %.2f to %.2f\n", list_txn_model_get_txn(m, &first)->amount,
                      list_txn_model_get_txn(m, &last)->amount);
      }
      gtk_widget_destroy(window);
      settle();
    }
    std::printf("%s: %d rows; search \"%s\" %d rows; expenses %d rows\n",
                focusable ? "list focused (as opened)" : "list never focused", filled, text.c_str(), found,
                expenses);
    std::printf("  open %.3f s   fill %.3f s   key %.3f s   clear %.3f s   quick %.3f s   sort amount %.3f s   "
                "(medians)\n",
                median(open), median(fill), median(key), median(clear), median(quick), median(sort));
  };
  measure(true);
  measure(false);
  return 0;
}
