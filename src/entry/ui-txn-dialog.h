// The transaction dialog: the one form through which a single transaction
// or template is entered, changed or shown.
//
// The dialog never stores anything by itself: it reads from and writes into
// one Transaction that its caller owns and lends it with
// ui_txn_dialog_set_txn. It is built by ui_txn_dialog_new, run by the caller
// (the add loops) or by the edit and view runs below, read back by
// ui_txn_dialog_get_txn, cleaned up by ui_txn_dialog_dispose and destroyed
// by the caller.
#pragma once

#include <cstdint>
#include <functional>

#include <gtk/gtk.h>

#include "core/records.h"
#include "entry/entry-services.h"

enum : int { TXN_DLG_RESPONSE_ADD = 1, TXN_DLG_RESPONSE_ADDKEEP = 2 };

// Builds the dialog (not shown, nothing filled); the account key restricts
// the template chooser to that account's templates.
GtkWidget *ui_txn_dialog_new(GtkWindow *parent, TxnDialogKind kind, TxnDialogType type, uint32_t kacc);
// Lends the dialog the transaction and fills every widget from it; may be
// called again between runs.
void ui_txn_dialog_set_txn(GtkWidget *dialog, Transaction *txn);
// Writes the form into the lent transaction (creating the categories,
// payees and tags typed new) and returns it.
Transaction *ui_txn_dialog_get_txn(GtkWidget *dialog);
// "Transaction of %s created." for five seconds; nothing while one shows.
void ui_txn_dialog_show_created(GtkWidget *dialog, Transaction *txn);
// Once after the last run: stops the message timer and stores the width.
void ui_txn_dialog_dispose(GtkWidget *dialog);
// Visibility and sensitivity of the form from its current values.
void ui_txn_dialog_update(GtkWidget *dialog);
// True when the form can be accepted (the accepting buttons' sensitivity).
bool ui_txn_dialog_can_accept(GtkWidget *dialog);

// Edits the stored transaction txn; old is the caller's unchanged copy of
// it. The dialog works on a clone that is written back only on "_OK" (-3),
// keeping the account queues in date order, the balances, the transfer's
// other side and the open ledgers in step. Any other answer leaves txn, its
// account and the balances exactly as they were. The change counter is the
// caller's. Returns the response.
int ui_txn_dialog_edit_run(GtkWindow *parent, Transaction *old, Transaction *txn);
// Shows the transaction read-only until closed.
void ui_txn_dialog_view_run(GtkWindow *parent, Transaction *txn);

// The add loop of the ledgers and the main window: kind TXN_DLG_ADD, or
// TXN_DLG_INHERIT of `source`, for the account key (0 for none). Each stored
// transaction counts one change and is handed to on_added. Returns the
// number added.
int ui_txn_dialog_add_run(GtkWindow *parent, TxnDialogKind kind, uint32_t kacc, const Transaction *source,
                          const std::function<void(Transaction *stored)> &on_added);
// Posts the template's next occurrence through the dialog (one pass); the
// template advances and one change counts only when the occurrence was
// stored. The stored transaction, or nullptr.
Transaction *ui_txn_dialog_post_scheduled(GtkWindow *parent, Template *tpl);
