#include "shell/ledger.h"

#include "core/records.h"
#include "core/xfer.h"
#include "shell/app.h"

// Ledger windows are not built yet: no window carries an account key, so
// there is no row to keep in step.
void ledger_txn_row_add_remove(int kind, int key, Transaction *txn) {
  (void)kind;
  if (!txn || !jarvelle_app_find_window(key)) return;
}

void ledger_txn_row_add_remove_all(int kind, Transaction *txn) {
  if (!txn) return;
  Transaction *partner = (txn->flags & TXN_INTXFER) ? txn_xfer_partner_get(txn) : nullptr;
  ledger_txn_row_add_remove(kind, -1, txn);
  ledger_txn_row_add_remove(kind, -1, partner);
  ledger_txn_row_add_remove(kind, static_cast<int>(txn->account), txn);
  if (partner) ledger_txn_row_add_remove(kind, static_cast<int>(txn->dst_account), partner);
}
