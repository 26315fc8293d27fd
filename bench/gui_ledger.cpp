// Ledger window benchmark: the all-accounts ledger opened on a wallet, a
// text search typed into it, the quick type filter changed, and the list
// sorted by amount.
//   gui_ledger FILE [ROUNDS [ACCOUNT]]   FILE made by `wallet_io generate
//   100000 FILE`; with an account key, that account's ledger instead of
//   the all-accounts one
// Run it under a display (xvfb-run). The process keeps to one core. Each
// round starts from the default preferences (a closed ledger keeps its sort
// and columns in them). Each figure is the median of the rounds, measured
// until the window has drawn the result and nothing is pending (for narrow,
// clear and quick also to the first frame drawn), first as the ledger opens (its
// list focused, so GTK keeps an accessibility object for it and tells it of
// every cell of each new model), then with a list that never takes the
// focus:
//   open     ledger_window_new (the window built and shown, empty)
//   fill     ledger_window_init: every transaction collected, listed, sorted
//   key      one keystroke of the search text "Memo 12" as the entry makes
//            it: the text set, then from the entry's own "search-changed"
//            (after its typing delay, which is not counted) to the frame;
//            the mean of the keystrokes from the second character on
//   narrow   the keystroke of these that removes the most rows
//   clear    the search emptied again (the entry reports it at once)
//   quick    the type combo set to Expense, then back to Any Type (mean)
//   same     a keystroke that changes no rows: one character typed into the
//            empty search and taken away again (mean), in date order
//   sort     the list sorted by amount
//   same/amt the keystroke that changes no rows in amount order
// and the peak memory of the process after the rounds with the list focused.
// JV_BENCH_PROFILE takes key, narrow, clear, quick, same or same/amt, with
// "/unfocused" after it for the list that never takes the focus; each
// profiles up to the frame, and with "/after" the rest until idle.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "core/prefs.h"
#include "core/records.h"
#include "bench_gui.h"
#include "shell/ledger.h"
#include "shell/list-operation.h"
#include "widgets/ui-widgets.h"

namespace {

int rows(const LedgerWindow *l) { return top_rows(l->list); }

// The time the entry last began to emit "search-changed".
double g_search_emitted = 0;

gboolean on_search_emission(GSignalInvocationHint *, guint, const GValue *, gpointer) {
  g_search_emitted = now_s();
  return TRUE;
}

// The step measured now (its profile name, "" for none) and the time of
// what the loop ran after its frames until nothing was pending: work the
// window leaves for idle time, which a user's next action would wait for
// only when it comes that soon.
std::string g_step;
std::optional<Profiled> g_profile;
double g_after = 0;

void step_begin(const std::string &name) {
  g_step = name;
  g_after = 0;
  g_profile.emplace(g_step.c_str());
}

void step_end() {
  g_profile.reset();
  g_step.clear();
}

// Runs the loop until the window has drawn a frame and gives the time
// then; the loop runs on until nothing is pending, counted in g_after and
// profiled as the step's name with "/after".
double frame_drawn(GtkWidget *window) {
  wait_frame(window);
  const double t = now_s();
  g_profile.reset();
  {
    Profiled after((g_step + "/after").c_str());
    settle();
  }
  g_after += now_s() - t;
  if (!g_step.empty()) g_profile.emplace(g_step.c_str());
  return t;
}

// Types the text into the search entry as a user does and gives the time
// it costs: setting the text, then from the entry's "search-changed" (a
// delay after the keystroke, at once for an empty text) to the next frame.
double type_text(LedgerWindow *l, const char *text) {
  if (g_strcmp0(gtk_entry_get_text(GTK_ENTRY(l->en_search)), text) == 0) return 0;
  g_search_emitted = 0;
  const double t0 = now_s();
  gtk_entry_set_text(GTK_ENTRY(l->en_search), text);
  const double set = now_s() - t0;
  while (g_search_emitted == 0) gtk_main_iteration();
  const double emitted = std::max(g_search_emitted, t0 + set);
  return set + (frame_drawn(l->window) - emitted);
}

// One character typed into the empty search and taken away again: the
// mean of both, neither of which changes the rows.
double type_same(LedgerWindow *l) {
  return (type_text(l, "M") + type_text(l, "")) / 2;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gui_ledger FILE [ROUNDS [ACCOUNT]]\n");
    return 2;
  }
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const int account = argc > 3 ? std::atoi(argv[3]) : 0;

  const std::string home = bench_gui_start(argc, argv, "jv-gui-ledger-XXXXXX");
  if (home.empty()) return 1;
  WalletEnv env(kBenchToday);
  if (!bench_gui_wallet_load(argv[1])) return 1;
  Account *acc = account > 0 ? account_get(static_cast<uint32_t>(account)) : nullptr;
  if (account > 0 && !acc) {
    std::fprintf(stderr, "no account %d\n", account);
    return 1;
  }
  g_type_class_unref(g_type_class_ref(GTK_TYPE_SEARCH_ENTRY));
  g_signal_add_emission_hook(g_signal_lookup("search-changed", GTK_TYPE_SEARCH_ENTRY), 0, on_search_emission, nullptr,
                             nullptr);

  const std::string text = "Memo 12";
  auto measure = [&](bool focusable) {
    // The profile names of the unfocused steps end in "/unfocused".
    auto step = [focusable](const char *name) {
      return focusable ? std::string(name) : std::string(name) + "/unfocused";
    };
    std::vector<double> open, fill, key, narrow, clear, quick, same, sort, same_amount;
    std::vector<double> narrow_first, clear_first, quick_first;  // to the first frame
    int filled = 0, found = 0, expenses = 0;
    for (int r = 0; r < rounds; ++r) {
      prefs_defaults_set();
      PREFS->Acc = {0, 0, 1260, 860, 0};
      double t0 = now_s();
      GtkWidget *window = ledger_window_new(acc);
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

      double typed = 0, narrowest = 0;
      int keys = 0, removed = -1, before = rows(l);
      type_text(l, text.substr(0, 1).c_str());
      double narrowest_after = 0;
      for (size_t n = 2; n <= text.size(); ++n) {
        step_begin(step(n == text.size() ? "narrow" : "key"));
        const double t = type_text(l, text.substr(0, n).c_str());
        step_end();
        const int now = rows(l);
        if (r == 0) std::printf("  \"%s\": %d rows in %.3f s\n", text.substr(0, n).c_str(), now, t);
        if (before - now > removed) {
          removed = before - now;
          narrowest = t;
          narrowest_after = g_after;
        }
        before = now;
        typed += t;
        keys++;
      }
      key.push_back(typed / keys);
      narrow.push_back(narrowest + narrowest_after);
      narrow_first.push_back(narrowest);
      found = rows(l);
      step_begin(step("clear"));
      clear_first.push_back(type_text(l, ""));
      step_end();
      clear.push_back(clear_first.back() + g_after);

      step_begin(step("quick"));
      double q0 = now_s();
      ui_combo_set_active_id(l->cy_type, 2);
      double quicks = frame_drawn(window) - q0;
      expenses = rows(l);
      q0 = now_s();
      ui_combo_set_active_id(l->cy_type, 0);
      quicks += frame_drawn(window) - q0;
      step_end();
      quick.push_back((quicks + g_after) / 2);
      quick_first.push_back(quicks / 2);
      step_begin(step("same"));
      same.push_back(type_same(l));
      step_end();

      double s0 = now_s();
      gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(list_txn_view_get_store(l->list)), LIST_TXN_COL_AMOUNT,
                                           GTK_SORT_ASCENDING);
      wait_drawn(window);
      sort.push_back(now_s() - s0);
      step_begin(step("same/amt"));
      same_amount.push_back(type_same(l));
      step_end();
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
    std::printf("  open %.3f s   fill %.3f s   key %.3f s   narrow %.3f s   clear %.3f s   quick %.3f s   "
                "same %.3f s   sort amount %.3f s   same/amt %.3f s   (medians)\n",
                median(open), median(fill), median(key), median(narrow), median(clear), median(quick), median(same),
                median(sort), median(same_amount));
    std::printf("  to the first frame: narrow %.3f s   clear %.3f s   quick %.3f s   (medians)\n",
                median(narrow_first), median(clear_first), median(quick_first));
  };
  measure(true);
  std::printf("peak memory %.1f MiB\n", peak_kb() / 1024.0);
  measure(false);
  return 0;
}
