// Transaction list view benchmark: fills the all-accounts ledger list with
// every transaction of a wallet and sorts it by date, amount and payee.
//   gui_list FILE [ROUNDS]   FILE made by `wallet_io generate 100000 FILE`
// Run it under a display (xvfb-run). Each figure is the time until the view
// has drawn the result. The list is measured twice: with the focus
// elsewhere, and with the list focused, which makes GTK build its
// accessibility object; GTK then announces every cell of a new model to it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "core/account.h"
#include "core/callouts.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/wallet.h"
#include "core/xml-file.h"
#include "shell/list-operation.h"
#include "bench_env.h"
#include "jv-paths.h"

namespace {

void settle() {
  while (gtk_events_pending()) gtk_main_iteration();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Figures {
  std::vector<double> fill, date, amount, payee;
};

void run(GtkWidget *view, const std::vector<Transaction *> &txns, Figures &f) {
  double t0 = now_s();
  {
    ListTxnViewFill fill(view);
    list_txn_store_reserve(fill.store(), txns.size());
    for (Transaction *t : txns) list_txn_store_append(fill.store(), t, t->amount, nullptr);
  }
  settle();
  f.fill.push_back(now_s() - t0);

  GtkTreeSortable *sortable = GTK_TREE_SORTABLE(list_txn_view_get_store(view));
  auto sort = [&](int id, GtkSortType order, std::vector<double> &out) {
    double s0 = now_s();
    gtk_tree_sortable_set_sort_column_id(sortable, id, order);
    settle();
    out.push_back(now_s() - s0);
  };
  sort(LIST_TXN_COL_AMOUNT, GTK_SORT_ASCENDING, f.amount);
  sort(LIST_TXN_COL_PAYEE, GTK_SORT_ASCENDING, f.payee);
  sort(LIST_TXN_COL_DATE, GTK_SORT_DESCENDING, f.date);
  sort(LIST_TXN_COL_DATE, GTK_SORT_ASCENDING, f.date);
}

void report(const char *what, const Figures &f) {
  std::printf("%-24s fill %.3f s   sort date %.3f s   amount %.3f s   payee %.3f s   (medians)\n", what,
              median(f.fill), median(f.date), median(f.amount), median(f.payee));
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [ROUNDS]\n", argv[0]);
    return 2;
  }
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  // The program's own icons, as the program registers them at start.
  gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), JV_SOURCE_SHARE "/jarvelle/icons");
  WalletEnv env(kBenchToday);
  if (xml_file_load(argv[1]) != XML_LOAD_OK) {
    std::fprintf(stderr, "cannot load %s\n", argv[1]);
    return 1;
  }
  account_txn_queues_sort();
  std::vector<Transaction *> txns;
  for (auto &[key, acc] : GLOBALS->account_table)
    for (auto &t : acc->txn_queue) txns.push_back(t.get());

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window), box);
  GtkWidget *entry = gtk_entry_new();
  gtk_box_pack_start(GTK_BOX(box), entry, FALSE, FALSE, 0);
  GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_box_pack_start(GTK_BOX(box), scrolled, TRUE, TRUE, 0);
  GtkWidget *view = list_txn_view_new(LIST_TXN_TYPE_LEDGER, PREFS->ColumnsOpe);
  list_txn_set_showall(view, 1);
  gtk_container_add(GTK_CONTAINER(scrolled), view);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(entry);
  settle();

  std::printf("%zu transactions\n", txns.size());
  Figures plain, focused;
  for (int i = 0; i < rounds; ++i) run(view, txns, plain);
  report("list not focused:", plain);
  gtk_widget_grab_focus(view);
  settle();
  for (int i = 0; i < rounds; ++i) run(view, txns, focused);
  report("list focused:", focused);

  gtk_widget_destroy(window);
  return 0;
}
