// Ledger windows: how code outside a ledger keeps the open ledgers in step
// with transactions it adds, moves or deletes.
#pragma once

struct Transaction;

enum LedgerRowChange : int { LEDGER_ROW_ADD = 1, LEDGER_ROW_REMOVE = 2 };

// Adds or removes the transaction's row in the open ledger of the account
// key (-1: the all-accounts ledger); nothing for NULL or when none is open.
void ledger_txn_row_add_remove(int kind, int key, Transaction *txn);
// The same for every open ledger concerned: the all-accounts ledger with the
// transaction and its transfer partner, the account's and the target's.
void ledger_txn_row_add_remove_all(int kind, Transaction *txn);
