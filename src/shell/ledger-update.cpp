// Ledger refresh: totals and running balance, the sensitivity of every
// command, the approval bar, the summary line and the lock indicator.
#include <utility>

#include <glib/gi18n.h>

#include "core/account.h"
#include "core/currency.h"
#include "core/filter.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/records.h"
#include "core/transaction.h"
#include "shell/app.h"
#include "shell/hub-account.h"
#include "shell/ledger.h"
#include "shell/list-operation.h"
#include "widgets/jv-label.h"
#include "widgets/ui-dialogs.h"
#include "widgets/ui-widgets.h"

namespace {

// What the refresh needs of the selection, read in one walk (a walk of the
// selection visits every row of the list).
struct SelectionFacts {
  // The pointers are borrowed for the length of one refresh and must not be kept beyond it, since
  // a transaction may be deleted between two refreshes.
  std::vector<Transaction *> txns;  // first to last
  // The counts overlap: a reconciled transaction of a closed account adds to both of these. They
  // must not be summed to get the size of the selection.
  int reconciled = 0, awaiting = 0, closed = 0;
};

SelectionFacts selection_facts(GtkWidget *list) {
  SelectionFacts f;
  f.txns = ledger_selected_txns(list);
  for (const Transaction *txn : f.txns) {
    if (txn->st == TXN_STATUS_RECONCILED) f.reconciled++;
    // Either flag is enough and both together count once, so this is a number of transactions and
    // not of flags.
    if (txn->flags & (TXN_IMPORTED | TXN_PENDING)) f.awaiting++;
    const Account *acc = account_get(txn->account);
    if (acc && (acc->flags & ACC_CLOSED)) f.closed++;
  }
  return f;
}

// With two or more rows selected, gives their number, average and sum, with income and expense
// apart. One row or none gives just the number of rows shown. Example: an income of 100 and an
// expense of -40 give a sum of 60, an average of 30 and the pair (100 - 40).
std::string summary_markup(LedgerWindow *l, const std::vector<Transaction *> &sel) {
  const int n = static_cast<int>(sel.size());
  if (n <= 1) return take_string(g_markup_printf_escaped(_("%d transactions"), l->shown_count));
  double income = 0, expense = 0;
  const uint32_t kcur = l->acc ? l->acc->curr : GLOBALS->curr;
  for (const Transaction *txn : sel) {
    double amount = txn->amount;
    // Without a single account the rows may be in different currencies, so each amount is
    // converted to the base currency before it is added. In one account the amounts are already in
    // the currency used for display.
    if (!l->acc) {
      const Account *acc = account_get(txn->account);
      amount = jv_amount_to_base(amount, acc ? acc->curr : GLOBALS->curr);
    }
    (txn->flags & TXN_INCOME ? income : expense) += amount;
  }
  char buf_inc[64], buf_exp[64], buf_sum[64], buf_avg[64];
  const bool minor = GLOBALS->minor_display;
  const double sum = income + expense;
  jv_amount_format(buf_inc, sizeof buf_inc, income, kcur, minor);
  // Expenses are added up with their sign, and the text already has a minus between the two
  // figures. Negating the total here turns -40 into the 40 shown after that minus.
  jv_amount_format(buf_exp, sizeof buf_exp, -expense, kcur, minor);
  jv_amount_format(buf_sum, sizeof buf_sum, sum, kcur, minor);
  jv_amount_format(buf_avg, sizeof buf_avg, sum / n, kcur, minor);
  return take_string(g_markup_printf_escaped(_("%d transactions, %d selected, avg: %s, sum: %s (%s - %s)"),
                                             l->shown_count, n, buf_avg, buf_sum, buf_inc, buf_exp));
}

// After a refill the running balance is already computed and the rows
// sorted by it.
void totals_show(LedgerWindow *l, bool refilled) {
  double recon = 0, clear = 0, today = 0, future = 0;
  uint32_t kcur = GLOBALS->curr;
  if (l->acc) {
    // The four totals are fields of the account, read just below. Without a refill, the running
    // balance and the order of the rows are brought up to date first, since an edit may have
    // changed either.
    if (!refilled) ledger_balance_compute(l->window);
    recon = l->acc->bal_recon;
    clear = l->acc->bal_clear;
    today = l->acc->bal_today;
    future = l->acc->bal_future;
    kcur = l->acc->curr;
  } else {
    // For the list of all accounts the totals cover every account in the table, whatever the
    // filter shows, each converted to the base currency before it is added.
    for (const auto &[key, acc] : GLOBALS->account_table) {
      recon += jv_amount_to_base(acc->bal_recon, acc->curr);
      clear += jv_amount_to_base(acc->bal_clear, acc->curr);
      today += jv_amount_to_base(acc->bal_today, acc->curr);
      future += jv_amount_to_base(acc->bal_future, acc->curr);
    }
  }
  const bool minor = GLOBALS->minor_display;
  jv_label_amount_set(l->lb_recon, recon, kcur, minor);
  jv_label_amount_set(l->lb_clear, clear, kcur, minor);
  jv_label_amount_set(l->lb_today, today, kcur, minor);
  jv_label_amount_set(l->lb_future, future, kcur, minor);
  if (GLOBALS->main_window) hub_account_refresh(GLOBALS->main_window);
}

void sensitivity_apply(LedgerWindow *l, const SelectionFacts &facts) {
  // A later rule for a name overrides an earlier one. Each action is set
  // once, to its final state: one that flips and flips back tells every
  // menu item and button bound to it twice.
  std::vector<std::pair<const char *, bool>> states;
  // Adds the name with its state or overwrites the state already held for it. The search is
  // linear, which is enough for these few dozen names.
  auto enable = [&states](const char *name, bool on) {
    for (auto &[shown, enabled] : states)
      if (g_strcmp0(shown, name) == 0) {
        enabled = on;
        return;
      }
    states.emplace_back(name, on);
  };
  for (const char *name : {"expqif", "browse", "mrksign", "mrkdup", "chkxfer", "runasg"}) enable(name, !l->all_accounts);
  const bool open = !l->closed;
  gtk_widget_set_sensitive(l->toolbar, open);
  for (const char *name : {"txncopy", "txnpaste", "txnpastet", "mrksign", "mrkdup", "chkxfer", "runasg", "convert"})
    enable(name, open);
  enable("browse", app_account_can_browse(l->acc));
  enable("convert", l->acc && PREFS->EuroActive && !currency_is_euro(l->acc->curr));

  // One selected row makes it the active one. Commands on a single transaction test for exactly 1,
  // commands on a group for more than 0.
  const int n = static_cast<int>(facts.txns.size());
  Transaction *active = n > 0 ? facts.txns.front() : nullptr;
  int lock = l->lock;
  if (active && active->st != TXN_STATUS_RECONCILED) lock = 0;
  const int r = facts.reconciled, a = facts.awaiting, c = facts.closed;
  // Rows of closed accounts can be selected in the list of all accounts, where the ledger itself
  // counts as open. One such row is enough to stop the editing commands for the whole selection.
  const bool editable = n > 0 && open && !(r > 0 && lock == 1) && c == 0;

  enable("txnadd", open);
  enable("txnherit", n == 1);
  // Together with editable, which needs at least one row, this means exactly one. Multiple edit
  // below takes two or more, so the two commands are not enabled at the same time.
  enable("txnedit", n <= 1 && editable);
  for (const char *name : {"stanon", "staclr", "starec", "flgn", "flg1", "flg2", "flg3", "flg4", "flg5", "flg6"})
    enable(name, editable);
  enable("txnapprove", editable && a > 0);
  enable("txnreject", editable && a > 0);
  enable("txnmedit", editable && n != 1);
  enable("txnviewsplit", n == 1 && active && (active->flags & TXN_SPLIT));
  enable("txnview", n == 1);
  enable("copyamt", n == 1);
  enable("txncopy", n > 0);
  enable("txnclip", n > 0);
  enable("txnpaste", !l->clipboard.empty() && editable);
  enable("txnpastet", !l->clipboard.empty() && editable);
  enable("newasg", n > 0);
  enable("newtpl", n > 0);
  enable("txndel", editable);

  bool up = false, down = false;
  gint sort_id = 0;
  GtkSortType order = GTK_SORT_ASCENDING;
  gtk_tree_sortable_get_sort_column_id(GTK_TREE_SORTABLE(list_txn_view_get_store(l->list)), &sort_id, &order);
  // Moving a row changes its place within one day, so it needs one selected row in one account,
  // shown in date order, with the same-day sort preference at 0. Each direction is then open just
  // when the neighbour on that side has the same date.
  if (n == 1 && l->acc && PREFS->SameDaySort == 0 && sort_id == LIST_TXN_COL_DATE && active) {
    Transaction *prev = nullptr, *next = nullptr;
    list_txn_get_surround_transaction(l->list, &prev, &next);
    up = prev && prev->date == active->date;
    down = next && next->date == active->date;
  }
  enable("txnup", up);
  enable("txndw", down);
  // The states are applied here in one pass, after the last rule has been evaluated.
  for (const auto &[name, on] : states) ledger_action_enable(l->actions, name, on);
}

// The icon and the tooltip tell which state is shown: an update that
// leaves the lock as it was sets nothing again, and the list is not drawn
// again.
void lock_indicator_show(LedgerWindow *l) {
  const char *icon = l->lock ? "jv-changes-prevent" : "jv-changes-allow";
  const char *tip = l->lock ? _("Locked. Click to unlock") : _("Unlocked. Click to lock");
  const gchar *shown = nullptr;
  // An icon name may be asked for only when the image holds one. Otherwise shown stays null, which
  // differs from both names, and the indicator is set.
  if (gtk_image_get_storage_type(GTK_IMAGE(l->im_lock)) == GTK_IMAGE_ICON_NAME)
    gtk_image_get_icon_name(GTK_IMAGE(l->im_lock), &shown, nullptr);
  g_autofree gchar *shown_tip = gtk_widget_get_tooltip_text(l->sw_lock);
  if (g_strcmp0(shown, icon) == 0 && g_strcmp0(shown_tip, tip) == 0) return;
  list_txn_set_lockreconciled(l->list, l->lock);
  gtk_image_set_from_icon_name(GTK_IMAGE(l->im_lock), icon, GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_tooltip_text(l->sw_lock, tip);
  gtk_widget_queue_draw(l->list);
}

// A label set to the text it shows would ask the window for a new layout.
void label_markup_set(GtkWidget *label, const std::string &markup) {
  // gtk_label_get_label returns the text with its markup, as it was set, so it can be compared
  // with the new markup. gtk_label_get_text would give it with the tags removed.
  if (g_strcmp0(gtk_label_get_label(GTK_LABEL(label)), markup.c_str()) != 0)
    gtk_label_set_markup(GTK_LABEL(label), markup.c_str());
}

}  // namespace

// A name that is not in the group gives null, which fails the type check, so the call does
// nothing. A misspelt name is therefore not reported.
void ledger_action_enable(GSimpleActionGroup *group, const char *name, bool enabled) {
  GAction *action = g_action_map_lookup_action(G_ACTION_MAP(group), name);
  if (G_IS_SIMPLE_ACTION(action)) g_simple_action_set_enabled(G_SIMPLE_ACTION(action), enabled);
}

// Any of the three pointers may be null when the caller has no use for that count.
void ledger_selection_count(GtkWidget *list, int *reconciled, int *awaiting, int *closed) {
  const SelectionFacts f = selection_facts(list);
  if (reconciled) *reconciled = f.reconciled;
  if (awaiting) *awaiting = f.awaiting;
  if (closed) *closed = f.closed;
}

std::string ledger_summary_markup(LedgerWindow *l) { return summary_markup(l, ledger_selected_txns(l->list)); }

// Walks the queue in order and writes the balance after each transaction, its place within the day
// and its warning flags. Example: from 100 at the start, amounts of -30 and 50 give 70 and then
// 120. It does nothing for the list of all accounts, which has no single balance.
void ledger_running_balance_compute(GtkWidget *widget) {
  LedgerWindow *l = ledger_get(widget);
  if (!l || !l->acc) return;
  Account *acc = l->acc;
  double balance = acc->initial;
  // Balances and day positions depend on the order of the queue, so a pending sort has to come
  // before the walk. The flag is cleared so that later calls skip it.
  if (l->needs_sort) {
    txn_queue_sort(acc->txn_queue);
    l->needs_sort = 0;
  }
  double previous = 0;
  uint16_t position = 1;
  uint32_t last_date = 0;
  Transaction *mark = nullptr;
  for (const auto &p : acc->txn_queue) {
    Transaction *txn = p.get();
    // A transaction that does not count still gets a balance, equal to that of the row before it.
    if (txn_counts_in_balance(txn)) balance += txn->amount;
    txn->balance = balance;
    txn->dspflags &= ~(TXN_DSP_OVER | TXN_DSP_LOWBAL);
    if (account_balance_outside_limits(balance, acc->minimum, acc->maximum)) txn->dspflags |= TXN_DSP_OVER;
    // Each later drop after today replaces the earlier one, so at most one row gets the mark. With
    // future balances of 80, 120 and 90, the row at 90 is the one marked.
    if (txn->date > GLOBALS->today && previous > balance) mark = txn;
    // Counts from 1 again at each new date: dates 10, 10 and 11 give positions 1, 2 and 1. This
    // works because equal dates stand next to each other in the sorted queue.
    position = txn->date == last_date ? static_cast<uint16_t>(position + 1) : 1;
    txn->pos = position;
    last_date = txn->date;
    previous = balance;
  }
  if (mark) mark->dspflags |= TXN_DSP_LOWBAL;
}

// The values are written directly to the transactions, which the list's model does not notice. The
// forced sort comes after the walk, so that it works with the new positions and balances.
void ledger_balance_compute(GtkWidget *widget) {
  LedgerWindow *l = ledger_get(widget);
  if (!l || !l->acc) return;
  ledger_running_balance_compute(widget);
  list_txn_sort_force(GTK_TREE_MODEL(list_txn_view_get_store(l->list)));
}

namespace {

// The common part of both refresh functions. The flags choose the costly parts, while the approval
// bar, the summary and the lock indicator are brought up to date on every call.
void update(LedgerWindow *l, int flags, bool unselected) {
  // Read before anything else, because the totals and the summary below format their amounts with
  // this setting.
  GLOBALS->minor_display = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(l->cb_minor));
  if (flags & LEDGER_UPD_MINOR) ui_widget_set_visible(l->cb_minor, PREFS->EuroActive);
  if (flags & LEDGER_UPD_BALANCE) totals_show(l, unselected);
  // Attaching the model again said "changed" to the selection, which holds
  // no row: the refreshes that follow then read it without a walk.
  if (unselected) ledger_selection_set_empty(l->list);
  // The selection is walked once and the result serves both the commands and the summary. After a
  // refill nothing is selected, so empty facts give the same answer without the walk.
  const SelectionFacts facts = unselected ? SelectionFacts{} : selection_facts(l->list);
  if (flags & LEDGER_UPD_SENSITIVE) sensitivity_apply(l, facts);

  if (l->approve_count != 0) {
    label_markup_set(l->lb_approve, take_string(g_markup_printf_escaped(_("%d requires approval"), l->approve_count)));
    gtk_widget_show(l->bar_approve);
  } else {
    gtk_widget_hide(l->bar_approve);
  }
  ui_widget_set_visible(l->bt_future, PREFS->DateFutureNbDays > 0 &&
                                          filter_preset_daterange_future_enable(
                                              l->filter.get(), ui_combo_get_active_id(l->cy_range)));
  label_markup_set(l->lb_summary, summary_markup(l, facts.txns));
  lock_indicator_show(l);
}

}  // namespace

void ledger_update(GtkWidget *widget, int flags) {
  if (LedgerWindow *l = ledger_get(widget)) update(l, flags, false);
}

// For use right after the list has been filled again. It must not be called when rows may be
// selected, since it treats the selection as empty and takes the running balance as already
// computed.
void ledger_update_refilled(GtkWidget *widget, int flags) {
  if (LedgerWindow *l = ledger_get(widget)) update(l, flags, true);
}

void ledger_lifeenergy_clicked(GtkWidget *button, LedgerWindow *l) {
  const bool on = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button));
  // The message does not cancel the switch: the view is told of the button's state in either case,
  // so the two stay in step.
  if (on && GLOBALS->earnbyh <= 0)
    ui_dialog_message(GTK_WINDOW(l->window), GTK_MESSAGE_INFO, _("Life Energy"), "%s",
                      _("'Earn by hour' is not set into the current Wallet."));
  list_txn_set_lifeenergy(l->list, on ? 1 : 0);
}
