// The transaction dialog: construction, the live rules that keep the form
// consistent while the user types, and filling the form from a transaction.
#include "entry/ui-txn-dialog.h"

#include <glib/gi18n.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/account.h"
#include "core/category.h"
#include "core/jv-utils.h"
#include "core/key-labels.h"
#include "core/payee.h"
#include "core/prefs.h"
#include "core/tag.h"
#include "core/transaction.h"
#include "entry/ui-split-dialog.h"
#include "entry/ui-txn-dialog-internal.h"
#include "manage/ui-pickers.h"
#include "manage/ui-tag-picker.h"
#include "widgets/gtk-date-entry.h"
#include "widgets/jvtk-decimal-entry.h"
#include "widgets/jvtk-switcher.h"
#include "widgets/ui-record.h"
#include "widgets/ui-widgets.h"

namespace {

// Builds the transaction form and keeps its controls consistent with each other. Signal handlers
// find the dialog's record through the toplevel window, run the rules that correct amounts or
// record findings, and then let the update step set visibility and sensitivity. Values written by
// the code itself go in with the matching handler blocked, so that a correction does not trigger
// its own rule. The caller creates the dialog, then hands it a transaction, which is borrowed and
// not owned; the form is filled from it before the rules run. Form values are not generally
// written back here, apart from the split lines, their flag and their total.
constexpr int TXN_TYPE_EXPENSE = 0;
// These numbers are also the positions in the type switcher, so they must stay in step with the
// order of its labels.
constexpr int TXN_TYPE_INCOME = 1;
constexpr int TXN_TYPE_XFER = 2;

JvtkDecimalEntry *decimal(GtkWidget *w) { return JVTK_DECIMAL_ENTRY(w); }

int sign_of(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

bool is_xfer(const TxnDialog *d) { return txn_dialog_type_get(d) == TXN_TYPE_XFER; }

// ---------------------------------------------------------------- currencies

// Decimals and currency label of an amount entry for the account.
void amount_currency_set(GtkWidget *entry, GtkWidget *label, const Account *acc) {
  const Currency *cur = acc ? currency_get(acc->curr) : nullptr;
  // Without an account or a known currency the entry falls back to two decimals and the label is
  // empty.
  jvtk_decimal_entry_set_digits(decimal(entry), cur ? static_cast<guint>(cur->frac) : 2);
  const char *text = "";
  // A code of exactly three letters, such as EUR, is shown as it is; a currency with a code of
  // another length shows its symbol instead.
  if (cur) text = cur->iso.size() == 3 ? cur->iso.c_str() : cur->symb.c_str();
  gtk_label_set_text(GTK_LABEL(label), text);
}

// ---------------------------------------------------------------- rules

void amount_set_blocked(GtkWidget *entry, gulong handler, double value) {
  // Only the given handler is silenced. The separate handler on the entry's text stays active and
  // still updates the buttons. The handler id must come from a connected signal, so this must not
  // be reached in the read-only dialog, which connects none.
  g_signal_handler_block(entry, handler);
  jvtk_decimal_entry_set_value(decimal(entry), value);
  g_signal_handler_unblock(entry, handler);
}

// Proposes the amount arriving in the target account of a new transfer between two currencies.
// Other dialogs keep the target amount they have, and the missing-rate mark is cleared for them.
void ui_txn_dialog_xfer_amount_autofill(TxnDialog *d) {
  const Account *src = ui_acc_comboentry_get(d->pk_acc);
  const Account *dst = ui_acc_comboentry_get(d->pk_dstacc);
  bool norate = false;
  if (d->kind == TXN_DLG_ADD && d->dst_amount && src && dst) {
    const double x = jvtk_decimal_entry_get_value(decimal(d->ed_amount));
    // The source amount of an outgoing transfer is negative, so it is negated before conversion:
    // -100 at a rate of 1.10 proposes 110.
    const double value = jv_amount_convert(-x, src->curr, dst->curr);
    // A result of zero leaves the target entry as it is and sets the mark; the update step turns
    // that mark into the warning icon.
    if (jv_amount_compare(value, 0) == 0)
      norate = true;
    else
      amount_set_blocked(d->ed_dstamount, d->h_dstamount, value);
  }
  d->norate = norate;
}

// Proposes the next cheque number for an expense paid by cheque and clears the number for an
// income. A transfer is left alone, and so is an edited transaction, whose number is already
// recorded.
void ui_txn_dialog_cheque_suggest(TxnDialog *d) {
  if (d->kind == TXN_DLG_EDIT || ui_combo_get_active_key(d->cy_pay) != PAYMODE_CHECK) return;
  const int type = txn_dialog_type_get(d);
  if (type == TXN_TYPE_EXPENSE) {
    const Account *acc = ui_acc_comboentry_get(d->pk_acc);
    if (!acc) return;
    const bool book2 = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d->cm_cheque2));
    const uint32_t last = book2 ? acc->cheque2 : acc->cheque1;
    // A last number of 0 means there is nothing to count on from. With 1041 recorded for the
    // chosen book, the entry gets 1042.
    if (last == 0) return;
    g_autofree gchar *text = g_strdup_printf("%u", last + 1);
    gtk_entry_set_text(GTK_ENTRY(d->ed_info), text);
  } else if (type == TXN_TYPE_INCOME) {
    gtk_entry_set_text(GTK_ENTRY(d->ed_info), "");
  }
}

// Whether the amount's sign contradicts the category (or, for an edited
// transfer, its sign before), and the warning that says so.
void ui_txn_dialog_sign_rule(TxnDialog *d) {
  // An amount of zero has no sign and never raises the warning.
  const int s = sign_of(jvtk_decimal_entry_get_value(decimal(d->ed_amount)));
  bool show = false;
  if (s != 0) {
    if (!is_xfer(d)) {
      gtk_label_set_text(GTK_LABEL(d->lb_warn), _("Warning: amount and category sign don't match"));
      const Category *cat = ui_cat_comboentry_get(d->pk_cat);
      // The category's type is compared directly with the sign, 1 or -1. An amount of -20 with a
      // category of type 1 warns; no category, or the one with key 0, does not.
      show = cat && cat->key != 0 && category_get_type(cat) != s;
    } else {
      gtk_label_set_text(GTK_LABEL(d->lb_warn), _("Warning: amount sign don't match"));
      // For a transfer only an edited, non-template one can warn, and only when its sign differs
      // from the remembered one.
      show = d->kind == TXN_DLG_EDIT && d->type != TXN_DLG_TYPE_TEMPLATE && s != d->sign_before;
    }
  }
  // Only the finding is stored here. The bar appears or goes when txn_dialog_update runs next, so
  // callers must follow up with it.
  d->sign_warn = show;
}

// A caption showing the text of a mnemonic without one ("__" shows "_").
void caption_set_plain(GtkWidget *label, const char *mnemonic) {
  std::string text;
  // Single underscores are dropped and doubled ones give one: "T_o:" becomes "To:" and "a__b"
  // becomes "a_b".
  for (const char *p = mnemonic; *p; ++p) {
    if (*p == '_') {
      if (p[1] != '_') continue;
      ++p;
    }
    text += *p;
  }
  // Underline parsing is switched off so that an underscore left in the text is shown and not
  // taken as a shortcut marker.
  gtk_label_set_use_underline(GTK_LABEL(label), FALSE);
  gtk_label_set_text(GTK_LABEL(label), text.c_str());
}

// Money going out goes "_To:" the other account, money coming in "_From:" it.
// The captions name an account here, not a date as in the filters and
// reports, so translations take them in their own context. The other side's
// date shows the same word; its letter stays with the account, which one
// press of it reaches.
void dst_caption_update(TxnDialog *d) {
  const bool from = is_xfer(d) && jvtk_decimal_entry_get_value(decimal(d->ed_amount)) > 0;
  const char *caption = from ? C_("transfer", "_From:") : C_("transfer", "_To:");
  gtk_label_set_text_with_mnemonic(GTK_LABEL(d->lb_dstacc), caption);
  // The label of the other side's date exists only in some edit dialogs.
  if (d->lb_dstdate) caption_set_plain(d->lb_dstdate, caption);
}

// Gives the amount the sign that the type calls for, then runs the rules that depend on it. They
// read the entry again, so the corrected value has to be in place before they run.
void ui_txn_dialog_amount_rule(TxnDialog *d) {
  const int type = txn_dialog_type_get(d);
  const double x = jvtk_decimal_entry_get_value(decimal(d->ed_amount));
  double y = x;
  // For an expense or income a mismatching sign is flipped, so 25 entered as an expense becomes
  // -25.
  if (type != TXN_TYPE_XFER && !jv_amount_type_match(x, type)) y = -x;
  // A new transfer always goes out of the source account, so 25 becomes -25. Transfers in the
  // other kinds of dialog keep the sign they have.
  if (type == TXN_TYPE_XFER && d->kind == TXN_DLG_ADD && x > 0) y = -x;
  // The entry is written only on a real change. Zero is never rewritten, because -0 compares equal
  // to 0.
  if (y != x) amount_set_blocked(d->ed_amount, d->h_amount, y);
  if (type == TXN_TYPE_XFER)
    ui_txn_dialog_xfer_amount_autofill(d);
  else
    ui_txn_dialog_cheque_suggest(d);
  dst_caption_update(d);
  ui_txn_dialog_sign_rule(d);
}

// The amount arriving in a new transfer is kept positive, so -30 turns into 30. Transfers being
// edited or inherited are not touched.
void ui_txn_dialog_dstamount_rule(TxnDialog *d) {
  if (!is_xfer(d) || d->kind != TXN_DLG_ADD) return;
  const double x = jvtk_decimal_entry_get_value(decimal(d->ed_dstamount));
  if (x < 0) amount_set_blocked(d->ed_dstamount, d->h_dstamount, -x);
}

// The source-account rule: the target list holds every open account but the source.
void ui_txn_dialog_source_rule(TxnDialog *d) {
  // Without a source account the target list stays as it was.
  if (const Account *src = ui_acc_comboentry_get(d->pk_acc))
    ui_acc_comboentry_populate_except(d->pk_dstacc, GLOBALS->account_table, src->key, 0);
}

// A hidden entry always passes, since the user could not see or correct its text. The answer
// depends on the visibility flag, which must therefore be up to date.
bool amount_readable(GtkWidget *entry) {
  return !gtk_widget_get_visible(entry) || jvtk_decimal_entry_get_valid(decimal(entry));
}

// The single test behind both the sensitivity of the confirming buttons and
// ui_txn_dialog_can_accept, so the two cannot disagree on the form's contents.
bool form_acceptable(TxnDialog *d) {
  // Unreadable amount text is never stored: it blocks the form.
  if (!jvtk_decimal_entry_get_valid(decimal(d->ed_amount)) || !amount_readable(d->ed_dstamount)) return false;
  // A template needs readable amounts but no account.
  if (d->type == TXN_DLG_TYPE_TEMPLATE) return true;
  const Account *src = ui_acc_comboentry_get(d->pk_acc);
  if (!is_xfer(d)) return src && src->key != 0;
  const Account *dst = ui_acc_comboentry_get(d->pk_dstacc);
  // A transfer needs two different accounts, both open, and a target key other than 0.
  return src && dst && dst->key != 0 && dst->key != src->key && !(src->flags & ACC_CLOSED) &&
         !(dst->flags & ACC_CLOSED);
}

// Sensitivity and visibility of every control from the kind and type of the
// dialog, the form's type, accounts and payment, the split, the rules'
// findings and the confirmation timer.
void txn_dialog_update(TxnDialog *d) {
  const bool xfer = txn_dialog_type_get(d) == TXN_TYPE_XFER;
  const bool dated = d->type != TXN_DLG_TYPE_TEMPLATE;
  gtk_widget_set_visible(d->lb_date, dated);
  gtk_widget_set_visible(d->hb_date, dated);
  for (GtkWidget *w : {d->bt_split, d->lb_pay, d->cy_pay}) gtk_widget_set_visible(w, !xfer);
  for (GtkWidget *w : {d->lb_dstacc, d->hb_dstacc}) gtk_widget_set_visible(w, xfer);
  // The second date is built only for some edited transactions, so both widgets may be null.
  if (d->pk_dstdate) {
    gtk_widget_set_visible(d->lb_dstdate, xfer);
    gtk_widget_set_visible(d->pk_dstdate, xfer);
  }
  gtk_widget_set_visible(d->cm_cheque2, ui_combo_get_active_key(d->cy_pay) == PAYMODE_CHECK && !xfer);
  // Visibility is set before form_acceptable runs below, because that test skips a target amount
  // that is hidden.
  gtk_widget_set_visible(d->ed_dstamount, d->dst_amount);
  gtk_widget_set_visible(d->lb_dstcurr, d->dst_amount);
  gtk_widget_set_visible(d->im_norate, xfer && d->dst_amount && d->norate);
  gtk_widget_set_visible(d->ib_warn, d->sign_warn);
  // A running timer is what marks the confirmation as current, so there is no separate flag to
  // keep in step.
  gtk_widget_set_visible(d->lb_msg, d->timer_id != 0);
  // the template chooser's filter by account needs the dialog's account
  if (d->cm_allacc) gtk_widget_set_visible(d->cm_allacc, d->kacc != 0);

  // An edited transfer keeps its sign when it becomes a plain transaction.
  jvtk_switcher_set_nth_sensitive(JVTK_SWITCHER(d->sw_type), TXN_TYPE_EXPENSE, !(d->xfer_before && d->sign_before > 0));
  // Only a type that agrees with the old sign stays selectable: a former transfer of -50 cannot
  // become an income, and one of 50 cannot become an expense.
  jvtk_switcher_set_nth_sensitive(JVTK_SWITCHER(d->sw_type), TXN_TYPE_INCOME, !(d->xfer_before && d->sign_before < 0));

  // The transaction is null until ui_txn_dialog_set_txn has run, and the form then counts as not
  // split.
  const bool split = d->txn && (d->txn->flags & TXN_SPLIT);
  // The read-only dialog disables every input and returns before the confirming buttons, which it
  // does not have. Its split button works only if there are split lines to look at.
  if (d->kind == TXN_DLG_VIEW) {
    for (GtkWidget *w : {d->sw_type, d->pk_date, d->pk_dstdate, d->ed_amount, d->ed_dstamount, d->pk_acc,
                         d->pk_dstacc, d->cy_pay, d->cm_cheque2, d->ed_info, d->pk_payee, d->pk_cat, d->sw_status,
                         d->tg_remind, d->ed_memo, d->ed_tags, d->bt_tags})
      if (w) gtk_widget_set_sensitive(w, FALSE);
    gtk_widget_set_sensitive(d->bt_split, split);
    return;
  }
  // With split lines the type and amount follow from their total and the category from each line,
  // so these controls lock. The split button is not in the list and remains the way to change
  // them.
  for (GtkWidget *w : {d->sw_type, d->ed_amount, d->pk_cat}) gtk_widget_set_sensitive(w, !split);
  const bool ok = form_acceptable(d);
  // Each kind of dialog has only some of these responses, so a button is looked up before it is
  // changed.
  for (int response : {static_cast<int>(GTK_RESPONSE_ACCEPT), static_cast<int>(TXN_DLG_RESPONSE_ADD),
                       static_cast<int>(TXN_DLG_RESPONSE_ADDKEEP)})
    if (gtk_dialog_get_widget_for_response(GTK_DIALOG(d->dialog), response))
      gtk_dialog_set_response_sensitive(GTK_DIALOG(d->dialog), response, ok);
}

// After a change of the type, the accounts or the split: the amounts take
// their accounts' currencies and the rules run again, then the update.
void txn_dialog_refresh(TxnDialog *d) {
  const Account *src = ui_acc_comboentry_get(d->pk_acc);
  const Account *dst = ui_acc_comboentry_get(d->pk_dstacc);
  const bool xfer = is_xfer(d);
  amount_currency_set(d->ed_amount, d->lb_curr, src);
  dst_caption_update(d);
  if (xfer) {
    amount_currency_set(d->ed_dstamount, d->lb_dstcurr, dst);
    ui_txn_dialog_xfer_amount_autofill(d);
  }
  // The second amount is needed only if the two accounts differ in currency; between two accounts
  // in the same currency it stays hidden.
  d->dst_amount = xfer && src && dst && src->curr != dst->curr;
  txn_dialog_update(d);
}

// ---------------------------------------------------------------- handlers

TxnDialog *record_of(GtkWidget *widget) {
  // The toplevel of a widget not yet placed in a window is not a window itself, so the result can
  // be null and the handlers must check it.
  GtkWidget *top = widget ? gtk_widget_get_toplevel(widget) : nullptr;
  return top && GTK_IS_WINDOW(top) ? txn_dialog_get(top) : nullptr;
}

void ui_txn_dialog_cb_type_changed(GtkWidget *widget, gpointer) {
  TxnDialog *d = record_of(widget);
  if (!d) return;
  const int type = txn_dialog_type_get(d);
  // The target list is rebuilt when a transfer is chosen, so that it leaves out the current
  // source. An edited transaction keeps the list from its fill.
  if (type == TXN_TYPE_XFER && d->kind != TXN_DLG_EDIT) ui_txn_dialog_source_rule(d);
  // Income categories are sorted first for an income; expenses and transfers share the other
  // order.
  ui_cat_comboentry_set_sort_type(d->pk_cat, type == TXN_TYPE_INCOME ? 1 : 0);
  // Switching between expense and income flips the amount here, before the refresh works from it.
  ui_txn_dialog_amount_rule(d);
  txn_dialog_refresh(d);
}

void ui_txn_dialog_cb_account_changed(GtkWidget *widget, gpointer) {
  TxnDialog *d = record_of(widget);
  if (!d) return;
  // The target list is rebuilt before the refresh, which reads the target account and its
  // currency.
  ui_txn_dialog_source_rule(d);
  txn_dialog_refresh(d);
}

void ui_txn_dialog_cb_refresh(GtkWidget *widget, gpointer) {
  if (TxnDialog *d = record_of(widget)) txn_dialog_refresh(d);
}

void ui_txn_dialog_cb_amount_changed(GtkWidget *widget, gpointer) {
  TxnDialog *d = record_of(widget);
  if (!d) return;
  ui_txn_dialog_amount_rule(d);
  txn_dialog_update(d);
}

// Runs the amount rule once more when the entry loses the focus. Returning FALSE lets handling of
// the event go on.
gboolean ui_txn_dialog_cb_amount_focus_out(GtkWidget *widget, GdkEventFocus *, gpointer) {
  ui_txn_dialog_cb_amount_changed(widget, nullptr);
  return FALSE;
}

void ui_txn_dialog_cb_dstamount_changed(GtkWidget *widget, gpointer) {
  if (TxnDialog *d = record_of(widget)) ui_txn_dialog_dstamount_rule(d);
}

// Applies the sign rule of the target amount on leaving its entry, and lets the event pass on as
// well.
gboolean ui_txn_dialog_cb_dstamount_focus_out(GtkWidget *widget, GdkEventFocus *, gpointer) {
  ui_txn_dialog_cb_dstamount_changed(widget, nullptr);
  return FALSE;
}

// Text typed into an amount entry: readable or not decides the buttons.
void ui_txn_dialog_cb_amount_text_changed(GtkWidget *widget, gpointer) {
  if (TxnDialog *d = record_of(widget)) txn_dialog_update(d);
}

// Serves both the payment list and the second cheque book's box, since either one can change the
// number to propose.
void ui_txn_dialog_cb_paymode_changed(GtkWidget *widget, gpointer) {
  TxnDialog *d = record_of(widget);
  if (!d) return;
  txn_dialog_paymode_rule(d);
  txn_dialog_update(d);
}

void ui_txn_dialog_cb_payee_changed(GtkWidget *widget, gpointer) {
  TxnDialog *d = record_of(widget);
  if (!d) return;
  // The key-0 payee (an empty text) brings no defaults.
  const Payee *pay = ui_pay_comboentry_get(d->pk_payee);
  // Defaults are only filled into fields that are still empty: a category already chosen, or a
  // payment other than none, is kept.
  if (!pay || pay->key == 0) return;
  const Category *cat = ui_cat_comboentry_get(d->pk_cat);
  if (!cat || cat->key == 0) {
    GtkWidget *entry = ui_cat_comboentry_get_entry(d->pk_cat);
    // The category handler stays silent while the payee's default is put in.
    g_signal_handler_block(entry, d->h_cat);
    ui_cat_comboentry_set_active(d->pk_cat, pay->category);
    g_signal_handler_unblock(entry, d->h_cat);
  }
  // This change is not blocked, so a payee who is paid by cheque also brings up the next cheque
  // number.
  if (ui_combo_get_active_key(d->cy_pay) == PAYMODE_NONE) ui_combo_set_active_key(d->cy_pay, pay->paymode);
}

void ui_txn_dialog_cb_category_changed(GtkWidget *widget, gpointer) {
  TxnDialog *d = record_of(widget);
  if (!d) return;
  ui_txn_dialog_sign_rule(d);
  txn_dialog_update(d);
}

// Takes over the total from the split dialog. The type is set first, because changing it can run
// the amount rule and flip the old amount; the total is written afterwards and so stands as given.
// A total of -40 selects expense, and 0 counts as income.
void ui_txn_dialog_split_amount_set(TxnDialog *d, double total) {
  jvtk_switcher_set_active(JVTK_SWITCHER(d->sw_type), total >= 0 ? TXN_TYPE_INCOME : TXN_TYPE_EXPENSE);
  d->txn->amount = total;
  amount_set_blocked(d->ed_amount, d->h_amount, total);
  txn_dialog_refresh(d);
}

void ui_txn_dialog_cb_split_clicked(GtkWidget *widget, gpointer) {
  TxnDialog *d = record_of(widget);
  if (!d || !d->txn) return;
  // The read-only dialog shows the lines in a viewer and returns before anything is changed.
  if (d->kind == TXN_DLG_VIEW) {
    ui_split_view_dialog(GTK_WINDOW(d->dialog), d->txn);
    return;
  }
  // The split dialog works from what the form shows now, not from the stored transaction, which
  // may lag behind the user's input.
  SplitEditContext ctx;
  ctx.type = txn_dialog_type_get(d);
  ctx.date = gtk_date_entry_get_date(GTK_DATE_ENTRY(d->pk_date));
  ctx.amount = jvtk_decimal_entry_get_value(decimal(d->ed_amount));
  const Account *acc = ui_acc_comboentry_get(d->pk_acc);
  // Without an account the lines are in the wallet's own currency.
  ctx.kcur = acc ? acc->curr : GLOBALS->curr;
  ctx.memo = gtk_entry_get_text(GTK_ENTRY(d->ed_memo));
  // The lines are edited directly in the transaction through this pointer, while the total comes
  // back through the callback.
  ui_split_dialog(GTK_WINDOW(d->dialog), &d->txn->splits, ctx,
                  [d](GtkWindow *, double total) { ui_txn_dialog_split_amount_set(d, total); });

  // The flag is cleared and derived anew from the lines, so removing the last line also ends the
  // split. The cast brings the inverted mask back to 16 bits after integer promotion.
  d->txn->flags &= static_cast<uint16_t>(~TXN_SPLIT);
  if (!d->txn->splits.empty()) {
    d->txn->flags |= TXN_SPLIT;
    GtkWidget *entry = ui_cat_comboentry_get_entry(d->pk_cat);
    // A split transaction has no category of its own, so the entry is emptied, without running the
    // category handler.
    g_signal_handler_block(entry, d->h_cat);
    gtk_entry_set_text(GTK_ENTRY(entry), "");
    g_signal_handler_unblock(entry, d->h_cat);
  }
  txn_dialog_refresh(d);
}

gboolean ui_txn_dialog_cb_message_timeout(gpointer data) {
  auto *d = static_cast<TxnDialog *>(data);
  // The id is cleared before the update, which would otherwise go on showing the message. The
  // source ends through the return value and must not be removed a second time.
  d->timer_id = 0;
  txn_dialog_update(d);
  return G_SOURCE_REMOVE;
}

void ui_txn_dialog_cb_destroy(GtkWidget *dialog, gpointer) {
  TxnDialog *d = txn_dialog_get(dialog);
  if (!d) return;
  // The timer holds a bare pointer to the record, so it must not outlive the dialog.
  if (d->timer_id) g_source_remove(d->timer_id);
  d->timer_id = 0;
}

// ---------------------------------------------------------------- construction

const char *dialog_title(int kind, int type) {
  // Posting a scheduled transaction has a title of its own only when adding; an unlisted kind gets
  // the read-only title.
  switch (kind) {
    case TXN_DLG_ADD:
      return type == TXN_DLG_TYPE_TEMPLATE
                 ? _("Add template")
                 : (type == TXN_DLG_TYPE_POSTSCHED ? _("Post scheduled") : _("Add transaction"));
    case TXN_DLG_INHERIT: return type == TXN_DLG_TYPE_TEMPLATE ? _("Inherit template") : _("Inherit transaction");
    case TXN_DLG_EDIT: return type == TXN_DLG_TYPE_TEMPLATE ? _("Edit template") : _("Edit transaction");
    default: return _("Transaction (Read-only)");
  }
}

// The main action is the default, so Enter in the form finishes it.
void dialog_buttons_add(GtkDialog *dialog, int kind, int type) {
  if (kind == TXN_DLG_EDIT) {
    gtk_dialog_add_button(dialog, _("_Cancel"), GTK_RESPONSE_REJECT);
    gtk_dialog_add_button(dialog, _("_OK"), GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(dialog, GTK_RESPONSE_ACCEPT);
    return;
  }
  gtk_dialog_add_button(dialog, _("_Close"), GTK_RESPONSE_REJECT);
  // Apart from editing, only adding and inheriting offer a confirming action; the read-only dialog
  // has just the close button, which becomes its default.
  if (kind != TXN_DLG_ADD && kind != TXN_DLG_INHERIT) {
    gtk_dialog_set_default_response(dialog, GTK_RESPONSE_REJECT);
    return;
  }
  // Keeping the form for another entry is offered for plain transactions only, not for templates
  // or scheduled posts.
  if (type == TXN_DLG_TYPE_TXN) gtk_dialog_add_button(dialog, _("Add & _Keep"), TXN_DLG_RESPONSE_ADDKEEP);
  if (type == TXN_DLG_TYPE_POSTSCHED)
    gtk_dialog_add_button(dialog, _("P_ost"), TXN_DLG_RESPONSE_ADD);
  else
    gtk_dialog_add_button(dialog, _("_Add"), TXN_DLG_RESPONSE_ADD);
  gtk_dialog_set_default_response(dialog, TXN_DLG_RESPONSE_ADD);
}

// A hint icon; none in the read-only dialog.
GtkWidget *quick_tip(const TxnDialog *d, const char *text) {
  // The null result is expected: FormGrid::put skips it, and code that packs into a box has to
  // test for it.
  if (d->kind == TXN_DLG_VIEW) return nullptr;
  GtkWidget *image = make_image("jv-quicktips");
  gtk_widget_set_tooltip_text(image, text);
  gtk_widget_set_halign(image, GTK_ALIGN_START);
  return image;
}

// A cursor over the grid. Captions and widgets go into the current row, and the builders advance
// the row themselves once it is complete.
struct FormGrid {
  GtkWidget *grid;
  int row = 0;

  GtkWidget *caption(const char *mnemonic, int column = 0) {
    GtkWidget *label = make_label_right(mnemonic);
    gtk_grid_attach(GTK_GRID(grid), label, column, row, 1, 1);
    return label;
  }
  void put(GtkWidget *widget, int column, int width = 1) {
    if (widget) gtk_grid_attach(GTK_GRID(grid), widget, column, row, width, 1);
  }
  // A top margin of 12 on every widget of the current row.
  void row_gap() {
    // Runs after the row's widgets are attached and before the row advances. A widget spanning
    // several columns is met more than once, which just sets the same margin again.
    for (int column = 0; column < 5; ++column)
      if (GtkWidget *w = gtk_grid_get_child_at(GTK_GRID(grid), column, row)) gtk_widget_set_margin_top(w, 12);
  }
};

GtkWidget *hbox(int spacing) { return gtk_box_new(GTK_ORIENTATION_HORIZONTAL, spacing); }

void build_top(TxnDialog *d, FormGrid &g) {
  GtkWidget *top = hbox(0);
  gtk_widget_set_margin_bottom(top, 12);
  d->sw_type = jvtk_switcher_new(GTK_ORIENTATION_HORIZONTAL);
  jvtk_switcher_setup(JVTK_SWITCHER(d->sw_type), labels_txn_type, TRUE);
  // As the centre widget the switcher stays in the middle even if the template button takes room
  // at the end.
  gtk_box_set_center_widget(GTK_BOX(top), d->sw_type);
  d->has_template = txn_dialog_template_wanted(d->kind, d->type);
  // Building the button also fills and filters its list, which needs the account key already set
  // in the record.
  if (d->has_template) gtk_box_pack_end(GTK_BOX(top), txn_dialog_template_button_new(d), FALSE, FALSE, 0);
  g.put(top, 0, 5);
  g.row++;
}

void build_dates_amounts(TxnDialog *d, FormGrid &g) {
  d->lb_date = g.caption(_("_Date:"));
  d->hb_date = hbox(6);
  d->pk_date = gtk_date_entry_new(d->lb_date);
  ui_box_pack_start(d->hb_date, d->pk_date);
  if (GtkWidget *tip = quick_tip(d, _("Type d, d/m (or m/d) \u2014 year defaults to current\n\u2022 \u2191\u2193 day\n"
                                      "\u2022 Shift + \u2191\u2193 month\n\u2022 Ctrl + \u2191\u2193 year")))
    ui_box_pack_start(d->hb_date, tip);
  g.put(d->hb_date, 1);
  // The other side of a transfer gets its own date only when editing a plain transaction while the
  // preference does not keep both dates in step. Elsewhere both pointers stay unset, and later
  // code tests them.
  if (d->kind == TXN_DLG_EDIT && d->type == TXN_DLG_TYPE_TXN && !PREFS->TxnXferSyncDate) {
    d->lb_dstdate = g.caption(_("T_o:"), 2);
    caption_set_plain(d->lb_dstdate, _("T_o:"));
    d->pk_dstdate = gtk_date_entry_new(d->lb_dstdate);
    g.put(d->pk_dstdate, 3);
  }
  g.row++;

  GtkWidget *label = g.caption(_("Amou_nt:"));
  GtkWidget *box = hbox(6);
  d->ed_amount = jvtk_decimal_entry_new(label);
  d->bt_split = make_image_button("edit-split-symbolic", _("Split transaction"));
  d->lb_curr = gtk_label_new(nullptr);
  for (GtkWidget *w : {d->ed_amount, d->bt_split, d->lb_curr}) ui_box_pack_start(box, w);
  g.put(box, 1, 2);
  g.row++;

  box = hbox(6);
  // This entry has no caption; its row appears only for transfers between currencies.
  d->ed_dstamount = jvtk_decimal_entry_new(nullptr);
  d->lb_dstcurr = gtk_label_new(nullptr);
  d->im_norate = make_image("dialog-warning");
  gtk_widget_set_tooltip_text(d->im_norate, _("No rate available to auto fill"));
  for (GtkWidget *w : {d->ed_dstamount, d->lb_dstcurr, d->im_norate}) ui_box_pack_start(box, w);
  g.put(box, 1, 3);
  g.row++;
}

void build_accounts(TxnDialog *d, FormGrid &g) {
  d->lb_acc = g.caption(_("Acco_unt:"));
  d->pk_acc = ui_acc_comboentry_new(d->lb_acc);
  g.put(d->pk_acc, 1);
  g.put(quick_tip(d, _("Type to search existing accounts.")), 2);
  g.row_gap();
  g.row++;

  // Only the starting caption; dst_caption_update replaces it once type and sign are known.
  d->lb_dstacc = g.caption(C_("transfer", "_To:"));
  d->hb_dstacc = hbox(12);
  d->pk_dstacc = ui_acc_comboentry_new(d->lb_dstacc);
  ui_box_pack_start_expand(d->hb_dstacc, d->pk_dstacc);
  if (GtkWidget *tip = quick_tip(d, _("Type to search existing accounts."))) ui_box_pack_start(d->hb_dstacc, tip);
  g.put(d->hb_dstacc, 1, 2);
  g.row++;

  d->lb_pay = g.caption(_("Pa_yment:"));
  d->cy_pay = make_paymode_combo(d->lb_pay);
  g.put(d->cy_pay, 1);
  d->cm_cheque2 = gtk_check_button_new_with_mnemonic(_("Book _2"));
  g.put(d->cm_cheque2, 2);
  g.row++;

  GtkWidget *label = g.caption(_("Nu_mber:"));
  d->ed_info = make_entry(label);
  g.put(d->ed_info, 1);
  g.row++;
}

void build_classes(TxnDialog *d, FormGrid &g) {
  GtkWidget *label = g.caption(_("_Payee:"));
  d->pk_payee = ui_pay_comboentry_new(label);
  g.put(d->pk_payee, 1);
  g.put(quick_tip(d, _("Type to search existing payees.\nInput a new one to create.")), 2);
  g.row_gap();
  g.row++;

  label = g.caption(_("Catego_ry:"));
  d->pk_cat = ui_cat_comboentry_new(label);
  g.put(d->pk_cat, 1);
  g.put(quick_tip(d, _("Type to search existing categories.\nInput a new one (cat or cat:subcat) to create.")), 2);
  g.row++;

  label = g.caption(_("_Status:"));
  GtkWidget *box = hbox(12);
  d->sw_status = jvtk_switcher_new(GTK_ORIENTATION_HORIZONTAL);
  jvtk_switcher_setup_with_icons(JVTK_SWITCHER(d->sw_status), labels_txn_status, TRUE);
  d->tg_remind = make_image_toggle_button("jv-item-remind", _("Remind"));
  // The switcher is built without its label, so the shortcut is tied to it by hand.
  ui_label_set_mnemonic_widget(label, d->sw_status);
  ui_box_pack_start(box, d->sw_status);
  ui_box_pack_start(box, d->tg_remind);
  g.put(box, 1);
  g.row_gap();
  g.row++;

  label = g.caption(_("M_emo:"));
  d->ed_memo = make_memo_entry(label);
  g.put(d->ed_memo, 1);
  g.put(quick_tip(d, _("Type to search existing memos.")), 2);
  g.row++;

  label = g.caption(_("Ta_gs:"));
  box = hbox(0);
  // The linked style draws the entry and its button as one joined control.
  gtk_style_context_add_class(gtk_widget_get_style_context(box), GTK_STYLE_CLASS_LINKED);
  d->ed_tags = make_entry(label);
  d->bt_tags = ui_tag_popover_new(d->ed_tags);
  ui_box_pack_start_expand(box, d->ed_tags);
  ui_box_pack_start(box, d->bt_tags);
  g.put(box, 1);
  g.put(quick_tip(d, _("Separate tags with a space.")), 2);
  g.row++;
}

// Connects the rules to the controls. Ids are stored for the handlers that are blocked elsewhere;
// a handler connected without one keeps running while the form is filled.
void handlers_connect(TxnDialog *d) {
  d->h_type = g_signal_connect(d->sw_type, "changed", G_CALLBACK(ui_txn_dialog_cb_type_changed), nullptr);
  d->h_acc = g_signal_connect(ui_acc_comboentry_get_entry(d->pk_acc), "changed",
                              G_CALLBACK(ui_txn_dialog_cb_account_changed), nullptr);
  g_signal_connect(ui_acc_comboentry_get_entry(d->pk_dstacc), "changed", G_CALLBACK(ui_txn_dialog_cb_refresh), nullptr);
  d->h_amount =
      g_signal_connect_after(d->ed_amount, "value-changed", G_CALLBACK(ui_txn_dialog_cb_amount_changed), nullptr);
  d->h_amount_out =
      g_signal_connect_after(d->ed_amount, "focus-out-event", G_CALLBACK(ui_txn_dialog_cb_amount_focus_out), nullptr);
  d->h_dstamount =
      g_signal_connect_after(d->ed_dstamount, "value-changed", G_CALLBACK(ui_txn_dialog_cb_dstamount_changed), nullptr);
  d->h_dstamount_out = g_signal_connect_after(d->ed_dstamount, "focus-out-event",
                                              G_CALLBACK(ui_txn_dialog_cb_dstamount_focus_out), nullptr);
  // Unlike the value handlers, these follow each edit of the text, so the buttons react while an
  // amount is still half typed.
  for (GtkWidget *w : {d->ed_amount, d->ed_dstamount})
    g_signal_connect_after(w, "changed", G_CALLBACK(ui_txn_dialog_cb_amount_text_changed), nullptr);
  g_signal_connect(d->cy_pay, "changed", G_CALLBACK(ui_txn_dialog_cb_paymode_changed), nullptr);
  g_signal_connect(d->cm_cheque2, "toggled", G_CALLBACK(ui_txn_dialog_cb_paymode_changed), nullptr);
  d->h_payee = g_signal_connect(ui_pay_comboentry_get_entry(d->pk_payee), "changed",
                                G_CALLBACK(ui_txn_dialog_cb_payee_changed), nullptr);
  d->h_cat = g_signal_connect(ui_cat_comboentry_get_entry(d->pk_cat), "changed",
                              G_CALLBACK(ui_txn_dialog_cb_category_changed), nullptr);
}

// The handlers blocked while the form is filled.
struct FillBlock {
  // Blocks on construction and unblocks on destruction, so every way out of the fill restores the
  // handlers. GLib counts blocks, so each needs exactly one unblock; copying is forbidden because
  // a copy would unblock a second time.
  TxnDialog *d;
  explicit FillBlock(TxnDialog *dialog) : d(dialog) { each(g_signal_handler_block); }
  ~FillBlock() { each(g_signal_handler_unblock); }
  FillBlock(const FillBlock &) = delete;
  FillBlock &operator=(const FillBlock &) = delete;
  void each(void (*fn)(gpointer, gulong)) {
    // The read-only dialog never connected these handlers and has no ids to block.
    if (d->kind == TXN_DLG_VIEW) return;
    fn(d->sw_type, d->h_type);
    fn(d->ed_amount, d->h_amount);
    fn(d->ed_amount, d->h_amount_out);
    fn(d->ed_dstamount, d->h_dstamount);
    fn(d->ed_dstamount, d->h_dstamount_out);
    fn(ui_pay_comboentry_get_entry(d->pk_payee), d->h_payee);
    fn(ui_acc_comboentry_get_entry(d->pk_acc), d->h_acc);
  }
};

}  // namespace

// ---------------------------------------------------------------- shared

TxnDialog *txn_dialog_get(GtkWidget *dialog) {
  return record_get<TxnDialog>(dialog);
}

// Returns the switcher's position, which is directly comparable with the type constants.
int txn_dialog_type_get(const TxnDialog *d) { return jvtk_switcher_get_active(JVTK_SWITCHER(d->sw_type)); }

void txn_dialog_paymode_rule(TxnDialog *d) { ui_txn_dialog_cheque_suggest(d); }

void txn_dialog_fill(TxnDialog *d) {
  Transaction *txn = d->txn;
  if (!txn) return;
  // Held until the function returns, so intermediate states of the form do not flip the amount or
  // apply a payee's defaults.
  FillBlock block(d);
  jvtk_switcher_set_active(JVTK_SWITCHER(d->sw_type), txn_type_get(txn));
  gtk_date_entry_set_date(GTK_DATE_ENTRY(d->pk_date), txn->date);
  gtk_entry_set_text(GTK_ENTRY(d->ed_memo), txn->wording.c_str());

  // The currency is set before the value, so the entry already has the account's number of
  // decimals when the amount arrives.
  amount_currency_set(d->ed_amount, d->lb_curr, account_get(txn->account));
  jvtk_decimal_entry_set_value(decimal(d->ed_amount), txn->amount);
  // Only a transfer has a target amount; otherwise the entry keeps its earlier content.
  if (txn->flags & TXN_INTXFER) {
    amount_currency_set(d->ed_dstamount, d->lb_dstcurr, account_get(txn->dst_account));
    jvtk_decimal_entry_set_value(decimal(d->ed_dstamount), txn->damt);
  }

  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_cheque2), (txn->flags & TXN_CHEQ2) != 0);
  gtk_entry_set_text(GTK_ENTRY(d->ed_info), txn->info.c_str());
  ui_cat_comboentry_set_active(d->pk_cat, txn->category);
  ui_pay_comboentry_set_active(d->pk_payee, txn->payee);
  gtk_entry_set_text(GTK_ENTRY(d->ed_tags), tag_array_to_string(txn->tags).c_str());
  jvtk_switcher_set_active(JVTK_SWITCHER(d->sw_status), txn->st);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->tg_remind), (txn->flags & TXN_REMIND) != 0);

  ui_acc_comboentry_set_active(d->pk_acc, txn->account);
  if (!account_get(txn->account)) ui_acc_comboentry_set_single(d->pk_acc);

  // The account handler is blocked, so the target list has to be rebuilt here, and before the
  // target account is selected in it.
  ui_acc_comboentry_populate_except(d->pk_dstacc, GLOBALS->account_table, txn->account, 0);
  ui_acc_comboentry_set_active(d->pk_dstacc, txn->dst_account);

  // The payment handler is not blocked. Setting the payment last lets its rule see the account,
  // type and cheque book already filled in.
  ui_combo_set_active_key(d->cy_pay, txn->paymode);
}

// Builds the dialog and leaves it without a transaction; ui_txn_dialog_set_txn must follow before
// the form shows one.
GtkWidget *ui_txn_dialog_new(GtkWindow *parent, TxnDialogKind kind, TxnDialogType type, uint32_t kacc) {
  GtkWidget *dialog = gtk_dialog_new_with_buttons(
      dialog_title(kind, type), parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      nullptr, nullptr);
  // The record is attached to the dialog, and the returned pointer is borrowed. Kind, type and
  // account are set at once because the builders below choose widgets by them.
  auto *d = record_attach(dialog, std::make_unique<TxnDialog>());
  d->kind = kind;
  d->type = type;
  d->kacc = kacc;
  d->dialog = dialog;
  dialog_buttons_add(GTK_DIALOG(d->dialog), kind, type);
  // A width not above 0 means none is remembered, and -1 then asks for the natural size.
  gtk_window_set_default_size(GTK_WINDOW(d->dialog), PREFS->Txn.w > 0 ? PREFS->Txn.w : -1, -1);

  GtkWidget *content = gtk_dialog_get_content_area(GTK_DIALOG(d->dialog));
  FormGrid g{gtk_grid_new()};
  gtk_grid_set_row_spacing(GTK_GRID(g.grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(g.grid), 12);
  ui_widget_set_margin_all(g.grid, 18);
  // The form shows whole where the screen has room and scrolls on a small
  // one, above the warning bar and the buttons.
  GtkWidget *scrolled = make_scrolled_window(GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scrolled), TRUE);
  gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scrolled), TRUE);
  ui_scrolled_set_child(scrolled, g.grid);
  ui_box_pack_start_expand(content, scrolled);

  // The builders share the grid's row counter, so the order of these calls is the order of the
  // rows.
  build_top(d, g);
  build_dates_amounts(d, g);
  build_accounts(d, g);
  build_classes(d, g);
  GtkWidget *spacer = gtk_drawing_area_new();
  // The empty area takes up spare height and keeps the rows above it together at the top.
  gtk_widget_set_vexpand(spacer, TRUE);
  g.put(spacer, 0, 5);
  g.row++;
  // Comes after the builders, since the entries must already be in the grid.
  ui_entries_activate_default(g.grid);
  // Shown before the message label and the warning bar exist, so those two stay hidden until the
  // update step shows them.
  gtk_widget_show_all(scrolled);

  d->lb_msg = gtk_label_new(nullptr);
  g.put(d->lb_msg, 1, 4);
  d->ib_warn = gtk_info_bar_new();
  gtk_info_bar_set_message_type(GTK_INFO_BAR(d->ib_warn), GTK_MESSAGE_WARNING);
  d->lb_warn = gtk_label_new(nullptr);
  // The label needs to be shown on its own, because later only the bar around it is switched on
  // and off.
  gtk_widget_show(d->lb_warn);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(GTK_INFO_BAR(d->ib_warn))), d->lb_warn);
  ui_box_pack_start(content, d->ib_warn);

  // The account list is filled before the handlers are connected, so filling it triggers no rule.
  ui_acc_comboentry_populate(d->pk_acc, GLOBALS->account_table, 0);

  // Without these handlers no rule can alter a transaction that is only being viewed. The split
  // button is connected for every kind.
  if (kind != TXN_DLG_VIEW) handlers_connect(d);
  g_signal_connect(d->bt_split, "clicked", G_CALLBACK(ui_txn_dialog_cb_split_clicked), nullptr);
  g_signal_connect(d->dialog, "destroy", G_CALLBACK(ui_txn_dialog_cb_destroy), nullptr);
  return d->dialog;
}

void ui_txn_dialog_set_txn(GtkWidget *dialog, Transaction *txn) {
  TxnDialog *d = txn_dialog_get(dialog);
  g_return_if_fail(d != nullptr && txn != nullptr);
  // The pointer is kept, not copied, and splitting or choosing a template changes the object, so
  // it must stay alive while the dialog uses it.
  d->txn = txn;
  txn_dialog_fill(d);
  txn_dialog_refresh(d);
  // The refresh does not check the sign, so the check runs here, and a second update shows its
  // result.
  ui_txn_dialog_sign_rule(d);
  txn_dialog_update(d);
}

void ui_txn_dialog_update(GtkWidget *dialog) {
  if (TxnDialog *d = txn_dialog_get(dialog)) txn_dialog_refresh(d);
}

// Always false for the read-only dialog, however complete its form is.
bool ui_txn_dialog_can_accept(GtkWidget *dialog) {
  TxnDialog *d = txn_dialog_get(dialog);
  return d && d->kind != TXN_DLG_VIEW && form_acceptable(d);
}

void ui_txn_dialog_show_created(GtkWidget *dialog, Transaction *txn) {
  TxnDialog *d = txn_dialog_get(dialog);
  // While one message is still showing, a further call is ignored: neither the text nor the time
  // left changes.
  if (!d || !txn || d->timer_id) return;
  char buf[JV_AMOUNT_BUFSIZE];
  jv_amount_format(buf, sizeof buf, txn->amount, txn->kcur, GLOBALS->minor_display);
  g_autofree gchar *text = g_strdup_printf(_("Transaction of %s created."), buf);
  gtk_label_set_text(GTK_LABEL(d->lb_msg), text);
  // The id is stored before the update, which shows the label only while it is not 0. The message
  // goes after 5000 ms, or five seconds.
  d->timer_id = g_timeout_add(5000, ui_txn_dialog_cb_message_timeout, d);
  txn_dialog_update(d);
}

// Stops the timer and remembers the width for the next dialog. It must be called while the window
// still exists, as the size is read from it; the height is not kept.
void ui_txn_dialog_dispose(GtkWidget *dialog) {
  TxnDialog *d = txn_dialog_get(dialog);
  if (!d) return;
  if (d->timer_id) {
    g_source_remove(d->timer_id);
    d->timer_id = 0;
  }
  int width = 0;
  gtk_window_get_size(GTK_WINDOW(d->dialog), &width, nullptr);
  PREFS->Txn.w = width;
}
