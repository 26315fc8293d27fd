// The transaction dialog read back into its transaction, and the runs other
// windows call: the edit run, the view run, the add loop and the posting of
// a scheduled occurrence.
#include <glib/gi18n.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/account.h"
#include "core/category.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/scheduled.h"
#include "core/tag.h"
#include "core/transaction.h"
#include "core/xfer.h"
#include "entry/ui-txn-dialog-internal.h"
#include "entry/ui-txn-dialog.h"
#include "manage/ui-pickers.h"
#include "shell/ledger.h"
#include "widgets/gtk-date-entry.h"
#include "widgets/jvtk-decimal-entry.h"
#include "widgets/jvtk-switcher.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"

namespace {

JvtkDecimalEntry *decimal(GtkWidget *w) { return JVTK_DECIMAL_ENTRY(w); }

int sign_of(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

// Text typed but not yet applied (no Enter, no focus change) is applied now,
// without answering the dialog as Enter would; unreadable text is left alone
// and keeps the form from being accepted.
void amount_pending_apply(GtkWidget *entry) {
  if (!jvtk_decimal_entry_get_valid(decimal(entry))) return;
  const gboolean activates = gtk_entry_get_activates_default(GTK_ENTRY(entry));
  gtk_entry_set_activates_default(GTK_ENTRY(entry), FALSE);
  g_signal_emit_by_name(entry, "activate");
  gtk_entry_set_activates_default(GTK_ENTRY(entry), activates);
}

void memo_read(TxnDialog *d, Transaction *txn) {
  txn->wording = gtk_entry_get_text(GTK_ENTRY(d->ed_memo));
  // Only a memo not yet known goes further, and only if the preference allows it. The
  // transaction's date must already be set, because it is passed on with the memo.
  if (txn->wording.empty() || !PREFS->TxnMemoAcp || GLOBALS->memo_set.count(txn->wording)) return;
  txn_memo_autocomplete_add(txn->wording.c_str(), txn->date);
  // The memo can still be missing from the set after the call; it is then not offered in the form
  // either.
  if (!GLOBALS->memo_set.count(txn->wording)) return;
  // The next entry of the same dialog already offers it.
  GtkEntryCompletion *completion = gtk_entry_get_completion(GTK_ENTRY(d->ed_memo));
  GtkTreeModel *model = completion ? gtk_entry_completion_get_model(completion) : nullptr;
  GtkTreeIter iter;
  if (model) gtk_list_store_insert_with_values(GTK_LIST_STORE(model), &iter, -1, 0, txn->wording.c_str(), -1);
}

// Puts a transaction whose date changed back into its account's date order,
// its balances following the new date.
void txn_date_set(Transaction *txn, uint32_t date) {
  // An unchanged date leaves queue and balances alone. Otherwise the balances are taken off under
  // the old date and added back under the new one, and the queue entry is removed before the date
  // it is ordered by changes.
  if (txn->date == date) return;
  account_balances_txn_remove(txn);
  auto owned = txn_queue_take(txn);
  txn->date = date;
  if (owned) txn_queue_insert(std::move(owned));
  account_balances_txn_add(txn);
}

// The edit of a kept transfer reaches its other side.
void xfer_partner_follow(TxnDialog *d, Transaction *txn, Transaction *partner) {
  if (!partner) return;
  // Remembered before the sync, which may give the partner another account. The comparison below
  // then decides whether its ledger row has to move.
  const uint32_t old_account = partner->account;
  txn_xfer_partner_sync(txn, partner);
  // The second date entry exists only when dates are not synchronised, so the pointer is checked
  // along with the preference.
  if (!PREFS->TxnXferSyncDate && d->pk_dstdate)
    txn_date_set(partner, gtk_date_entry_get_date(GTK_DATE_ENTRY(d->pk_dstdate)));
  if (partner->account != old_account) {
    ledger_txn_row_add_remove(LEDGER_ROW_REMOVE, static_cast<int>(old_account), partner);
    ledger_txn_row_add_remove(LEDGER_ROW_ADD, static_cast<int>(partner->account), partner);
  }
}

// Writes the accepted clone back into the stored transaction and keeps the
// wallet consistent around it.
void edit_apply(TxnDialog *d, const Transaction *old, Transaction *txn, const Transaction *work, Transaction *partner) {
  // The old copy must be a separate object from txn: the assignment below overwrites txn, and
  // every later comparison of account, date, flags and status relies on the values kept in old.
  const uint32_t kold = old->account;
  account_balances_txn_remove(old);
  *txn = *work;
  // The chosen account is set aside and the old one put back for the moment, so that the balances
  // are added where the transaction is still queued. The move then gets both keys, for example
  // from 3 to 5.
  const uint32_t knew = txn->account;
  // Still in the old account's queue until it moves.
  txn->account = kold;
  account_balances_txn_add(txn);

  bool changed = false;
  bool moved = false;
  if (knew != kold) {
    moved = txn_move_to_account(txn, kold, knew) == 1;
    if (moved) {
      ledger_txn_row_add_remove(LEDGER_ROW_REMOVE, static_cast<int>(kold), txn);
      ledger_txn_row_add_remove(LEDGER_ROW_ADD, static_cast<int>(knew), txn);
    }
  }
  // Looked up after the move, so the sorting, the reconcile date and the changed mark below apply
  // to the account the transaction now belongs to.
  Account *acc = account_get(txn->account);
  if (txn->date != old->date) {
    if (acc && !moved) txn_queue_sort(acc->txn_queue);
    changed = true;
  }

  // The flags before and after give four cases: a new transfer is associated with a partner, a
  // kept one updates its partner, a former one asks before breaking the link, and a plain
  // transaction needs nothing.
  const bool was_xfer = (old->flags & TXN_INTXFER) != 0;
  const bool is_xfer = (txn->flags & TXN_INTXFER) != 0;
  if (is_xfer && !was_xfer) {
    const int answer = txn_xfer_associate(d->dialog, false, txn, txn->dst_account);
    if (answer == 1 || answer == 2) {
      changed = true;
      // Answer 2 needs a ledger row for the partner in the target account; answer 1 gets by
      // without one.
      if (answer == 2)
        ledger_txn_row_add_remove(LEDGER_ROW_ADD, static_cast<int>(txn->dst_account), txn_xfer_partner_get(txn));
    } else {
      // A plain transaction again: only a move counts.
      changed = false;
    }
  } else if (is_xfer && was_xfer) {
    xfer_partner_follow(d, txn, partner);
    changed = true;
  } else if (was_xfer) {
    const int answer = ui_dialog_confirm_action(GTK_WINDOW(d->dialog), nullptr,
                                          _("Do you want to break the internal transfer?\n\n"
                                            "Proceeding will delete the target transaction."),
                                          _("_Break"), true);
    // The read back set dst_account to 0 because the form no longer showed a transfer. Both
    // branches below need the old target again, to remove the partner or to keep following it.
    txn->dst_account = old->dst_account;
    if (answer == GTK_RESPONSE_OK) {
      // The row goes first, while partner still points to the transaction that the next call
      // removes.
      if (partner) ledger_txn_row_add_remove(LEDGER_ROW_REMOVE, static_cast<int>(old->dst_account), partner);
      txn_xfer_partner_remove(txn);
      txn_xfer_unlink(txn);
    } else {
      // Still a transfer: its transfer fields come back and the other side follows the edit.
      txn->flags = static_cast<uint16_t>((txn->flags & ~TXN_ADVXFER) | TXN_INTXFER | (old->flags & TXN_ADVXFER));
      // The read back also zeroed the target amount and took the payment mode from the form, so
      // both return to their values from before the edit.
      txn->damt = old->damt;
      txn->paymode = old->paymode;
      xfer_partner_follow(d, txn, partner);
    }
    changed = true;
  }
  // A refused association resets the mark above, so a completed move has to set it again here.
  if (moved) changed = true;

  // Only the step into the reconciled status stamps today's date; saving a transaction that was
  // already reconciled leaves rdate alone.
  if (txn->st != old->st && txn->st == TXN_STATUS_RECONCILED && acc) acc->rdate = GLOBALS->today;
  if (changed && acc) acc->dspflags |= ACC_TXN_CHANGED;
}

}  // namespace

// Writes the form into the transaction the dialog borrowed and returns that same pointer, so a
// transaction must have been set before. The runs below check ui_txn_dialog_can_accept first and
// call this only for a form that passes.
Transaction *ui_txn_dialog_get_txn(GtkWidget *dialog) {
  TxnDialog *d = txn_dialog_get(dialog);
  g_return_val_if_fail(d != nullptr && d->txn != nullptr, nullptr);
  Transaction *txn = d->txn;
  // Both amounts are settled before anything is read, so the type and the values below already
  // reflect text typed last.
  amount_pending_apply(d->ed_amount);
  amount_pending_apply(d->ed_dstamount);
  const int type = txn_dialog_type_get(d);

  txn->flags &= static_cast<uint16_t>(~(TXN_INCOME | TXN_INTXFER));
  if (type == 1) txn->flags |= TXN_INCOME;
  if (type == 2) txn->flags |= TXN_INTXFER;

  txn->date = gtk_date_entry_get_date(GTK_DATE_ENTRY(d->pk_date));
  txn->amount = jvtk_decimal_entry_get_value(decimal(d->ed_amount));
  txn->damt = jvtk_decimal_entry_get_value(decimal(d->ed_dstamount));
  txn->account = ui_acc_comboentry_get_key(d->pk_acc);
  txn->dst_account = ui_acc_comboentry_get_key(d->pk_dstacc);

  memo_read(d, txn);
  txn->info = gtk_entry_get_text(GTK_ENTRY(d->ed_info));
  txn->paymode = static_cast<uint8_t>(ui_combo_get_active_key(d->cy_pay));
  txn->category = ui_cat_comboentry_get_key_add_new(d->pk_cat);
  txn->payee = ui_pay_comboentry_get_key_add_new(d->pk_payee);
  txn->tags = tag_array_from_string(gtk_entry_get_text(GTK_ENTRY(d->ed_tags)));

  txn->st = static_cast<uint16_t>(jvtk_switcher_get_active(JVTK_SWITCHER(d->sw_status)));
  txn->flags &= static_cast<uint16_t>(~TXN_REMIND);
  if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->tg_remind))) txn->flags |= TXN_REMIND;

  // Only a new transaction takes its sign from the type: 25 becomes -25 for types 0 and 2 and
  // stays 25 for type 1, and a typed -25 gives the same results. The target amount stays positive.
  // Other kinds keep the sign as entered.
  if (d->kind == TXN_DLG_ADD) {
    txn->amount = std::fabs(txn->amount);
    txn->damt = std::fabs(txn->damt);
    if (type == 0 || type == 2) txn->amount = -txn->amount;
  }
  // Keeps the two fields exclusive: a transfer has no payment mode, and anything else has no
  // target account.
  if (type == 2)
    txn->paymode = PAYMODE_NONE;
  else
    txn->dst_account = 0;

  // These flags are derived from the splits, the currencies and the check button, so they are
  // cleared and worked out anew. A leftover from an earlier state of the transaction cannot
  // survive.
  txn->flags &= static_cast<uint16_t>(~(TXN_ADVXFER | TXN_CHEQ2 | TXN_SPLIT));
  if (!txn->splits.empty()) txn->flags |= TXN_SPLIT;
  if (d->kind == TXN_DLG_ADD || d->kind == TXN_DLG_INHERIT) txn->dspflags |= TXN_DSP_ADDED;
  if (d->kind == TXN_DLG_EDIT) txn->dspflags |= TXN_DSP_CHANGED;
  if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_cheque2))) txn->flags |= TXN_CHEQ2;

  if (type == 2) {
    const Account *src = account_get(txn->account);
    const Account *dst = account_get(txn->dst_account);
    // Accounts in different currencies mark the transfer as one with its own target amount. If
    // either account is not found, the flag stays off.
    if (src && dst && src->curr != dst->curr) txn->flags |= TXN_ADVXFER;
  } else {
    txn->damt = 0;
  }
  // Comes last, when amount, category and flags have their final values.
  txn_income_flag_set(txn);
  return txn;
}

// The caller passes the state before the edit as old and the stored transaction as txn. Nothing is
// written to txn unless the dialog is accepted and the form passes its check.
int ui_txn_dialog_edit_run(GtkWindow *parent, Transaction *old, Transaction *txn) {
  g_return_val_if_fail(old != nullptr && txn != nullptr, GTK_RESPONSE_REJECT);
  GtkWidget *dialog = ui_txn_dialog_new(parent, TXN_DLG_EDIT, TXN_DLG_TYPE_TXN, 0);
  TxnDialog *d = txn_dialog_get(dialog);
  d->sign_before = sign_of(old->amount);

  Transaction *partner = nullptr;
  if (old->flags & TXN_INTXFER) {
    // Fetched before the edit, because edit_apply overwrites txn and may change its transfer
    // fields.
    partner = txn_xfer_partner_get(txn);
    d->xfer_before = true;
    if (d->pk_dstdate && partner) gtk_date_entry_set_date(GTK_DATE_ENTRY(d->pk_dstdate), partner->date);
  }

  // The dialog, its template chooser and its split editor work on a clone:
  // the stored transaction changes only when the edit is accepted.
  std::unique_ptr<Transaction> work = txn_clone(txn);
  ui_txn_dialog_set_txn(dialog, work.get());
  const int response = ui_dialog_run(GTK_DIALOG(dialog));
  if (response == GTK_RESPONSE_ACCEPT && ui_txn_dialog_can_accept(dialog)) {
    ui_txn_dialog_get_txn(dialog);
    edit_apply(d, old, txn, work.get(), partner);
  }
  ui_txn_dialog_dispose(dialog);
  ui_widget_destroy(dialog);
  return response;
}

void ui_txn_dialog_view_run(GtkWindow *parent, Transaction *txn) {
  g_return_if_fail(txn != nullptr);
  GtkWidget *dialog = ui_txn_dialog_new(parent, TXN_DLG_VIEW, TXN_DLG_TYPE_TXN, 0);
  // The stored transaction is shown directly, without a clone, as this run never reads the form
  // back.
  ui_txn_dialog_set_txn(dialog, txn);
  ui_dialog_run(GTK_DIALOG(dialog));
  ui_txn_dialog_dispose(dialog);
  ui_widget_destroy(dialog);
}

int ui_txn_dialog_add_run(GtkWindow *parent, TxnDialogKind kind, uint32_t kacc, const Transaction *source,
                          const std::function<void(Transaction *stored)> &on_added) {
  std::unique_ptr<Transaction> txn;
  // Inheriting needs a source; without one the run falls back to a plain add.
  if (kind == TXN_DLG_INHERIT && source) {
    txn = txn_clone(source);
    if (!PREFS->HeritDate) txn->date = GLOBALS->today;
    txn->grpflg = 0;
    txn->st = TXN_STATUS_NONE;
  } else {
    kind = TXN_DLG_ADD;
    txn = txn_new();
  }
  GtkWidget *dialog = ui_txn_dialog_new(parent, kind, TXN_DLG_TYPE_TXN, kacc);
  // This seeds the loop as if a form had just been answered. The add value makes the first round
  // initialise a blank transaction, while the add-and-keep value leaves an inherited clone as
  // prepared.
  int response = kind == TXN_DLG_ADD ? TXN_DLG_RESPONSE_ADD : TXN_DLG_RESPONSE_ADDKEEP;
  int added = 0;
  while (response == TXN_DLG_RESPONSE_ADD || response == TXN_DLG_RESPONSE_ADDKEEP) {
    // After an add the next form starts afresh; after an add-and-keep it starts from the values
    // just entered.
    if (response == TXN_DLG_RESPONSE_ADD) txn_init_for_account(txn.get(), kacc);
    ui_txn_dialog_set_txn(dialog, txn.get());
    response = ui_dialog_run(GTK_DIALOG(dialog));
    const bool accepted =
        response == TXN_DLG_RESPONSE_ADD || response == TXN_DLG_RESPONSE_ADDKEEP || response == GTK_RESPONSE_ACCEPT;
    // GTK_RESPONSE_ACCEPT passes here but not the loop condition, so it stores one last
    // transaction and ends. Answering add, add-and-keep and accept, each stored, returns 3.
    if (!accepted) break;
    Transaction *stored = nullptr;
    if (ui_txn_dialog_can_accept(dialog)) {
      ui_txn_dialog_get_txn(dialog);
      stored = txn_add(dialog, true, txn.get());
    }
    if (!stored) {
      // Refused: the form comes back with everything typed.
      response = TXN_DLG_RESPONSE_ADDKEEP;
      continue;
    }
    if (PREFS->ShowConfirm) ui_txn_dialog_show_created(dialog, stored);
    GLOBALS->changes_count++;
    added++;
    if (on_added) on_added(stored);
  }
  ui_txn_dialog_dispose(dialog);
  ui_widget_destroy(dialog);
  return added;
}

Transaction *ui_txn_dialog_post_scheduled(GtkWindow *parent, Template *tpl) {
  g_return_val_if_fail(tpl != nullptr, nullptr);
  std::unique_ptr<Transaction> txn = txn_new();
  // The posting date follows the template's weekend rule, while nextdate itself is not touched
  // until the occurrence has been stored.
  txn->date = scheduled_date_weekend_shift(tpl->nextdate, tpl->weekend);
  txn_init_from_template(txn.get(), tpl);
  GtkWidget *dialog = ui_txn_dialog_new(parent, TXN_DLG_ADD, TXN_DLG_TYPE_POSTSCHED, 0);
  ui_txn_dialog_set_txn(dialog, txn.get());
  Transaction *stored = nullptr;
  // Any response other than the add button's leaves stored at nullptr, so the caller can tell that
  // nothing was posted.
  if (ui_dialog_run(GTK_DIALOG(dialog)) == TXN_DLG_RESPONSE_ADD && ui_txn_dialog_can_accept(dialog)) {
    ui_txn_dialog_get_txn(dialog);
    stored = txn_add(dialog, true, txn.get());
    // A refused occurrence stays due: the template keeps its date.
    if (stored) {
      GLOBALS->changes_count++;
      scheduled_nextdate_advance(tpl);
    }
  }
  ui_txn_dialog_dispose(dialog);
  ui_widget_destroy(dialog);
  return stored;
}
