// What GTK itself costs for the ledger's refills: a bare tree view, with no
// code of this program in it, refilled and drawn as gui_ledger refills the
// ledger's list.
//   gui_floor [ROWS [ROUNDS]]   ROWS 100000 unless given
// Run it under a display (xvfb-run). The process keeps to one core. The view
// is what the ledger's list asks of GTK: fixed-height mode, thirteen columns
// of fixed sizing with a text cell each (set by a cell data function, as the
// ledger's are), in a scrolled window of a 1260 x 860 window, over GTK's own
// list store. Each refill takes the model away and sets the new one, as the
// ledger does, and is timed until its frame is drawn and nothing is pending.
// Figures, medians of the rounds, once with a list that never takes the
// focus and once with it focused (GTK then keeps an accessibility object for
// it, told of every cell of each model set):
//   narrow   ROWS rows to 2 % of them (a search keystroke that narrows)
//   emptied  2 % back to ROWS (the search emptied again)
//   quick    ROWS to 70 % and back (the quick type filter), the mean of both
//   redraw   the view drawn again with its rows unchanged
// Each refill is also split into taking the old model away, setting the new
// one, and the frame.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include "bench_gui.h"

namespace {

constexpr std::array<const char *, 13> kTexts = {
    "",  "",         "12/28/2026", "Check 1234", "Payee 17",  "Memo 12 of a transaction", "R",
    "-123.45", "",   "",           "Groceries", "tag1 tag2", "12,345.67"};
constexpr std::array<int, 13> kWidths = {40, 24, 90, 110, 140, 220, 30, 90, 90, 90, 140, 100, 90};

void cell_text(GtkTreeViewColumn *, GtkCellRenderer *cell, GtkTreeModel *, GtkTreeIter *, gpointer text) {
  g_object_set(cell, "text", static_cast<const char *>(text), nullptr);
}

GtkListStore *store_of(int rows) {
  GtkListStore *store = gtk_list_store_new(1, G_TYPE_POINTER);
  GtkTreeIter iter;
  for (int i = 0; i < rows; ++i) gtk_list_store_insert_with_values(store, &iter, -1, 0, nullptr, -1);
  return store;
}

struct Steps {
  std::vector<double> away, set, frame;
};

// The model taken away, the new one set, the frame: the whole time.
double refill(GtkWidget *window, GtkWidget *view, GtkListStore *to, Steps &split) {
  const double t0 = now_s();
  gtk_tree_view_set_model(GTK_TREE_VIEW(view), nullptr);
  const double t1 = now_s();
  gtk_tree_view_set_model(GTK_TREE_VIEW(view), GTK_TREE_MODEL(to));
  const double t2 = now_s();
  wait_drawn(window);
  const double t3 = now_s();
  split.away.push_back(t1 - t0);
  split.set.push_back(t2 - t1);
  split.frame.push_back(t3 - t2);
  return t3 - t0;
}

void print_split(const char *name, const Steps &s) {
  std::printf("    %-8s model away %.3f s, set %.3f s, frame %.3f s\n", name, median(s.away), median(s.set),
              median(s.frame));
}

}  // namespace

int main(int argc, char **argv) {
  const std::string home = bench_gui_start(argc, argv, "jv-gui-floor-XXXXXX");
  if (home.empty()) return 1;
  const int rows = argc > 1 ? std::max(50, std::atoi(argv[1])) : 100000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;

  GtkListStore *all = store_of(rows), *found = store_of(rows / 50), *expenses = store_of(rows * 7 / 10);
  for (const bool focused : {false, true}) {
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1260, 860);
    GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(window), scrolled);
    GtkWidget *view = gtk_tree_view_new();
    gtk_container_add(GTK_CONTAINER(scrolled), view);
    for (size_t i = 0; i < kTexts.size(); ++i) {
      GtkTreeViewColumn *column = gtk_tree_view_column_new();
      gtk_tree_view_column_set_title(column, "Column");
      gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
      gtk_tree_view_column_set_fixed_width(column, kWidths[i]);
      gtk_tree_view_column_set_resizable(column, TRUE);
      GtkCellRenderer *cell = gtk_cell_renderer_text_new();
      gtk_tree_view_column_pack_start(column, cell, TRUE);
      gtk_tree_view_column_set_cell_data_func(column, cell, cell_text, const_cast<char *>(kTexts[i]), nullptr);
      gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
    }
    gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(view), TRUE);
    gtk_widget_set_can_focus(view, focused);
    gtk_widget_show_all(window);
    if (focused) gtk_widget_grab_focus(view);
    gtk_tree_view_set_model(GTK_TREE_VIEW(view), GTK_TREE_MODEL(all));
    wait_drawn(window);

    std::vector<double> narrow, emptied, quick, redraw;
    Steps s_narrow, s_emptied, s_quick;
    for (int r = 0; r < rounds; ++r) {
      narrow.push_back(refill(window, view, found, s_narrow));
      emptied.push_back(refill(window, view, all, s_emptied));
      const double there = refill(window, view, expenses, s_quick);
      quick.push_back((there + refill(window, view, all, s_quick)) / 2);
      const double t0 = now_s();
      gtk_widget_queue_draw(view);
      wait_drawn(window);
      redraw.push_back(now_s() - t0);
    }
    std::printf("%s, %d rows: narrow %.3f s   emptied %.3f s   quick %.3f s   redraw %.3f s   (medians of %d)\n",
                focused ? "list focused" : "list never focused", rows, median(narrow), median(emptied), median(quick),
                median(redraw), rounds);
    print_split("narrow", s_narrow);
    print_split("emptied", s_emptied);
    print_split("quick", s_quick);
    gtk_widget_destroy(window);
    settle();
  }
  g_object_unref(all);
  g_object_unref(found);
  g_object_unref(expenses);
  g_rmdir(home.c_str());
  return 0;
}
