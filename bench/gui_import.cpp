// Import assistant benchmark: a statement taken through the assistant up to
// its review page over a wallet.
//   gui_import WALLET STATEMENT [ROUNDS]
// WALLET made by `wallet_io generate 100000 FILE`, STATEMENT by `import_io
// generate ofx 10000 FILE` (or csv, qif). Run it under a display
// (xvfb-run). The process keeps to one core. Figures, each the median of
// the rounds, each measured until the assistant has drawn the result:
//   open    the assistant made with the statement (the file read)
//   review  from the file page to the first account page: the statement's
//           accounts and transactions staged, checked for similar ones
//           among themselves and the page filled
//   target  the page's target set to account 1: the staged transactions
//           checked against that account's transactions, the list marked
//   option  "Toggle amount" ticked: the amounts and the marks again
//   close   the assistant destroyed
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "core/callouts.h"
#include "core/prefs.h"
#include "core/records.h"
#include "entry/entry-services.h"
#include "entry/ui-import.h"
#include "bench_gui.h"

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: gui_import WALLET STATEMENT [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  const std::string statement = argv[2];

  const std::string home = bench_gui_start(argc, argv, "jv-gui-import-XXXXXX");
  if (home.empty()) return 1;
  WalletEnv env(kBenchToday);
  if (!bench_gui_wallet_load(argv[1])) return 1;

  std::vector<double> open, review, target, option, close;
  for (int r = 0; r < rounds; ++r) {
    PREFS->DoIntro = true;  // start on the file page
    Laps lap;
    gchar **files = g_new0(gchar *, 2);
    files[0] = g_strdup(statement.c_str());
    GtkWidget *assistant = ui_import_assistant_new(files);
    GtkAssistant *as = GTK_ASSISTANT(assistant);
    wait_drawn(assistant);
    lap.take(open);
    if (gtk_assistant_get_current_page(as) != IMPORT_PAGE_FILES ||
        !gtk_assistant_get_page_complete(as, gtk_assistant_get_nth_page(as, IMPORT_PAGE_FILES))) {
      std::fprintf(stderr, "the statement %s was not taken\n", statement.c_str());
      return 1;
    }
    {
      Profiled p("review");
      gtk_assistant_next_page(as);
      wait_drawn(assistant);
    }
    lap.take(review);
    ImportAssistant *d = ui_import_assistant_get(assistant);
    ImportAccountPage *p = nullptr;
    if (!ui_import_page_account_current(d, &p) || !p) {
      std::fprintf(stderr, "no account page\n");
      return 1;
    }
    ui_genacc_comboboxtext_set_active(p->cb_target, 1);
    wait_drawn(assistant);
    lap.take(target);
    {
      Profiled prof("option");
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(p->cm_toggle_amount), TRUE);
      wait_drawn(assistant);
    }
    lap.take(option);
    if (r == 0)
      std::printf("review page: %d staged rows, %d accounts in the statement\n", top_rows(p->lv_staged),
                  static_cast<int>(d->ctx.accounts.size()));
    gtk_widget_destroy(assistant);
    settle();
    lap.take(close);
  }
  std::printf("median of %d rounds: open %.3f s, review %.3f s, target %.3f s, option %.3f s, close %.3f s\n", rounds,
              median(open), median(review), median(target), median(option), median(close));
  return 0;
}
