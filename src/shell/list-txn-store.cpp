/*
 * Keeps transaction rows, optionally with one level of split rows below them, and serves them to
 * GTK views as a sortable tree model. Rows live in a pool and are reached through vectors of
 * pointers, so inserting and sorting move pointers while iters keep pointing at the same row. Each
 * change updates the vectors and the stored indexes first and then emits the matching model
 * signal. Sorting tries precomputed keys first and falls back to the registered comparison
 * functions. Clearing frees the pool and changes the stamp, which makes older iters invalid.
 */
#include "shell/list-txn-store.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <numeric>
#include <vector>

#include "core/records.h"

namespace {

// One line of the model. The transaction and split are borrowed: the store never frees them, so
// they must outlive the row. Parent and children point into the same pool and own nothing either.
struct Row {
  Transaction *txn = nullptr;
  double amount = 0;
  Split *split = nullptr;
  Row *parent = nullptr;
  // This must match the row's place in its vector, because paths, stepping and removal rely on it
  // instead of searching. renumber() restores it after a change.
  int index = 0;  // among its siblings
  std::vector<Row *> children;
};

using Rows = std::vector<Row *>;

// A comparison callback with its user data. There is no destructor, so copies are harmless, but
// whoever drops a slot must call release() or the data leaks.
struct SortFunc {
  GtkTreeIterCompareFunc func = nullptr;
  gpointer data = nullptr;
  GDestroyNotify destroy = nullptr;
  void release() {
    // The slot is emptied right after the destroy call, so a second release() does nothing.
    if (destroy) destroy(data);
    *this = SortFunc{};
  }
};

// Rows in blocks that grow as the store does; a row lives until the store
// is cleared (a removed row too), so that a refill allocates a few blocks,
// not one per row.
class RowPool {
 public:
  // Hands out the next unused row of the last block. Blocks hold 16, 32, 64 rows and so on up to
  // 8192, so 40 rows take two blocks. Adding a block moves only the block pointers, hence rows
  // handed out earlier keep their addresses.
  Row *make() {
    if (used_ == size_) {
      size_ = blocks_.empty() ? kFirst : std::min(size_ * 2, kLargest);
      blocks_.push_back(std::make_unique<Row[]>(size_));
      used_ = 0;
    }
    return &blocks_.back()[used_++];
  }
  void clear() {
    blocks_.clear();
    // With both at zero the next make() sees a full block and allocates a first one again.
    used_ = size_ = 0;
  }

 private:
  static constexpr size_t kFirst = 16, kLargest = 8192;
  std::vector<std::unique_ptr<Row[]>> blocks_;
  size_t used_ = 0, size_ = 0;
};

// The C++ state of a store, kept behind a pointer because GObject allocates the instance as plain
// zeroed memory and runs no constructors or destructors on it.
struct Impl {
  RowPool pool;
  Rows rows;
  // Iters carry a copy of this number and are refused when it differs. Zero is never used here, as
  // it marks an invalid iter.
  int stamp = 1;
  int sort_id = GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID;
  GtkSortType order = GTK_SORT_ASCENDING;
  std::map<int, SortFunc> funcs;
  SortFunc default_func;
  ListTxnSortKeyFunc key_func = nullptr;
  bool list_only = false;
};

}  // namespace

struct _ListTxnStore {
  GObject parent_instance;
  Impl *impl;
};

namespace {

// Declared ahead because the type definition below names both functions before their bodies
// appear.
void tree_model_init(GtkTreeModelIface *iface);
void sortable_init(GtkTreeSortableIface *iface);

}  // namespace

G_DEFINE_TYPE_WITH_CODE(ListTxnStore, list_txn_store, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, tree_model_init)
                            G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_SORTABLE, sortable_init))

namespace {

Impl &impl_of(gpointer store) { return *LIST_TXN_STORE(store)->impl; }

// The single check between an outside iter and a row pointer: a null iter or one with another
// stamp, for instance from before a clear, yields null instead of a dangling row.
Row *row_of(ListTxnStore *store, GtkTreeIter *iter) {
  if (!iter || iter->stamp != store->impl->stamp) return nullptr;
  return static_cast<Row *>(iter->user_data);
}

// user_data2 may hold the row's place among its siblings when it was
// known, plus one: a hint that spares a walk over the rows reading each.
void iter_set(ListTxnStore *store, GtkTreeIter *iter, Row *row, size_t place = SIZE_MAX) {
  if (!iter) return;
  iter->stamp = store->impl->stamp;
  iter->user_data = row;
  // Without a known place, SIZE_MAX plus one wraps to 0, a null pointer; place 4 is stored as 5.
  // Reading subtracts one again, so the missing hint turns back into SIZE_MAX and fails the range
  // check.
  iter->user_data2 = GSIZE_TO_POINTER(place + 1);
  iter->user_data3 = nullptr;
}

Rows &siblings_of(Impl &impl, Row *row) { return row->parent ? row->parent->children : impl.rows; }

// Rows before `from` have not moved, so an insertion or removal at the end costs almost nothing.
void renumber(Rows &rows, size_t from) {
  for (size_t i = from; i < rows.size(); ++i) rows[i]->index = static_cast<int>(i);
}

// Two steps are enough, as list_txn_store_append_child() refuses a parent that is itself a child.
// The second child of the third row gives "2:1".
GtkTreePath *path_of(Row *row) {
  GtkTreePath *path = gtk_tree_path_new();
  if (row->parent) gtk_tree_path_append_index(path, row->parent->index);
  gtk_tree_path_append_index(path, row->index);
  return path;
}

// ---------------------------------------------------------------- GtkTreeModel

GtkTreeModelFlags get_flags(GtkTreeModel *model) {
  const int list_only = impl_of(model).list_only ? GTK_TREE_MODEL_LIST_ONLY : 0;
  // Iters persist because they hold the address of a pooled row, which neither an insertion nor a
  // sort changes.
  return static_cast<GtkTreeModelFlags>(GTK_TREE_MODEL_ITERS_PERSIST | list_only);
}

gint get_n_columns(GtkTreeModel *) { return NUM_LST_DSPOPE; }

GType get_column_type(GtkTreeModel *, gint column) {
  return column == LST_DSPOPE_AMOUNT ? G_TYPE_DOUBLE : G_TYPE_POINTER;
}

// Descends one level per path index: "2:1" takes the third top-level row, then its second child.
// An index out of range or an empty path gives FALSE.
gboolean get_iter(GtkTreeModel *model, GtkTreeIter *iter, GtkTreePath *path) {
  ListTxnStore *store = LIST_TXN_STORE(model);
  gint depth = 0;
  gint *indices = gtk_tree_path_get_indices_with_depth(path, &depth);
  Rows *level = &store->impl->rows;
  Row *row = nullptr;
  for (gint d = 0; d < depth; ++d) {
    if (indices[d] < 0 || static_cast<size_t>(indices[d]) >= level->size()) return FALSE;
    row = (*level)[static_cast<size_t>(indices[d])];
    level = &row->children;
  }
  if (!row) return FALSE;
  iter_set(store, iter, row);
  return TRUE;
}

GtkTreePath *get_path(GtkTreeModel *model, GtkTreeIter *iter) {
  Row *row = row_of(LIST_TXN_STORE(model), iter);
  g_return_val_if_fail(row != nullptr, nullptr);
  return path_of(row);
}

void get_value(GtkTreeModel *model, GtkTreeIter *iter, gint column, GValue *value) {
  Row *row = row_of(LIST_TXN_STORE(model), iter);
  // The value is initialised even for a stale iter, since the caller will read and unset it; it
  // then holds null or 0.
  g_value_init(value, get_column_type(model, column));
  if (!row) return;
  switch (column) {
    case LST_DSPOPE_DATAS: g_value_set_pointer(value, row->txn); break;
    case LST_DSPOPE_AMOUNT: g_value_set_double(value, row->amount); break;
    case LST_DSPOPE_SPLIT: g_value_set_pointer(value, row->split); break;
    default: break;
  }
}

gboolean iter_next(GtkTreeModel *model, GtkTreeIter *iter) {
  ListTxnStore *store = LIST_TXN_STORE(model);
  Row *row = row_of(store, iter);
  if (!row) return FALSE;
  // In a list-only store every row is on the top level: the hint is
  // checked against the rows without reading the row itself.
  Impl &impl = *store->impl;
  const size_t hint = GPOINTER_TO_SIZE(iter->user_data2) - 1;
  const bool hinted = impl.list_only && hint < impl.rows.size() && impl.rows[hint] == row;
  Rows &level = hinted ? impl.rows : siblings_of(impl, row);
  // Without a usable hint the place comes from the row itself. The hint can be outdated after a
  // sort or an insertion, which the comparison with the row pointer above detects.
  const size_t next = (hinted ? hint : static_cast<size_t>(row->index)) + 1;
  if (next >= level.size()) {
    // The zero stamp makes the iter unusable past the last row, as the tree model interface asks.
    iter->stamp = 0;
    return FALSE;
  }
  iter_set(store, iter, level[next], next);
  return TRUE;
}

gboolean iter_previous(GtkTreeModel *model, GtkTreeIter *iter) {
  ListTxnStore *store = LIST_TXN_STORE(model);
  Row *row = row_of(store, iter);
  if (!row) return FALSE;
  if (row->index == 0) {
    iter->stamp = 0;
    return FALSE;
  }
  iter_set(store, iter, siblings_of(*store->impl, row)[static_cast<size_t>(row->index) - 1]);
  return TRUE;
}

// A null parent stands for the top level, while an invalid one gives null, so the callers can tell
// "no such row" from "no children".
Rows *children_of(ListTxnStore *store, GtkTreeIter *parent) {
  if (!parent) return &store->impl->rows;
  Row *row = row_of(store, parent);
  return row ? &row->children : nullptr;
}

gboolean iter_nth_child(GtkTreeModel *model, GtkTreeIter *iter, GtkTreeIter *parent, gint n) {
  ListTxnStore *store = LIST_TXN_STORE(model);
  Rows *level = children_of(store, parent);
  if (!level || n < 0 || static_cast<size_t>(n) >= level->size()) {
    iter->stamp = 0;
    return FALSE;
  }
  // The place is known here, so it goes along as the hint that starts a fast walk with
  // iter_next().
  iter_set(store, iter, (*level)[static_cast<size_t>(n)], static_cast<size_t>(n));
  return TRUE;
}

gboolean iter_children(GtkTreeModel *model, GtkTreeIter *iter, GtkTreeIter *parent) {
  return iter_nth_child(model, iter, parent, 0);
}

gboolean iter_has_child(GtkTreeModel *model, GtkTreeIter *iter) {
  Row *row = row_of(LIST_TXN_STORE(model), iter);
  return row && !row->children.empty();
}

gint iter_n_children(GtkTreeModel *model, GtkTreeIter *iter) {
  Rows *level = children_of(LIST_TXN_STORE(model), iter);
  return level ? static_cast<gint>(level->size()) : 0;
}

gboolean iter_parent(GtkTreeModel *model, GtkTreeIter *iter, GtkTreeIter *child) {
  ListTxnStore *store = LIST_TXN_STORE(model);
  Row *row = row_of(store, child);
  if (!row || !row->parent) {
    iter->stamp = 0;
    return FALSE;
  }
  iter_set(store, iter, row->parent);
  return TRUE;
}

void tree_model_init(GtkTreeModelIface *iface) {
  iface->get_flags = get_flags;
  iface->get_n_columns = get_n_columns;
  iface->get_column_type = get_column_type;
  iface->get_iter = get_iter;
  iface->get_path = get_path;
  iface->get_value = get_value;
  iface->iter_next = iter_next;
  iface->iter_previous = iter_previous;
  iface->iter_children = iter_children;
  iface->iter_has_child = iter_has_child;
  iface->iter_n_children = iter_n_children;
  iface->iter_nth_child = iter_nth_child;
  iface->iter_parent = iter_parent;
}

// ---------------------------------------------------------------- GtkTreeSortable

const SortFunc *active_func(Impl &impl) {
  if (impl.sort_id == GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID) return nullptr;
  if (impl.sort_id == GTK_TREE_SORTABLE_DEFAULT_SORT_COLUMN_ID)
    return impl.default_func.func ? &impl.default_func : nullptr;
  auto it = impl.funcs.find(impl.sort_id);
  return (it != impl.funcs.end() && it->second.func) ? &it->second : nullptr;
}

// The comparison of two rows in the store's order.
int rows_compare(ListTxnStore *store, const SortFunc &f, Row *a, Row *b) {
  GtkTreeIter ia, ib;
  iter_set(store, &ia, a);
  iter_set(store, &ib, b);
  int r = f.func(GTK_TREE_MODEL(store), &ia, &ib, f.data);
  // Only the sign is flipped for a descending sort, so equal rows still compare as equal and keep
  // their order.
  return store->impl->order == GTK_SORT_DESCENDING ? -r : r;
}

// Sort keys compared field by field; `text` gives the order of the text
// fields when the fields before them are equal.
template <class Key, class Text>
int key_fields_compare(const Key &a, const Key &b, Text text) {
  // The number decides first, then the amount, the text, the date and finally the tie. Text is
  // compared only when both earlier fields are equal, which spares most of the string work when
  // they differ.
  if (a.num != b.num) return a.num < b.num ? -1 : 1;
  if (a.amount != b.amount) return a.amount < b.amount ? -1 : 1;
  if (int r = text()) return r < 0 ? -1 : 1;
  if (a.date != b.date) return a.date < b.date ? -1 : 1;
  if (a.tie != b.tie) return a.tie < b.tie ? -1 : 1;
  return 0;
}

// A stable sort that takes the runs already in order as they come (the
// rows of each account arrive in date order): adjacent runs are merged
// pairwise, one pass over the keys per halving of their number. Many short
// runs go to std::stable_sort. False when the keys are in order already.
template <class Entry, class Before>
bool runs_stable_sort(std::vector<Entry> &entries, Before before) {
  // Holds the start of each run plus the end of the data. The keys 1 3 5 2 4 give 0, 3, 5: two
  // runs and a single merge. Equal neighbours do not start a new run.
  std::vector<size_t> bounds{0};
  for (size_t i = 1; i < entries.size(); ++i)
    if (before(entries[i], entries[i - 1])) bounds.push_back(i);
  bounds.push_back(entries.size());
  const size_t runs = bounds.size() - 1;
  if (runs <= 1) return false;
  // Up to 32 runs, or one per 256 keys in larger lists, are merged here; 100000 keys allow 390
  // runs.
  if (runs > std::max<size_t>(32, entries.size() / 256)) {
    std::stable_sort(entries.begin(), entries.end(), before);
    return true;
  }
  auto at = [&](size_t b) { return entries.begin() + static_cast<std::ptrdiff_t>(b); };
  while (bounds.size() > 2) {
    std::vector<size_t> next{0};
    for (size_t r = 0; r + 1 < bounds.size(); r += 2) {
      // With an odd number of runs the last one has no partner: its end is also its middle, the
      // merge does nothing and the run passes to the next round.
      const size_t end = r + 2 < bounds.size() ? bounds[r + 2] : bounds[r + 1];
      // Its buffer holds the shorter of the two runs, as a stable sort's holds half the keys.
      std::inplace_merge(at(bounds[r]), at(bounds[r + 1]), at(end), before);
      next.push_back(end);
    }
    bounds = std::move(next);
  }
  return true;
}

// The order of keys stable-sorted; `new_order` receives, for each place,
// the index of the key that goes there. False when the keys are in order
// already.
template <class Entry, class Compare>
bool entries_order(std::vector<Entry> &entries, bool descending, Compare compare, std::vector<gint> &new_order) {
  auto before = [&](const Entry &a, const Entry &b) {
    const int r = compare(a, b);
    // Descending order turns the test round instead of reversing a sorted result, which would also
    // reverse equal rows.
    return descending ? r > 0 : r < 0;
  };
  // Rows filled in their order (or sorted again unchanged) need no sort.
  if (!runs_stable_sort(entries, before)) return false;
  new_order.resize(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) new_order[i] = entries[i].index;
  return true;
}

// Sorts one level, keeping equal rows in their order; tells the views the
// new order when it changed.
void level_sort(ListTxnStore *store, const SortFunc &f, Rows &level, Row *parent) {
  if (level.size() < 2) return;
  // A copy is sorted, so the store stays consistent while the comparison callback reads the model.
  std::vector<Row *> order(level.size());
  for (size_t i = 0; i < level.size(); ++i) order[i] = level[i];
  std::stable_sort(order.begin(), order.end(),
                   [&](Row *a, Row *b) { return rows_compare(store, f, a, b) < 0; });
  std::vector<gint> new_order(level.size());
  bool changed = false;
  for (size_t i = 0; i < order.size(); ++i) {
    // The indexes still hold the old places at this point. If rows A B C become C A B, new_order
    // is 2 0 1: for each new place the old one, as the signal below expects. Renumbering has to
    // wait until this is read.
    new_order[i] = order[i]->index;
    if (order[i]->index != static_cast<int>(i)) changed = true;
  }
  if (!changed) return;
  level = std::move(order);
  renumber(level, 0);
  GtkTreePath *path = parent ? path_of(parent) : gtk_tree_path_new();
  GtkTreeIter iter;
  // For the top level the parent is null; this iter is then not passed on and the path is empty.
  iter_set(store, &iter, parent);
  gtk_tree_model_rows_reordered(GTK_TREE_MODEL(store), path, parent ? &iter : nullptr, new_order.data());
  gtk_tree_path_free(path);
}

// The top level sorted by keys; false when the key function does not know
// the sort id. Child rows show their parent's transaction, so they keep
// their order.
bool top_level_sort_by_keys(ListTxnStore *store) {
  Impl &impl = *store->impl;
  Rows &level = impl.rows;
  // Negative ids are the special default and unsorted ones, which have no column a key could be
  // made for.
  if (!impl.key_func || impl.sort_id < 0) return false;
  // Keys without text (dates, amounts, ranks of names) sort as plain
  // numbers, which take less room and move faster than keys holding a
  // string; the keys themselves are sorted, as a merge over a contiguous
  // array reads it in order, where sorting indices into it would jump for
  // every pair.
  struct Number {
    int64_t num;
    double amount;
    uint32_t date;
    gint index;
    double tie;
  };
  struct Entry {
    ListTxnSortKey key;
    gint index;
  };
  std::vector<Number> plain;
  std::vector<Entry> entries;  // once a key has text
  plain.reserve(level.size());
  // One context serves the whole pass, so the key function can keep there what it works out once
  // and needs for later rows. It is freed on return.
  std::unique_ptr<ListTxnSortContext> context;
  ListTxnSortKey key;
  for (size_t i = 0; i < level.size(); ++i) {
    // Starts from a clean key, since the previous one may have been moved from and the key
    // function need not fill each field.
    key = ListTxnSortKey{};
    // Giving up is harmless even halfway, because no row has been moved yet; store_sort() then
    // uses the comparison function.
    if (!impl.key_func(level[i]->txn, impl.sort_id, &key, &context)) return false;
    const gint index = static_cast<gint>(i);
    if (entries.empty() && key.text.empty()) {
      plain.push_back(Number{key.num, key.amount, key.date, index, key.tie});
      continue;
    }
    if (entries.empty()) {
      entries.reserve(level.size());
      // The first key with text moves the earlier ones over with an empty text. From here on the
      // remaining rows go to `entries`, with or without text, so both kinds are compared by the
      // same rule.
      for (const Number &n : plain) entries.push_back(Entry{ListTxnSortKey{n.num, n.amount, {}, n.date, n.tie}, n.index});
      std::vector<Number>().swap(plain);
    }
    entries.push_back(Entry{std::move(key), index});
  }
  // Tested only after the keys were made: an id unknown to the key function must return false even
  // for one row, as that row's children may still need sorting.
  if (level.size() < 2) return true;
  const bool descending = impl.order == GTK_SORT_DESCENDING;
  std::vector<gint> new_order;
  if (entries.empty()) {
    auto compare = [](const Number &a, const Number &b) { return key_fields_compare(a, b, [] { return 0; }); };
    if (!entries_order(plain, descending, compare, new_order)) return true;
  } else {
    auto compare = [](const Entry &a, const Entry &b) { return list_txn_sort_key_compare(a.key, b.key); };
    if (!entries_order(entries, descending, compare, new_order)) return true;
  }
  // Swapping with an empty vector really gives the memory back, which clear() would not, before
  // the array of sorted rows is allocated.
  std::vector<Number>().swap(plain);
  std::vector<Entry>().swap(entries);
  bool changed = false;
  for (size_t i = 0; i < new_order.size() && !changed; ++i) changed = new_order[i] != static_cast<gint>(i);
  if (!changed) return true;
  Rows sorted(level.size());
  // Keys were made in row order, so each index in new_order is the row's old place.
  for (size_t i = 0; i < new_order.size(); ++i) sorted[i] = level[static_cast<size_t>(new_order[i])];
  level = std::move(sorted);
  renumber(level, 0);
  GtkTreePath *path = gtk_tree_path_new();
  gtk_tree_model_rows_reordered(GTK_TREE_MODEL(store), path, nullptr, new_order.data());
  gtk_tree_path_free(path);
  return true;
}

// Sorts the store by its current id and order. A registered comparison function is required even
// when keys do the work, and both must give the same order, because insert_position() places later
// rows with the comparison function alone.
void store_sort(ListTxnStore *store) {
  Impl &impl = *store->impl;
  const SortFunc *f = active_func(impl);
  if (!f) return;
  if (top_level_sort_by_keys(store)) return;
  level_sort(store, *f, impl.rows, nullptr);
  for (auto &row : impl.rows)
    if (row->children.size() > 1) level_sort(store, *f, row->children, row);
}

gboolean get_sort_column_id(GtkTreeSortable *sortable, gint *sort_column_id, GtkSortType *order) {
  Impl &impl = impl_of(sortable);
  if (sort_column_id) *sort_column_id = impl.sort_id;
  if (order) *order = impl.order;
  return impl.sort_id != GTK_TREE_SORTABLE_DEFAULT_SORT_COLUMN_ID &&
         impl.sort_id != GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID;
}

void set_sort_column_id(GtkTreeSortable *sortable, gint sort_column_id, GtkSortType order) {
  Impl &impl = impl_of(sortable);
  // Setting the same column and order again is a no-op and sends no signal.
  if (impl.sort_id == sort_column_id && impl.order == order) return;
  if (sort_column_id == GTK_TREE_SORTABLE_DEFAULT_SORT_COLUMN_ID) {
    g_return_if_fail(impl.default_func.func != nullptr);
  } else if (sort_column_id != GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID) {
    auto it = impl.funcs.find(sort_column_id);
    // An id without a function is refused before anything changes, so the previous sort stays in
    // force.
    g_return_if_fail(it != impl.funcs.end() && it->second.func != nullptr);
  }
  impl.sort_id = sort_column_id;
  impl.order = order;
  // Listeners are told before the rows move: they see the new sort column, then the reordering
  // from store_sort().
  gtk_tree_sortable_sort_column_changed(sortable);
  store_sort(LIST_TXN_STORE(sortable));
}

void set_sort_func(GtkTreeSortable *sortable, gint sort_column_id, GtkTreeIterCompareFunc func, gpointer data,
                   GDestroyNotify destroy) {
  Impl &impl = impl_of(sortable);
  SortFunc &slot = impl.funcs[sort_column_id];
  // The old user data is destroyed before the slot is overwritten. For a new id the slot is empty
  // and this does nothing.
  slot.release();
  slot = SortFunc{func, data, destroy};
  // Replacing the function of the column in use sorts at once; for other columns it is only
  // stored.
  if (impl.sort_id == sort_column_id) store_sort(LIST_TXN_STORE(sortable));
}

void set_default_sort_func(GtkTreeSortable *sortable, GtkTreeIterCompareFunc func, gpointer data,
                           GDestroyNotify destroy) {
  Impl &impl = impl_of(sortable);
  impl.default_func.release();
  impl.default_func = SortFunc{func, data, destroy};
  if (impl.sort_id == GTK_TREE_SORTABLE_DEFAULT_SORT_COLUMN_ID) store_sort(LIST_TXN_STORE(sortable));
}

gboolean has_default_sort_func(GtkTreeSortable *sortable) { return impl_of(sortable).default_func.func != nullptr; }

void sortable_init(GtkTreeSortableIface *iface) {
  iface->get_sort_column_id = get_sort_column_id;
  iface->set_sort_column_id = set_sort_column_id;
  iface->set_sort_func = set_sort_func;
  iface->set_default_sort_func = set_default_sort_func;
  iface->has_default_sort_func = has_default_sort_func;
}

// ---------------------------------------------------------------- inserting

// Where a new top-level row goes: after every row that does not sort after
// it, or at the end when the store is unsorted.
size_t insert_position(ListTxnStore *store, Row *row) {
  Impl &impl = *store->impl;
  const SortFunc *f = active_func(impl);
  if (!f) return impl.rows.size();
  // A binary search, which relies on the rows being sorted already. Putting 3 into 1 3 3 5 gives
  // place 3, behind its equals, so rows added in turn keep their order as in a stable sort. The
  // callback can read the new row's values, but the row has no valid path yet.
  auto it = std::upper_bound(impl.rows.begin(), impl.rows.end(), row, [&](Row *r, Row *o) {
    return rows_compare(store, *f, r, o) < 0;
  });
  return static_cast<size_t>(it - impl.rows.begin());
}

// Whether anyone listens to the signal; a store detached from its views
// fills and empties without one emission per row.
bool has_listener(ListTxnStore *store, const char *signal) {
  static guint inserted = g_signal_lookup("row-inserted", GTK_TYPE_TREE_MODEL);
  static guint deleted = g_signal_lookup("row-deleted", GTK_TYPE_TREE_MODEL);
  const guint id = strcmp(signal, "row-inserted") == 0 ? inserted : deleted;
  // Blocked handlers do not count as listeners here.
  return g_signal_has_handler_pending(store, id, 0, FALSE);
}

// Call this only once the row is in its vector and numbered, because the path is built from the
// indexes and views may read the model during the signal.
void row_inserted(ListTxnStore *store, Row *row) {
  if (!has_listener(store, "row-inserted")) return;
  GtkTreeIter iter;
  iter_set(store, &iter, row);
  GtkTreePath *path = path_of(row);
  gtk_tree_model_row_inserted(GTK_TREE_MODEL(store), path, &iter);
  gtk_tree_path_free(path);
}

void list_txn_store_finalize(GObject *object) {
  ListTxnStore *store = LIST_TXN_STORE(object);
  // The destroy callbacks must run here, as deleting the map would not call them. The parent
  // finalize comes last, since it frees the instance.
  for (auto &[id, f] : store->impl->funcs) f.release();
  store->impl->default_func.release();
  delete store->impl;
  store->impl = nullptr;
  G_OBJECT_CLASS(list_txn_store_parent_class)->finalize(object);
}

}  // namespace

static void list_txn_store_class_init(ListTxnStoreClass *klass) {
  G_OBJECT_CLASS(klass)->finalize = list_txn_store_finalize;
}

static void list_txn_store_init(ListTxnStore *store) {
  store->impl = new Impl;
  // A random start makes it unlikely that an iter from another store passes the stamp check.
  store->impl->stamp = static_cast<int>(g_random_int_range(1, G_MAXINT));
}

ListTxnStore *list_txn_store_new(bool list_only) {
  ListTxnStore *store = LIST_TXN_STORE(g_object_new(LIST_TYPE_TXN_STORE, nullptr));
  store->impl->list_only = list_only;
  return store;
}

// Orders two full keys, text included and always ascending; the direction is applied by the
// caller. Text is compared byte by byte, without regard to the locale.
int list_txn_sort_key_compare(const ListTxnSortKey &a, const ListTxnSortKey &b) {
  return key_fields_compare(a, b, [&] { return a.text.compare(b.text); });
}

// Only stores the function. Rows already present are not sorted again until the next sort.
void list_txn_store_set_sort_key_func(ListTxnStore *store, ListTxnSortKeyFunc func) {
  g_return_if_fail(LIST_IS_TXN_STORE(store));
  store->impl->key_func = func;
}

void list_txn_store_reserve(ListTxnStore *store, size_t n) {
  g_return_if_fail(LIST_IS_TXN_STORE(store));
  // Makes room for the row pointers only; the rows themselves still come from the pool block by
  // block.
  store->impl->rows.reserve(n);
}

void list_txn_store_append(ListTxnStore *store, Transaction *txn, double amount, GtkTreeIter *iter) {
  g_return_if_fail(LIST_IS_TXN_STORE(store));
  Row *raw = store->impl->pool.make();
  // The row is filled before its place is searched, since the comparison reads these values.
  raw->txn = txn;
  raw->amount = amount;
  Rows &rows = store->impl->rows;
  const size_t pos = insert_position(store, raw);
  rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(pos), raw);
  // The rows behind the new one have shifted by one, and the new row gets its own index here as
  // well, which the signal needs for its path.
  renumber(rows, pos);
  iter_set(store, iter, raw);
  row_inserted(store, raw);
}

// Adds many rows at once. Without an active sort and without listeners, rows go straight to the
// end with no search and no signal; otherwise each takes the path of a single append.
void list_txn_store_append_txns(ListTxnStore *store, const std::vector<Transaction *> &txns) {
  g_return_if_fail(LIST_IS_TXN_STORE(store));
  Impl &impl = *store->impl;
  if (active_func(impl) || has_listener(store, "row-inserted")) {
    for (Transaction *txn : txns) list_txn_store_append(store, txn, txn->amount, nullptr);
    return;
  }
  impl.rows.reserve(impl.rows.size() + txns.size());
  for (Transaction *txn : txns) {
    Row *raw = impl.pool.make();
    raw->txn = txn;
    raw->amount = txn->amount;
    raw->index = static_cast<int>(impl.rows.size());
    impl.rows.push_back(raw);
  }
}

// Adds a split row at the end of its parent's children, whatever the sort. The parent must be a
// top-level row of a store that is not list-only. The child's amount stays 0; readers find the
// figure through its split.
void list_txn_store_append_child(ListTxnStore *store, GtkTreeIter *parent, Transaction *txn, Split *split,
                                 GtkTreeIter *iter) {
  g_return_if_fail(LIST_IS_TXN_STORE(store) && !store->impl->list_only);
  Row *prow = row_of(store, parent);
  g_return_if_fail(prow != nullptr && prow->parent == nullptr);
  Row *raw = store->impl->pool.make();
  raw->txn = txn;
  raw->split = split;
  raw->parent = prow;
  raw->index = static_cast<int>(prow->children.size());
  prow->children.push_back(raw);
  iter_set(store, iter, raw);
  row_inserted(store, raw);
  // The first child makes the parent expandable, which views learn from this extra signal after
  // the insertion.
  if (prow->children.size() == 1) {
    GtkTreePath *path = path_of(prow);
    gtk_tree_model_row_has_child_toggled(GTK_TREE_MODEL(store), path, parent);
    gtk_tree_path_free(path);
  }
}

// Takes a row out and tells the views. A stale iter gives false. The iter is invalid afterwards
// and does not move to the next row, so a loop has to fetch its next iter before removing.
bool list_txn_store_remove(ListTxnStore *store, GtkTreeIter *iter) {
  g_return_val_if_fail(LIST_IS_TXN_STORE(store), false);
  Row *row = row_of(store, iter);
  if (!row) return false;
  Row *parent = row->parent;
  Rows &level = siblings_of(*store->impl, row);
  const size_t pos = static_cast<size_t>(row->index);
  // The path has to be made while the row still has its place, but the signal may go out only
  // after the row is gone from the model.
  GtkTreePath *path = path_of(row);
  level.erase(level.begin() + static_cast<std::ptrdiff_t>(pos));
  renumber(level, pos);
  gtk_tree_model_row_deleted(GTK_TREE_MODEL(store), path);
  if (parent && parent->children.empty()) {
    // Shortens the child's path to its parent's, which has just lost its last child and should no
    // longer show an expander.
    gtk_tree_path_up(path);
    GtkTreeIter piter;
    iter_set(store, &piter, parent);
    gtk_tree_model_row_has_child_toggled(GTK_TREE_MODEL(store), path, &piter);
  }
  gtk_tree_path_free(path);
  iter->stamp = 0;
  return true;
}

// Empties the store, with one signal per top-level row only if someone listens. Children get no
// signals of their own, as a deleted row takes its subtree with it.
void list_txn_store_clear(ListTxnStore *store) {
  g_return_if_fail(LIST_IS_TXN_STORE(store));
  Rows &rows = store->impl->rows;
  if (!has_listener(store, "row-deleted")) rows.clear();
  // From the end, so that each path stays the one the views know.
  while (!rows.empty()) {
    GtkTreePath *path = gtk_tree_path_new_from_indices(static_cast<gint>(rows.size() - 1), -1);
    rows.pop_back();
    gtk_tree_model_row_deleted(GTK_TREE_MODEL(store), path);
    gtk_tree_path_free(path);
  }
  rows.shrink_to_fit();
  // The rows are freed only after the last signal, when no vector refers to them any more.
  store->impl->pool.clear();
  // Outstanding iters point into freed memory now, so the stamp must change. It wraps from
  // G_MAXINT to 1 and thus skips 0, the mark of an invalid iter.
  store->impl->stamp = store->impl->stamp == G_MAXINT ? 1 : store->impl->stamp + 1;
}

// Changes the amount and announces it, without sorting again: the row keeps its place even when
// the amount is part of the sort.
void list_txn_store_set_amount(ListTxnStore *store, GtkTreeIter *iter, double amount) {
  g_return_if_fail(LIST_IS_TXN_STORE(store));
  Row *row = row_of(store, iter);
  g_return_if_fail(row != nullptr);
  row->amount = amount;
  GtkTreePath *path = path_of(row);
  gtk_tree_model_row_changed(GTK_TREE_MODEL(store), path, iter);
  gtk_tree_path_free(path);
}

// ---------------------------------------------------------------- readers

namespace {

// One column of a row: straight from this store's row, through
// gtk_tree_model_get on any other model.
template <class T, class Get>
T row_read(GtkTreeModel *model, GtkTreeIter *iter, int column, Get get) {
  // The direct way avoids a GValue for each read, which counts in sorts and long walks. A stale
  // iter gives null or 0.
  if (LIST_IS_TXN_STORE(model)) {
    Row *row = row_of(LIST_TXN_STORE(model), iter);
    return row ? get(*row) : T{};
  }
  // T must be of the column's type, as gtk_tree_model_get() writes through the bare pointer.
  T value{};
  gtk_tree_model_get(model, iter, column, &value, -1);
  return value;
}

}  // namespace

Transaction *list_txn_model_get_txn(GtkTreeModel *model, GtkTreeIter *iter) {
  return static_cast<Transaction *>(
      row_read<gpointer>(model, iter, LST_DSPOPE_DATAS, [](const Row &r) -> gpointer { return r.txn; }));
}

// Null for a top-level row, which is added without a split.
Split *list_txn_model_get_split(GtkTreeModel *model, GtkTreeIter *iter) {
  return static_cast<Split *>(
      row_read<gpointer>(model, iter, LST_DSPOPE_SPLIT, [](const Row &r) -> gpointer { return r.split; }));
}

double list_txn_model_get_amount(GtkTreeModel *model, GtkTreeIter *iter) {
  return row_read<double>(model, iter, LST_DSPOPE_AMOUNT, [](const Row &r) { return r.amount; });
}
