// Shared pieces of the ledger tests: the household wallet behind a main
// window, ledgers opened through the main window's road, their actions
// activated by name, rows selected by transaction.
#pragma once

#include "mainwin_test_util.h"

#include <algorithm>
#include <functional>

#include "core/filter.h"
#include "shell/hub-account.h"
#include "shell/hub-transaction.h"
#include "shell/ledger.h"
#include "shell/list-operation.h"
#include "widgets/ui-widgets.h"

class LedgerTest : public MainWinTest {
 protected:
  Household h;

  void SetUp() override {
    MainWinTest::SetUp();
    h = household_build(GLOBALS->today);
    hub_account_populate(window);
    mainwin_update(window, MAINWIN_UPD_REFRESH);
    GLOBALS->changes_count = 0;
  }

  LedgerWindow *open(const Account *acc) {
    GtkWidget *w = ledger_window_show(acc ? static_cast<int>(acc->key) : -1);
    settle();
    return w ? ledger_get(w) : nullptr;
  }

  // The all-accounts ledger at 900 x 500, with n more savings rows over 250
  // days and an hourly wage for life energy.
  LedgerWindow *open_all_over_savings(int n) {
    PREFS->Acc.w = 900;
    PREFS->Acc.h = 500;
    GLOBALS->earnbyh = 12;
    for (int i = 0; i < n; ++i) put(h.savings, GLOBALS->today - 300 + i % 250, 2.0 + i % 90, "Interest");
    return open(nullptr);
  }

  // Stores a plain transaction in the account.
  static Transaction *put(const Account *acc, uint32_t date, double amount, const char *memo = "") {
    Transaction t = make_txn(acc->key, date, amount, memo);
    return txn_add(nullptr, false, &t);
  }

  static void act(LedgerWindow *l, const char *name) {
    g_action_group_activate_action(G_ACTION_GROUP(l->actions), name, nullptr);
    settle();
  }

  // The search text set as the entry reports it, without its typing delay.
  static void search(LedgerWindow *l, const char *text) {
    gtk_entry_set_text(GTK_ENTRY(l->en_search), text);
    g_signal_emit_by_name(l->en_search, "search-changed");
    settle();
  }

  static void quick_type(LedgerWindow *l, int type) {
    ui_combo_set_active_id(l->cy_type, type);
    settle();
  }

  // A refill of the list and the transactions it then shows.
  struct RefillCase {
    const char *what;
    std::function<void()> refill;
    std::function<bool(const Transaction *)> shown;
  };

  static bool enabled(LedgerWindow *l, const char *name) {
    return g_action_group_get_action_enabled(G_ACTION_GROUP(l->actions), name);
  }

  static GtkTreeModel *model(LedgerWindow *l) { return gtk_tree_view_get_model(GTK_TREE_VIEW(l->list)); }

  static int rows(LedgerWindow *l) { return gtk_tree_model_iter_n_children(model(l), nullptr); }

  static std::vector<Transaction *> row_txns(LedgerWindow *l) {
    std::vector<Transaction *> out;
    GtkTreeIter it;
    for (gboolean ok = gtk_tree_model_get_iter_first(model(l), &it); ok; ok = gtk_tree_model_iter_next(model(l), &it))
      out.push_back(list_txn_model_get_txn(model(l), &it));
    return out;
  }

  static bool has_row(LedgerWindow *l, const Transaction *txn) {
    auto all = row_txns(l);
    return std::find(all.begin(), all.end(), txn) != all.end();
  }

  // Selects exactly the rows of these transactions.
  static void select(LedgerWindow *l, std::initializer_list<const Transaction *> txns) {
    GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(l->list));
    gtk_tree_selection_unselect_all(sel);
    GtkTreeIter it;
    for (gboolean ok = gtk_tree_model_get_iter_first(model(l), &it); ok; ok = gtk_tree_model_iter_next(model(l), &it))
      if (std::find(txns.begin(), txns.end(), list_txn_model_get_txn(model(l), &it)) != txns.end())
        gtk_tree_selection_select_iter(sel, &it);
    settle();
  }

  UiDialogSeen last_seen() const { return script->seen().empty() ? UiDialogSeen{} : script->seen().back(); }

  static std::string text_of(GtkWidget *label) { return gtk_label_get_text(GTK_LABEL(label)); }

  static std::string amount_text(double amount, uint32_t kcur) {
    char buf[64];
    jv_amount_format(buf, sizeof buf, amount, kcur, false);
    return buf;
  }

  static bool home_lists_hold(MainWindow *rec, const Transaction *txn) {
    for (GtkWidget *view : {hub_txn_list_get(rec, HUB_TXN_FUTURE), hub_txn_list_get(rec, HUB_TXN_REMIND)}) {
      GtkTreeModel *m = GTK_TREE_MODEL(list_txn_view_get_store(view));
      GtkTreeIter it;
      for (gboolean ok = gtk_tree_model_get_iter_first(m, &it); ok; ok = gtk_tree_model_iter_next(m, &it))
        if (list_txn_model_get_txn(m, &it) == txn) return true;
    }
    return false;
  }

  // Transactions of the account (all accounts for NULL) matching pred.
  template <class Pred>
  static std::vector<Transaction *> txns_where(const Account *acc, Pred pred) {
    std::vector<Transaction *> out;
    for (const auto &[key, a] : GLOBALS->account_table) {
      if (acc && a.get() != acc) continue;
      for (const auto &t : a->txn_queue)
        if (pred(t.get())) out.push_back(t.get());
    }
    return out;
  }
};
