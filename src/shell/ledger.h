// Ledger windows: the transactions of one account, or of all accounts, in a
// transaction list with its filter row, totals, toolbar and menus; and how
// code outside a ledger keeps the open ledgers in step with transactions it
// adds, moves or deletes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

struct Account;
struct Filter;
struct Transaction;

enum LedgerRowChange : int { LEDGER_ROW_ADD = 1, LEDGER_ROW_REMOVE = 2 };

enum LedgerUpdateFlags : int {
  LEDGER_UPD_SENSITIVE = 2,
  LEDGER_UPD_BALANCE = 4,
  LEDGER_UPD_MINOR = 8,
};

// The window's record, owned by the window (widgets/ui-record.h); the
// window's "destroy" handler releases its GObject members.
struct LedgerWindow {
  GtkWidget *window = nullptr;
  GSimpleActionGroup *actions = nullptr;
  GtkWidget *bar_approve = nullptr, *lb_approve = nullptr, *bt_approve = nullptr;
  GtkWidget *bar_dup = nullptr, *lb_dup = nullptr, *sp_dupgap = nullptr;
  GtkWidget *bar_sign = nullptr, *lb_sign = nullptr;
  GtkWidget *toolbar = nullptr;
  GtkWidget *bt_add = nullptr, *bt_herit = nullptr, *bt_edit = nullptr, *bt_clear = nullptr, *bt_recon = nullptr,
            *bt_multi = nullptr, *bt_delete = nullptr, *bt_up = nullptr, *bt_down = nullptr;
  GtkWidget *sw_lock = nullptr, *im_lock = nullptr, *lb_lock = nullptr;
  GtkWidget *cy_range = nullptr, *bt_future = nullptr, *cy_flag = nullptr, *cy_type = nullptr, *cy_status = nullptr;
  GtkWidget *fav = nullptr;  // saved-filter widget, all-accounts ledger only
  GtkWidget *bt_fltclear = nullptr, *bt_fltrefresh = nullptr, *bt_fltedit = nullptr, *bt_lifeen = nullptr;
  GtkWidget *lb_summary = nullptr, *en_search = nullptr, *cb_minor = nullptr;
  GtkWidget *lb_recon = nullptr, *lb_clear = nullptr, *lb_today = nullptr, *lb_future = nullptr;
  GtkWidget *list = nullptr;       // a refill may put a new one in its place
  GtkWidget *list_menu = nullptr;  // the list's context menu, attached to it
  std::string title;
  Account *acc = nullptr;  // borrowed; NULL for the all-accounts ledger
  std::vector<std::unique_ptr<Transaction>> clipboard;
  std::vector<Transaction *> collected;  // borrowed: the rows the filter let through
  std::vector<Transaction *> shown;      // borrowed: the store's rows, in the order they were added
  int all_accounts = 0;
  int closed = 0;
  int lock = 0;
  int needs_sort = 0;
  int approve_count = 0;
  int shown_count = 0;
  int dup_groups = 0;
  int sign_errors = 0;
  int list_held = 0;  // dialogs that hold the list: refills keep it
  // The list has been its window's focus widget, so it has an accessible
  // object, which a model attached to it is announced to cell by cell: a
  // refill of many rows puts a new list in its place.
  bool list_announces = false;
  // The list sits on a page of this stack. The other page holds the spare:
  // a list built at idle like `list`, realized and measured, which the next
  // refill needing a new list shows instead.
  GtkWidget *list_stack = nullptr;
  GtkWidget *list_spare = nullptr;
  guint spare_source = 0;
  gulong spare_frame_hid = 0;
  std::unique_ptr<Filter> filter;
  gulong hid_range = 0, hid_type = 0, hid_status = 0, hid_search = 0;
  gulong hid_flag = 0, hid_fav = 0, hid_selection = 0;

  LedgerWindow();
  ~LedgerWindow();
  LedgerWindow(const LedgerWindow &) = delete;
  LedgerWindow &operator=(const LedgerWindow &) = delete;
};

// ---------------------------------------------------------------- window

// Builds the ledger of the account (NULL: all accounts); not filled yet.
GtkWidget *ledger_window_new(Account *acc);
// The first fill, right after ledger_window_new.
void ledger_window_init(GtkWidget *widget);
// Brings the ledger of the account key (-1: all accounts) forward, or opens
// and fills it; NULL when the key names no account.
GtkWidget *ledger_window_show(int key);
// The record of the ledger that holds the widget, or NULL.
LedgerWindow *ledger_get(GtkWidget *widget);

// Adds or removes the transaction's row in the open ledger of the account
// key (-1: the all-accounts ledger); nothing for NULL or when none is open.
void ledger_txn_row_add_remove(int kind, int key, Transaction *txn);
// The same for every open ledger concerned: the all-accounts ledger with the
// transaction and its transfer partner, the account's and the target's.
void ledger_txn_row_add_remove_all(int kind, Transaction *txn);
// After transactions were edited in place: every open ledger that shows one
// of them (the all-accounts ledger, their accounts' and their transfer
// partners' ledgers) and the ledger holding `own` (NULL: none) re-sort
// their rows and refresh their balances, totals and commands.
void ledger_refresh_for_txns(const std::vector<Transaction *> &txns, GtkWidget *own);
// The transaction stops awaiting approval; counts follow.
void _helper_pending_sub(LedgerWindow *ledger, Transaction *txn);

// The accelerator each "ldgr" action is given, NULL for none.
const char *ledger_action_accel(const char *action);

// ---------------------------------------------------------------- refresh

void ledger_update(GtkWidget *widget, int flags);
// The same right after the list got a new set of rows, when nothing is
// selected and the running balance was computed before the fill: spares
// reading the selection, a walk over every row, and a second sort.
void ledger_update_refilled(GtkWidget *widget, int flags);
// The running balance, marks and same-day positions of a one-account
// ledger's transactions; ledger_balance_compute also re-sorts the list by
// them.
void ledger_running_balance_compute(GtkWidget *widget);
void ledger_balance_compute(GtkWidget *widget);
void ledger_selection_count(GtkWidget *list, int *reconciled, int *awaiting, int *closed);
void ledger_action_enable(GSimpleActionGroup *group, const char *name, bool enabled);
// The summary line's markup for n selected of shown rows.
std::string ledger_summary_markup(LedgerWindow *ledger);
void ledger_lifeenergy_clicked(GtkWidget *button, LedgerWindow *ledger);

// ---------------------------------------------------------------- filtering

void ledger_collect_txns(GtkWidget *widget, int clear_search);
void ledger_list_populate(GtkWidget *widget);
// The ledger's list, built and wired: the first from the preferences, then
// each like the current one (ledger_list_replace puts it in its place).
// A refill that attaches a large model to a list that had the focus does
// so on a new list.
GtkWidget *ledger_list_new(LedgerWindow *l);
// Shows the view (the spare, or a list not yet in the window) in the place
// of the ledger's list, which it destroys; the context menu, the focus and
// the horizontal scroll move over.
void ledger_list_replace(LedgerWindow *l, GtkWidget *view);
// A list for a refill that needs a new one: the spare, made like the
// current list now, or a new one when there is no spare yet.
GtkWidget *ledger_list_take_spare(LedgerWindow *l);
// Builds the spare at idle after the window's next frame, while the list
// announces its rows (it had the focus) and there is none.
void ledger_list_spare_schedule(LedgerWindow *l);
// The search text changed: populates, leaving the store alone when the
// search lets the rows it holds through.
void ledger_search_changed(GtkWidget *widget);
void ledger_daterange_changed(GtkWidget *widget, gpointer data);
void ledger_quickfilter_changed(GtkWidget *widget, gpointer data);
void ledger_filter_clear(GtkWidget *widget, gpointer data);
void ledger_filter_refresh(GtkWidget *widget, gpointer data);
void ledger_filter_edit(GtkWidget *widget, gpointer data);
void ledger_favfilter_changed(GtkWidget *widget, gpointer data);

// ---------------------------------------------------------------- commands

// Action handlers of the "ldgr" group; the record is the user data.
void ledger_action_add(GSimpleAction *action, GVariant *, gpointer data);
void ledger_action_edit(GSimpleAction *, GVariant *, gpointer data);
void ledger_action_multiedit(GSimpleAction *, GVariant *, gpointer data);
void ledger_action_view(GSimpleAction *, GVariant *, gpointer data);
void ledger_action_viewsplit(GSimpleAction *, GVariant *, gpointer data);
void ledger_action_approve(GSimpleAction *, GVariant *, gpointer data);
void ledger_action_delete(GSimpleAction *action, GVariant *, gpointer data);
void ledger_action_status(GSimpleAction *action, GVariant *, gpointer data);
void ledger_action_flag(GSimpleAction *action, GVariant *, gpointer data);
void ledger_action_move(GSimpleAction *action, GVariant *, gpointer data);
void ledger_action_copy(GSimpleAction *, GVariant *, gpointer data);
void ledger_action_paste(GSimpleAction *action, GVariant *, gpointer data);
void ledger_action_copyamt(GSimpleAction *, GVariant *, gpointer data);
void ledger_action_clip(GSimpleAction *, GVariant *, gpointer data);
void ledger_row_activated(GtkTreeView *view, GtkTreePath *path, GtkTreeViewColumn *column, gpointer data);
void ledger_multiedit_run(GtkWidget *widget, Transaction *txn, int column);
void ledger_selection_merge(GtkWidget *list, Transaction *txn);
// The transactions of the selected rows, first to last. For a list whose
// selection is tracked, a selection known to be empty costs no walk over
// the rows.
std::vector<Transaction *> ledger_selected_txns(GtkWidget *list);
void ledger_selection_track(GtkWidget *list);
// A tracked selection its caller knows to hold no row, as right after a
// refill: the next reading of it costs no walk.
void ledger_selection_set_empty(GtkWidget *list);
void ledger_row_status_apply(GtkTreeModel *model, GtkTreePath *path, GtkTreeIter *iter, int op);
// The text "copyamt" puts on the clipboard, empty when there is none.
std::string ledger_raw_amount_text(const Transaction *txn);

// ---------------------------------------------------------------- tools and exports

void ledger_action_mrkdup(GSimpleAction *, GVariant *, gpointer data);
void ledger_action_mrksign(GSimpleAction *, GVariant *, gpointer data);
void ledger_action_chkxfer(GSimpleAction *, GVariant *, gpointer data);
void ledger_action_runasg(GSimpleAction *, GVariant *, gpointer data);
void ledger_action_convert(GSimpleAction *, GVariant *, gpointer data);
void ledger_action_newtpl(GSimpleAction *, GVariant *, gpointer data);
void ledger_action_newasg(GSimpleAction *, GVariant *, gpointer data);
void ledger_action_expcsv(GSimpleAction *, GVariant *, gpointer data);
void ledger_action_expqif(GSimpleAction *, GVariant *, gpointer data);
void ledger_action_print(GSimpleAction *, GVariant *, gpointer data);
void ledger_action_browse(GSimpleAction *, GVariant *, gpointer data);
void ledger_dupbar_response(GtkInfoBar *bar, gint response, gpointer data);
void ledger_signbar_response(GtkInfoBar *bar, gint response, gpointer data);
void ledger_duplicates_clear(LedgerWindow *ledger);
// The file name the CSV export proposes (a plain name, no folder part).
std::string ledger_csv_basename(LedgerWindow *ledger);
// Writes the text whole to the path; on failure a "File error" message
// naming the file. True when written.
bool ledger_file_write(GtkWindow *parent, const std::string &path, const char *text, size_t length);
