/*
 * Keeps two home lists of transactions, the future ones and those with a reminder, and opens the
 * edit dialog on an activated row. Each page starts as an empty box, and its list is built and
 * filled when the stack first shows it. Later refills and column changes reach only the lists
 * already built. The rows refer to transactions that the accounts own.
 */
#include "shell/hub-transaction.h"

#include <optional>

#include "core/prefs.h"
#include "core/records.h"
#include "core/transaction.h"
#include "entry/entry-services.h"
#include "shell/app.h"
#include "shell/hub-panel.h"
#include "shell/ledger.h"
#include "shell/list-operation.h"
#include "shell/mainwindow.h"
#include "widgets/ui-widgets.h"

namespace {

// Returns a reference, so callers can also assign the field. Any other value of which means the
// reminder list, so the public functions check it first.
GtkWidget *&list_slot(MainWindow *rec, int which) { return which == HUB_TXN_FUTURE ? rec->future_list : rec->remind_list; }
GtkWidget *&page_of(MainWindow *rec, int which) { return which == HUB_TXN_FUTURE ? rec->future_page : rec->remind_page; }

void columns_apply(GtkWidget *view) {
  list_txn_columns_apply(view, PREFS->ColumnsOpe);
  list_txn_set_showall(view, 1);
}

// Fills the lists given (either may be NULL) in one pass over the wallet.
void lists_fill(GtkWidget *future_view, GtkWidget *remind_view) {
  // A refill is started only for a view that was given, and both end when the function returns.
  std::optional<ListTxnViewFill> future, remind;
  if (future_view) future.emplace(future_view);
  if (remind_view) remind.emplace(remind_view);
  if (!future && !remind) return;
  const uint32_t today = GLOBALS->today;
  for (auto &[key, acc] : GLOBALS->account_table) {
    if (acc->flags & ACC_CLOSED) continue;
    for (auto &txn : acc->txn_queue) {
      // Strictly after today: a transaction dated today is left out, tomorrow's is in. One with
      // TXN_REMIND can appear in both lists. The queue keeps ownership, as the store gets a plain
      // pointer.
      if (future && txn->date > today) list_txn_store_append(future->store(), txn.get(), txn->amount, nullptr);
      if (remind && (txn->flags & TXN_REMIND)) list_txn_store_append(remind->store(), txn.get(), txn->amount, nullptr);
    }
  }
}

void on_visible_child(GtkStack *stack, GParamSpec *, gpointer data) {
  // A stack that goes away shows its pages in turn: nothing is built then.
  if (gtk_widget_in_destruction(GTK_WIDGET(stack))) return;
  auto *rec = static_cast<MainWindow *>(data);
  GtkWidget *child = gtk_stack_get_visible_child(stack);
  for (int which : {HUB_TXN_FUTURE, HUB_TXN_REMIND})
    if (child && child == page_of(rec, which)) hub_txn_list_get(rec, which);
}

}  // namespace

GtkWidget *hub_txn_panel_new(MainWindow *rec, int which) {
  if (which != HUB_TXN_FUTURE && which != HUB_TXN_REMIND) return nullptr;
  return page_of(rec, which) = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
}

void hub_txn_lists_follow_stack(MainWindow *rec) {
  if (!rec || !rec->stack) return;
  g_signal_connect(rec->stack, "notify::visible-child", G_CALLBACK(on_visible_child), rec);
  // The signal reports changes only, so the page already visible is handled by a direct call.
  on_visible_child(GTK_STACK(rec->stack), nullptr, rec);
}

GtkWidget *hub_txn_list_get(MainWindow *rec, int which) {
  if (!rec || (which != HUB_TXN_FUTURE && which != HUB_TXN_REMIND)) return nullptr;
  GtkWidget *&slot = list_slot(rec, which);
  GtkWidget *page = page_of(rec, which);
  // A second call returns the list already built; without a page the result is null.
  if (slot || !page) return slot;
  GtkWidget *view = list_txn_view_new(LIST_TXN_TYPE_PLAIN, PREFS->ColumnsOpe);
  // The layout may have been applied before this list existed; the flag lets a late list catch up.
  if (rec->txn_lists_laid_out) columns_apply(view);
  GtkWidget *panel = hub_panel_list_new(view, 6, 6, 6, 6, nullptr);
  ui_box_pack_start_expand(page, panel);
  g_signal_connect(view, "row-activated", G_CALLBACK(hub_txn_row_activated), rec);
  slot = view;
  // Filled as a refresh fills the built lists: only with the lists on.
  if (PREFS->WalUpcoming) lists_fill(which == HUB_TXN_FUTURE ? view : nullptr, which == HUB_TXN_REMIND ? view : nullptr);
  // The page may already be on screen, and GTK 3 widgets start hidden.
  gtk_widget_show_all(panel);
  return view;
}

void hub_txn_lists_populate(MainWindow *rec) {
  if (!rec) return;
  lists_fill(rec->future_list, rec->remind_list);
}

void hub_txn_lists_columns_apply(MainWindow *rec) {
  if (!rec) return;
  // Set even when neither list exists yet, for hub_txn_list_get to read later.
  rec->txn_lists_laid_out = true;
  for (GtkWidget *view : {rec->future_list, rec->remind_list})
    if (view) columns_apply(view);
}

void hub_txn_row_activated(GtkTreeView *view, GtkTreePath *, GtkTreeViewColumn *, gpointer data) {
  auto *rec = static_cast<MainWindow *>(data);
  Transaction *txn = list_txn_get_active_transaction(GTK_WIDGET(view));
  if (!txn) return;
  // The dialog is given the wallet's own transaction, so its earlier state has to be copied first.
  std::unique_ptr<Transaction> old = txn_clone(txn);
  const int response = ui_txn_dialog_edit_run(GTK_WINDOW(rec->window), old.get(), txn);
  // Any other response counts no change and refreshes nothing.
  if (response == GTK_RESPONSE_ACCEPT) {
    GLOBALS->changes_count++;
    ledger_refresh_for_txns({txn}, nullptr);
    // Every home panel: the accounts, the charts and these lists.
    app_wallet_changed(WalletChange::Transactions);
  }
}
