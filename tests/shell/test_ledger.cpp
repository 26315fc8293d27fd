// The ledger window: construction, titles, menus and accelerators, the
// totals and running balance against the core, the sensitivity rules, the
// summary line, the quick filters and the search, and its picture.
#include "ledger_test_util.h"
#include "list_test_util.h"

#include <set>

#include "core/account.h"
#include "core/filter.h"
#include "entry/entry-services.h"
#include "manage/ui-cur-edit.h"
#include "manage/ui-cur-manage.h"
#include "widgets/ui-widgets.h"

namespace {

std::vector<std::string> menubar_labels(GtkWidget *window, const char *top) {
  std::vector<std::string> out;
  for (GtkWidget *bar : widgets_of_type(window, GTK_TYPE_MENU_BAR)) {
    g_autoptr(GList) items = gtk_container_get_children(GTK_CONTAINER(bar));
    for (GList *i = items; i; i = i->next) {
      const char *label = gtk_menu_item_get_label(GTK_MENU_ITEM(i->data));
      if (!top) {
        out.push_back(label ? label : "");
        continue;
      }
      if (g_strcmp0(label, top) != 0) continue;
      GtkWidget *sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(i->data));
      g_autoptr(GList) subitems = gtk_container_get_children(GTK_CONTAINER(sub));
      for (GList *s = subitems; s; s = s->next)
        if (GTK_IS_MENU_ITEM(s->data) && !GTK_IS_SEPARATOR_MENU_ITEM(s->data))
          out.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(s->data)));
    }
  }
  return out;
}

}  // namespace

TEST_F(LedgerTest, TitlesKeysAndOneWindowPerAccount) {
  h.checking->number = "12";
  h.checking->bankname.clear();
  LedgerWindow *l = open(h.checking);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(l->window)), std::string("Checking : 12 - Jarvelle"));
  EXPECT_EQ(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(l->window), "key")), static_cast<int>(h.checking->key));
  EXPECT_EQ(GLOBALS->open_windows, 1);
  // A second show presents the same window.
  EXPECT_EQ(open(h.checking), l);
  EXPECT_EQ(GLOBALS->open_windows, 1);

  LedgerWindow *closed = open(h.closed);
  EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(closed->window)), std::string("Old account (closed) - Jarvelle"));
  EXPECT_EQ(menubar_labels(closed->window, "_Edit"), std::vector<std::string>{"Find"});
  EXPECT_EQ(menubar_labels(closed->window, nullptr), (std::vector<std::string>{"A_ccount", "_Edit"}));
  EXPECT_FALSE(gtk_widget_get_sensitive(closed->toolbar));

  LedgerWindow *all = open(nullptr);
  EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(all->window)), std::string("All transactions - Jarvelle"));
  EXPECT_EQ(menubar_labels(all->window, "A_ccount"), (std::vector<std::string>{"Export CSV...", "Print...", "Close"}));
  EXPECT_EQ(menubar_labels(l->window, nullptr), (std::vector<std::string>{"A_ccount", "_Edit", "_Tools"}));
  EXPECT_EQ(GLOBALS->open_windows, 3);
  // The main window's managers wait while ledgers are open.
  EXPECT_FALSE(sensitive(MW_MI_ACCOUNTS));

  act(all, "close");
  act(closed, "close");
  act(l, "close");
  EXPECT_EQ(GLOBALS->open_windows, 0);
  EXPECT_EQ(jarvelle_app_find_window(-1), nullptr);
  EXPECT_TRUE(sensitive(MW_MI_ACCOUNTS));
}

TEST_F(LedgerTest, EveryCommandHasItsOwnAccelerator) {
  LedgerWindow *l = open(h.checking);
  ASSERT_NE(l, nullptr);
  std::set<std::string> seen;
  g_auto(GStrv) names = g_action_group_list_actions(G_ACTION_GROUP(l->actions));
  int with_accel = 0;
  for (gchar **n = names; *n; ++n) {
    g_autofree gchar *detailed = g_strconcat("ldgr.", *n, nullptr);
    g_auto(GStrv) accels = gtk_application_get_accels_for_action(app_, detailed);
    for (gchar **a = accels; *a; ++a) {
      EXPECT_TRUE(seen.insert(*a).second) << *a << " is bound twice (" << *n << ")";
      with_accel++;
    }
  }
  EXPECT_EQ(g_strv_length(names), 39u);
  EXPECT_EQ(with_accel, 21);
  g_auto(GStrv) none = gtk_application_get_accels_for_action(app_, "ldgr.stanon");
  g_auto(GStrv) clip = gtk_application_get_accels_for_action(app_, "ldgr.txnclip");
  ASSERT_EQ(g_strv_length(none), 1u);
  ASSERT_EQ(g_strv_length(clip), 1u);
  EXPECT_STREQ(none[0], "<Primary><Shift>c");
  EXPECT_STRNE(clip[0], none[0]);
}

TEST_F(LedgerTest, TotalsAndRunningBalanceFollowTheCore) {
  LedgerWindow *l = open(h.checking);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(rows(l), static_cast<int>(h.checking->txn_queue.size()));
  double balance = h.checking->initial;
  for (const auto &t : h.checking->txn_queue) {
    if (txn_counts_in_balance(t.get())) balance += t->amount;
    EXPECT_DOUBLE_EQ(t->balance, balance);
  }
  const double future = h.checking->bal_future, today = h.checking->bal_today;
  account_balances_compute(false);
  EXPECT_DOUBLE_EQ(h.checking->bal_future, future);
  EXPECT_DOUBLE_EQ(balance, future);
  EXPECT_EQ(text_of(l->lb_future), amount_text(future, h.checking->curr));
  EXPECT_EQ(text_of(l->lb_today), amount_text(today, h.checking->curr));
  EXPECT_EQ(text_of(l->lb_recon), amount_text(h.checking->bal_recon, h.checking->curr));

  // The all-accounts ledger adds every account in the base currency.
  LedgerWindow *all = open(nullptr);
  double sum = 0;
  size_t count = 0;
  for (const auto &[key, acc] : GLOBALS->account_table) {
    sum += jv_amount_to_base(acc->bal_future, acc->curr);
    count += acc->txn_queue.size();
  }
  EXPECT_EQ(rows(all), static_cast<int>(count));
  EXPECT_EQ(text_of(all->lb_future), amount_text(sum, GLOBALS->curr));
}

// The currency manager stays open to the ledgers: a new rate reaches the
// all-accounts ledger's totals in the base currency once it closes.
TEST_F(LedgerTest, TotalsFollowARateChangedInTheCurrencyManager) {
  LedgerWindow *all = open(nullptr);
  ASSERT_NE(all, nullptr);
  Currency *eur = currency_get(h.euro->curr);
  ASSERT_NE(eur, nullptr);
  ASSERT_NE(eur->key, GLOBALS->curr);
  script->answer(GTK_RESPONSE_ACCEPT, [eur](GtkDialog *d) {
    CurManageDialog *cur = ui_cur_manage_dialog_get_record(GTK_WIDGET(d));
    ASSERT_NE(cur, nullptr);
    GtkTreeIter iter;
    ASSERT_TRUE(ui_treemodel_find_iter_by_pointer(gtk_tree_view_get_model(GTK_TREE_VIEW(cur->view)), 1, eur, &iter));
    gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(cur->view)), &iter);
    ui_dialog_script().answers.push_front({GTK_RESPONSE_ACCEPT, [](GtkDialog *edit) {
                                             CurEditDialog *e = ui_cur_edit_dialog_get(GTK_WIDGET(edit));
                                             gtk_spin_button_set_value(GTK_SPIN_BUTTON(e->rate), 0.25);
                                           }});
    ui_cur_manage_dialog_edit(cur);
  });
  gtk_menu_item_activate(GTK_MENU_ITEM(rec->item[MW_MI_CURRENCIES]));
  settle();
  EXPECT_EQ(script->pending(), 0u);
  ASSERT_DOUBLE_EQ(eur->rate, 0.25);

  double sum[4] = {};
  for (const auto &[key, acc] : GLOBALS->account_table) {
    const double b[4] = {acc->bal_recon, acc->bal_clear, acc->bal_today, acc->bal_future};
    for (int i = 0; i < 4; ++i) sum[i] += jv_amount_to_base(b[i], acc->curr);
  }
  GtkWidget *labels[4] = {all->lb_recon, all->lb_clear, all->lb_today, all->lb_future};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(text_of(labels[i]), amount_text(sum[i], GLOBALS->curr)) << "total " << i;
  const GuiShot shot = gui_shot_screen(all->window, "ledger-all-accounts-after-rate-change");
  EXPECT_TRUE(shot.written) << shot.path;
}

TEST_F(LedgerTest, RunningBalanceMarksAndSameDayPositions) {
  Account *acc = add_account("Marks");
  acc->initial = 100;
  const uint32_t t = GLOBALS->today;
  struct Case {
    std::vector<std::pair<uint32_t, double>> txns;
    int marked;  // index of the row with the bold mark, -1 none
  };
  const Case cases[] = {
      {{{t - 5, 50}, {t + 3, -30}, {t + 4, 10}}, 1},
      {{{t - 5, 50}, {t + 3, -30}, {t + 4, -5}}, 2},
      {{{t + 3, -30}}, -1},
      {{{t + 3, -130}}, 0},
  };
  for (const Case &c : cases) {
    while (!acc->txn_queue.empty()) txn_delete(acc->txn_queue.front().get());
    for (auto [date, amount] : c.txns) {
      Transaction x = make_txn(acc->key, date, amount);
      txn_add(nullptr, false, &x);
    }
    LedgerWindow *l = open(acc);
    ASSERT_NE(l, nullptr);
    for (size_t i = 0; i < acc->txn_queue.size(); ++i)
      EXPECT_EQ((acc->txn_queue[i]->dspflags & TXN_DSP_LOWBAL) != 0, static_cast<int>(i) == c.marked) << i;
    act(l, "close");
  }
  while (!acc->txn_queue.empty()) txn_delete(acc->txn_queue.front().get());
  for (int i = 0; i < 3; ++i) {
    Transaction x = make_txn(acc->key, t - 2, -1.0 - i);
    txn_add(nullptr, false, &x);
  }
  Transaction y = make_txn(acc->key, t - 1, -9);
  txn_add(nullptr, false, &y);
  LedgerWindow *l = open(acc);
  std::vector<int> pos;
  for (const auto &p : acc->txn_queue) pos.push_back(p->pos);
  EXPECT_EQ(pos, (std::vector<int>{1, 2, 3, 1}));
  act(l, "close");
}

TEST_F(LedgerTest, RefillsOfAnAccountListByDateAndSameDayPositionWithTheirBalance) {
  Account *acc = add_account("Days");
  acc->initial = 100;
  const uint32_t t = GLOBALS->today;
  for (double amount : {-1.0, -2.0, 3.0}) put(acc, t - 2, amount, "Same day");
  put(acc, t - 1, -9, "Next day");
  LedgerWindow *l = open(acc);
  ASSERT_NE(l, nullptr);
  // Stored behind the open ledger: its running balance and same-day
  // position are not computed yet when the next refill starts.
  Transaction *late = put(acc, t - 2, -4, "Same day, later");
  ASSERT_EQ(late->pos, 0);
  const RefillCase cases[] = {
      {"quick filter to Expense", [&] { quick_type(l, 2); },
       [](const Transaction *x) { return !(x->flags & TXN_INCOME); }},
      {"quick filter back to any type", [&] { quick_type(l, 0); }, [](const Transaction *) { return true; }},
      {"a search", [&] { search(l, "Same"); }, [](const Transaction *x) { return x->wording.starts_with("Same"); }},
      {"the search emptied", [&] { search(l, ""); }, [](const Transaction *) { return true; }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    c.refill();
    std::vector<Transaction *> want;
    std::vector<double> balances;
    double balance = acc->initial;
    for (const auto &p : acc->txn_queue) {
      if (txn_counts_in_balance(p.get())) balance += p->amount;
      balances.push_back(balance);
      if (c.shown(p.get())) want.push_back(p.get());
    }
    EXPECT_EQ(row_txns(l), want);
    for (size_t i = 0; i < acc->txn_queue.size(); ++i) EXPECT_DOUBLE_EQ(acc->txn_queue[i]->balance, balances[i]) << i;
    EXPECT_EQ(late->pos, 4);
  }
  act(l, "close");
}

TEST_F(LedgerTest, SensitivityFollowsSelectionLockAndClosedAccounts) {
  LedgerWindow *l = open(h.checking);
  ASSERT_NE(l, nullptr);
  EXPECT_TRUE(enabled(l, "txnadd"));
  EXPECT_FALSE(enabled(l, "txnedit") && enabled(l, "txndel"));
  EXPECT_FALSE(enabled(l, "txnpaste"));
  // Euro conversion: only with the euro preference on and a non-euro account.
  EXPECT_FALSE(enabled(l, "convert"));

  // With the lock on, the active (first) row decides.
  auto reconciled = txns_where(h.checking, [](const Transaction *t) { return t->st == TXN_STATUS_RECONCILED; });
  auto open_rows = txns_where(h.checking, [](const Transaction *t) {
    return t->st == TXN_STATUS_NONE && !(t->flags & TXN_INTXFER);
  });
  ASSERT_FALSE(reconciled.empty());
  ASSERT_FALSE(open_rows.empty());
  ASSERT_EQ(l->lock, 1);
  // The indicator, its tooltip and the list follow the lock each way,
  // whatever updates come between.
  auto lock_shown = [&](int lock) {
    const gchar *icon = nullptr;
    gtk_image_get_icon_name(GTK_IMAGE(l->im_lock), &icon, nullptr);
    g_autofree gchar *tip = gtk_widget_get_tooltip_text(l->sw_lock);
    EXPECT_STREQ(icon, lock ? "jv-changes-prevent" : "jv-changes-allow") << lock;
    EXPECT_STREQ(tip, lock ? "Locked. Click to unlock" : "Unlocked. Click to lock") << lock;
    EXPECT_EQ(list_txn_view_get_data(l->list)->lockreconciled, lock);
  };
  lock_shown(1);
  for (int lock : {0, 1}) {
    gtk_switch_set_active(GTK_SWITCH(l->sw_lock), lock == 1);
    settle();
    lock_shown(lock);
    ledger_update(l->window, LEDGER_UPD_SENSITIVE | LEDGER_UPD_BALANCE);
    lock_shown(lock);
  }
  select(l, {reconciled.front()});
  EXPECT_FALSE(enabled(l, "txnedit"));
  EXPECT_FALSE(enabled(l, "staclr"));
  EXPECT_FALSE(enabled(l, "txndel"));
  EXPECT_TRUE(enabled(l, "txnherit"));
  EXPECT_TRUE(enabled(l, "txnview"));
  select(l, {open_rows.back()});
  EXPECT_TRUE(enabled(l, "txnedit"));
  EXPECT_TRUE(enabled(l, "txndel"));
  // Unlocking through the switch makes reconciled rows editable.
  gtk_switch_set_active(GTK_SWITCH(l->sw_lock), FALSE);
  settle();
  EXPECT_EQ(l->lock, 0);
  select(l, {reconciled.front()});
  EXPECT_TRUE(enabled(l, "txnedit"));
  EXPECT_STREQ(gtk_widget_get_tooltip_text(l->sw_lock), "Unlocked. Click to lock");

  // Moving within a day: only with the date sort.
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(model(l)), LIST_TXN_COL_AMOUNT, GTK_SORT_ASCENDING);
  select(l, {open_rows.back()});
  EXPECT_FALSE(enabled(l, "txnup"));
  EXPECT_FALSE(enabled(l, "txndw"));

  // A transaction of a closed account in the all-accounts ledger.
  Transaction old = make_txn(h.closed->key, GLOBALS->today - 40, -5, "old");
  h.closed->flags &= ~ACC_CLOSED;
  Transaction *stored = txn_add(nullptr, false, &old);
  h.closed->flags |= ACC_CLOSED;
  ASSERT_NE(stored, nullptr);
  LedgerWindow *all = open(nullptr);
  select(all, {stored});
  for (const char *name : {"txnedit", "staclr", "flg1", "txnapprove", "txndel"}) EXPECT_FALSE(enabled(all, name)) << name;
  for (const char *name : {"txnadd", "txnherit", "txncopy", "txnview"}) EXPECT_TRUE(enabled(all, name)) << name;
}

TEST_F(LedgerTest, SummaryLineOfTheSelection) {
  Account *acc = add_account("Summary");
  std::vector<Transaction *> t;
  for (double amount : {-10.0, -20.0, -30.0}) {
    Transaction x = make_txn(acc->key, GLOBALS->today - 3, amount);
    t.push_back(txn_add(nullptr, false, &x));
  }
  LedgerWindow *l = open(acc);
  ASSERT_NE(l, nullptr);
  select(l, {t[0]});
  EXPECT_EQ(text_of(l->lb_summary), "3 transactions");
  select(l, {t[0], t[1], t[2]});
  const uint32_t c = acc->curr;
  EXPECT_EQ(text_of(l->lb_summary), "3 transactions, 3 selected, avg: " + amount_text(-20, c) + ", sum: " +
                                        amount_text(-60, c) + " (" + amount_text(0, c) + " - " +
                                        amount_text(60, c) + ")");
}

// A refill starts without a selection and the refresh after it says so; a
// search that keeps the same rows keeps the selection and its summary.
TEST_F(LedgerTest, RefillClearsTheSelectionAndTheRefreshFollows) {
  Account *acc = add_account("Refill");
  std::vector<Transaction *> t;
  for (double amount : {-10.0, -20.0, 30.0}) {
    Transaction x = make_txn(acc->key, GLOBALS->today - 3, amount);
    t.push_back(txn_add(nullptr, false, &x));
  }
  LedgerWindow *l = open(acc);
  ASSERT_NE(l, nullptr);
  select(l, {t[0], t[1]});
  const std::string two = text_of(l->lb_summary);
  EXPECT_NE(two, "3 transactions");
  gtk_entry_set_text(GTK_ENTRY(l->en_search), "R");
  g_signal_emit_by_name(l->en_search, "search-changed");
  settle();
  EXPECT_EQ(text_of(l->lb_summary), two);
  EXPECT_TRUE(enabled(l, "txnmedit"));

  ui_combo_set_active_id(l->cy_type, 2);  // Expense
  settle();
  EXPECT_EQ(rows(l), 2);
  EXPECT_EQ(gtk_tree_selection_count_selected_rows(gtk_tree_view_get_selection(GTK_TREE_VIEW(l->list))), 0);
  EXPECT_EQ(text_of(l->lb_summary), "2 transactions");
  for (const char *name : {"txnedit", "txnmedit", "txndel", "txnherit", "txncopy"}) EXPECT_FALSE(enabled(l, name)) << name;
  EXPECT_TRUE(enabled(l, "txnadd"));
  select(l, {t[1]});
  EXPECT_TRUE(enabled(l, "txnedit"));
}

TEST_F(LedgerTest, SelectedTransactionsFollowEveryChangeOfTheSelection) {
  Account *acc = add_account("Picks");
  std::vector<Transaction *> t;
  for (double amount : {-10.0, -20.0, 30.0}) t.push_back(put(acc, GLOBALS->today - 3, amount));
  LedgerWindow *l = open(acc);
  ASSERT_NE(l, nullptr);
  // A refill puts a new list in place: the selection is the current list's.
  auto sel = [l] { return gtk_tree_view_get_selection(GTK_TREE_VIEW(l->list)); };
  const struct {
    const char *what;
    std::function<void()> change;
    std::vector<Transaction *> selected;
  } cases[] = {
      {"after the fill", [] {}, {}},
      {"two rows picked", [&] { select(l, {t[0], t[2]}); }, {t[0], t[2]}},
      {"all unselected", [&] { gtk_tree_selection_unselect_all(sel()); }, {}},
      {"one row picked again", [&] { select(l, {t[1]}); }, {t[1]}},
      {"a refill", [&] { quick_type(l, 2); }, {}},
      {"all selected", [&] { gtk_tree_selection_select_all(sel()); }, {t[0], t[1]}},
      {"the search entry focused", [&] { gtk_widget_grab_focus(l->en_search); settle(); }, {}},
      {"the first row by path", [&] {
         g_autoptr(GtkTreePath) first = gtk_tree_path_new_first();
         gtk_tree_selection_select_path(sel(), first);
       }, {t[0]}},
      {"back to every type", [&] { quick_type(l, 0); }, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    std::vector<Transaction *> got = ledger_selected_txns(l->list);
    std::vector<Transaction *> want = c.selected;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    // The commands follow the same facts.
    EXPECT_EQ(enabled(l, "txnview"), want.size() == 1);
    EXPECT_EQ(enabled(l, "txncopy"), !want.empty());
  }
}

namespace {

// What the user sees of a ledger: its rows in order with their balances,
// the scroll, the selection, the summary and every command's state.
struct LedgerLook {
  std::vector<Transaction *> rows, selected;
  std::vector<double> balances;
  double scroll = 0;
  std::string summary;
  std::vector<std::pair<std::string, bool>> commands;
};

// The list sizes its rows and applies a scroll over frames, after the
// events pending are done: waits until its vertical range holds still.
void list_scroll_settle(GtkWidget *list) {
  GtkAdjustment *adj = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(list));
  double value = -1, upper = -1;
  for (int still = 0, n = 0; still < 3 && n < 200; ++n) {
    while (gtk_events_pending()) gtk_main_iteration();
    g_usleep(G_USEC_PER_SEC / 100);
    const bool same = gtk_adjustment_get_value(adj) == value && gtk_adjustment_get_upper(adj) == upper;
    still = same ? still + 1 : 0;
    value = gtk_adjustment_get_value(adj);
    upper = gtk_adjustment_get_upper(adj);
  }
}

void expect_same_look(const LedgerLook &got, const LedgerLook &want) {
  EXPECT_EQ(got.rows, want.rows);
  EXPECT_EQ(got.balances, want.balances);
  EXPECT_EQ(got.selected, want.selected);
  EXPECT_DOUBLE_EQ(got.scroll, want.scroll);
  EXPECT_EQ(got.summary, want.summary);
  EXPECT_EQ(got.commands, want.commands);
}

}  // namespace

// A keystroke whose search lets the same rows through, right after a
// refill and after rows were picked, leaves the ledger as it was, in date
// and in amount order, in an account's ledger and in the all-accounts one.
TEST_F(LedgerTest, AKeystrokeThatKeepsTheRowsKeepsTheLedgerAsItIs) {
  PREFS->Acc.h = 400;  // fewer rows than the list holds: it scrolls
  auto look = [this](LedgerWindow *l) {
    LedgerLook out;
    out.rows = row_txns(l);
    for (const Transaction *t : out.rows) out.balances.push_back(t->balance);
    out.selected = ledger_selected_txns(l->list);
    std::sort(out.selected.begin(), out.selected.end());
    EXPECT_EQ(static_cast<int>(out.selected.size()),
              gtk_tree_selection_count_selected_rows(gtk_tree_view_get_selection(GTK_TREE_VIEW(l->list))));
    list_scroll_settle(l->list);
    out.scroll = gtk_adjustment_get_value(gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(l->list)));
    out.summary = text_of(l->lb_summary);
    g_auto(GStrv) names = g_action_group_list_actions(G_ACTION_GROUP(l->actions));
    for (gchar **n = names; *n; ++n) out.commands.emplace_back(*n, enabled(l, *n));
    std::sort(out.commands.begin(), out.commands.end());
    return out;
  };
  const struct {
    const char *what;
    int sort_id;
  } orders[] = {{"date order", LIST_TXN_COL_DATE}, {"amount order", LIST_TXN_COL_AMOUNT}};
  for (const Account *acc : {static_cast<const Account *>(h.checking), static_cast<const Account *>(nullptr)}) {
    for (const auto &order : orders) {
      SCOPED_TRACE(std::string(acc ? "account ledger, " : "all accounts, ") + order.what);
      LedgerWindow *l = open(acc);
      ASSERT_NE(l, nullptr);
      gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(list_txn_view_get_store(l->list)), order.sort_id,
                                           GTK_SORT_ASCENDING);
      settle();
      ASSERT_GT(rows(l), 10);
      const std::vector<Transaction *> all = row_txns(l);
      const RefillCase refills[] = {
          {"the quick filter round trip", [&] {
             quick_type(l, 2);
             quick_type(l, 0);
           }, nullptr},
          {"a search narrowed and emptied", [&] {
             search(l, "Rent");
             search(l, "");
           }, nullptr},
      };
      for (const auto &refill : refills) {
        SCOPED_TRACE(refill.what);
        select(l, {all[1], all[3]});
        refill.refill();
        const LedgerLook refilled = look(l);
        EXPECT_TRUE(refilled.selected.empty());
        // In date order a refill scrolls to the last row of today.
        if (order.sort_id == LIST_TXN_COL_DATE) {
          EXPECT_GT(refilled.scroll, 0);
        }
        for (const char *key : {"M", ""}) {
          SCOPED_TRACE(key);
          search(l, key);
          expect_same_look(look(l), refilled);
        }
        select(l, {all[1], all[3]});
        const LedgerLook picked = look(l);
        EXPECT_EQ(picked.selected.size(), 2u);
        EXPECT_NE(picked.summary, refilled.summary);
        EXPECT_TRUE(enabled(l, "txncopy"));
        for (const char *key : {"M", ""}) {
          SCOPED_TRACE(key);
          search(l, key);
          expect_same_look(look(l), picked);
        }
      }
      act(l, "close");
    }
  }
}

TEST_F(LedgerTest, SummaryLineKeepsMarkupOutOfNames) {
  // The counts are the only arguments: nothing of the user reaches the
  // markup parser unescaped, so the line always parses.
  h.checking->name = "A <b>&";
  LedgerWindow *l = open(h.checking);
  EXPECT_EQ(text_of(l->lb_summary), std::to_string(rows(l)) + " transactions");
  EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(l->window)), std::string("A <b>&, First Bank - Jarvelle"));
}

// ---------------------------------------------------------------- filtering

TEST_F(LedgerTest, SearchNarrowsTheCollectedRowsFromTheSecondCharacter) {
  LedgerWindow *l = open(nullptr);
  ASSERT_NE(l, nullptr);
  const int all_rows = rows(l);
  const struct {
    const char *text;
  } cases[] = {{"R"}, {"Rent"}, {"shop week"}, {"-780"}, {"nothing-like-this"}};
  for (const auto &c : cases) {
    gtk_entry_set_text(GTK_ENTRY(l->en_search), c.text);
    g_signal_emit_by_name(l->en_search, "search-changed");
    settle();
    int expected = 0;
    if (g_utf8_strlen(c.text, -1) < 2) {
      expected = all_rows;
    } else {
      const auto tokens = jv_string_search_tokenize(c.text);
      const uint32_t mask = static_cast<uint32_t>(list_txn_search_fields_get(l->list));
      for (Transaction *t : l->collected) expected += filter_txn_search_match(tokens, t, mask) ? 1 : 0;
    }
    EXPECT_EQ(rows(l), expected) << c.text;
    EXPECT_EQ(l->shown_count, expected) << c.text;
  }
  EXPECT_EQ(rows(l), 0);
  // Escape in the entry empties it and shows every collected row again.
  gtk_widget_grab_focus(l->en_search);
  GdkEvent *key = gdk_event_new(GDK_KEY_PRESS);
  key->key.keyval = GDK_KEY_Escape;
  key->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(l->window)));
  gboolean handled = FALSE;
  g_signal_emit_by_name(l->window, "key-press-event", key, &handled);
  gdk_event_free(key);
  settle();
  EXPECT_TRUE(handled);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(l->en_search)), "");
  EXPECT_EQ(rows(l), all_rows);
}

TEST_F(LedgerTest, QuickFiltersMatchTheCoreFilter) {
  LedgerWindow *l = open(nullptr);
  ASSERT_NE(l, nullptr);
  struct Case {
    int type, status, flag;
  };
  h.card->txn_queue.front()->grpflg = 3;
  const Case cases[] = {{2, 0, -1}, {3, 0, -1}, {4, 0, -1}, {5, 4, -1}, {0, 5, -1}, {0, 0, 3}, {2, 3, -1}};
  for (const Case &c : cases) {
    ui_combo_set_active_key(l->cy_flag, c.flag);
    ui_combo_set_active_id(l->cy_type, c.type);
    ui_combo_set_active_id(l->cy_status, c.status);
    settle();
    auto f = filter_new();
    filter_reset(f.get());
    filter_preset_daterange_set(f.get(), PREFS->DateRangeTxn, 0);
    filter_preset_daterange_add_futuregap(f.get(), true);
    filter_preset_type_set(f.get(), c.type, 1);
    filter_preset_status_set(f.get(), static_cast<uint32_t>(c.status));
    auto expected = txns_where(nullptr, [&](const Transaction *t) {
      return filter_txn_match(f.get(), t) == 1 && (c.flag == -1 || t->grpflg == c.flag);
    });
    EXPECT_EQ(rows(l), static_cast<int>(expected.size())) << c.type << "/" << c.status << "/" << c.flag;
    for (Transaction *t : expected) EXPECT_TRUE(has_row(l, t));
  }
  // Clear filter resets the flag and the combos in one go.
  gtk_button_clicked(GTK_BUTTON(l->bt_fltclear));
  settle();
  EXPECT_EQ(ui_combo_get_active_key(l->cy_flag), -1);
  EXPECT_EQ(ui_combo_get_active_id(l->cy_type), 0);
  EXPECT_EQ(ui_combo_get_active_id(l->cy_status), 0);
  EXPECT_EQ(rows(l), static_cast<int>(txns_where(nullptr, [](const Transaction *) { return true; }).size()));
}

TEST_F(LedgerTest, UnapprovedListsEveryPendingTransactionOfTheAccountsInScope) {
  auto card = txns_where(h.card, [](const Transaction *) { return true; });
  auto cash = txns_where(h.cash, [](const Transaction *) { return true; });
  card[0]->flags |= TXN_PENDING;
  card[1]->flags |= TXN_IMPORTED;
  cash[0]->flags |= TXN_PENDING;
  h.card->nb_pending = 2;
  h.cash->nb_pending = 1;
  LedgerWindow *l = open(h.card);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->approve_count, 2);
  EXPECT_TRUE(gtk_widget_get_visible(l->bar_approve));
  EXPECT_EQ(text_of(l->lb_approve), "2 requires approval");
  ui_combo_set_active_id(l->cy_type, 3);  // income only: still every pending one
  gtk_button_clicked(GTK_BUTTON(l->bt_approve));
  settle();
  EXPECT_EQ(ui_combo_get_active_id(l->cy_status), 8);
  EXPECT_EQ(row_txns(l), (std::vector<Transaction *>{card[0], card[1]}));

  // Approving one: counts go down, the bar follows.
  gtk_switch_set_active(GTK_SWITCH(l->sw_lock), FALSE);
  select(l, {card[0]});
  act(l, "txnapprove");
  EXPECT_EQ(card[0]->flags & (TXN_PENDING | TXN_IMPORTED), 0);
  EXPECT_EQ(h.card->nb_pending, 1u);
  EXPECT_EQ(l->approve_count, 1);
  EXPECT_EQ(GLOBALS->changes_count, 1);
  EXPECT_EQ(title()[0], '*');
}

TEST_F(LedgerTest, ChoosingASavedFilterWithTheSamePresetRefills) {
  if (!GLOBALS->filter_model) GLOBALS->filter_model = G_OBJECT(ui_flt_fav_model_new());
  auto saved = filter_new();
  saved->name = "Expenses";
  filter_preset_daterange_set(saved.get(), PREFS->DateRangeTxn, 0);
  filter_preset_type_set(saved.get(), FLT_TYPE_EXPENSE, 1);
  ASSERT_EQ(filter_saved_append(saved), 1);
  Filter *stored = filter_saved_get_by_name("Expenses");
  ASSERT_NE(stored, nullptr);
  GtkListStore *store = GTK_LIST_STORE(GLOBALS->filter_model);
  if (gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store), nullptr) < 2)
    gtk_list_store_insert_with_values(store, nullptr, -1, 0, static_cast<int>(stored->key), 1, "Expenses", -1);

  LedgerWindow *l = open(nullptr);
  ASSERT_NE(l, nullptr);
  ASSERT_NE(l->fav, nullptr);
  const int all_rows = rows(l);
  ASSERT_EQ(ui_combo_get_active_id(l->cy_range), stored->range);
  GtkWidget *combo = ui_flt_fav_get_combobox(l->fav);
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 1);
  settle();
  auto expenses = txns_where(nullptr, [&](const Transaction *t) { return filter_txn_match(stored, t) == 1; });
  EXPECT_LT(expenses.size(), static_cast<size_t>(all_rows));
  EXPECT_EQ(rows(l), static_cast<int>(expenses.size()));
  // "(default)" clears again.
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
  settle();
  EXPECT_EQ(rows(l), all_rows);
}

TEST_F(LedgerTest, RowsOfATransferFollowInEveryOpenLedger) {
  LedgerWindow *a = open(h.checking), *b = open(h.savings), *all = open(nullptr);
  const int ra = rows(a), rb = rows(b), rall = rows(all);
  Transaction x = make_xfer(h.checking->key, h.savings->key, GLOBALS->today - 1, -50);
  Transaction *stored = txn_add(nullptr, false, &x);
  ASSERT_NE(stored, nullptr);
  ledger_txn_row_add_remove_all(LEDGER_ROW_ADD, stored);
  EXPECT_EQ(rows(a), ra + 1);
  EXPECT_EQ(rows(b), rb + 1);
  EXPECT_EQ(rows(all), rall + 2);
  EXPECT_EQ(a->shown_count, ra + 1);
  ledger_txn_row_add_remove_all(LEDGER_ROW_REMOVE, stored);
  EXPECT_EQ(rows(a), ra);
  EXPECT_EQ(rows(b), rb);
  EXPECT_EQ(rows(all), rall);
  // Nothing for NULL or a key without a ledger.
  ledger_txn_row_add_remove(LEDGER_ROW_ADD, static_cast<int>(h.card->key), stored);
  ledger_txn_row_add_remove(LEDGER_ROW_ADD, -1, nullptr);
  EXPECT_EQ(rows(all), rall);
}

TEST_F(LedgerTest, PictureOfAFilledLedger) {
  PREFS->Acc.w = 1100;
  PREFS->Acc.h = 600;
  LedgerWindow *l = open(h.checking);
  ASSERT_NE(l, nullptr);
  auto some = txns_where(h.checking, [](const Transaction *t) { return t->amount < 0; });
  select(l, {some[0], some[1], some[2]});
  GuiShot shot = mainwin_shot(l->window, "ledger-account");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
  LedgerWindow *all = open(nullptr);
  shot = mainwin_shot(all->window, "ledger-all-accounts");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
}

// ---------------------------------------------------------------- refills with the list focused

namespace {

struct ColumnLook {
  int id;
  int width;
  int fixed_width;
  bool visible;
  bool operator==(const ColumnLook &) const = default;
};

void PrintTo(const ColumnLook &c, std::ostream *os) {
  *os << "{id " << c.id << ", width " << c.width << ", fixed " << c.fixed_width << (c.visible ? "" : ", hidden") << "}";
}

std::vector<ColumnLook> column_looks(GtkWidget *view) {
  std::vector<ColumnLook> out;
  g_autoptr(GList) columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(view));
  for (GList *c = columns; c; c = c->next) {
    auto *column = GTK_TREE_VIEW_COLUMN(c->data);
    // A hidden column keeps the width it last had on screen, if it was ever
    // shown: it has none to look at.
    const bool visible = gtk_tree_view_column_get_visible(column) != FALSE;
    out.push_back({gtk_tree_view_column_get_sort_column_id(column), visible ? gtk_tree_view_column_get_width(column) : 0,
                   gtk_tree_view_column_get_fixed_width(column), visible});
  }
  return out;
}

GtkTreeViewColumn *ledger_column(GtkWidget *view, int id) {
  g_autoptr(GList) columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(view));
  return list_txn_column_get_by_id(columns, id);
}

}  // namespace

// A refill made while the list has the focus leaves the user the same list:
// focus, columns, sorting by a header, the column chooser, what a screen
// reader reads and the commands on the rows picked afterwards.
TEST_F(LedgerTest, RefillsWithTheListFocusedKeepTheListAsTheUserHasIt) {
  PREFS->Acc.w = 1000;
  PREFS->Acc.h = 500;
  LedgerWindow *l = open(nullptr);
  ASSERT_NE(l, nullptr);
  auto all = txns_where(nullptr, [](const Transaction *) { return true; });
  const RefillCase cases[] = {
      {"quick filter to Expense", [&] { quick_type(l, 2); },
       [](const Transaction *t) { return !(t->flags & TXN_INCOME); }},
      {"quick filter back to any type", [&] { quick_type(l, 0); }, [](const Transaction *) { return true; }},
      {"a search that narrows", [&] { search(l, "Rent"); },
       [&](const Transaction *t) {
         const uint32_t mask = static_cast<uint32_t>(list_txn_search_fields_get(l->list));
         return filter_txn_search_match(jv_string_search_tokenize("Rent"), t, mask);
       }},
      {"the search emptied", [&] { search(l, ""); }, [](const Transaction *) { return true; }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    gtk_widget_grab_focus(l->list);
    settle();
    ASSERT_EQ(gtk_window_get_focus(GTK_WINDOW(l->window)), l->list);
    // A screen reader has been reading the list.
    AtkObject *before = gtk_widget_get_accessible(l->list);
    ASSERT_TRUE(ATK_IS_TABLE(before));
    select(l, {row_txns(l).front()});
    const std::vector<ColumnLook> looks = column_looks(l->list);
    const size_t warnings = log->warnings.size();
    GtkWidget *was = l->list;

    c.refill();

    GtkWidget *view = l->list;
    // A few rows are announced to the accessible of the list they go in.
    EXPECT_EQ(view, was);
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(l->window)), view);
    EXPECT_EQ(column_looks(view), looks);
    size_t want = 0;
    for (const Transaction *t : all) want += c.shown(t) ? 1 : 0;
    ASSERT_GT(want, 0u);
    EXPECT_EQ(static_cast<size_t>(rows(l)), want);
    // A refill starts without a selection and without a cursor.
    GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
    EXPECT_EQ(gtk_tree_selection_count_selected_rows(sel), 0);
    GtkTreePath *cursor = nullptr;
    gtk_tree_view_get_cursor(GTK_TREE_VIEW(view), &cursor, nullptr);
    EXPECT_EQ(cursor, nullptr);
    if (cursor) gtk_tree_path_free(cursor);
    EXPECT_EQ(text_of(l->lb_summary), std::to_string(want) + " transactions");

    // The accessible of the list reads the new rows.
    AtkObject *acc = gtk_widget_get_accessible(view);
    ASSERT_TRUE(ATK_IS_TABLE(acc));
    EXPECT_EQ(atk_table_get_n_rows(ATK_TABLE(acc)), static_cast<int>(want));
    const int ncols = atk_table_get_n_columns(ATK_TABLE(acc));
    ASSERT_GT(ncols, 0);
    EXPECT_EQ(atk_object_get_n_accessible_children(acc), static_cast<int>(want + 1) * ncols);
    AtkObject *last = atk_table_ref_at(ATK_TABLE(acc), static_cast<int>(want) - 1, 0);
    EXPECT_NE(last, nullptr);
    if (last) g_object_unref(last);
    // A cell of a new row reads that row's memo.
    const std::vector<Transaction *> listed = row_txns(l);
    auto with_memo = std::find_if(listed.rbegin(), listed.rend(), [](const Transaction *t) { return !t->wording.empty(); });
    ASSERT_NE(with_memo, listed.rend());
    const int memo_row = static_cast<int>(listed.rend() - with_memo) - 1;
    bool memo_read = false;
    for (int col = 0; col < ncols && !memo_read; ++col) {
      AtkObject *cell = atk_table_ref_at(ATK_TABLE(acc), memo_row, col);
      if (!cell) continue;
      memo_read = g_strcmp0(atk_object_get_name(cell), (*with_memo)->wording.c_str()) == 0;
      g_object_unref(cell);
    }
    EXPECT_TRUE(memo_read) << "row " << memo_row << ": " << (*with_memo)->wording;

    // The commands act on the rows picked in the refilled list.
    const std::vector<Transaction *> now = row_txns(l);
    Transaction *pick = now.back();
    select(l, {pick});
    EXPECT_EQ(ledger_selected_txns(view), std::vector<Transaction *>{pick});
    EXPECT_TRUE(enabled(l, "txnview"));
    std::vector<int> states;
    for (const Transaction *t : now) states.push_back(t->st);
    act(l, "staclr");
    for (size_t i = 0; i < now.size(); ++i)
      EXPECT_EQ(now[i]->st != states[i], now[i] == pick) << i;
    act(l, "staclr");
    EXPECT_EQ(pick->st, states.back());

    // Sorting by a header click, and back to the date order.
    GtkTreeModel *m = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
    GtkTreeSortable *sortable = GTK_TREE_SORTABLE(m);
    GtkTreeViewColumn *payee = ledger_column(view, LIST_TXN_COL_PAYEE);
    ASSERT_TRUE(gtk_tree_view_column_get_visible(payee) && gtk_tree_view_column_get_clickable(payee));
    gtk_tree_view_column_clicked(payee);
    settle();
    gint id = 0;
    GtkSortType order = GTK_SORT_ASCENDING;
    gtk_tree_sortable_get_sort_column_id(sortable, &id, &order);
    EXPECT_EQ(id, LIST_TXN_COL_PAYEE);
    GtkTreeIter a, b;
    int misplaced = 0;
    for (gboolean ok = gtk_tree_model_get_iter_first(m, &a); ok; a = b) {
      b = a;
      if (!(ok = gtk_tree_model_iter_next(m, &b))) break;
      const gint cmp = list_txn_sort_iter_compare_func(m, &a, &b, GINT_TO_POINTER(LIST_TXN_COL_PAYEE));
      misplaced += (order == GTK_SORT_ASCENDING ? cmp > 0 : cmp < 0) ? 1 : 0;
    }
    EXPECT_EQ(misplaced, 0);
    gtk_tree_view_column_clicked(ledger_column(view, LIST_TXN_COL_DATE));
    settle();
    gtk_tree_sortable_get_sort_column_id(sortable, &id, &order);
    if (order != GTK_SORT_ASCENDING) gtk_tree_view_column_clicked(ledger_column(view, LIST_TXN_COL_DATE));
    settle();
    gtk_tree_sortable_get_sort_column_id(sortable, &id, &order);
    EXPECT_EQ(id, LIST_TXN_COL_DATE);
    EXPECT_EQ(order, GTK_SORT_ASCENDING);

    // The column chooser still opens from the status header.
    g_object_set_data(G_OBJECT(view), "column-chooser", nullptr);
    GtkWidget *button = gtk_tree_view_column_get_button(ledger_column(view, LIST_TXN_COL_STATUS));
    ASSERT_NE(button, nullptr);
    right_press(button, button);
    auto *menu = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(view), "column-chooser"));
    ASSERT_NE(menu, nullptr);
    gtk_menu_popdown(GTK_MENU(menu));
    gtk_widget_destroy(menu);
    settle();

    EXPECT_EQ(log->warnings.size(), warnings) << log->warnings.back();
  }
  GuiShot shot = mainwin_shot(l->window, "ledger-refilled-focused");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
}

namespace {

// Enough rows that a refill of a list that had the focus makes a new list
// for them (as many cells as the new list costs).
constexpr int kManyRows = 12000;

struct ListState {
  gint sort_id = 0;
  GtkSortType order = GTK_SORT_ASCENDING;
  int lock = 0, life_energy = 0, showall = 0;
  GtkTreeViewGridLines grid = GTK_TREE_VIEW_GRID_LINES_NONE;
  bool can_focus = false, tooltip = false, headers_clickable = false;
  GtkSelectionMode mode = GTK_SELECTION_NONE;
  bool operator==(const ListState &) const = default;
};

ListState list_state(GtkWidget *view) {
  ListState s;
  gtk_tree_sortable_get_sort_column_id(GTK_TREE_SORTABLE(list_txn_view_get_store(view)), &s.sort_id, &s.order);
  const ListTxnData *data = list_txn_view_get_data(view);
  s.lock = data->lockreconciled;
  s.life_energy = data->life_energy;
  s.showall = data->showall;
  s.grid = gtk_tree_view_get_grid_lines(GTK_TREE_VIEW(view));
  s.can_focus = gtk_widget_get_can_focus(view);
  s.tooltip = gtk_widget_get_has_tooltip(view);
  s.headers_clickable = gtk_tree_view_get_headers_clickable(GTK_TREE_VIEW(view));
  s.mode = gtk_tree_selection_get_mode(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)));
  return s;
}

double hscroll(GtkWidget *view) { return gtk_adjustment_get_value(gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(view))); }

// The first and last rows on screen.
std::pair<int, int> rows_shown(GtkWidget *view) {
  GtkTreePath *start = nullptr, *end = nullptr;
  if (!gtk_tree_view_get_visible_range(GTK_TREE_VIEW(view), &start, &end)) return {-1, -1};
  const std::pair<int, int> out{gtk_tree_path_get_indices(start)[0], gtk_tree_path_get_indices(end)[0]};
  gtk_tree_path_free(start);
  gtk_tree_path_free(end);
  return out;
}

// A press of the right button on the rows of the list.
bool rows_right_press(GtkWidget *view) {
  GdkEvent *event = gdk_event_new(GDK_BUTTON_PRESS);
  event->button.window = GDK_WINDOW(g_object_ref(gtk_tree_view_get_bin_window(GTK_TREE_VIEW(view))));
  event->button.button = GDK_BUTTON_SECONDARY;
  event->button.x = event->button.y = 5;
  gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
  gboolean handled = FALSE;
  g_signal_emit_by_name(view, "button-press-event", event, &handled);
  gdk_event_free(event);
  return handled != FALSE;
}

}  // namespace

// What the user made of the list before a refill is what the list is after
// it: columns moved, resized and hidden, the sort, the flags the toolbar
// sets, the rows on screen, the focus wherever it was, the context menu and
// row activation; a column chooser left open closes with the list it names.
TEST_F(LedgerTest, RefillsKeepWhatTheUserMadeOfTheList) {
  PREFS->Acc.w = 900;
  PREFS->Acc.h = 500;
  for (int i = 0; i < kManyRows; ++i) put(h.checking, GLOBALS->today - 200 + i % 150, -1.0 - i % 500, "Groceries");
  GLOBALS->earnbyh = 12;
  LedgerWindow *l = open(nullptr);
  ASSERT_NE(l, nullptr);
  GtkWidget *first = l->list;
  GtkTreeView *tv = GTK_TREE_VIEW(first);
  // Memo before Payee, Payee wider, Category hidden, life energy and the
  // lock on, sorted by amount, largest first; scrolled down and right.
  gtk_tree_view_move_column_after(tv, ledger_column(first, LIST_TXN_COL_MEMO), ledger_column(first, LIST_TXN_COL_INFO));
  gtk_tree_view_column_set_fixed_width(ledger_column(first, LIST_TXN_COL_PAYEE), 333);
  gtk_tree_view_column_set_visible(ledger_column(first, LIST_TXN_COL_CATEGORY), FALSE);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(l->bt_lifeen), TRUE);
  gtk_switch_set_active(GTK_SWITCH(l->sw_lock), !gtk_switch_get_active(GTK_SWITCH(l->sw_lock)));
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(list_txn_view_get_store(first)), LIST_TXN_COL_AMOUNT,
                                       GTK_SORT_DESCENDING);
  settle();
  GtkAdjustment *vadj = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(first));
  ASSERT_GT(gtk_adjustment_get_upper(vadj) - gtk_adjustment_get_page_size(vadj), 300);
  gtk_adjustment_set_value(vadj, 300);
  gtk_adjustment_set_value(gtk_scrollable_get_hadjustment(GTK_SCROLLABLE(first)), 40);
  settle();
  ASSERT_GT(rows_shown(first).first, 0);
  const std::vector<ColumnLook> looks = column_looks(first);
  const ListState state = list_state(first);
  EXPECT_EQ(state.sort_id, LIST_TXN_COL_AMOUNT);
  EXPECT_EQ(state.life_energy, 1);
  EXPECT_EQ(hscroll(first), 40);

  const struct {
    const char *what;
    std::function<void()> refill;
  } cases[] = {
      {"refresh results", [&] { gtk_button_clicked(GTK_BUTTON(l->bt_fltrefresh)); settle(); }},
      {"quick filter to Expense", [&] { quick_type(l, 2); }},
      {"a search typed", [&] { search(l, "Groceries"); }},
      {"the search emptied", [&] { search(l, ""); }},
      {"a search of a few rows", [&] { search(l, "Rent"); }},
      {"the search emptied again", [&] { search(l, ""); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    gtk_widget_grab_focus(l->list);
    settle();
    GtkWidget *before = l->list, *was = before;
    g_object_add_weak_pointer(G_OBJECT(before), reinterpret_cast<gpointer *>(&before));
    const size_t warnings = log->warnings.size(), criticals = log->criticals.size();
    c.refill();
    GtkWidget *view = l->list;
    // Many rows go in a new list, which takes the place of the old one; a
    // few into the same list.
    if (rows(l) >= kManyRows) {
      EXPECT_EQ(before, nullptr) << "the list it replaced is gone";
    } else {
      EXPECT_EQ(view, was);
    }
    if (before) g_object_remove_weak_pointer(G_OBJECT(before), reinterpret_cast<gpointer *>(&before));
    EXPECT_EQ(column_looks(view), looks);
    EXPECT_EQ(list_state(view), state);
    GtkTreeViewColumn *amount = ledger_column(view, LIST_TXN_COL_AMOUNT);
    EXPECT_TRUE(gtk_tree_view_column_get_sort_indicator(amount));
    EXPECT_EQ(gtk_tree_view_column_get_sort_order(amount), GTK_SORT_DESCENDING);
    // Outside the date order a refill shows its first rows, as wide a part
    // as before.
    EXPECT_EQ(rows_shown(view).first, 0);
    EXPECT_EQ(hscroll(view), 40);
    // The context menu pops up over the rows, with the ledger's commands.
    ASSERT_TRUE(rows_right_press(view));
    EXPECT_EQ(gtk_menu_get_attach_widget(GTK_MENU(l->list_menu)), view);
    EXPECT_TRUE(gtk_widget_get_visible(l->list_menu));
    gtk_menu_popdown(GTK_MENU(l->list_menu));
    settle();
    // A double click on a row edits it.
    g_autoptr(GtkTreePath) top = gtk_tree_path_new_first();
    select(l, {row_txns(l).front()});
    script->answer(GTK_RESPONSE_REJECT);
    gtk_tree_view_row_activated(GTK_TREE_VIEW(view), top, ledger_column(view, LIST_TXN_COL_MEMO));
    settle();
    EXPECT_EQ(last_seen().title, "Edit transaction");
    EXPECT_EQ(log->warnings.size(), warnings) << log->warnings.back();
    EXPECT_EQ(log->criticals.size(), criticals) << log->criticals.back();
  }

  // In date order a refill shows the last row up to today at the bottom.
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(list_txn_view_get_store(l->list)), LIST_TXN_COL_DATE,
                                       GTK_SORT_ASCENDING);
  gtk_adjustment_set_value(gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(l->list)), 0);
  settle();
  gtk_button_clicked(GTK_BUTTON(l->bt_fltrefresh));
  settle();
  const std::vector<Transaction *> listed = row_txns(l);
  const auto past = std::count_if(listed.begin(), listed.end(), [](const Transaction *t) { return t->date <= GLOBALS->today; });
  ASSERT_GT(past, 10);
  EXPECT_EQ(rows_shown(l->list).second, past - 1);

  // The focus on another widget stays there; on a header it goes to the
  // same header of the new list.
  gtk_widget_grab_focus(l->en_search);
  search(l, "Groceries");
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(l->window)), l->en_search);
  gtk_widget_grab_focus(l->list);
  GtkWidget *payee_header = gtk_tree_view_column_get_button(ledger_column(l->list, LIST_TXN_COL_PAYEE));
  gtk_widget_grab_focus(payee_header);
  ASSERT_EQ(gtk_window_get_focus(GTK_WINDOW(l->window)), payee_header);
  search(l, "");
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(l->window)),
            gtk_tree_view_column_get_button(ledger_column(l->list, LIST_TXN_COL_PAYEE)));

  // A column chooser open over the list goes with it.
  gtk_widget_grab_focus(l->list);
  settle();
  GtkWidget *status = gtk_tree_view_column_get_button(ledger_column(l->list, LIST_TXN_COL_STATUS));
  right_press(status, status);
  GtkWidget *chooser = static_cast<GtkWidget *>(g_object_get_data(G_OBJECT(l->list), "column-chooser"));
  ASSERT_NE(chooser, nullptr);
  g_object_add_weak_pointer(G_OBJECT(chooser), reinterpret_cast<gpointer *>(&chooser));
  quick_type(l, 0);
  EXPECT_EQ(chooser, nullptr);
  if (chooser) {
    g_object_remove_weak_pointer(G_OBJECT(chooser), reinterpret_cast<gpointer *>(&chooser));
    gtk_widget_destroy(chooser);
  }
  EXPECT_EQ(column_looks(l->list), looks);
  EXPECT_TRUE(log->criticals.empty()) << log->criticals.front();
  GuiShot shot = mainwin_shot(l->window, "ledger-refilled-as-arranged");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
}

// A list that never had the focus is refilled where it is; one that a
// dialog reads from keeps its place until the dialog is done.
TEST_F(LedgerTest, RefillsKeepTheListThatNeedsNoNewOneOrIsInUse) {
  for (int i = 0; i < kManyRows; ++i) put(h.checking, GLOBALS->today - 100, -2.0, "Bulk");
  LedgerWindow *l = open(h.checking);
  ASSERT_NE(l, nullptr);
  gtk_widget_grab_focus(l->en_search);
  settle();
  // A list whose window showed it focused gives way once, then its
  // successor, never focused, stays.
  GtkWidget *was = l->list;
  quick_type(l, 2);
  EXPECT_NE(l->list, was);
  was = l->list;
  quick_type(l, 0);
  EXPECT_EQ(l->list, was);
  std::vector<Transaction *> all;
  for (Transaction *t : row_txns(l))
    if (t->st == TXN_STATUS_NONE) all.push_back(t);
  ASSERT_GE(all.size(), 2u);

  // A refill while the multiple edit dialog is open keeps its list.
  gtk_widget_grab_focus(l->list);
  select(l, {all[0], all[1]});
  ASSERT_TRUE(enabled(l, "txnmedit"));
  GtkWidget *held = l->list;
  script->answer(GTK_RESPONSE_REJECT, [&](GtkDialog *) {
    quick_type(l, 2);
    EXPECT_EQ(l->list, held);
  });
  act(l, "txnmedit");
  EXPECT_EQ(last_seen().title, "Multiple edit transactions");
  EXPECT_EQ(l->list, held);
  quick_type(l, 0);
  EXPECT_NE(l->list, held);

  // A refill under the question of a status change: the change acts on the
  // refilled list's selection, which is empty.
  gtk_widget_grab_focus(l->list);
  auto reconciled = txns_where(h.checking, [](const Transaction *t) { return t->st == TXN_STATUS_RECONCILED; });
  ASSERT_FALSE(reconciled.empty());
  select(l, {reconciled[0]});
  ASSERT_TRUE(has_row(l, reconciled[0]));
  gtk_switch_set_active(GTK_SWITCH(l->sw_lock), FALSE);
  settle();
  ASSERT_TRUE(enabled(l, "staclr"));
  const uint16_t st = reconciled[0]->st;
  script->answer(GTK_RESPONSE_OK, [&](GtkDialog *) { quick_type(l, 2); quick_type(l, 0); });
  act(l, "staclr");
  EXPECT_EQ(reconciled[0]->st, st);
  EXPECT_TRUE(log->criticals.empty()) << log->criticals.front();
}

namespace {

// Runs the loop through the window's next frame, then until nothing is
// pending: a frame may wait for its time after the last one.
void frame_wait(GtkWidget *window) {
  GdkFrameClock *clock = gtk_widget_get_frame_clock(window);
  ASSERT_NE(clock, nullptr);
  bool painted = false;
  const gulong id = g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](bool *done) { *done = true; }), &painted);
  gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_PAINT);
  while (!painted) gtk_main_iteration();
  g_signal_handler_disconnect(clock, id);
  while (gtk_events_pending()) gtk_main_iteration();
}

// The columns in order with their visibility and the widths they are
// given.
std::vector<ColumnLook> column_layout(GtkWidget *view) {
  std::vector<ColumnLook> out = column_looks(view);
  for (ColumnLook &c : out) c.width = 0;
  return out;
}

// The height of the list's first row on screen.
int row_height(GtkWidget *view) {
  g_autoptr(GtkTreePath) first = gtk_tree_path_new_first();
  GdkRectangle area{};
  gtk_tree_view_get_background_area(GTK_TREE_VIEW(view), first, nullptr, &area);
  return area.height;
}

}  // namespace

// A focused list's refill of many rows shows the spare list, made at idle
// before the user changed the list again: it takes the list as it stands
// at the refill, its rows as high as before, and the next spare is made.
TEST_F(LedgerTest, TheSpareListTakesTheListAsItIsAtTheRefill) {
  // More than enough rows for a new list with a column hidden.
  const int many = kManyRows + kManyRows / 2;
  LedgerWindow *l = open_all_over_savings(many);
  ASSERT_NE(l, nullptr);
  gtk_widget_grab_focus(l->list);
  settle();
  auto column = [&](int id) { return ledger_column(l->list, id); };
  const struct {
    const char *what;
    std::function<void()> change;
  } cases[] = {
      {"a column moved", [&] { gtk_tree_view_move_column_after(GTK_TREE_VIEW(l->list), column(LIST_TXN_COL_TAGS), column(LIST_TXN_COL_DATE)); }},
      {"a column widened", [&] { gtk_tree_view_column_set_fixed_width(column(LIST_TXN_COL_MEMO), 287); }},
      {"a column hidden", [&] { gtk_tree_view_column_set_visible(column(LIST_TXN_COL_PAYEE), FALSE); }},
      {"a column shown again", [&] { gtk_tree_view_column_set_visible(column(LIST_TXN_COL_PAYEE), TRUE); }},
      {"sorted by payee, last first", [&] {
         gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(list_txn_view_get_store(l->list)), LIST_TXN_COL_PAYEE,
                                              GTK_SORT_DESCENDING);
       }},
      {"life energy on", [&] { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(l->bt_lifeen), TRUE); }},
      {"the lock switched", [&] { gtk_switch_set_active(GTK_SWITCH(l->sw_lock), !gtk_switch_get_active(GTK_SWITCH(l->sw_lock))); }},
      {"nothing changed", [] {}},
  };
  int type = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    GtkWidget *spare = l->list_spare;
    ASSERT_NE(spare, nullptr);
    EXPECT_FALSE(gtk_widget_get_mapped(spare));
    EXPECT_EQ(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(list_txn_view_get_store(spare)), nullptr), 0);
    c.change();
    settle();
    const std::vector<ColumnLook> layout = column_layout(l->list);
    const ListState state = list_state(l->list);
    const int height = row_height(l->list);
    ASSERT_GT(height, 0);
    const size_t warnings = log->warnings.size(), criticals = log->criticals.size();
    type = type == 0 ? 3 : 0;  // Income, then Any Type
    quick_type(l, type);
    frame_wait(l->window);
    ASSERT_GE(rows(l), many);
    EXPECT_EQ(l->list, spare);
    EXPECT_TRUE(gtk_widget_get_mapped(l->list));
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(l->window)), l->list);
    EXPECT_EQ(column_layout(l->list), layout);
    EXPECT_EQ(list_state(l->list), state);
    EXPECT_EQ(row_height(l->list), height);
    // Only the list shown keeps its columns.
    EXPECT_EQ(list_txn_view_get_data(l->list)->save_column_width, 1);
    ASSERT_NE(l->list_spare, nullptr) << "the next spare";
    EXPECT_NE(l->list_spare, spare);
    EXPECT_EQ(list_txn_view_get_data(l->list_spare)->save_column_width, 0);
    EXPECT_EQ(log->warnings.size(), warnings) << log->warnings.back();
    EXPECT_EQ(log->criticals.size(), criticals) << log->criticals.back();
  }
  GuiShot shot = mainwin_shot(l->window, "ledger-refilled-from-the-spare");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);

  // Closing with a spare keeps the columns of the list shown.
  gtk_tree_view_column_set_fixed_width(column(LIST_TXN_COL_MEMO), 301);
  settle();
  list_txn_columns_save(l->list);
  const auto layout = PREFS->ColumnsOpe;
  const auto widths = PREFS->ColumnsOpeWidth;
  ASSERT_NE(l->list_spare, nullptr);
  act(l, "close");
  EXPECT_EQ(jarvelle_app_find_window(-1), nullptr);
  EXPECT_EQ(PREFS->ColumnsOpe, layout);
  EXPECT_EQ(PREFS->ColumnsOpeWidth, widths);
  EXPECT_EQ(PREFS->ColumnsOpeWidth[LIST_TXN_COL_MEMO - 1], 301);
  EXPECT_TRUE(log->criticals.empty()) << log->criticals.front();
}

// Refills of many rows in a focused list, each after a change the program
// makes to the list's columns: one after another, with the spare ready or
// just taken (a refresh over all dates refills twice), the list shown is
// the last one made, on the page in sight, each column as wide on screen
// as it is set.
TEST_F(LedgerTest, FocusedRefillsInARowShowTheLastListAsSet) {
  const int many = kManyRows + kManyRows / 2;
  LedgerWindow *l = open_all_over_savings(many);
  ASSERT_NE(l, nullptr);
  ui_combo_set_active_id(l->cy_range, FLT_RANGE_ALL_DATE);
  gtk_widget_grab_focus(l->list);
  settle();
  frame_wait(l->window);
  auto column = [&](int id) { return ledger_column(l->list, id); };
  auto refresh = [&] { gtk_button_clicked(GTK_BUTTON(l->bt_fltrefresh)); settle(); };
  auto emptied = [&] { search(l, "no such text"); search(l, ""); };
  int type = 0;
  auto quick = [&] { type = type == 0 ? 3 : 0; quick_type(l, type); };
  const struct {
    const char *what;
    std::function<void()> change, refill;
  } cases[] = {
      {"memo widened, quick filter", [&] { gtk_tree_view_column_set_fixed_width(column(LIST_TXN_COL_MEMO), 287); }, quick},
      {"payee narrowed, refresh", [&] { gtk_tree_view_column_set_fixed_width(column(LIST_TXN_COL_PAYEE), 90); }, refresh},
      {"info shown and widened, search emptied", [&] {
         gtk_tree_view_column_set_visible(column(LIST_TXN_COL_INFO), TRUE);
         gtk_tree_view_column_set_fixed_width(column(LIST_TXN_COL_INFO), 222);
       }, emptied},
      {"payee hidden, refresh", [&] { gtk_tree_view_column_set_visible(column(LIST_TXN_COL_PAYEE), FALSE); }, refresh},
      {"payee shown, quick filter", [&] { gtk_tree_view_column_set_visible(column(LIST_TXN_COL_PAYEE), TRUE); }, quick},
      {"life energy on, refresh", [&] { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(l->bt_lifeen), TRUE); }, refresh},
      {"minor units, refresh", [&] { gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(l->cb_minor), TRUE); }, refresh},
      {"amount widened, refresh", [&] { gtk_tree_view_column_set_fixed_width(column(LIST_TXN_COL_AMOUNT), 150); }, refresh},
      {"two quick filters without a frame between", [] {}, [&] { quick(); quick(); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(l->list_spare, nullptr);
    c.change();
    const std::vector<ColumnLook> layout = column_layout(l->list);
    const size_t warnings = log->warnings.size(), criticals = log->criticals.size();
    GtkWidget *was = l->list;
    g_object_add_weak_pointer(G_OBJECT(was), reinterpret_cast<gpointer *>(&was));
    c.refill();
    frame_wait(l->window);
    ASSERT_GE(rows(l), many);
    EXPECT_EQ(was, nullptr) << "the list it replaced is gone";
    if (was) g_object_remove_weak_pointer(G_OBJECT(was), reinterpret_cast<gpointer *>(&was));
    GtkWidget *page = gtk_widget_get_parent(l->list);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(gtk_stack_get_visible_child(GTK_STACK(l->list_stack)), page);
    EXPECT_TRUE(gtk_widget_get_mapped(l->list));
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(l->window)), l->list);
    ASSERT_NE(l->list_spare, nullptr);
    EXPECT_NE(gtk_widget_get_parent(l->list_spare), page);
    EXPECT_EQ(column_layout(l->list), layout);
    for (const ColumnLook &k : column_looks(l->list)) {
      if (!k.visible || k.fixed_width <= 0) continue;
      const int least = gtk_tree_view_column_get_min_width(ledger_column(l->list, k.id));
      EXPECT_EQ(k.width, std::max(k.fixed_width, least)) << "column " << k.id;
    }
    EXPECT_EQ(log->warnings.size(), warnings) << log->warnings.back();
    EXPECT_EQ(log->criticals.size(), criticals) << log->criticals.back();
  }
  EXPECT_EQ(gtk_tree_view_column_get_width(column(LIST_TXN_COL_MEMO)), 287);
  // Refresh over "All Date" takes the new bounds and fills the list once: the
  // spare goes in, and no second list is made after it.
  GtkWidget *spare = l->list_spare;
  ASSERT_NE(spare, nullptr);
  refresh();
  frame_wait(l->window);
  EXPECT_EQ(l->list, spare);
  EXPECT_GE(rows(l), many);
  GuiShot shot = mainwin_shot(l->window, "ledger-refilled-in-a-row");
  EXPECT_TRUE(shot.written);
  EXPECT_FALSE(shot.blank);
}
