// Ledger transaction commands: add and inherit, edit, view, multiple edit,
// approve, reject and delete, status and flags, moving within a day, and
// the ledger's clipboard.
#include <cmath>

#include <glib/gi18n.h>

#include "core/account.h"
#include "core/currency.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/transaction.h"
#include "core/xfer.h"
#include "entry/entry-services.h"
#include "shell/app.h"
#include "shell/ledger.h"
#include "shell/list-operation.h"
#include "shell/mainwindow.h"
#include "widgets/ui-dialogs.h"

namespace {

// The cast is unchecked, so the handlers here must be connected with their LedgerWindow as user
// data.
LedgerWindow *rec_of(gpointer data) { return static_cast<LedgerWindow *>(data); }

// Either flag is enough: an imported entry and a pending one are both open to approve and reject.
bool awaits_approval(const Transaction *txn) { return (txn->flags & (TXN_IMPORTED | TXN_PENDING)) != 0; }

// The main window after the change counter grew from `before`.
void main_refresh_if(int before) {
  // Comparing the counter, rather than being told of a change, also catches changes counted inside
  // the dialogs and helpers that ran in between. A cancelled command leaves it equal and costs no
  // refresh.
  if (GLOBALS->changes_count != before) app_wallet_changed(WalletChange::Transactions);
}

}  // namespace

namespace {

// Object data of a tracked selection: whether it may hold rows. Reading the
// selected rows walks every row of the list, even when none is selected.
constexpr const char *kSelectionState = "selection_state";
// Untracked has to be 0: object data that was not set reads as NULL, which converts to 0, so a
// list that was not given to ledger_selection_track is recognised without any setup.
enum : int { SELECTION_UNTRACKED = 0, SELECTION_MAYBE = 1, SELECTION_EMPTY = 2 };

// A view being destroyed has no selection any more.
void selection_state_set(GtkTreeSelection *sel, int state) {
  // The type check also turns away NULL.
  if (GTK_IS_TREE_SELECTION(sel)) g_object_set_data(G_OBJECT(sel), kSelectionState, GINT_TO_POINTER(state));
}

int selection_state(GtkTreeSelection *sel) {
  return GTK_IS_TREE_SELECTION(sel) ? GPOINTER_TO_INT(g_object_get_data(G_OBJECT(sel), kSelectionState))
                                    : SELECTION_UNTRACKED;
}

}  // namespace

// Lets ledger_selected_txns skip its walk over the list while the selection is known to be empty.
// Call it once for a list, since a further call would connect the handlers again.
void ledger_selection_track(GtkWidget *list) {
  GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(list));
  // The list may already have selected rows, so the first read has to look.
  selection_state_set(sel, SELECTION_MAYBE);
  // Every change of the selection says "changed"; a new model starts with
  // nothing selected.
  g_signal_connect(sel, "changed", G_CALLBACK(+[](GtkTreeSelection *s, gpointer) {
                     // The signal also comes when the last row is unselected, so it can't say more
                     // than "maybe"; the next read finds out.
                     selection_state_set(s, SELECTION_MAYBE);
                   }), nullptr);
  g_signal_connect(list, "notify::model", G_CALLBACK(+[](GObject *view, GParamSpec *, gpointer) {
                     selection_state_set(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), SELECTION_EMPTY);
                   }), nullptr);
}

// An untracked list is left alone because it has no handler to lift the mark: once marked empty it
// would report no selection from then on, whatever the user selects.
void ledger_selection_set_empty(GtkWidget *list) {
  GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(list));
  if (selection_state(sel) != SELECTION_UNTRACKED) selection_state_set(sel, SELECTION_EMPTY);
}

// Gives the selected transactions in the order of the rows, not in the order they were clicked.
// The pointers are borrowed, so they must not be used after their transactions are deleted.
std::vector<Transaction *> ledger_selected_txns(GtkWidget *list) {
  std::vector<Transaction *> out;
  GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(list));
  const int state = selection_state(sel);
  if (state == SELECTION_EMPTY) return out;
  GtkTreeModel *model = nullptr;
  GList *rows = gtk_tree_selection_get_selected_rows(sel, &model);
  for (GList *r = rows; r; r = r->next) {
    GtkTreeIter iter;
    if (!gtk_tree_model_get_iter(model, &iter, static_cast<GtkTreePath *>(r->data))) continue;
    if (Transaction *txn = list_txn_model_get_txn(model, &iter)) out.push_back(txn);
  }
  // A walk that found nothing is remembered, and further calls return at once until "changed"
  // resets the mark. The test is on the rows, not on the result, because a selected row without a
  // transaction is still a selection.
  if (!rows && state == SELECTION_MAYBE) selection_state_set(sel, SELECTION_EMPTY);
  g_list_free_full(rows, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
  return out;
}

// Serves both add and inherit, told apart by the name of the action.
void ledger_action_add(GSimpleAction *action, GVariant *, gpointer data) {
  LedgerWindow *l = rec_of(data);
  const bool inherit = g_strcmp0(g_action_get_name(G_ACTION(action)), "txnherit") == 0;
  const Transaction *source = inherit ? list_txn_get_active_transaction(l->list) : nullptr;
  // Inherit copies from the active row, so without one there is nothing to start from.
  if (inherit && !source) return;
  if (!inherit && l->closed) return;
  const int before = GLOBALS->changes_count;
  // The all-accounts ledger has no account of its own and passes key 0. The callback marks what
  // the dialog stored as added and gives it its row. The counter isn't raised here, so the refresh
  // at the end rests on what was counted during the dialog.
  ui_txn_dialog_add_run(GTK_WINDOW(l->window), inherit ? TXN_DLG_INHERIT : TXN_DLG_ADD, l->acc ? l->acc->key : 0,
                        source, [](Transaction *stored) {
                          stored->dspflags |= TXN_DSP_ADDED;
                          ledger_txn_row_add_remove_all(LEDGER_ROW_ADD, stored);
                        });
  ledger_update(l->window, LEDGER_UPD_SENSITIVE | LEDGER_UPD_BALANCE);
  main_refresh_if(before);
}

void ledger_action_edit(GSimpleAction *, GVariant *, gpointer data) {
  LedgerWindow *l = rec_of(data);
  Transaction *active = list_txn_get_active_transaction(l->list);
  if (!active) return;
  const int before = GLOBALS->changes_count;
  // Must be taken before the dialog opens, so that the dialog gets the values from before the edit
  // beside the live transaction.
  std::unique_ptr<Transaction> old = txn_clone(active);
  if (ui_txn_dialog_edit_run(GTK_WINDOW(l->window), old.get(), active) == GTK_RESPONSE_ACCEPT) {
    ledger_refresh_for_txns({active}, l->window);
    txn_account_mark_changed(active, false);
    GLOBALS->changes_count++;
  }
  // Also runs after a cancel, where an unchanged counter makes it do nothing.
  main_refresh_if(before);
}

void ledger_action_view(GSimpleAction *, GVariant *, gpointer data) {
  LedgerWindow *l = rec_of(data);
  if (Transaction *active = list_txn_get_active_transaction(l->list))
    ui_txn_dialog_view_run(GTK_WINDOW(l->window), active);
}

void ledger_action_viewsplit(GSimpleAction *, GVariant *, gpointer data) {
  LedgerWindow *l = rec_of(data);
  if (Transaction *active = list_txn_get_active_transaction(l->list))
    ui_split_view_dialog(GTK_WINDOW(l->window), active);
}

void ledger_action_multiedit(GSimpleAction *, GVariant *, gpointer data) {
  // No clicked row and column 0: the dialog opens with the common values alone.
  ledger_multiedit_run(rec_of(data)->window, nullptr, 0);
}

// Folds the selected transactions into txn one after the other; the flag tells txn_merge_common
// which one opens the series. With an empty selection txn stays as the caller made it.
void ledger_selection_merge(GtkWidget *list, Transaction *txn) {
  bool first = true;
  for (const Transaction *t : ledger_selected_txns(list)) {
    txn_merge_common(txn, t, first);
    first = false;
  }
}

// Edits the selected transactions together. The clicked txn and column, when given, prefill that
// one field over the values the selection has in common.
void ledger_multiedit_run(GtkWidget *widget, Transaction *txn, int column) {
  LedgerWindow *l = ledger_get(widget);
  if (!l) return;
  // Kept from before the dialog, so the refresh afterwards covers the rows that were selected when
  // the edit began.
  const std::vector<Transaction *> selected = ledger_selected_txns(l->list);
  // The dialog reads the list's selection as it applies.
  l->list_held++;
  // Drops the hold when the function ends, by whichever way. While list_held is above zero,
  // populate() in ledger-filter.cpp doesn't replace the list widget, whose pointer the dialog was
  // given. A count rather than a flag lets holds nest.
  struct Release {
    LedgerWindow *l;
    ~Release() { l->list_held--; }
  } release{l};
  GtkWidget *dialog = ui_multipleedit_dialog_new(GTK_WINDOW(l->window), l->list);
  std::unique_ptr<Transaction> merged = txn_new();
  ledger_selection_merge(l->list, merged.get());
  ui_multipleedit_dialog_fill_common(dialog, merged.get());
  if (txn && column) ui_multipleedit_dialog_fill_column(dialog, txn, column);
  int changes = 0;
  if (ui_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    int date_changed = 0;
    // Has to come before the dialog is destroyed, since the values to apply are still in it.
    changes = ui_multipleedit_dialog_apply(dialog, &date_changed);
    // A changed date can move a row to another place, so the list must be sorted again.
    l->needs_sort = date_changed;
    if (changes > 0 && l->acc) l->acc->dspflags |= ACC_TXN_CHANGED;
  }
  gtk_widget_destroy(dialog);
  // After a cancel, or an edit that changed nothing, the refresh gets an empty set.
  ledger_refresh_for_txns(changes > 0 ? selected : std::vector<Transaction *>{}, l->window);
  if (changes > 0) app_wallet_changed(WalletChange::Transactions);
}

// With at most one row selected, opens that transaction for editing or viewing; with several,
// starts a multiple edit on the column that was activated.
void ledger_row_activated(GtkTreeView *, GtkTreePath *path, GtkTreeViewColumn *column, gpointer data) {
  LedgerWindow *l = rec_of(data);
  GtkTreeModel *model = GTK_TREE_MODEL(list_txn_view_get_store(l->list));
  GtkTreeIter iter;
  if (!gtk_tree_model_get_iter(model, &iter, path)) return;
  Transaction *txn = list_txn_model_get_txn(model, &iter);
  if (!txn) return;
  const int n = gtk_tree_selection_count_selected_rows(gtk_tree_view_get_selection(GTK_TREE_VIEW(l->list)));
  if (n <= 1) {
    const Account *acc = account_get(txn->account);
    // Looks at the transaction's own account, because the all-accounts ledger mixes open and
    // closed ones. For example, a reconciled transaction in an open account opens in the viewer
    // while the lock is on and in the editor once it is off; one in a closed account goes to the
    // viewer either way.
    const bool editable = !(txn->st == TXN_STATUS_RECONCILED && l->lock) && !(acc && (acc->flags & ACC_CLOSED));
    if (editable)
      g_action_group_activate_action(G_ACTION_GROUP(l->actions), "txnedit", nullptr);
    else
      ui_txn_dialog_view_run(GTK_WINDOW(l->window), txn);
    return;
  }
  if (l->closed) return;
  int reconciled = 0;
  ledger_selection_count(l->list, &reconciled, nullptr, nullptr);
  // While the lock is on, a single reconciled row is enough to stop the edit for the whole
  // selection.
  if (l->lock && reconciled > 0) return;
  // The sort id doubles as the name of the field to prefill.
  const int id = column ? gtk_tree_view_column_get_sort_column_id(column) : 0;
  // GTK gives -1 for a column without a sort id, so such a column ends here together with ids 0
  // and 1. The balance is computed from the transactions and can't be edited.
  if (id <= 1 || id == LIST_TXN_COL_BALANCE) return;
  ledger_multiedit_run(l->window, txn, id);
}

void ledger_action_approve(GSimpleAction *, GVariant *, gpointer data) {
  LedgerWindow *l = rec_of(data);
  const int before = GLOBALS->changes_count;
  std::vector<Transaction *> sel = ledger_selected_txns(l->list);
  for (auto it = sel.rbegin(); it != sel.rend(); ++it) {
    Transaction *txn = *it;
    // Rows that await nothing are passed over and count no change, so a mixed selection is fine.
    if (!awaits_approval(txn)) continue;
    // The order matters: the transaction leaves the balances in its old state, gives up its
    // pending state, and is counted again in the new one. Any other order would take off or add an
    // amount for the wrong state.
    account_balances_txn_remove(txn);
    _helper_pending_sub(l, txn);
    account_balances_txn_add(txn);
    txn->dspflags |= TXN_DSP_CHANGED;
    GLOBALS->changes_count++;
  }
  ledger_refresh_for_txns(sel, l->window);
  main_refresh_if(before);
}

void ledger_action_delete(GSimpleAction *action, GVariant *, gpointer data) {
  LedgerWindow *l = rec_of(data);
  // Delete and reject share this handler; a reject is limited to entries that await approval.
  const bool reject = g_strcmp0(g_action_get_name(G_ACTION(action)), "txnreject") == 0;
  std::vector<Transaction *> sel = ledger_selected_txns(l->list);
  // Only the rows that will go: awaiting approval for a reject, and no
  // reconciled row while the lock is on.
  std::vector<Transaction *> doomed;
  // Filtering comes before the question so that the number shown is the number that goes. With
  // five rows selected, two of them reconciled and the lock on, a delete asks about three; if one
  // of those three awaits approval, a reject asks about one.
  for (auto it = sel.rbegin(); it != sel.rend(); ++it) {
    if (reject && !awaits_approval(*it)) continue;
    if (l->lock && (*it)->st == TXN_STATUS_RECONCILED) continue;
    doomed.push_back(*it);
  }
  if (doomed.empty()) return;
  g_autofree gchar *primary = g_strdup_printf(_("Are you sure you want to delete the %d selected transaction?"),
                                              static_cast<int>(doomed.size()));
  if (ui_dialog_confirm_action(GTK_WINDOW(l->window), primary,
                               _("If you delete a transaction, it will be permanently lost."), _("_Delete"),
                               true) != GTK_RESPONSE_OK)
    return;
  const int before = GLOBALS->changes_count;
  GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(l->list));
  // Removing rows changes the selection, and the handler would run again and again in the middle
  // of the loop. The tracking handler is a separate one and still notes the changes.
  g_signal_handler_block(selection, l->hid_selection);
  for (Transaction *txn : doomed) {
    // The row must go first: it is found through the transaction, which may no longer exist after
    // txn_delete.
    ledger_txn_row_add_remove_all(LEDGER_ROW_REMOVE, txn);
    // The account's pending count and balances are the delete's own: an
    // entry awaiting approval never counted in them.
    if (awaits_approval(txn) && l->approve_count > 0) l->approve_count--;
    // Counts a change when txn_delete reports success, so a refused delete doesn't by itself cause
    // a refresh.
    if (txn_delete(txn)) GLOBALS->changes_count++;
  }
  g_signal_handler_unblock(selection, l->hid_selection);
  // Does once what the blocked handler would have done for the rows one by one.
  ledger_update(l->window, LEDGER_UPD_SENSITIVE | LEDGER_UPD_BALANCE);
  main_refresh_if(before);
}

// Applies one status command to one row: op 0 sets None, 1 toggles Cleared, 2 toggles Reconciled.
// It doesn't touch the model's rows, which is what lets it run inside a selection walk.
void ledger_row_status_apply(GtkTreeModel *model, GtkTreePath *, GtkTreeIter *iter, int op) {
  Transaction *txn = list_txn_model_get_txn(model, iter);
  if (!txn) return;
  // The balances depend on the status, so the transaction is taken out under the old one and put
  // back below under the new one.
  account_balances_txn_remove(txn);
  const uint16_t was = txn->st;
  bool reconciled = false;
  // A void transaction keeps its status whatever the command.
  if (was != TXN_STATUS_VOID) {
    // From Reconciled, op 0 gives None, op 1 gives Cleared and op 2 gives Cleared; from None, op 1
    // gives Cleared and op 2 gives Reconciled. Op 0 leaves statuses other than Cleared and
    // Reconciled as they are.
    switch (op) {
      case 0:
        if (was == TXN_STATUS_CLEARED || was == TXN_STATUS_RECONCILED) txn->st = TXN_STATUS_NONE;
        break;
      case 1: txn->st = was == TXN_STATUS_CLEARED ? TXN_STATUS_NONE : TXN_STATUS_CLEARED; break;
      case 2:
        txn->st = was == TXN_STATUS_RECONCILED ? TXN_STATUS_CLEARED : TXN_STATUS_RECONCILED;
        // True when the row has just become reconciled, not when it was so before;
        // txn_account_mark_changed is told the difference.
        reconciled = txn->st == TXN_STATUS_RECONCILED;
        break;
      default: break;
    }
  }
  if (txn->st != was) txn->dspflags |= TXN_DSP_CHANGED;
  txn_account_mark_changed(txn, reconciled);
  account_balances_txn_add(txn);
  // The other half of a transfer follows when the status really changed and the preference asks
  // for it. It receives a copy of the new status and isn't toggled by itself, so the two halves
  // end up equal even if they differed before.
  if (txn->st != was && (txn->flags & TXN_INTXFER) && PREFS->TxnXferSyncStatus) {
    if (Transaction *partner = txn_xfer_partner_get(txn)) {
      account_balances_txn_remove(partner);
      partner->st = txn->st;
      partner->dspflags |= TXN_DSP_CHANGED;
      account_balances_txn_add(partner);
    }
  }
}

void ledger_action_status(GSimpleAction *action, GVariant *, gpointer data) {
  LedgerWindow *l = rec_of(data);
  const char *name = g_action_get_name(G_ACTION(action));
  // The number is also the index into kPrimary, so the questions there must keep the order None,
  // Cleared, Reconciled.
  const int op = g_strcmp0(name, "staclr") == 0 ? 1 : g_strcmp0(name, "starec") == 0 ? 2 : 0;
  if (gtk_tree_selection_count_selected_rows(gtk_tree_view_get_selection(GTK_TREE_VIEW(l->list))) == 0) return;
  int reconciled = 0;
  ledger_selection_count(l->list, &reconciled, nullptr, nullptr);
  // A selection without reconciled rows is changed without a question.
  if (reconciled > 0) {
    // N_ marks the texts for translation; the lookup happens where one is shown, because a static
    // array can't call gettext in its initialiser.
    static const char *const kPrimary[] = {N_("Are you sure you want to change the status to None?"),
                                           N_("Are you sure you want to change the status to Cleared?"),
                                           N_("Are you sure you want to toggle the status Reconciled?")};
    if (ui_dialog_confirm_action(GTK_WINDOW(l->window), _(kPrimary[op]),
                                 _("Some transaction in your selection are already Reconciled."),
                                 op == 2 ? _("_Toggle") : _("_Change"), false) != GTK_RESPONSE_OK)
      return;
  }
  // The list the question was asked over may have been refilled since.
  gtk_tree_selection_selected_foreach(
      gtk_tree_view_get_selection(GTK_TREE_VIEW(l->list)),
      [](GtkTreeModel *model, GtkTreePath *path, GtkTreeIter *iter, gpointer op_data) {
        ledger_row_status_apply(model, path, iter, GPOINTER_TO_INT(op_data));
      },
      GINT_TO_POINTER(op));
  gtk_widget_queue_draw(l->list);
  // The transfer partners' ledgers and the all-accounts ledger too.
  ledger_refresh_for_txns(ledger_selected_txns(l->list), l->window);
  // The command counts as one change however many rows it covered, unlike approve and delete,
  // which count by transaction.
  GLOBALS->changes_count++;
  app_wallet_changed(WalletChange::Transactions);
}

void ledger_action_flag(GSimpleAction *action, GVariant *, gpointer data) {
  LedgerWindow *l = rec_of(data);
  const char *name = g_action_get_name(G_ACTION(action));
  if (!name || strlen(name) < 3) return;
  std::vector<Transaction *> sel = ledger_selected_txns(l->list);
  if (sel.empty()) return;
  // The fourth character carries the flag: '4' gives 4, and anything outside '1' to '6' gives 0. A
  // name of exactly three characters is still fine, as its terminator is read and gives 0.
  const char c = name[3];
  const uint8_t value = c >= '1' && c <= '6' ? static_cast<uint8_t>(c - '0') : 0;
  const int before = GLOBALS->changes_count;
  for (Transaction *txn : sel) {
    if (l->lock && txn->st == TXN_STATUS_RECONCILED) continue;
    // Setting the flag a row already has counts no change, so repeating a command neither redraws
    // nor refreshes.
    if (txn->grpflg != value) {
      GLOBALS->changes_count++;
      txn->grpflg = value;
    }
  }
  if (GLOBALS->changes_count != before) gtk_widget_queue_draw(l->list);
  main_refresh_if(before);
}

void ledger_action_move(GSimpleAction *action, GVariant *, gpointer data) {
  LedgerWindow *l = rec_of(data);
  const bool up = g_strcmp0(g_action_get_name(G_ACTION(action)), "txnup") == 0;
  Transaction *prev = nullptr, *next = nullptr;
  Transaction *active = list_txn_get_surround_transaction(l->list, &prev, &next);
  Transaction *other = up ? prev : next;
  const int before = GLOBALS->changes_count;
  // Positions order the transactions within one day, so a swap across two dates would mean
  // nothing. At the first or last row the neighbour is null and nothing moves.
  if (active && other && active->date == other->date) {
    // The rows trade places by trading numbers: positions 3 and 4 become 4 and 3, and no other
    // transaction is renumbered.
    std::swap(active->pos, other->pos);
    GLOBALS->changes_count++;
  }
  l->needs_sort = 1;
  ledger_update(l->window, LEDGER_UPD_SENSITIVE | LEDGER_UPD_BALANCE);
  main_refresh_if(before);
}

void ledger_action_copy(GSimpleAction *, GVariant *, gpointer data) {
  LedgerWindow *l = rec_of(data);
  if (l->closed) return;
  // The old content goes even when nothing is selected, which leaves the clipboard empty.
  l->clipboard.clear();
  // Clones are kept rather than pointers, so the originals can be edited or deleted before the
  // paste.
  for (const Transaction *txn : ledger_selected_txns(l->list)) l->clipboard.push_back(txn_clone(txn));
  if (!l->clipboard.empty()) ledger_update(l->window, LEDGER_UPD_SENSITIVE);
}

void ledger_action_paste(GSimpleAction *action, GVariant *, gpointer data) {
  LedgerWindow *l = rec_of(data);
  if (l->closed) return;
  const bool today = g_strcmp0(g_action_get_name(G_ACTION(action)), "txnpastet") == 0;
  const int before = GLOBALS->changes_count;
  for (const auto &copy : l->clipboard) {
    if (today) copy->date = GLOBALS->today;
    // The clipboard keeps its own copy and the ledger works on the stored transaction, so the same
    // content can be pasted again.
    Transaction *stored = txn_add(l->window, false, copy.get());
    // A transaction that wasn't stored gets no row and counts no change; the others still go in.
    if (!stored) continue;
    stored->dspflags |= TXN_DSP_ADDED;
    ledger_txn_row_add_remove_all(LEDGER_ROW_ADD, stored);
    GLOBALS->changes_count++;
  }
  ledger_update(l->window, LEDGER_UPD_SENSITIVE | LEDGER_UPD_BALANCE);
  main_refresh_if(before);
}

std::string ledger_raw_amount_text(const Transaction *txn) {
  const Account *acc = txn ? account_get(txn->account) : nullptr;
  const Currency *cur = acc ? currency_get(acc->curr) : nullptr;
  if (!cur) return {};
  return take_string(g_strdup_printf("%.*f", static_cast<int>(cur->frac),
                                     jv_amount_round(std::fabs(txn->amount), static_cast<unsigned>(cur->frac))));
}

void ledger_action_copyamt(GSimpleAction *, GVariant *, gpointer data) {
  LedgerWindow *l = rec_of(data);
  const std::string text = ledger_raw_amount_text(list_txn_get_active_transaction(l->list));
  // Leaves the system clipboard as it was when there is no amount to copy.
  if (text.empty()) return;
  gtk_clipboard_set_text(gtk_clipboard_get_default(gdk_display_get_default()), text.c_str(), -1);
}

void ledger_action_clip(GSimpleAction *, GVariant *, gpointer data) {
  LedgerWindow *l = rec_of(data);
  int columns = LIST_TXN_TEXT_PAYMENT | LIST_TXN_TEXT_STATUS | LIST_TXN_TEXT_CATEGORY | LIST_TXN_TEXT_TAGS;
  // The account is named when the ledger mixes accounts; in a single-account ledger it would be
  // the same on each line.
  if (l->all_accounts) columns |= LIST_TXN_TEXT_ACCOUNT;
  const std::string text = take_string(list_txn_to_text(l->list, 1, false, true, columns));
  gtk_clipboard_set_text(gtk_clipboard_get_default(gdk_display_get_default()), text.c_str(), -1);
}
