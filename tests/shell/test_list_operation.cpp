// The transaction list view: its store, cell contents, sort orders, column
// layout and chooser; the text export and the selection helpers.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/account.h"
#include "core/currency.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/records.h"
#include "list_test_util.h"
#include "shell/list-operation.h"
#include "widgets/ui-widgets.h"

namespace {

// Checks the transaction list from its store up to the view's cells, column layout, text export
// and selection. The fixture sets a fixed current day and a few accounts, payees, categories and
// tags; txn() adds a transaction to an account, fill() puts pointers to such transactions into a
// view's store, and rows() reads the resulting order back. The accounts own the transactions, and
// the stores just refer to them and to their splits. Preferences are shared state: views read them
// when built and write some back on a sort change or when destroyed. Day 738000 is 29 July 2021,
// the date the cell and export tests expect.
constexpr uint32_t kToday = 738000;

// Gives the tests their common records. Keys are chosen by hand, so a test can name a payee,
// category or tag by its number; views are made in each test, because their type and layout
// differ.
class ListTxnTest : public GtkListTest {
 protected:
  Account *bank = nullptr;
  Account *savings = nullptr;
  void SetUp() override {
    GLOBALS->today = kToday;
    PREFS->DateFmt = "%d/%m/%Y";
    // Format 2 writes export dates as 2021-07-29; one test switches to 1, which gives 30-07-2021.
    PREFS->ExDateFmt = 2;
    bank = add_account("Bank");
    savings = add_account("Savings");
    put_payee(1, "Grocer");
    put_payee(2, "Zoo");
    put_payee(3, "baker");
    put_category(1, "Food");
    // The last argument is the parent's key, so category 2 reads as "Food:Shop" in cells and
    // exports.
    put_category(2, "Shop", 1);
    put_category(3, "Pets");
    put_tag(1, "home");
    put_tag(2, "work");
  }
  // Returns a pointer to a transaction that stays in its account's queue, so the caller does not
  // free it.
  Transaction *txn(Account *acc, uint32_t date, double amount, uint32_t payee = 0, const char *memo = "") {
    Transaction *t = push_txn(acc);
    t->date = date;
    t->amount = amount;
    t->payee = payee;
    t->wording = memo;
    // The currency is copied at this moment. A test that gives an account another currency has to
    // do so before it adds transactions.
    t->kcur = acc->curr;
    // The income flag follows the sign, and an amount of zero counts as no income. Tests add
    // further flags with |= to keep it.
    t->flags = amount > 0 ? TXN_INCOME : 0;
    // Taken from the queue's length, so transactions added later to the same account get a higher
    // position, which decides the order within a day.
    t->pos = static_cast<uint16_t>(acc->txn_queue.size());
    return t;
  }
  // A currency without decimals, key 2.
  static void add_yen() {
    auto jpy = std::make_unique<Currency>();
    jpy->key = 2;
    jpy->iso = "JPY";
    // With no decimals, -1500 is written "-1500" where the base currency would have "-1500.00".
    jpy->frac = 0;
    jpy->rate = 100;
    // Ownership passes to the currency table, so the pointer is empty afterwards.
    currency_insert(std::move(jpy));
  }
  // Goes account by account and, within one, in queue order, so the result is not sorted by date.
  std::vector<Transaction *> all() {
    std::vector<Transaction *> out;
    for (auto &[k, a] : GLOBALS->account_table)
      for (auto &t : a->txn_queue) out.push_back(t.get());
    return out;
  }
  static void fill(GtkWidget *view, const std::vector<Transaction *> &txns) {
    // The model is off the view while this object lives. Its constructor also drops earlier rows,
    // and its destructor puts the model and the sort back, so the rows are in sorted order once
    // fill() returns.
    ListTxnViewFill f(view);
    for (Transaction *t : txns) list_txn_store_append(f.store(), t, t->amount, nullptr);
  }
  static std::vector<Transaction *> rows(GtkWidget *view) { return view_txns(view); }
  // A new widget starts with a floating reference. Taking it lets a test destroy a view that is in
  // no window and still hold the object until g_object_unref.
  static GtkWidget *owned(GtkWidget *w) { return GTK_WIDGET(g_object_ref_sink(w)); }
};

// ---------------------------------------------------------------- the store

TEST_F(ListTxnTest, StoreRowsPathsAndChildren) {
  ListTxnStore *store = list_txn_store_new();
  GtkTreeModel *model = GTK_TREE_MODEL(store);
  Transaction *a = txn(bank, 10, -1), *b = txn(bank, 11, -2);
  // The store keeps the addresses of these splits, so the vector must not grow or be replaced
  // while child rows refer to it.
  b->splits = {Split{1, -1.5, "one", 0}, Split{3, -0.5, "two", 1}};
  GtkTreeIter ia, ib, child;
  // The row's amount, 7.5, differs on purpose from the transaction's -1, to show that the store
  // keeps its own.
  list_txn_store_append(store, a, 7.5, &ia);
  list_txn_store_append(store, b, -2, &ib);
  list_txn_store_append_child(store, &ib, b, &b->splits[0], &child);
  list_txn_store_append_child(store, &ib, b, &b->splits[1], &child);

  EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 2);
  EXPECT_EQ(gtk_tree_model_iter_n_children(model, &ib), 2);
  EXPECT_FALSE(gtk_tree_model_iter_has_child(model, &ia));
  g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, &child);
  g_autofree gchar *text = gtk_tree_path_to_string(path);
  // The second append overwrote child, so it names the second split of the second row, counted
  // from 0.
  EXPECT_STREQ(text, "1:1");

  gpointer t = nullptr, s = nullptr;
  double amount = 0;
  gtk_tree_model_get(model, &child, LST_DSPOPE_DATAS, &t, LST_DSPOPE_AMOUNT, &amount, LST_DSPOPE_SPLIT, &s, -1);
  EXPECT_EQ(t, b);
  EXPECT_EQ(s, &b->splits[1]);
  gtk_tree_model_get(model, &ia, LST_DSPOPE_AMOUNT, &amount, -1);
  EXPECT_EQ(amount, 7.5);

  // Stepping changes the iterator in place, so a copy is moved and ib stays usable for the check
  // after the removal.
  GtkTreeIter parent, it = ib;
  EXPECT_TRUE(gtk_tree_model_iter_parent(model, &parent, &child));
  EXPECT_EQ(list_txn_model_get_txn(model, &parent), b);
  EXPECT_TRUE(gtk_tree_model_iter_previous(model, &it));
  EXPECT_EQ(list_txn_model_get_txn(model, &it), a);
  // The step from the first row fails and leaves the iterator invalid, so it is not read again
  // before it is reset.
  EXPECT_FALSE(gtk_tree_model_iter_previous(model, &it));

  // With the first row gone, the path of ib moves from 1 to 0 while the iterator itself still
  // names the same row.
  EXPECT_TRUE(list_txn_store_remove(store, &ia));
  EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 1);
  g_autoptr(GtkTreePath) moved = gtk_tree_model_get_path(model, &ib);
  EXPECT_EQ(gtk_tree_path_get_indices(moved)[0], 0);
  list_txn_store_clear(store);
  EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 0);
  EXPECT_FALSE(gtk_tree_model_get_iter_first(model, &it));
  g_object_unref(store);
}

// Lists other than report details have list-only stores, so their views
// never ask a row for children; a refill through the attached view keeps
// the rows of the store in step.
TEST_F(ListTxnTest, ListOnlyStoresAndRefillsThroughTheView) {
  GtkWidget *ledger = owned(list_txn_view_new(LIST_TXN_TYPE_LEDGER, PREFS->ColumnsOpe));
  GtkWidget *detail = owned(list_txn_view_new(LIST_TXN_TYPE_DETAIL, PREFS->ColumnsDet));
  auto flags = [](GtkWidget *v) { return gtk_tree_model_get_flags(GTK_TREE_MODEL(list_txn_view_get_store(v))); };
  // GTK asks a model with this flag for no children, which spares a flat list that work on each
  // row; detail lists need children for their splits.
  EXPECT_TRUE(flags(ledger) & GTK_TREE_MODEL_LIST_ONLY);
  EXPECT_FALSE(flags(detail) & GTK_TREE_MODEL_LIST_ONLY);
  EXPECT_TRUE(flags(ledger) & GTK_TREE_MODEL_ITERS_PERSIST);

  ListTxnStore *store = list_txn_view_get_store(ledger);
  GtkTreeModel *model = GTK_TREE_MODEL(store);
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), LIST_TXN_COL_DATE, GTK_SORT_DESCENDING);
  Transaction *a = txn(bank, 30, -1), *b = txn(bank, 10, -1), *c = txn(bank, 20, -1);
  // Added as days 20, 30 and 10, the rows come out newest first: 30, 20, 10.
  fill(ledger, {c, a, b});
  EXPECT_EQ(rows(ledger), (std::vector<Transaction *>{a, c, b}));
  // Rows kept across the removal of another keep their iterators.
  GtkTreeIter ia, ic;
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &ia, nullptr, 0));
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &ic, nullptr, 1));
  // The view is attached here, so it has to follow the removal. The iterator of c, taken earlier,
  // stays valid and still leads on to b.
  EXPECT_TRUE(list_txn_store_remove(store, &ia));
  EXPECT_EQ(list_txn_model_get_txn(model, &ic), c);
  EXPECT_TRUE(gtk_tree_model_iter_next(model, &ic));
  EXPECT_EQ(list_txn_model_get_txn(model, &ic), b);
  // Emptied while the view watches it, then filled again.
  list_txn_store_clear(store);
  EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 0);
  // The descending date sort outlives both the clear and the refill, so day 30 comes before day 10
  // although it is added last.
  fill(ledger, {b, a});
  EXPECT_EQ(rows(ledger), (std::vector<Transaction *>{a, b}));
  EXPECT_EQ(gtk_tree_view_get_model(GTK_TREE_VIEW(ledger)), model);
  for (GtkWidget *v : {ledger, detail}) {
    gtk_widget_destroy(v);
    g_object_unref(v);
  }
}

TEST_F(ListTxnTest, SortedStorePlacesNewRowsInOrder) {
  GtkWidget *view = owned(list_txn_view_new(LIST_TXN_TYPE_PLAIN, PREFS->ColumnsOpe));
  ListTxnStore *store = list_txn_view_get_store(view);
  // Set before the rows arrive, so each append has to find its own place: 30, then 10 before it,
  // then 20 between them.
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), LIST_TXN_COL_DATE, GTK_SORT_ASCENDING);
  Transaction *a = txn(bank, 30, -1), *b = txn(bank, 10, -1), *c = txn(bank, 20, -1);
  for (Transaction *t : {a, b, c}) list_txn_store_append(store, t, t->amount, nullptr);
  EXPECT_EQ(rows(view), (std::vector<Transaction *>{b, c, a}));
  gtk_widget_destroy(view);
  g_object_unref(view);
}

// The keyed sort of the store and the pairwise comparison give one order,
// for every column in both directions, and the comparison is a strict weak
// order: irreflexive, antisymmetric and transitive.
TEST_F(ListTxnTest, SortKeysAgreeWithTheComparisonAndOrderStrictly) {
  add_yen();
  // Has to come before the transactions, which copy their account's currency; the amounts then mix
  // two currencies.
  savings->curr = 2;
  // A fixed seed gives the same rows on every run, so a failure can be repeated.
  GRand *r = g_rand_new_with_seed(7);
  const char *memos[] = {"", "b", "B", "a", "é", "e", "Zèbre", "zebre"};
  for (int i = 0; i < 60; ++i) {
    // Every third row goes to savings. The upper bound of g_rand_int_range is excluded, so dates
    // run from 100 to 104, amounts from -30 to 20 and payees from 0, none, to 3. Such small ranges
    // make many ties, where two sort methods are most likely to differ.
    Account *acc = i % 3 ? bank : savings;
    Transaction *t = txn(acc, 100 + static_cast<uint32_t>(g_rand_int_range(r, 0, 5)),
                         g_rand_int_range(r, -3, 3) * 10.0, static_cast<uint32_t>(g_rand_int_range(r, 0, 4)),
                         memos[g_rand_int_range(r, 0, 8)]);
    t->pos = static_cast<uint16_t>(g_rand_int_range(r, 0, 3));
    t->st = static_cast<uint16_t>(g_rand_int_range(r, 0, 4));
    t->grpflg = static_cast<uint8_t>(g_rand_int_range(r, 0, 3));
    t->matchrate = static_cast<uint8_t>(g_rand_int_range(r, 0, 3) * 50);
    t->category = static_cast<uint32_t>(g_rand_int_range(r, 0, 4));
    t->info = memos[g_rand_int_range(r, 0, 8)];
    t->paymode = static_cast<uint8_t>(g_rand_int_range(r, 0, 3));
    if (i % 7 == 0) t->tags = {1};
    if (i % 11 == 0) {
      t->flags |= TXN_INTXFER;
      // A transfer points to the other account of the two, never to its own.
      t->dst_account = acc == bank ? savings->key : bank->key;
    }
    if (i % 13 == 0) t->flags |= TXN_SPLIT;
    t->dspflags = static_cast<uint16_t>(g_rand_int_range(r, 0, 3) * 2);
  }
  g_rand_free(r);
  const std::vector<Transaction *> txns = all();

  for (int same_day : {0, 1}) {
    PREFS->SameDaySort = same_day;
    for (int id = 1; id <= LIST_TXN_COL_MAX; ++id) {
      // The balance column is left out, as its header is not clickable and offers no sort.
      if (id == LIST_TXN_COL_BALANCE) continue;
      ListTxnStore *keyed = list_txn_store_new();
      ListTxnStore *pairwise = list_txn_store_new();
      // Both stores get the comparison function, but just the first one gets a key function; this
      // is the sole difference between them.
      list_txn_store_set_sort_key_func(keyed, list_txn_sort_key_get);
      for (ListTxnStore *s : {keyed, pairwise}) {
        gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(s), id, list_txn_sort_iter_compare_func,
                                        GINT_TO_POINTER(id), nullptr);
        // Both stores receive the rows in the same sequence, so comparing the full lists also
        // checks that ties are left in the same order.
        for (Transaction *t : txns) list_txn_store_append(s, t, 0, nullptr);
      }
      for (GtkSortType order : {GTK_SORT_ASCENDING, GTK_SORT_DESCENDING}) {
        // Entry 0 holds the keyed order and entry 1 the pairwise one, following k.
        std::vector<Transaction *> got[2];
        int k = 0;
        for (ListTxnStore *s : {keyed, pairwise}) {
          gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(s), id, order);
          GtkTreeIter it;
          GtkTreeModel *m = GTK_TREE_MODEL(s);
          for (gboolean ok = gtk_tree_model_get_iter_first(m, &it); ok; ok = gtk_tree_model_iter_next(m, &it))
            got[k].push_back(list_txn_model_get_txn(m, &it));
          ++k;
        }
        EXPECT_EQ(got[0], got[1]) << "column " << id << " order " << order << " same-day " << same_day;
      }

      // Pairwise properties over the rows of the store.
      GtkTreeModel *m = GTK_TREE_MODEL(pairwise);
      // The iterators are gathered after the last sort and stay valid, as nothing is added or
      // removed while the comparison runs on them.
      std::vector<GtkTreeIter> iters;
      GtkTreeIter it;
      for (gboolean ok = gtk_tree_model_get_iter_first(m, &it); ok; ok = gtk_tree_model_iter_next(m, &it))
        iters.push_back(it);
      auto cmp = [&](size_t a, size_t b) {
        int v = list_txn_sort_iter_compare_func(m, &iters[a], &iters[b], GINT_TO_POINTER(id));
        // A comparison function promises a sign, not a size, so results are reduced to -1, 0 or 1
        // before they are compared with each other.
        return (v > 0) - (v < 0);
      };
      for (size_t a = 0; a < iters.size(); ++a) {
        // An assertion stops the test at the first bad pair, where an expectation could print
        // thousands of failures.
        ASSERT_EQ(cmp(a, a), 0) << "column " << id;
        for (size_t b = 0; b < iters.size(); ++b) {
          ASSERT_EQ(cmp(a, b), -cmp(b, a)) << "column " << id;
          // Steps of 7 take 9 of the 60 rows as the third one, so a column needs 32,400 triples
          // instead of 216,000.
          for (size_t c = 0; c < iters.size(); c += 7)
            if (cmp(a, b) <= 0 && cmp(b, c) <= 0) {
              // Ties are part of this check: if a is not after b and b is not after c, then a must
              // not be after c.
              ASSERT_LE(cmp(a, c), 0) << "column " << id;
            }
        }
      }
      g_object_unref(keyed);
      g_object_unref(pairwise);
    }
  }
}

// Rows that come in runs already in order (each account's rows by date,
// one account after the other), appended at once: sorted by their keys as
// the registered comparison sorts them, equal rows kept in their order, on
// every shape of runs.
TEST_F(ListTxnTest, RowsComingInOrderedRunsSortAsTheComparisonDoes) {
  const struct {
    const char *name;
    // A length of 0 adds an account without rows, and 1 gives a run that has no order of its own.
    std::vector<int> runs;  // rows per account, each in date order
  } shapes[] = {
      {"one run", {300}},
      {"two runs", {150, 151}},
      {"runs of every length", {1, 0, 40, 2, 300, 7, 1}},
      {"many short runs", std::vector<int>(80, 3)},
  };
  const char *memos[] = {"b", "A", "a", "é"};
  int n = 0;
  for (const auto &shape : shapes) {
    std::vector<Transaction *> txns;
    for (int count : shape.runs) {
      // One account per run. The counter goes on across the shapes, so names stay distinct.
      Account *acc = add_account(("Run " + std::to_string(n++)).c_str());
      for (int i = 0; i < count; ++i) {
        // Dates repeat within a run and across runs; same-day positions too.
        Transaction *t = txn(acc, 100 + static_cast<uint32_t>(i / 3), (i % 5 - 2) * 10.0, 0, memos[i % 4]);
        // Division and remainder bind alike from the left, so this is 1 + (i % 3) / 2: positions
        // 1, 1, 2 for the three rows of a day. The first two tie on date and position and show
        // whether equal rows keep their order.
        t->pos = static_cast<uint16_t>(1 + i % 3 / 2);
        txns.push_back(t);
      }
    }
    for (int id : {LIST_TXN_COL_DATE, LIST_TXN_COL_AMOUNT, LIST_TXN_COL_MEMO}) {
      for (GtkSortType order : {GTK_SORT_ASCENDING, GTK_SORT_DESCENDING}) {
        // New stores for each direction, so every sort starts from the order of arrival and not
        // from the result of the sort before.
        ListTxnStore *keyed = list_txn_store_new(true);
        ListTxnStore *pairwise = list_txn_store_new(true);
        list_txn_store_set_sort_key_func(keyed, list_txn_sort_key_get);
        // The rows go in while no sort is set, so the runs reach the sort unbroken. The second
        // store gets the same rows one at a time.
        list_txn_store_append_txns(keyed, txns);
        for (Transaction *t : txns) list_txn_store_append(pairwise, t, t->amount, nullptr);
        std::vector<Transaction *> got[2];
        int k = 0;
        for (ListTxnStore *s : {keyed, pairwise}) {
          gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(s), id, list_txn_sort_iter_compare_func,
                                          GINT_TO_POINTER(id), nullptr);
          // Setting the column is what starts the sort, so the comparison function has to be
          // registered first.
          gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(s), id, order);
          GtkTreeModel *m = GTK_TREE_MODEL(s);
          GtkTreeIter it;
          for (gboolean ok = gtk_tree_model_get_iter_first(m, &it); ok; ok = gtk_tree_model_iter_next(m, &it)) {
            got[k].push_back(list_txn_model_get_txn(m, &it));
            // Adding in bulk takes no amounts, so each row has to carry its transaction's own.
            EXPECT_EQ(list_txn_model_get_amount(m, &it), got[k].back()->amount);
          }
          ++k;
        }
        // Comparing the two lists alone would miss rows lost from both.
        EXPECT_EQ(got[0].size(), txns.size()) << shape.name;
        EXPECT_EQ(got[0], got[1]) << shape.name << " column " << id << " order " << order;
        g_object_unref(keyed);
        g_object_unref(pairwise);
      }
    }
  }
}

// Rows appended at once reach a view that shows the store as if appended
// one by one, and a detached store gives them in their order.
TEST_F(ListTxnTest, RowsAppendedAtOnceAsOneByOne) {
  Transaction *a = txn(bank, 50, -10), *b = txn(savings, 40, 25), *c = txn(bank, 60, -5);
  GtkWidget *view = owned(list_txn_view_new(LIST_TXN_TYPE_LEDGER, PREFS->ColumnsOpe));
  ListTxnStore *store = list_txn_view_get_store(view);
  list_txn_store_clear(store);
  // A ledger may start out sorted; without this the rows would not show the order in which they
  // were added.
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID,
                                       GTK_SORT_ASCENDING);
  list_txn_store_append_txns(store, {a, b});
  // A second batch has to go after the first, not replace it.
  list_txn_store_append_txns(store, {c});
  EXPECT_EQ(rows(view), (std::vector<Transaction *>{a, b, c}));
  EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(view)), nullptr), 3);
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), LIST_TXN_COL_DATE, GTK_SORT_ASCENDING);
  EXPECT_EQ(rows(view), (std::vector<Transaction *>{b, a, c}));
  // Sorted: each row goes to its place.
  Transaction *d = txn(bank, 45, 1);
  // Day 45 belongs between b on day 40 and a on day 50, so even a batch of one must be placed by
  // the sort in force.
  list_txn_store_append_txns(store, {d});
  EXPECT_EQ(rows(view), (std::vector<Transaction *>{b, d, a, c}));
  gtk_widget_destroy(view);
  g_object_unref(view);

  ListTxnStore *alone = list_txn_store_new(true);
  list_txn_store_append_txns(alone, {c, a, b});
  GtkTreeModel *m = GTK_TREE_MODEL(alone);
  GtkTreeIter it;
  std::vector<std::pair<Transaction *, double>> got;
  // Row and amount are read together, which catches amounts that ended up beside the wrong
  // transaction.
  for (gboolean ok = gtk_tree_model_get_iter_first(m, &it); ok; ok = gtk_tree_model_iter_next(m, &it))
    got.emplace_back(list_txn_model_get_txn(m, &it), list_txn_model_get_amount(m, &it));
  EXPECT_EQ(got, (std::vector<std::pair<Transaction *, double>>{{c, -5}, {a, -10}, {b, 25}}));
  // The -1 ends the list of indices, so this is the path of the third row, b.
  GtkTreePath *path = gtk_tree_path_new_from_indices(2, -1);
  ASSERT_TRUE(gtk_tree_model_get_iter(m, &it, path));
  EXPECT_EQ(list_txn_model_get_txn(m, &it), b);
  gtk_tree_path_free(path);
  g_object_unref(alone);
}

TEST_F(ListTxnTest, DateSortTies) {
  Transaction *a = txn(bank, 50, -10), *b = txn(bank, 50, -30), *c = txn(bank, 49, -20);
  a->pos = 2;
  b->pos = 1;
  GtkWidget *view = owned(list_txn_view_new(LIST_TXN_TYPE_PLAIN, PREFS->ColumnsOpe));
  fill(view, {a, b, c});
  ListTxnStore *store = list_txn_view_get_store(view);
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), LIST_TXN_COL_DATE, GTK_SORT_ASCENDING);
  // c is a day earlier; a and b share day 50, where position 1 comes before 2.
  EXPECT_EQ(rows(view), (std::vector<Transaction *>{c, b, a}));
  PREFS->SameDaySort = 1;
  // The store is not told of a changed preference, and the sort column is the same as before, so
  // the new rule needs a forced sort.
  list_txn_sort_force(GTK_TREE_MODEL(store));
  // The larger amount first on the same day: -10 before -30.
  EXPECT_EQ(rows(view), (std::vector<Transaction *>{c, a, b}));

  // Equal amounts are ordered by date.
  Transaction *d = txn(bank, 40, -10);
  fill(view, {a, d});
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), LIST_TXN_COL_AMOUNT, GTK_SORT_ASCENDING);
  EXPECT_EQ(rows(view), (std::vector<Transaction *>{d, a}));
  gtk_widget_destroy(view);
  g_object_unref(view);
}

TEST_F(ListTxnTest, UnknownSortIdIsReported) {
  ListTxnStore *store = list_txn_store_new();
  GtkTreeIter a, b;
  list_txn_store_append(store, txn(bank, 1, 1), 0, &a);
  list_txn_store_append(store, txn(bank, 2, 1), 0, &b);
  // Starts after the rows are added, so the one message expected below is from the comparison.
  LogCapture log;
  // No column has id 99. The comparison reports it and returns 0, which treats the rows as equal.
  EXPECT_EQ(list_txn_sort_iter_compare_func(GTK_TREE_MODEL(store), &a, &b, GINT_TO_POINTER(99)), 0);
  ASSERT_EQ(log.messages.size(), 1u);
  EXPECT_NE(log.messages[0].find("should not be reached"), std::string::npos) << log.messages[0];
  g_object_unref(store);
}

// ---------------------------------------------------------------- cells

TEST_F(ListTxnTest, LedgerCells) {
  Transaction *plain = txn(bank, kToday, -12.5, 1, "bread");
  plain->info = "1001";
  plain->category = 2;
  plain->tags = {1, 2};
  plain->st = TXN_STATUS_RECONCILED;
  // Both marks are set, and the edited icon is the one shown.
  plain->dspflags = TXN_DSP_CHANGED | TXN_DSP_ADDED;
  // Day 0 means no date, which the cell shows as question marks.
  Transaction *undated = txn(bank, 0, 3);
  // Five days ahead of today, which gives this row the look of a future one.
  Transaction *xfer = txn(bank, kToday + 5, -100);
  xfer->flags |= TXN_INTXFER | TXN_IMPORTED;
  xfer->dst_account = savings->key;
  xfer->paymode = PAYMODE_XFER;
  Transaction *nocat = txn(bank, kToday, 4);
  nocat->flags |= TXN_REMIND;

  GtkWidget *view = list_txn_view_new(LIST_TXN_TYPE_LEDGER, PREFS->ColumnsOpe);
  // Together with the reconciled status of the first row, this brings up the lock icon; the next
  // call turns on the text for a missing category.
  list_txn_set_lockreconciled(view, 1);
  list_txn_set_warnnocategory(view, 1);
  fill(view, {plain, undated, xfer, nocat});
  // The view goes into the window, so destroying the window at the end takes the view with it.
  GtkWidget *window = list_window(view);
  GtkTreeModel *model = GTK_TREE_MODEL(list_txn_view_get_store(view));
  // Finds the row by its transaction, so the checks do not depend on how the ledger sorts. An
  // ASSERT cannot be used here because the lambda returns a value.
  auto iter_of = [&](Transaction *t) {
    GtkTreeIter it;
    EXPECT_TRUE(ui_treemodel_find_iter_by_pointer(model, LST_DSPOPE_DATAS, t, &it));
    return it;
  };
  // Some columns have several renderers, icons as well as text; cell picks one by its place, and
  // its type decides which property is read.
  auto text = [&](Transaction *t, int id, size_t cell = 0) {
    GtkTreeIter it = iter_of(t);
    auto cells = cells_for_row(column_by_sort_id(view, id), model, &it);
    return cell_string(cells.at(cell), GTK_IS_CELL_RENDERER_TEXT(cells[cell]) ? "text" : "icon-name");
  };

  GtkTreeIter it;
  EXPECT_EQ(text(plain, LIST_TXN_COL_DATE), "29/07/2021");
  EXPECT_EQ(text(undated, LIST_TXN_COL_DATE), "????");
  // This column has the payment icon in cell 0 and the number in cell 1.
  EXPECT_EQ(text(plain, LIST_TXN_COL_INFO, 1), "1001");
  EXPECT_EQ(text(plain, LIST_TXN_COL_PAYEE), "Grocer");
  EXPECT_EQ(text(plain, LIST_TXN_COL_MEMO), "bread");
  EXPECT_EQ(text(plain, LIST_TXN_COL_CATEGORY), "Food:Shop");
  EXPECT_EQ(text(plain, LIST_TXN_COL_TAGS), "home work");
  EXPECT_EQ(text(plain, LIST_TXN_COL_STATUS, 0), "jv-item-edited");
  EXPECT_EQ(text(plain, LIST_TXN_COL_CLR, 1), "jv-item-reconlock");
  // Money leaving the account is shown with "> " and the name of the account it goes to, in place
  // of a payee.
  EXPECT_EQ(text(xfer, LIST_TXN_COL_PAYEE), "> Savings");
  EXPECT_EQ(text(xfer, LIST_TXN_COL_INFO, 0), "jv-pm-intransfer");
  EXPECT_EQ(text(xfer, LIST_TXN_COL_STATUS, 1), "jv-item-import");
  EXPECT_EQ(text(nocat, LIST_TXN_COL_CATEGORY), "- this needs a category -");
  EXPECT_EQ(text(nocat, LIST_TXN_COL_CLR, 0), "jv-item-remind");
  // A transfer needs no category.
  EXPECT_EQ(text(xfer, LIST_TXN_COL_CATEGORY), "");

  // Expense and Income: only the matching side shows.
  char expected[64];
  jv_amount_format(expected, sizeof expected, -12.5, GLOBALS->curr, false);
  EXPECT_EQ(text(plain, LIST_TXN_COL_EXPENSE), expected);
  EXPECT_EQ(text(plain, LIST_TXN_COL_AMOUNT), expected);
  it = iter_of(plain);
  auto income = cells_for_row(column_by_sort_id(view, LIST_TXN_COL_INCOME), model, &it);
  // The expense leaves the income cell's text unset, which differs from an empty text.
  EXPECT_EQ(cell_string(income[0], "text"), "<null>");
  EXPECT_EQ(text(nocat, LIST_TXN_COL_INCOME).empty(), false);

  // A future row is oblique on the future background; today's is not.
  it = iter_of(xfer);
  auto memo = cells_for_row(column_by_sort_id(view, LIST_TXN_COL_MEMO), model, &it);
  EXPECT_EQ(cell_int(memo[0], "style"), PANGO_STYLE_OBLIQUE);
  // Renderers are shared by the rows of a column, so the style and background set for this row
  // must be cleared again for today's row, as the checks below confirm.
  EXPECT_TRUE(cell_bool(memo[0], "cell-background-set"));
  it = iter_of(plain);
  memo = cells_for_row(column_by_sort_id(view, LIST_TXN_COL_MEMO), model, &it);
  EXPECT_FALSE(cell_bool(memo[0], "style-set"));
  EXPECT_FALSE(cell_bool(memo[0], "cell-background-set"));

  gui_shot_screen(window, "list-txn-ledger");
  gtk_widget_destroy(window);
}

TEST_F(ListTxnTest, DetailListShowsReportAmountsAndSplitRows) {
  Transaction *t = txn(bank, kToday - 1, -30, 1, "market");
  t->flags |= TXN_SPLIT;
  t->splits = {Split{2, -20, "fruit", 0}, Split{3, -10, "cat food", 1}};
  GtkWidget *view = list_txn_view_new(LIST_TXN_TYPE_DETAIL, PREFS->ColumnsDet);
  ListTxnStore *store = list_txn_view_get_store(view);
  GtkTreeIter parent, child;
  {
    // The block ends the fill before the window is made, so the view has its model back when it is
    // shown.
    ListTxnViewFill f(view);
    // The report counts -20 of the transaction's -30, so the two amounts can be told apart in the
    // cell.
    list_txn_store_append(store, t, -20, &parent);
    // The reference matters: the store keeps the address of the split, and a copy made by the loop
    // would be gone.
    for (Split &s : t->splits) list_txn_store_append_child(store, &parent, t, &s, &child);
  }
  GtkWidget *window = list_window(view);
  gtk_tree_view_expand_all(GTK_TREE_VIEW(view));
  GtkTreeModel *model = GTK_TREE_MODEL(store);
  ASSERT_TRUE(gtk_tree_model_get_iter_first(model, &parent));
  // Skips icon renderers and returns the first text, so a column can be checked without knowing
  // how its cells are laid out.
  auto first = [&](int id, GtkTreeIter *iter) {
    auto cells = cells_for_row(column_by_sort_id(view, id), model, iter);
    for (GtkCellRenderer *c : cells)
      if (GTK_IS_CELL_RENDERER_TEXT(c)) return cell_string(c, "text");
    return std::string("<no text cell>");
  };
  char amount[64];
  jv_amount_format(amount, sizeof amount, -20, GLOBALS->curr, false);
  EXPECT_EQ(first(LIST_TXN_COL_AMOUNT, &parent), amount);  // the row's amount, not the transaction's
  EXPECT_EQ(first(LIST_TXN_COL_CATEGORY, &parent), "- split -");
  // Index 1 is the second split: category 3, "cat food", -10.
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &child, &parent, 1));
  EXPECT_EQ(first(LIST_TXN_COL_CATEGORY, &child), "Pets");
  EXPECT_EQ(first(LIST_TXN_COL_MEMO, &child), "cat food");
  jv_amount_format(amount, sizeof amount, -10, GLOBALS->curr, false);
  EXPECT_EQ(first(LIST_TXN_COL_AMOUNT, &child), amount);
  // Payee and date belong to the whole transaction, so split rows leave them unset rather than
  // repeat them.
  EXPECT_EQ(first(LIST_TXN_COL_PAYEE, &child), "<null>");
  EXPECT_EQ(first(LIST_TXN_COL_DATE, &child), "<null>");
  EXPECT_EQ(gtk_tree_view_get_expander_column(GTK_TREE_VIEW(view)), column_by_sort_id(view, LIST_TXN_COL_CATEGORY));
  gui_shot_screen(window, "list-txn-detail-split");
  gtk_widget_destroy(window);
}

// ---------------------------------------------------------------- layout

TEST_F(ListTxnTest, LayoutOrderVisibilityAndSave) {
  // Balance and Match do not exist in a plain list; 0 names nothing; the
  // columns the layout leaves out follow in their own order.
  const int layout[] = {1, 15, 2, 11, 14, 0, -5, 4, 9, -6, 7, 3};
  // In a layout the numbers are column ids, their order is the order on screen, and a minus sign
  // hides a column. Some columns follow the list's type instead of the sign.
  GtkWidget *view = owned(list_txn_view_new(LIST_TXN_TYPE_PLAIN, layout));
  EXPECT_EQ(visible_titles(view),
            (std::vector<std::string>{"Account", "Flag", "Date", "Payee", "Category", "Amount", "Pay./Number", "St.",
                                      "Income", "Tags", ""}));
  gtk_widget_destroy(view);
  g_object_unref(view);

  // A ledger hides Account, keeps the layout's Expense and Balance, and
  // saves order, visibility and widths back.
  PREFS->ColumnsOpeWidth.fill(-1);
  // Widths are indexed by column id less one, as ids start at 1; -1 in the other entries means no
  // stored width.
  PREFS->ColumnsOpeWidth[LIST_TXN_COL_MEMO - 1] = 222;
  const int ledger[] = {1, 15, 2, 5, 4, -9, 6, 7, 8, 11, 3, 10, 12, 13};
  view = owned(list_txn_view_new(LIST_TXN_TYPE_LEDGER, ledger));
  GtkTreeViewColumn *memo = column_by_sort_id(view, LIST_TXN_COL_MEMO);
  EXPECT_EQ(gtk_tree_view_column_get_fixed_width(memo), 222);
  EXPECT_FALSE(gtk_tree_view_column_get_visible(column_by_sort_id(view, LIST_TXN_COL_ACCOUNT)));
  EXPECT_TRUE(gtk_tree_view_column_get_visible(column_by_sort_id(view, LIST_TXN_COL_BALANCE)));
  EXPECT_FALSE(gtk_tree_view_column_get_visible(column_by_sort_id(view, LIST_TXN_COL_CATEGORY)));
  // Turned on before the view is destroyed, since that is when the layout is written back.
  list_txn_set_save_columns(view, 1);
  gtk_tree_view_column_set_visible(column_by_sort_id(view, LIST_TXN_COL_PAYEE), FALSE);
  // Never shown: the stored widths are the columns' own, not 0.
  gtk_widget_destroy(view);
  g_object_unref(view);
  // Payee was hidden above and comes back as -4, Category stays -9, and the Account column, which
  // this ledger hides, is written as -13 near the front though the layout had it last. The ids end
  // with 0.
  EXPECT_EQ(std::vector<int>(PREFS->ColumnsOpe.begin(), PREFS->ColumnsOpe.begin() + 15),
            (std::vector<int>{1, -13, 15, 2, 5, -4, -9, 6, 7, 8, 11, 3, 10, 12, 0}));
  EXPECT_EQ(PREFS->ColumnsOpeWidth[LIST_TXN_COL_MEMO - 1], 222);
}

TEST_F(ListTxnTest, OtherListsFixAmountAndStatus) {
  // The signs ask for a hidden status and amount and for a visible expense and income. These lists
  // overrule them: the amount is shown, the two others are not, and the status depends on the
  // type.
  const int layout[] = {-1, 15, 2, -6, 7, 8, 4};
  for (ListTxnType type : {LIST_TXN_TYPE_PLAIN, LIST_TXN_TYPE_DETAIL}) {
    GtkWidget *view = owned(list_txn_view_new(type, layout));
    EXPECT_TRUE(gtk_tree_view_column_get_visible(column_by_sort_id(view, LIST_TXN_COL_AMOUNT)));
    EXPECT_FALSE(gtk_tree_view_column_get_visible(column_by_sort_id(view, LIST_TXN_COL_EXPENSE)));
    EXPECT_FALSE(gtk_tree_view_column_get_visible(column_by_sort_id(view, LIST_TXN_COL_INCOME)));
    EXPECT_EQ(gtk_tree_view_column_get_visible(column_by_sort_id(view, LIST_TXN_COL_STATUS)),
              type == LIST_TXN_TYPE_DETAIL);
    EXPECT_TRUE(gtk_tree_view_column_get_visible(column_by_sort_id(view, LIST_TXN_COL_ACCOUNT)));
    gtk_widget_destroy(view);
    g_object_unref(view);
  }
  // The candidates list puts Match right after the status column.
  GtkWidget *view = owned(list_txn_view_new(LIST_TXN_TYPE_XFERTARGET, layout));
  GList *columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(view));
  // Columns are listed from 0, so index 1 is the second, directly after the status.
  EXPECT_EQ(gtk_tree_view_column_get_sort_column_id(GTK_TREE_VIEW_COLUMN(g_list_nth_data(columns, 1))),
            LIST_TXN_COL_MATCH);
  g_list_free(columns);
  gtk_widget_destroy(view);
  g_object_unref(view);
}

TEST_F(ListTxnTest, LedgerSortChangeStoresPreferenceAndBalance) {
  GtkWidget *view = owned(list_txn_view_new(LIST_TXN_TYPE_LEDGER, PREFS->ColumnsOpe));
  GtkTreeSortable *sortable = GTK_TREE_SORTABLE(list_txn_view_get_store(view));
  GtkTreeViewColumn *balance = column_by_sort_id(view, LIST_TXN_COL_BALANCE);
  EXPECT_FALSE(gtk_tree_view_column_get_clickable(balance));
  // A sort change on the ledger does two things at once: it stores column and direction in the
  // preferences, and it hides the running balance, which reads sensibly just in date order.
  gtk_tree_sortable_set_sort_column_id(sortable, LIST_TXN_COL_PAYEE, GTK_SORT_DESCENDING);
  EXPECT_EQ(PREFS->OpeSortId, LIST_TXN_COL_PAYEE);
  EXPECT_EQ(PREFS->OpeSortOrder, GTK_SORT_DESCENDING);
  EXPECT_FALSE(gtk_tree_view_column_get_visible(balance));
  gtk_tree_sortable_set_sort_column_id(sortable, LIST_TXN_COL_DATE, GTK_SORT_ASCENDING);
  EXPECT_TRUE(gtk_tree_view_column_get_visible(balance));
  // Never in the all-accounts ledger.
  list_txn_set_showall(view, 1);
  // The sort leaves Date and returns, so the change is handled anew with all accounts shown. The
  // balance now stays hidden even in date order, as it would mix accounts.
  gtk_tree_sortable_set_sort_column_id(sortable, LIST_TXN_COL_MEMO, GTK_SORT_ASCENDING);
  gtk_tree_sortable_set_sort_column_id(sortable, LIST_TXN_COL_DATE, GTK_SORT_ASCENDING);
  EXPECT_FALSE(gtk_tree_view_column_get_visible(balance));
  EXPECT_TRUE(gtk_tree_view_column_get_visible(column_by_sort_id(view, LIST_TXN_COL_ACCOUNT)));
  gtk_widget_destroy(view);
  g_object_unref(view);
}

TEST_F(ListTxnTest, ColumnChooserOffersOnlyOptionalColumns) {
  for (ListTxnType type : {LIST_TXN_TYPE_LEDGER, LIST_TXN_TYPE_DETAIL}) {
    GtkWidget *view = list_txn_view_new(type, type == LIST_TXN_TYPE_LEDGER ? PREFS->ColumnsOpe : PREFS->ColumnsDet);
    GtkWidget *window = list_window(view);
    GtkWidget *button = gtk_tree_view_column_get_button(column_by_sort_id(view, LIST_TXN_COL_STATUS));
    const bool handled = right_press(button, button);
    // The press is passed on and not consumed, so the menu is found through the data the view
    // keeps under "column-chooser".
    EXPECT_FALSE(handled);
    auto *menu = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(view), "column-chooser"));
    ASSERT_NE(menu, nullptr);
    std::vector<std::string> labels;
    GList *items = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList *l = items; l; l = l->next) labels.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(l->data)));
    g_list_free(items);
    for (const char *never : {"Date", "Balance", "Account"})
      EXPECT_EQ(std::count(labels.begin(), labels.end(), never), 0) << never;
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "Memo"), 1);
    // A detail list fixes its amount column as visible, so there is no choice to offer; a ledger
    // lets the user switch it.
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "Amount"), type == LIST_TXN_TYPE_LEDGER ? 1 : 0);
    gtk_menu_popdown(GTK_MENU(menu));
    gtk_widget_destroy(menu);
    gtk_widget_destroy(window);
  }
}

// ---------------------------------------------------------------- text export

TEST_F(ListTxnTest, CsvQuotesEveryFieldThatNeedsIt) {
  // A field is quoted when it holds the separator in use, a quote or a line break, and quotes
  // inside are doubled. So "a;b" is quoted with a semicolon as separator but left as it is with a
  // tab, and an empty value stays empty without quotes.
  struct Case {
    const char *value;
    char sep;
    const char *written;
  } cases[] = {
      {"a;b", ';', "\"a;b\""},          {"a;b", '\t', "a;b"},
      {"say \"hi\";x", ';', "\"say \"\"hi\"\";x\""},
      {"say \"hi\"", ';', "\"say \"\"hi\"\"\""},
      {"two\nlines", '\t', "\"two\nlines\""},
      {"cr\rhere", ';', "\"cr\rhere\""}, {"tab\there", '\t', "\"tab\there\""},
      {"tab\there", ';', "tab\there"},   {"plain text", ';', "plain text"},
      {"", ';', ""},
  };
  for (const Case &c : cases) {
    GString *s = g_string_new(nullptr);
    // Appends the field alone, with no separator after it; the caller puts those in.
    list_txn_text_field_append(s, c.sep, c.value);
    EXPECT_EQ(std::string(s->str), c.written) << c.value;
    g_string_free(s, TRUE);
  }
}

TEST_F(ListTxnTest, TextExportReadsBackToTheSameFields) {
  add_yen();
  Account *yen = add_account("Yen; \"cash\"");
  // Set before the transaction is added, so that it takes over the currency without decimals.
  yen->curr = 2;
  put_tag(3, "x;y");
  Transaction *a = txn(bank, 738000, -12.5, 1, "memo; with \"quotes\"\nand a line");
  a->info = "No.5";
  a->paymode = PAYMODE_CHECK;
  a->category = 2;
  a->tags = {1, 3};
  a->st = TXN_STATUS_CLEARED;
  a->balance = 100.25;
  Transaction *b = txn(yen, 738001, -1500, 2, "plain");
  Transaction *orphan = txn(bank, 738002, 7.5, 0, "");
  // No account has key 99, so the export has neither a name nor a currency to go by and must still
  // write the row.
  orphan->account = 99;

  GtkWidget *view = owned(list_txn_view_new(LIST_TXN_TYPE_PLAIN, PREFS->ColumnsOpe));
  fill(view, {a, b, orphan});
  GtkTreeSortable *sortable = GTK_TREE_SORTABLE(list_txn_view_get_store(view));
  gtk_tree_sortable_set_sort_column_id(sortable, LIST_TXN_COL_DATE, GTK_SORT_ASCENDING);
  // These bits add the optional columns. With a mask of 0, as further down, the five basic columns
  // remain.
  const int all_columns = LIST_TXN_TEXT_ACCOUNT | LIST_TXN_TEXT_PAYMENT | LIST_TXN_TEXT_STATUS |
                          LIST_TXN_TEXT_CATEGORY | LIST_TXN_TEXT_TAGS | LIST_TXN_TEXT_BALANCE;
  for (int mode : {0, 1}) {
    const char sep = mode == 1 ? '\t' : ';';
    // The two flags are off: no line per split, and all rows instead of the selected ones.
    std::string text = take_string(list_txn_to_text(view, mode, false, false, all_columns));
    auto records = csv_read(text, sep);
    // The memo contains a line break, so counting lines would give one too many; the reader has to
    // join the quoted field to get the header and three records.
    ASSERT_EQ(records.size(), 4u) << text;
    EXPECT_EQ(records[0], (std::vector<std::string>{"Account", "Date", "Payment", "Number", "Payee", "Memo", "Amount",
                                                    "C", "Category", "Tags", "Balance"}));
    EXPECT_EQ(records[1], (std::vector<std::string>{"Bank", "2021-07-29", "2", "No.5", "Grocer",
                                                    "memo; with \"quotes\"\nand a line", "-12.50", "c", "Food:Shop",
                                                    "home x;y", "100.25"}));
    // Without decimals in the currency, both the amount and the balance of zero are written as
    // whole numbers.
    EXPECT_EQ(records[2], (std::vector<std::string>{"Yen; \"cash\"", "2021-07-30", "0", "", "Zoo", "plain", "-1500",
                                                    "", "", "", "0"}));
    EXPECT_EQ(records[3][0], "");
    EXPECT_EQ(records[3][6], "7.50");  // missing account: two decimals
  }
  // The minimal layout: date, number, payee, memo, amount.
  PREFS->ExDateFmt = 1;
  std::string text = take_string(list_txn_to_text(view, 0, false, false, 0));
  EXPECT_EQ(text.substr(0, text.find('\n')), "Date;Number;Payee;Memo;Amount");
  EXPECT_NE(text.find("\n30-07-2021;;Zoo;plain;-1500\n"), std::string::npos) << text;
  gtk_widget_destroy(view);
  g_object_unref(view);
}

TEST_F(ListTxnTest, SplitLinesAndDetailAmounts) {
  Transaction *t = txn(bank, 738000, -30, 1, "market");
  t->flags |= TXN_SPLIT;
  t->splits = {Split{1, -15, "fruit", 0}, Split{2, -10, "bread", 1}, Split{3, -5, "", 2}};
  Transaction *u = txn(bank, 738001, -8, 2, "zoo");
  u->category = 3;
  GtkWidget *view = owned(list_txn_view_new(LIST_TXN_TYPE_DETAIL, PREFS->ColumnsDet));
  {
    ListTxnViewFill f(view);
    // The row amounts, -12 and -4, differ from the transactions' -30 and -8, so each export shows
    // which of the two it used.
    list_txn_store_append(f.store(), t, -12, nullptr);
    list_txn_store_append(f.store(), u, -4, nullptr);
  }
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(list_txn_view_get_store(view)), LIST_TXN_COL_DATE,
                                       GTK_SORT_ASCENDING);
  auto records = csv_read(take_string(list_txn_to_text(view, 0, true, false, LIST_TXN_TEXT_CATEGORY)), ';');
  // The header, three lines for the splits of the first transaction and one for the second.
  ASSERT_EQ(records.size(), 5u);
  // Memo, amount and category come from the split, date and payee from the transaction.
  EXPECT_EQ(records[1], (std::vector<std::string>{"2021-07-29", "", "Grocer", "fruit", "-15.00", "Food"}));
  EXPECT_EQ(records[2], (std::vector<std::string>{"2021-07-29", "", "Grocer", "bread", "-10.00", "Food:Shop"}));
  // An empty split memo stays empty; "market" from the transaction does not fill in for it.
  EXPECT_EQ(records[3], (std::vector<std::string>{"2021-07-29", "", "Grocer", "", "-5.00", "Pets"}));
  // No splits: the transaction's own amount, even in a detail list.
  EXPECT_EQ(records[4][4], "-8.00");
  records = csv_read(take_string(list_txn_to_text(view, 0, false, false, LIST_TXN_TEXT_CATEGORY)), ';');
  // Without split lines each row is one record, and a detail list writes the amount of the row.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1][4], "-12.00");
  EXPECT_EQ(records[2][4], "-4.00");
  gtk_widget_destroy(view);
  g_object_unref(view);
}

// ---------------------------------------------------------------- selection and search

TEST_F(ListTxnTest, SelectionHelpersAndSearchMask) {
  Transaction *a = txn(bank, 1, -1), *b = txn(bank, 2, -1), *c = txn(bank, 3, -1);
  GtkWidget *view = owned(list_txn_view_new(LIST_TXN_TYPE_LEDGER, PREFS->ColumnsOpe));
  fill(view, {a, b, c});
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(list_txn_view_get_store(view)), LIST_TXN_COL_DATE,
                                       GTK_SORT_ASCENDING);
  EXPECT_EQ(list_txn_get_active_transaction(view), nullptr);
  Transaction *prev = nullptr, *next = nullptr;
  // With nothing selected there is no current row, so there are no neighbours to give.
  EXPECT_EQ(list_txn_get_surround_transaction(view, &prev, &next), nullptr);

  GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
  GtkTreeIter it;
  ASSERT_TRUE(gtk_tree_model_get_iter_first(model, &it));
  gtk_tree_selection_select_iter(sel, &it);
  Transaction *sentinel = c;
  // Set beforehand to a known value, since the function leaves it untouched when there is no row
  // before; callers have to initialise both pointers.
  prev = sentinel;
  EXPECT_EQ(list_txn_get_surround_transaction(view, &prev, &next), a);
  EXPECT_EQ(prev, sentinel);  // the first row has none before it
  EXPECT_EQ(next, b);
  gtk_tree_model_iter_next(model, &it);
  // Clears the first choice, so that exactly one row is selected whatever mode the selection is
  // in.
  gtk_tree_selection_unselect_all(sel);
  gtk_tree_selection_select_iter(sel, &it);
  EXPECT_EQ(list_txn_get_active_transaction(view), b);
  EXPECT_EQ(list_txn_get_surround_transaction(view, &prev, &next), b);
  EXPECT_EQ(prev, a);
  EXPECT_EQ(next, c);
  std::string selected = take_string(list_txn_to_text(view, 1, false, true, 0));
  // Two line ends: the header and the one selected row.
  EXPECT_EQ(std::count(selected.begin(), selected.end(), '\n'), 2);

  // Default ledger layout: Pay./Number, Payee, Memo, Category, Expense and
  // Income visible; Tags and Amount hidden.
  EXPECT_EQ(list_txn_search_fields_get(view), 0x01 | 0x02 | 0x04 | 0x08 | 0x20);
  gtk_tree_view_column_set_visible(column_by_sort_id(view, LIST_TXN_COL_TAGS), TRUE);
  gtk_tree_view_column_set_visible(column_by_sort_id(view, LIST_TXN_COL_MEMO), FALSE);
  // Showing Tags adds 0x10 and hiding Memo drops 0x01; the other bits are unchanged.
  EXPECT_EQ(list_txn_search_fields_get(view), 0x02 | 0x04 | 0x08 | 0x10 | 0x20);
  EXPECT_EQ(list_txn_column_id_is_visible(view, LIST_TXN_COL_TAGS), 1);
  EXPECT_EQ(list_txn_column_id_is_visible(view, LIST_TXN_COL_MEMO), 0);
  gtk_widget_destroy(view);
  g_object_unref(view);
}

TEST_F(ListTxnTest, RefillDetachesAndRestoresTheSort) {
  GtkWidget *view = owned(list_txn_view_new(LIST_TXN_TYPE_PLAIN, PREFS->ColumnsOpe));
  ListTxnStore *store = list_txn_view_get_store(view);
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), LIST_TXN_COL_AMOUNT, GTK_SORT_DESCENDING);
  Transaction *a = txn(bank, 1, -5), *b = txn(bank, 2, 9);
  {
    ListTxnViewFill f(view);
    // While the fill lasts the view has no model, so it does no work for each added row.
    EXPECT_EQ(gtk_tree_view_get_model(GTK_TREE_VIEW(view)), nullptr);
    gint id = 0;
    GtkSortType order;
    gtk_tree_sortable_get_sort_column_id(GTK_TREE_SORTABLE(store), &id, &order);
    // The sort is off as well, so the rows below stay in the order they were added.
    EXPECT_EQ(id, GTK_TREE_SORTABLE_UNSORTED_SORT_COLUMN_ID);
    list_txn_store_append(f.store(), a, 0, nullptr);
    list_txn_store_append(f.store(), b, 0, nullptr);
    // rows() works without a model on the view, so it must take the store from the view by another
    // way than gtk_tree_view_get_model.
    EXPECT_EQ(rows(view), (std::vector<Transaction *>{a, b}));
  }
  EXPECT_EQ(gtk_tree_view_get_model(GTK_TREE_VIEW(view)), GTK_TREE_MODEL(store));
  // The amount sort chosen before the fill is back without being set again, which turns the order
  // round.
  EXPECT_EQ(rows(view), (std::vector<Transaction *>{b, a}));
  gtk_widget_destroy(view);
  g_object_unref(view);
}

}  // namespace
