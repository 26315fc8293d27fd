// Ledger filtering: the working filter and its quick-filter row, the saved
// filters, collecting the transactions that pass and filling the list
// through the quick search.
#include <glib/gi18n.h>

#include "core/filter.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/records.h"
#include "entry/entry-services.h"
#include "shell/ledger.h"
#include "shell/list-operation.h"
#include "widgets/ui-widgets.h"

namespace {

// Key 0 stands for a ledger without an account of its own.
uint32_t filter_account_key(const LedgerWindow *l) { return l->acc ? l->acc->key : 0; }

// Blocks a handler for the life of the value.
class HandlerBlock {
 public:
  // A null instance or a zero id blocks nothing, so callers needn't check first. GLib counts
  // blocks, so nested ones on the same handler work.
  HandlerBlock(gpointer instance, gulong id) : instance_(instance), id_(id) {
    if (instance_ && id_) g_signal_handler_block(instance_, id_);
  }
  ~HandlerBlock() {
    if (instance_ && id_) g_signal_handler_unblock(instance_, id_);
  }
  // A copy would unblock the handler a second time for a single block.
  HandlerBlock(const HandlerBlock &) = delete;
  HandlerBlock &operator=(const HandlerBlock &) = delete;

 private:
  gpointer instance_;
  gulong id_;
};

// The order is fixed, since populating reads what collecting left in l->collected.
void collect_and_populate(LedgerWindow *l, int clear_search) {
  ledger_collect_txns(l->window, clear_search);
  ledger_list_populate(l->window);
}

}  // namespace

// Rebuilds the list of transactions that pass the working filter, without showing them. The result
// holds borrowed pointers into the accounts' queues, so it has to be collected again once
// transactions are deleted.
void ledger_collect_txns(GtkWidget *widget, int clear_search) {
  LedgerWindow *l = ledger_get(widget);
  if (!l) return;
  l->collected.clear();
  l->collected.reserve(64);
  const int flag = ui_combo_get_active_key(l->cy_flag);
  const int status = ui_combo_get_active_id(l->cy_status);
  // Summed from the accounts' own pending counts and not from the rows taken, so a narrow date
  // range doesn't lower it.
  l->approve_count = 0;
  for (const auto &[key, acc] : GLOBALS->account_table) {
    // Takes one account, or all of them in the all-accounts ledger; a ledger with neither collects
    // nothing.
    if (!l->all_accounts && (!l->acc || acc->key != l->acc->key)) continue;
    l->approve_count += static_cast<int>(acc->nb_pending);
    for (const auto &p : acc->txn_queue) {
      Transaction *txn = p.get();
      bool take;
      // The unapproved choice bypasses the filter: dates, type and flag don't count, so an entry
      // awaiting approval can't be hidden by them. Otherwise the filter must match, and the flag
      // too unless it is -1, which stands for any.
      if (status == static_cast<int>(FLT_STATUS_UNAPPROVED))
        take = (txn->flags & (TXN_IMPORTED | TXN_PENDING)) != 0;
      else
        take = filter_txn_match(l->filter.get(), txn) == 1 && (flag == -1 || txn->grpflg == flag);
      if (take) l->collected.push_back(txn);
    }
  }
  if (clear_search == 1) {
    // Emptying the entry would start a search refill of its own; the callers here populate right
    // after.
    HandlerBlock block(l->en_search, l->hid_search);
    gtk_entry_set_text(GTK_ENTRY(l->en_search), "");
  }
}

namespace {

// The collected transactions the search text lets through, in array order.
std::vector<Transaction *> search_apply(LedgerWindow *l) {
  const char *text = gtk_entry_get_text(GTK_ENTRY(l->en_search));
  // Counts characters, not bytes: a lone "é" takes two bytes but is one character, and doesn't
  // search yet.
  if (!text || g_utf8_strlen(text, -1) < 2) return l->collected;
  // The text is split once, ahead of the loop over the transactions.
  const FilterSearch search = filter_search_prepare(jv_string_search_tokenize(text));
  const uint32_t mask = static_cast<uint32_t>(list_txn_search_fields_get(l->list));
  std::vector<Transaction *> out;
  out.reserve(l->collected.size());
  for (Transaction *txn : l->collected)
    if (filter_search_txn_match(search, txn, mask)) out.push_back(txn);
  return out;
}

size_t visible_columns(GtkWidget *view) {
  size_t n = 0;
  // Frees the list cells alone; the columns belong to the view.
  g_autoptr(GList) columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(view));
  for (GList *c = columns; c; c = c->next) n += gtk_tree_view_column_get_visible(GTK_TREE_VIEW_COLUMN(c->data)) ? 1 : 0;
  return n;
}

void populate(LedgerWindow *l, bool keep_same_rows) {
  std::vector<Transaction *> rows = search_apply(l);
  // Compares pointers in order, which is enough for typed text that lets the same rows through.
  // Other refills pass false, because the same transactions may hold new values.
  if (keep_same_rows && rows == l->shown) {
    ledger_update(l->window, LEDGER_UPD_SENSITIVE | LEDGER_UPD_BALANCE);
    return;
  }
  // A model attached to a list whose accessible object exists (it does once
  // the list had the focus) is announced to it cell by cell; a new list has
  // none until asked for it, but costs about as much as this many cells.
  constexpr size_t kCellsOfANewList = 120000;
  // With 9 visible columns, 15,000 rows make 135,000 cells and the list is replaced, while 10,000
  // rows make 90,000 and it stays. A held list is kept at any size, since a dialog is using it.
  if (l->list_announces && l->list_held == 0 && rows.size() * visible_columns(l->list) > kCellsOfANewList)
    ledger_list_replace(l, ledger_list_take_spare(l));
  // Has to be read after the possible replacement, when l->list may be another widget.
  GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(l->list));
  int future = 0;
  // The fill sorts by the running balance and same-day positions.
  ledger_running_balance_compute(l->window);
  {
    // Refilling disturbs the selection; its handler stays quiet until the store is complete.
    HandlerBlock block(sel, l->hid_selection);
    ListTxnViewFill fill(l->list);
    list_txn_store_append_txns(fill.store(), rows);
    for (const Transaction *txn : rows)
      if (txn->date > GLOBALS->today) future++;
  }
  l->shown = std::move(rows);
  l->shown_count = static_cast<int>(l->shown.size());
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(l->list));
  gint sort_id = 0;
  GtkSortType order = GTK_SORT_ASCENDING;
  gtk_tree_sortable_get_sort_column_id(GTK_TREE_SORTABLE(model), &sort_id, &order);
  const int n = gtk_tree_model_iter_n_children(model, nullptr);
  // Future rows sit at the end when dates ascend, so the view scrolls to the last row that isn't
  // in the future. With 50 rows and 4 in the future that is index 45, placed at the bottom edge.
  // The test n > future keeps the index from going below zero, and lists of ten rows or fewer
  // aren't scrolled.
  if (sort_id == LIST_TXN_COL_DATE && order == GTK_SORT_ASCENDING && n > 10 && n > future) {
    g_autoptr(GtkTreePath) path = gtk_tree_path_new_from_indices(n - 1 - future, -1);
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(l->list), path, nullptr, TRUE, 1.0, 0);
  }
  const std::string tip = filter_daterange_text_get(l->filter.get());
  gtk_widget_set_tooltip_markup(l->cy_range, tip.c_str());
  ledger_update_refilled(l->window, LEDGER_UPD_SENSITIVE | LEDGER_UPD_BALANCE);
}

}  // namespace

void ledger_list_populate(GtkWidget *widget) {
  if (LedgerWindow *l = ledger_get(widget)) populate(l, false);
}

// Works on what was collected before; the search text narrows that set and needs no new pass over
// the accounts.
void ledger_search_changed(GtkWidget *widget) {
  if (LedgerWindow *l = ledger_get(widget)) populate(l, true);
}

namespace {

// The filter's dates from the range combo and the future toggle.
void daterange_apply(LedgerWindow *l) {
  // The range comes first because it sets the dates that the future gap then builds on.
  filter_preset_daterange_set(l->filter.get(), ui_combo_get_active_id(l->cy_range), filter_account_key(l));
  filter_preset_daterange_add_futuregap(l->filter.get(),
                                        gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(l->bt_future)));
}

}  // namespace

void ledger_daterange_changed(GtkWidget *widget, gpointer) {
  LedgerWindow *l = ledger_get(widget);
  if (!l) return;
  daterange_apply(l);
  collect_and_populate(l, 0);
}

// The flag choice isn't stored in the filter; collecting reads it straight from its combo.
void ledger_quickfilter_changed(GtkWidget *widget, gpointer) {
  LedgerWindow *l = ledger_get(widget);
  if (!l) return;
  filter_preset_type_set(l->filter.get(), ui_combo_get_active_id(l->cy_type), 1);
  filter_preset_status_set(l->filter.get(), static_cast<uint32_t>(ui_combo_get_active_id(l->cy_status)));
  collect_and_populate(l, 0);
}

void ledger_filter_clear(GtkWidget *widget, gpointer) {
  LedgerWindow *l = ledger_get(widget);
  if (!l) return;
  Filter *f = l->filter.get();
  filter_reset(f);
  {
    HandlerBlock block(l->cy_flag, l->hid_flag);
    ui_combo_set_active_key(l->cy_flag, -1);
  }
  filter_preset_daterange_set(f, PREFS->DateRangeTxn, filter_account_key(l));
  if (PREFS->HideReconciled) filter_preset_status_set(f, FLT_STATUS_UNRECONCILED);
  filter_preset_daterange_add_futuregap(f, true);
  {
    // Setting the combos would fire their handlers and refill the list for each one; blocked, they
    // follow the filter and a single refill comes at the end.
    HandlerBlock b1(l->cy_range, l->hid_range), b2(l->cy_type, l->hid_type), b3(l->cy_status, l->hid_status);
    ui_combo_set_active_id(l->cy_range, f->range);
    ui_combo_set_active_id(l->cy_type, f->typ_preset);
    int status = static_cast<int>(f->sta_preset);
    // Excluding reconciled transactions is kept in the filter as the reconciled preset plus an
    // exclude option, so the combo has to be told "unreconciled" itself.
    if (status == static_cast<int>(FLT_STATUS_RECONCILED) && f->option[FLT_GRP_STATUS] == FLT_EXCLUDE)
      status = FLT_STATUS_UNRECONCILED;
    ui_combo_set_active_id(l->cy_status, status);
  }
  if (l->fav) {
    GtkWidget *combo = ui_flt_fav_get_combobox(l->fav);
    HandlerBlock block(combo, l->hid_fav);
    // The combo may be null, which the block above accepts; index 0 is its first entry.
    if (combo) gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
  }
  collect_and_populate(l, 1);
}

void ledger_filter_refresh(GtkWidget *widget, gpointer) {
  LedgerWindow *l = ledger_get(widget);
  if (!l) return;
  // "All Date" takes its bounds from the transactions, which may have changed.
  if (l->filter->range == FLT_RANGE_ALL_DATE) daterange_apply(l);
  collect_and_populate(l, 0);
}

void ledger_filter_edit(GtkWidget *widget, gpointer) {
  LedgerWindow *l = ledger_get(widget);
  if (!l) return;
  // Any answer but reject goes on to refill.
  if (ui_flt_edit_dialog(GTK_WINDOW(l->window), l->filter.get(), l->all_accounts != 0, true) == GTK_RESPONSE_REJECT)
    return;
  {
    // Blocked, because the range handler would set the dates again over those the dialog has just
    // put into the filter.
    HandlerBlock block(l->cy_range, l->hid_range);
    ui_combo_set_active_id(l->cy_range, l->filter->range);
  }
  filter_preset_daterange_add_futuregap(l->filter.get(),
                                        gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(l->bt_future)));
  collect_and_populate(l, 1);
  if (l->fav) ui_flt_fav_update(l->fav);
}

void ledger_favfilter_changed(GtkWidget *widget, gpointer) {
  LedgerWindow *l = ledger_get(widget);
  if (!l || !l->fav) return;
  if (Filter *saved = ui_flt_fav_get_active(l->fav)) {
    // Copies the saved filter into the working one, so later changes to the working filter don't
    // alter the saved one.
    filter_copy(saved, l->filter.get());
    // The same preset emits no "changed": the copied filter is applied
    // here then, so that choosing a saved filter always refills.
    if (ui_combo_get_active_id(l->cy_range) == saved->range)
      ledger_daterange_changed(l->window, nullptr);
    else
      ui_combo_set_active_id(l->cy_range, saved->range);
  } else {
    // With no saved filter chosen, the ledger goes back to its defaults.
    ledger_filter_clear(l->window, nullptr);
  }
  ui_flt_fav_update(l->fav);
}
