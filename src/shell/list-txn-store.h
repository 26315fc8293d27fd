// The model of the transaction list views: a tree model of three columns
// (0 the Transaction, 1 a double amount, 2 the Split of a child row),
// sortable by the functions registered on it.
//
// It holds its rows in arrays, so that a path, a row's neighbours and a sort
// of a hundred thousand rows cost no walk along the list: GtkTreeStore
// computes every path by counting siblings and calls the sort function
// through a lookup per comparison. Only the owner of a list inserts rows,
// through the functions below; every GtkTreeModel and GtkTreeSortable
// reader works on it unchanged. Iterators stay valid until their row is
// removed or the store cleared. The pointers are borrowed: the store never
// owns a Transaction or a Split.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

struct Split;
struct Transaction;

// Store columns.
enum : int { LST_DSPOPE_DATAS = 0, LST_DSPOPE_AMOUNT = 1, LST_DSPOPE_SPLIT = 2, NUM_LST_DSPOPE = 3 };

G_BEGIN_DECLS
#define LIST_TYPE_TXN_STORE (list_txn_store_get_type())
G_DECLARE_FINAL_TYPE(ListTxnStore, list_txn_store, LIST, TXN_STORE, GObject)
G_END_DECLS

// A list-only store (GTK_TREE_MODEL_LIST_ONLY) takes no split rows: its
// views then never ask a row for children.
ListTxnStore *list_txn_store_new(bool list_only = false);

// A top-level row. When the store is sorted the row goes to its place in
// the order, otherwise at the end.
void list_txn_store_append(ListTxnStore *store, Transaction *txn, double amount, GtkTreeIter *iter);
// Top-level rows of the transactions, each with its own amount: as many
// appends, without a lookup per row while no view listens to the store.
void list_txn_store_append_txns(ListTxnStore *store, const std::vector<Transaction *> &txns);
// A split row below a transaction row: the parent transaction and the split.
void list_txn_store_append_child(ListTxnStore *store, GtkTreeIter *parent, Transaction *txn, Split *split,
                                 GtkTreeIter *iter);
// Removes the row and its children; false when the iterator is not valid.
bool list_txn_store_remove(ListTxnStore *store, GtkTreeIter *iter);
void list_txn_store_clear(ListTxnStore *store);
void list_txn_store_set_amount(ListTxnStore *store, GtkTreeIter *iter, double amount);
// Room for n top-level rows.
void list_txn_store_reserve(ListTxnStore *store, size_t n);

// Sort keys. A store given a key function sorts a level by keys made once
// per row and compared without lookups, instead of calling the registered
// comparison for every pair of rows; the registered comparison of each sort
// id must give the same order (list views build it from the same keys).
// Keys compare field by field in their order; unused fields stay equal.
struct ListTxnSortKey {
  int64_t num = 0;
  double amount = 0;
  std::string text;  // collation text, compared bytewise
  uint32_t date = 0;
  double tie = 0;
};
int list_txn_sort_key_compare(const ListTxnSortKey &a, const ListTxnSortKey &b);
// What a key function keeps from one row to the next within one sort (made
// by its first call, dropped after the sort).
struct ListTxnSortContext {
  virtual ~ListTxnSortContext() = default;
};
// False for a sort id the function does not know; the store then calls the
// registered comparison.
using ListTxnSortKeyFunc = bool (*)(const Transaction *txn, int sort_id, ListTxnSortKey *key,
                                    std::unique_ptr<ListTxnSortContext> *context);
void list_txn_store_set_sort_key_func(ListTxnStore *store, ListTxnSortKeyFunc func);

// Readers of one row of any model with the three columns; direct on this
// store, through gtk_tree_model_get on any other.
Transaction *list_txn_model_get_txn(GtkTreeModel *model, GtkTreeIter *iter);
Split *list_txn_model_get_split(GtkTreeModel *model, GtkTreeIter *iter);
double list_txn_model_get_amount(GtkTreeModel *model, GtkTreeIter *iter);
