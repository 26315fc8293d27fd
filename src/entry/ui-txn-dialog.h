// The transaction dialog: the one form through which a single transaction
// or template is entered, changed or shown. Its entry points for the other
// subsystems are in entry/entry-services.h; this header adds what the
// editing dialogs share.
//
// The dialog never stores anything by itself: it reads from and writes into
// one Transaction that its caller owns and lends it with
// ui_txn_dialog_set_txn. The edit run lends it a clone of the stored
// transaction and writes the clone back only on "_OK", keeping the account
// queues in date order, the balances, the transfer's other side and the
// open ledgers in step; any other answer leaves the wallet as it was.
#pragma once

#include <gtk/gtk.h>

#include "core/records.h"
#include "entry/entry-services.h"

enum : int { TXN_DLG_RESPONSE_ADD = 1, TXN_DLG_RESPONSE_ADDKEEP = 2 };

// Visibility and sensitivity of the form from its current values.
void ui_txn_dialog_update(GtkWidget *dialog);
// True when the form can be accepted (the accepting buttons' sensitivity):
// a valid account (and for a transfer a distinct open target) and readable
// amounts.
bool ui_txn_dialog_can_accept(GtkWidget *dialog);
