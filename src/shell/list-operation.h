// The transaction list view that ledgers, report details, the home future
// and remind lists, the import assistant and the transfer chooser share:
// columns, cell contents, sort order, the column layout kept in the
// preferences, the column chooser and the tooltip; then the text export,
// the selection helpers and the quick-search field mask.
//
// The model is a ListTxnStore (shell/list-txn-store.h); the owner fills it,
// best with the store detached from the view and unsorted
// (ListTxnViewFill does both).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include <gtk/gtk.h>

#include "core/records.h"
#include "shell/list-txn-store.h"
#include "widgets/ui-list-refill.h"


enum ListTxnType : int {
  LIST_TXN_TYPE_LEDGER = 0,
  LIST_TXN_TYPE_DETAIL = 1,
  LIST_TXN_TYPE_PLAIN = 2,
  LIST_TXN_TYPE_XFERSOURCE = 3,
  LIST_TXN_TYPE_XFERTARGET = 4,
};

// Column ids: the sort column id of each column, the names the layout
// preferences use.
enum : int {
  LIST_TXN_COL_STATUS = 1,
  LIST_TXN_COL_DATE = 2,
  LIST_TXN_COL_INFO = 3,
  LIST_TXN_COL_PAYEE = 4,
  LIST_TXN_COL_MEMO = 5,
  LIST_TXN_COL_AMOUNT = 6,
  LIST_TXN_COL_EXPENSE = 7,
  LIST_TXN_COL_INCOME = 8,
  LIST_TXN_COL_CATEGORY = 9,
  LIST_TXN_COL_TAGS = 10,
  LIST_TXN_COL_BALANCE = 11,
  LIST_TXN_COL_CLR = 12,
  LIST_TXN_COL_ACCOUNT = 13,
  LIST_TXN_COL_MATCH = 14,
  LIST_TXN_COL_GRPFLAG = 15,
  LIST_TXN_COL_MAX = 15,
};

// The view's record, owned by the tree view (list_txn_view_get_data).
struct ListTxnData {
  GtkWidget *treeview = nullptr;
  GtkTreeViewColumn *tvc_balance = nullptr;
  ListTxnType list_type = LIST_TXN_TYPE_LEDGER;
  int showall = 0;
  int lockreconciled = 0;
  int warnnocategory = 0;
  int tvc_is_visible = 0;  // the visibility the layout gave the Balance column
  int save_column_width = 0;
  int life_energy = 0;
  // run-time: the future background colour, parsed once per preference text
  std::string bg_future_src;
  GdkRGBA bg_future{};
  bool bg_future_valid = false;
};

GtkWidget *list_txn_view_new(ListTxnType type, std::span<const int> layout);
// A new view of the same type as `like`, with its columns as they stand
// there (order, visibility, widths), its sort, flags, grid lines and
// focusability; its store is new and empty.
GtkWidget *list_txn_view_new_like(GtkWidget *like);
// Makes the view (of the same type) look and sort as `like` does now, as
// list_txn_view_new_like builds it; what already matches stays untouched.
void list_txn_view_look_copy(GtkWidget *view, GtkWidget *like);
ListTxnData *list_txn_view_get_data(GtkWidget *view);
ListTxnStore *list_txn_view_get_store(GtkWidget *view);

void list_txn_set_save_columns(GtkWidget *view, int flag);
void list_txn_set_lockreconciled(GtkWidget *view, int flag);
void list_txn_set_warnnocategory(GtkWidget *view, int flag);
void list_txn_set_lifeenergy(GtkWidget *view, int flag);
void list_txn_set_showall(GtkWidget *view, int flag);

void list_txn_columns_apply(GtkWidget *view, std::span<const int> layout);
void list_txn_columns_save(GtkWidget *view);
// Re-sorts on the current sort column and order.
void list_txn_sort_force(GtkTreeModel *model);
// The column of the list whose sort id is id, or NULL.
GtkTreeViewColumn *list_txn_column_get_by_id(GList *columns, int id);
int list_txn_column_id_is_visible(GtkWidget *view, int id);

// The sort key of a transaction for a column id (false for an id without
// sort); both the store's keyed sort and the comparison below use it. With
// a context, names of payees, accounts and categories become their rank in
// the collation order, made once per sort; without one, their collation
// texts: both give one order.
bool list_txn_sort_key_get(const Transaction *txn, int id, ListTxnSortKey *key,
                           std::unique_ptr<ListTxnSortContext> *context);
gint list_txn_sort_iter_compare_func(GtkTreeModel *model, GtkTreeIter *a, GtkTreeIter *b, gpointer userdata);

// Refilling a transaction list (UiListRefill) with its store emptied first
// unless asked otherwise.
class ListTxnViewFill : public UiListRefill {
 public:
  explicit ListTxnViewFill(GtkWidget *view, bool clear = true);
  ListTxnStore *store() const { return LIST_TXN_STORE(model()); }
};

// ---------------------------------------------------------------- shared by the list views

// The payee column of a transaction or template: for an internal transfer
// the other account's transfer label ("< name" for an income, else
// "> name"), otherwise the payee's name; NULL when not found.
template <class R>
const char *list_payee_text(const R *r) {
  if (r->flags & TXN_INTXFER) {
    const Account *dst = account_get(r->dst_account);
    if (!dst) return nullptr;
    return (r->flags & TXN_INCOME) ? dst->xfer_in_label.c_str() : dst->xfer_out_label.c_str();
  }
  const Payee *pay = payee_get(r->payee);
  return pay ? pay->name.c_str() : nullptr;
}

// The width to keep of a column: its current width, or for a view that was
// never shown its fixed width; 0 when it has neither.
int list_column_width_get(GtkTreeViewColumn *column);

// A check menu item of a column chooser: the column's title, active while
// the column is visible; toggling it shows or hides the column.
GtkWidget *list_column_check_item_new(GtkTreeViewColumn *column);

// The row and the column under a tooltip's position (for the keyboard, the
// cursor's).
struct ListTooltipRow {
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter{};
  GtkTreeViewColumn *column = nullptr;
  std::unique_ptr<GtkTreePath, void (*)(GtkTreePath *)> path{nullptr, gtk_tree_path_free};
};
// False when there is no row there.
bool list_tooltip_row_get(GtkWidget *view, gint x, gint y, gboolean keyboard, ListTooltipRow &row);

// A press of the right button on the title of any of the view's columns
// pops the menu up at the pointer and is consumed; presses on the rows pass.
// Call once the columns are appended; the menu stays the caller's.
void list_header_menu_connect(GtkWidget *view, GtkWidget *menu);

// ---------------------------------------------------------------- text export and selection

// Optional columns of list_txn_to_text.
enum : int {
  LIST_TXN_TEXT_ACCOUNT = 1,
  LIST_TXN_TEXT_PAYMENT = 2,
  LIST_TXN_TEXT_STATUS = 4,
  LIST_TXN_TEXT_CATEGORY = 8,
  LIST_TXN_TEXT_TAGS = 16,
  LIST_TXN_TEXT_BALANCE = 32,
};

// Mode 1 separates by tabs, any other mode by ';'. A header line, then one
// line per top-level row in display order (only the selected ones when
// asked), or with split lines one per split of a split transaction.
GString *list_txn_to_text(GtkWidget *view, int mode, bool split_lines, bool selected_only, int columns);
void list_txn_text_line_append(GString *text, char separator, const Transaction *txn, uint32_t kcat,
                               const char *memo, double amount, int columns);
// Appends a field, quoted when it holds the separator, a quotation mark or
// a line break; nothing for NULL or "".
void list_txn_text_field_append(GString *text, char separator, const char *value);

Transaction *list_txn_get_active_transaction(GtkWidget *view);
// The first selected row's transaction; previous and next receive those of
// the rows beside it on its level, and are left alone where there is none.
Transaction *list_txn_get_surround_transaction(GtkWidget *view, Transaction **previous, Transaction **next);
// The quick-search field mask of the visible columns.
int list_txn_search_fields_get(GtkWidget *view);
