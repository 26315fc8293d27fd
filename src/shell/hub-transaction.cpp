#include "shell/hub-transaction.h"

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

GtkWidget *hub_txn_panel_new(MainWindow *rec, int which) {
  if (which != HUB_TXN_FUTURE && which != HUB_TXN_REMIND) return nullptr;
  GtkWidget *view = list_txn_view_new(LIST_TXN_TYPE_PLAIN, PREFS->ColumnsOpe);
  GtkWidget *vbox = nullptr;
  GtkWidget *panel = hub_panel_list_new(view, 6, 6, 6, 6, &vbox);
  (which == HUB_TXN_FUTURE ? rec->future_list : rec->remind_list) = view;
  g_signal_connect(view, "row-activated", G_CALLBACK(hub_txn_row_activated), rec);
  return panel;
}

void hub_txn_lists_populate(MainWindow *rec) {
  if (!rec || !rec->future_list || !rec->remind_list) return;
  ListTxnViewFill future(rec->future_list);
  ListTxnViewFill remind(rec->remind_list);
  const uint32_t today = GLOBALS->today;
  for (auto &[key, acc] : GLOBALS->account_table) {
    if (acc->flags & ACC_CLOSED) continue;
    for (auto &txn : acc->txn_queue) {
      if (txn->date > today) list_txn_store_append(future.store(), txn.get(), txn->amount, nullptr);
      if (txn->flags & TXN_REMIND) list_txn_store_append(remind.store(), txn.get(), txn->amount, nullptr);
    }
  }
}

void hub_txn_row_activated(GtkTreeView *view, GtkTreePath *, GtkTreeViewColumn *, gpointer data) {
  auto *rec = static_cast<MainWindow *>(data);
  Transaction *txn = list_txn_get_active_transaction(GTK_WIDGET(view));
  if (!txn) return;
  std::unique_ptr<Transaction> old = txn_clone(txn);
  const int response = ui_txn_dialog_edit_run(GTK_WINDOW(rec->window), old.get(), txn);
  if (response == GTK_RESPONSE_ACCEPT) {
    GLOBALS->changes_count++;
    ledger_refresh_for_txns({txn}, nullptr);
    // Every home panel: the accounts, the charts and these lists.
    app_wallet_changed(WalletChange::Transactions);
  }
}
