// Every window and dialog of the program driven together on one household
// wallet: opened through the main window's own menu items, ledgers and
// report windows left open while managers and other windows change the
// wallet, and the wallet closed under them. Nothing may crash, log a
// warning or critical, or leave the wallet inconsistent.
#include "ledger_test_util.h"

#include <gmock/gmock.h>

#include <set>

#include "core/assign.h"
#include "core/filter.h"
#include "core/split.h"
#include "core/tag.h"
#include "core/xfer.h"
#include "entry/ui-tpl-manage.h"
#include "entry/ui-txn-dialog.h"
#include "manage/manage_test_util.h"
#include "manage/ui-acc-manage.h"
#include "manage/ui-asg-manage.h"
#include "manage/ui-cat-manage.h"
#include "manage/ui-pay-manage.h"
#include "manage/ui-tag-manage.h"
#include "reports/rep-balance.h"
#include "reports/rep-budget.h"
#include "reports/rep-stats.h"
#include "reports/rep-time.h"
#include "reports/rep-vehicle.h"
#include "shell/list-scheduled.h"
#include "support/wallet_refs.h"
#include "widgets/ui-spin.h"
#include "widgets/ui-widgets.h"

namespace {

class SmokeWindowsTest : public LedgerTest {
 protected:
  ExtraLogWatch extra;
  Tag *tag_holiday = nullptr;

  void SetUp() override {
    LedgerTest::SetUp();
    if (HasFatalFailure()) return;
    household_extend();
    account_balances_compute(false);
    hub_account_populate(window);
    mainwin_update(window, MAINWIN_UPD_REFRESH | MAINWIN_UPD_SENSITIVE);
    GLOBALS->changes_count = 0;
    settle();
  }

  // Budgets, tags, assignment rules, saved filters, splits and a vehicle
  // category on top of the household.
  void household_extend() {
    for (uint32_t key : {1u, 2u, 3u, 5u, 6u}) {
      Category *cat = category_get(key);
      ASSERT_NE(cat, nullptr);
      cat->flags |= CAT_BUDGET;
      cat->budget[0] = key == 2 ? -780 : -50.0 * key;
    }
    Category *leisure = category_get(5);
    leisure->flags |= CAT_CUSTOM;
    for (int m = 1; m <= 12; ++m) leisure->budget[m] = m == 8 ? -300 : -60;
    tag_holiday = put_tag(1, "holiday");
    put_tag(2, "family");
    GLOBALS->car_category = 11;  // Fuel
    h.closed->flags &= ~ACC_NOSUMMARY;  // listed in the panel, so its ledger can open

    auto rule = assign_new();
    rule->name = "Market";
    rule->field = ASG_FIELD_MEMO;
    rule->flags = ASGF_DOCAT | ASGF_DOPAY;
    rule->category = 1;
    rule->payee = 1;
    ASSERT_EQ(assign_append(rule), 1);
    auto rule2 = assign_new();
    rule2->name = "Bistro";
    rule2->flags = ASGF_DOCAT | ASGF_DOTAG;
    rule2->category = 6;
    rule2->tags = {2};
    ASSERT_EQ(assign_append(rule2), 1);

    auto flt = filter_new();
    flt->name = "Card spending";
    flt->option[FLT_GRP_ACCOUNT] = FLT_INCLUDE;
    flt->acc_sel = {h.card->key};
    ASSERT_EQ(filter_saved_append(flt), 1);
    auto flt2 = filter_new();
    flt2->name = "Holidays";
    flt2->option[FLT_GRP_TAG] = FLT_INCLUDE;
    flt2->tag_sel = {1};
    ASSERT_EQ(filter_saved_append(flt2), 1);

    // Splits and tags on a few entries, in two currencies.
    for (int i = 0; i < 4; ++i) {
      Transaction t = make_txn(h.checking->key, GLOBALS->today - 30 * i - 4, -50, "Supermarket");
      t.flags |= TXN_SPLIT;
      t.splits = {split_new(1, -30, "food"), split_new(7, -20, "pharmacy")};
      t.tags = {2};
      ASSERT_NE(txn_add(nullptr, false, &t), nullptr);
    }
    for (int i = 0; i < 3; ++i) {
      Transaction t = make_txn(h.euro->key, GLOBALS->today - 40 * i - 8, -75, "Hotel");
      t.category = 5;
      t.tags = {1};
      ASSERT_NE(txn_add(nullptr, false, &t), nullptr);
    }
  }

  void item(int i) {
    ASSERT_TRUE(gtk_widget_get_sensitive(rec->item[i])) << "menu item " << i << " is greyed";
    gtk_menu_item_activate(GTK_MENU_ITEM(rec->item[i]));
    settle();
  }

  static std::set<GtkWidget *> toplevels() {
    std::set<GtkWidget *> out;
    g_autoptr(GList) tops = gtk_window_list_toplevels();
    for (GList *l = tops; l; l = l->next)
      if (gtk_widget_get_visible(GTK_WIDGET(l->data))) out.insert(GTK_WIDGET(l->data));
    return out;
  }

  // The one new visible window the menu item opened.
  GtkWidget *item_opens(int i) {
    const std::set<GtkWidget *> before = toplevels();
    item(i);
    GtkWidget *found = nullptr;
    for (GtkWidget *w : toplevels())
      if (!before.count(w) && !GTK_IS_MENU(w) && gtk_window_get_window_type(GTK_WINDOW(w)) == GTK_WINDOW_TOPLEVEL)
        found = w;
    EXPECT_NE(found, nullptr) << "menu item " << i << " opened no window";
    return found;
  }

  // Flips every toggle, check button and combo of the window once and back:
  // each mode and view draws at least once.
  static void poke_views(GtkWidget *win) {
    for (GtkWidget *b : widgets_of_type(win, GTK_TYPE_TOGGLE_TOOL_BUTTON)) {
      if (!gtk_widget_is_sensitive(b)) continue;
      gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(b),
                                        !gtk_toggle_tool_button_get_active(GTK_TOGGLE_TOOL_BUTTON(b)));
      draw(win);
    }
    for (GtkWidget *b : widgets_of_type(win, GTK_TYPE_TOGGLE_BUTTON)) {
      if (!gtk_widget_is_sensitive(b) || !gtk_widget_get_visible(b) || GTK_IS_MENU_BUTTON(b)) continue;
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b)));
      draw(win);
    }
    for (GtkWidget *c : widgets_of_type(win, GTK_TYPE_COMBO_BOX)) {
      if (!gtk_widget_is_sensitive(c) || !gtk_widget_get_visible(c) || gtk_combo_box_get_has_entry(GTK_COMBO_BOX(c)))
        continue;
      GtkTreeModel *m = gtk_combo_box_get_model(GTK_COMBO_BOX(c));
      const int n = m ? gtk_tree_model_iter_n_children(m, nullptr) : 0;
      const int was = gtk_combo_box_get_active(GTK_COMBO_BOX(c));
      if (n < 2 || was < 0) continue;
      gtk_combo_box_set_active(GTK_COMBO_BOX(c), (was + 1) % n);
      draw(win);
      gtk_combo_box_set_active(GTK_COMBO_BOX(c), was);
      draw(win);
    }
  }

  // Selects the ledger's rows whose transaction passes pred; their count.
  template <class Pred>
  static int select_where(LedgerWindow *l, Pred pred) {
    GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(l->list));
    gtk_tree_selection_unselect_all(sel);
    int n = 0;
    GtkTreeIter it;
    for (gboolean ok = gtk_tree_model_get_iter_first(model(l), &it); ok; ok = gtk_tree_model_iter_next(model(l), &it))
      if (pred(list_txn_model_get_txn(model(l), &it))) {
        gtk_tree_selection_select_iter(sel, &it);
        n++;
      }
    settle();
    return n;
  }

  // Lays out and paints the window as the display would.
  static void draw(GtkWidget *win) {
    settle();
    gtk_widget_queue_draw(win);
    for (int i = 0; i < 3; ++i) {  // the frame clock paints on its next tick
      g_usleep(5000);
      settle();
    }
  }

  // Selects the first row of every tree view of the window (report rows
  // fill the detail list).
  static void select_first_rows(GtkWidget *win) {
    for (GtkWidget *v : widgets_of_type(win, GTK_TYPE_TREE_VIEW)) {
      GtkTreeModel *m = gtk_tree_view_get_model(GTK_TREE_VIEW(v));
      GtkTreeIter it;
      if (m && gtk_tree_model_get_iter_first(m, &it))
        gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(v)), &it);
    }
    draw(win);
  }

  // Transfers linked both ways, splits summing to their amount, every key
  // naming a record, and every account's balances as a fresh computation
  // finds them.
  static void expect_consistent(const char *when) {
    SCOPED_TRACE(when);
    EXPECT_THAT(wallet_consistency_faults(), ::testing::IsEmpty());
  }

  void expect_quiet(const char *when) {
    EXPECT_TRUE(log->criticals.empty()) << when << ": " << (log->criticals.empty() ? "" : log->criticals.front());
    EXPECT_TRUE(log->warnings.empty()) << when << ": " << (log->warnings.empty() ? "" : log->warnings.front());
    EXPECT_TRUE(extra.messages.empty()) << when << ": " << (extra.messages.empty() ? "" : extra.messages.front());
  }

  // Every scripted answer was taken by a dialog.
  void expect_answered(const char *when) {
    std::string seen;
    for (const UiDialogSeen &d : script->seen()) seen += " [" + d.title + ": " + d.primary + "]";
    EXPECT_EQ(script->pending(), 0u) << when << "; dialogs:" << seen;
  }

  // Runs the modal dialog of the menu item to its OK, the windows behind
  // it drawn again afterwards.
  void run_dialog_item(int i, const std::vector<GtkWidget *> &reports, const std::vector<GtkWidget *> &ledgers) {
    SCOPED_TRACE(i);
    std::string title;
    script->answer(GTK_RESPONSE_ACCEPT, [&title](GtkDialog *d) {
      title = gtk_window_get_title(GTK_WINDOW(d)) ? gtk_window_get_title(GTK_WINDOW(d)) : "";
      draw(GTK_WIDGET(d));
    });
    item(i);
    EXPECT_FALSE(title.empty()) << "menu item " << i << " ran no dialog";
    expect_answered("dialog");
    for (GtkWidget *w : reports) draw(w);
    for (GtkWidget *w : ledgers) draw(w);
    expect_quiet("dialog");
  }

  // Runs the manager of the menu item over the main window; `inside` drives
  // it through its record and queues the answers of the dialogs it opens.
  template <class Record, class Get, class F>
  void run_manager(int i, Get get, F inside) {
    SCOPED_TRACE(i);
    script->answer(GTK_RESPONSE_ACCEPT, [&](GtkDialog *d) {
      Record *m = get(GTK_WIDGET(d));
      ASSERT_NE(m, nullptr);
      inside(m);
    });
    item(i);
    expect_answered("manager");
    expect_consistent("after the manager closed");
    expect_quiet("manager");
  }

  // Merge of the selected entry into the target the chooser is given,
  // the source deleted.
  template <class Pick>
  void frame_merge(ManageFrame *frame, const void *source, Pick pick) {
    manage_select(frame->view, source);
    script->answer(GTK_RESPONSE_OK, [pick](GtkDialog *d) { pick(manage_merge_chooser(d)); });
    ui_manage_frame_merge(frame);
    expect_answered("merge");
  }

  void frame_delete(ManageFrame *frame, const void *record) {
    manage_select(frame->view, record);
    script->answer(GTK_RESPONSE_OK);
    ui_manage_frame_delete(frame);
    expect_answered("delete");
  }

  static void quick_add(ManageFrame *frame, int index, const char *name) {
    gtk_entry_set_text(GTK_ENTRY(frame->qa_entries.at(index)), name);
    ASSERT_TRUE(ui_manage_frame_quick_add(frame, index)) << name;
  }

  // Rows of the accounts panel, and the selected account, that point at no
  // account of the wallet (compared as addresses, never read).
  int stale_account_rows() const {
    std::set<const void *> live;
    for (const auto &[key, acc] : GLOBALS->account_table) live.insert(acc.get());
    int stale = rec->selected_account && !live.count(rec->selected_account) ? 1 : 0;
    std::pair<const std::set<const void *> *, int *> data{&live, &stale};
    gtk_tree_model_foreach(
        gtk_tree_view_get_model(GTK_TREE_VIEW(rec->acc_view)),
        [](GtkTreeModel *m, GtkTreePath *, GtkTreeIter *it, gpointer data) -> gboolean {
          auto *walk = static_cast<std::pair<const std::set<const void *> *, int *> *>(data);
          int kind = -1;
          gpointer acc = nullptr;
          gtk_tree_model_get(m, it, LST_DSPACC_KIND, &kind, LST_DSPACC_DATAS, &acc, -1);
          if (kind == HUB_ACC_ROW_ACCOUNT && !walk->first->count(acc)) ++*walk->second;
          return FALSE;
        },
        &data);
    return stale;
  }

  // Selects the template's row in the home panel's list of the next 30
  // days; false when it is not listed.
  bool select_upcoming(const Template *tpl) {
    ui_combo_set_active_id(rec->sch_range, 3);
    settle();
    GtkTreeModel *upcoming = gtk_tree_view_get_model(GTK_TREE_VIEW(rec->sch_list));
    GtkTreeIter it;
    for (gboolean ok = gtk_tree_model_get_iter_first(upcoming, &it); ok; ok = gtk_tree_model_iter_next(upcoming, &it)) {
      gpointer row = nullptr;
      gtk_tree_model_get(upcoming, &it, LST_DSPUPC_DATAS, &row, -1);
      if (row == tpl) {
        gtk_tree_selection_select_iter(gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->sch_list)), &it);
        settle();
        return true;
      }
    }
    return false;
  }

  // Rows of the home panel's scheduled list that point at no template of
  // the wallet (compared as addresses, never read).
  int stale_template_rows() const {
    std::set<const void *> live;
    for (const auto &tpl : GLOBALS->templates) live.insert(tpl.get());
    std::pair<const std::set<const void *> *, int> data{&live, 0};
    gtk_tree_model_foreach(
        gtk_tree_view_get_model(GTK_TREE_VIEW(rec->sch_list)),
        [](GtkTreeModel *m, GtkTreePath *, GtkTreeIter *it, gpointer data) -> gboolean {
          auto *walk = static_cast<std::pair<const std::set<const void *> *, int> *>(data);
          gpointer tpl = nullptr;
          gtk_tree_model_get(m, it, LST_DSPUPC_DATAS, &tpl, -1);
          if (tpl && !walk->first->count(tpl)) ++walk->second;
          return FALSE;
        },
        &data);
    return data.second;
  }

  void shot(GtkWidget *win, const char *name) {
    gtk_window_resize(GTK_WINDOW(win), 900, 600);
    // The picture is the screen's: no other window over this one.
    gtk_window_move(GTK_WINDOW(win), 0, 0);
    if (GdkWindow *gdk = gtk_widget_get_window(win)) gdk_window_raise(gdk);
    EXPECT_TRUE(mainwin_shot(win, name).written) << name;
  }
};

// ---------------------------------------------------------------- the whole program at once

TEST_F(SmokeWindowsTest, EveryWindowOpenedTogetherThenTheWalletClosedUnderThem) {
  app_today_refresh();
  expect_consistent("the household");
  // The report windows first: they stay open through everything after.
  std::vector<GtkWidget *> reports;
  ASSERT_TRUE(select_account(h.checking));
  for (int i : {MW_MI_REP_STATS, MW_MI_REP_TREND, MW_MI_REP_BALANCE, MW_MI_REP_BUDGET, MW_MI_REP_VEHICLE}) {
    GtkWidget *w = item_opens(i);
    ASSERT_NE(w, nullptr);
    reports.push_back(w);
  }
  EXPECT_NE(repstat_window_get(reports[0]), nullptr);
  EXPECT_NE(reptime_window_get(reports[1]), nullptr);
  EXPECT_NE(repbalance_window_get(reports[2]), nullptr);
  EXPECT_NE(repbudget_window_get(reports[3]), nullptr);
  EXPECT_NE(repvehicle_window_get(reports[4]), nullptr);
  shot(reports[0], "smoke-statistics");
  shot(reports[3], "smoke-budget-report");
  for (GtkWidget *w : reports) {
    poke_views(w);
    select_first_rows(w);
  }
  expect_quiet("report windows");

  // Each account's ledger and the all-accounts ledger.
  std::vector<GtkWidget *> ledgers;
  for (Account *acc : {h.checking, h.savings, h.card, h.cash, h.euro, h.closed}) {
    ASSERT_TRUE(select_account(acc)) << acc->name;
    settle();
    GtkWidget *w = item_opens(MW_MI_SHOW);
    ASSERT_NE(w, nullptr) << acc->name;
    ASSERT_NE(ledger_get(w), nullptr);
    EXPECT_EQ(ledger_get(w)->acc, acc);
    ledgers.push_back(w);
  }
  GtkWidget *all = item_opens(MW_MI_SHOW_ALL);
  ASSERT_NE(all, nullptr);
  LedgerWindow *la = ledger_get(all);
  ASSERT_NE(la, nullptr);
  EXPECT_TRUE(la->all_accounts);

  // All-accounts ledger: select all, the filter dialog, a multiple edit.
  gtk_tree_selection_select_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(la->list)));
  settle();
  script->answer(GTK_RESPONSE_ACCEPT);
  gtk_button_clicked(GTK_BUTTON(la->bt_fltedit));
  settle();
  expect_answered("filter dialog");
  // The lock keeps reconciled rows out of a multiple edit.
  EXPECT_GT(select_where(la, [](const Transaction *t) {
              return t->st != TXN_STATUS_RECONCILED && !(account_get(t->account)->flags & ACC_CLOSED);
            }),
            1);
  ASSERT_TRUE(enabled(la, "txnmedit"));
  script->answer(GTK_RESPONSE_ACCEPT);
  act(la, "txnmedit");
  expect_answered("multiple edit");
  expect_consistent("after the multiple edit");
  shot(all, "smoke-all-accounts-ledger");

  // Checking's ledger: duplicates, sign marks, and a delete of the split
  // entries (awaiting approval: entered late for their date) while the
  // reports and the all-accounts ledger hold them.
  LedgerWindow *lc = ledger_get(ledgers[0]);
  act(lc, "mrkdup");
  act(lc, "mrksign");
  expect_consistent("after the marks");
  std::vector<Transaction *> splits = txns_where(h.checking, [](Transaction *t) { return t->flags & TXN_SPLIT; });
  ASSERT_EQ(splits.size(), 4u);
  EXPECT_TRUE(splits[0]->flags & (TXN_IMPORTED | TXN_PENDING));
  select(lc, {splits[0], splits[1]});
  script->answer(GTK_RESPONSE_OK);
  act(lc, "txndel");
  expect_answered("delete");
  expect_consistent("right after the ledger delete");
  EXPECT_EQ(txns_where(h.checking, [](Transaction *t) { return t->flags & TXN_SPLIT; }).size(), 2u);
  EXPECT_GT(GLOBALS->changes_count, 0);
  for (GtkWidget *w : reports) poke_views(w);
  for (GtkWidget *w : ledgers) draw(w);
  draw(all);
  expect_consistent("after the ledger delete");
  expect_quiet("ledgers");

  // The dialogs the open ledgers leave available, with them and the reports
  // behind.
  for (int i : {MW_MI_BUDGET, MW_MI_BUDGET_TABLE, MW_MI_SCHEDULED, MW_MI_ASSIGNMENTS, MW_MI_CURRENCIES,
                MW_MI_PROPERTIES, MW_MI_FILE_STATISTICS})
    run_dialog_item(i, reports, ledgers);
  expect_consistent("after the dialogs beside the ledgers");

  // The import assistant on a statement, closed by its own cancel.
  write_file(join(work, "statement.csv"), "2024-03-01;0;;Shop;Milk;-2.50;;\n");
  script->answer(GTK_RESPONSE_ACCEPT, [this](GtkDialog *d) { filechooser_choose(d, work, "statement.csv"); });
  GtkWidget *assistant = item_opens(MW_MI_IMPORT);
  expect_answered("import file chooser");
  ASSERT_NE(assistant, nullptr);
  ASSERT_TRUE(GTK_IS_ASSISTANT(assistant));
  draw(assistant);
  g_signal_emit_by_name(assistant, "cancel");
  settle();
  expect_quiet("import assistant");

  // The managers wait for the ledgers and reports to close; each closes by
  // its own close path.
  EXPECT_FALSE(sensitive(MW_MI_PAYEES));
  for (GtkWidget *w : ledgers) act(ledger_get(w), "close");
  act(la, "close");
  ledgers.clear();
  for (GtkWidget *w : reports) gtk_window_close(GTK_WINDOW(w));
  settle();
  reports.clear();
  ASSERT_EQ(GLOBALS->open_windows, 0);
  for (int i : {MW_MI_PREFERENCES, MW_MI_ACCOUNTS, MW_MI_PAYEES, MW_MI_CATEGORIES, MW_MI_TAGS})
    run_dialog_item(i, reports, ledgers);
  expect_consistent("after the managers");

  // Reports and ledgers open again for the wallet's close, and the wallet
  // changes under them.
  for (int i : {MW_MI_REP_STATS, MW_MI_REP_TREND, MW_MI_REP_BALANCE, MW_MI_REP_BUDGET, MW_MI_REP_VEHICLE})
    reports.push_back(item_opens(i));
  for (GtkWidget *w : reports) {
    ASSERT_NE(w, nullptr);
    select_first_rows(w);
  }
  ASSERT_TRUE(select_account(h.card));
  ledgers.push_back(item_opens(MW_MI_SHOW));
  ledgers.push_back(item_opens(MW_MI_SHOW_ALL));
  for (GtkWidget *w : ledgers) ASSERT_NE(w, nullptr);
  LedgerWindow *lcard = ledger_get(ledgers[0]);
  std::vector<Transaction *> fuel = txns_where(h.card, [](Transaction *t) { return t->category == 11; });
  ASSERT_GE(fuel.size(), 2u);
  select(lcard, {fuel.back()});
  script->answer(GTK_RESPONSE_OK);
  gtk_button_clicked(GTK_BUTTON(lcard->bt_delete));
  settle();
  expect_answered("delete on the card");
  // Transactions > Add: an expense on the card; Post scheduled: the late
  // template. Both reach the open ledgers and reports.
  const size_t card_before = h.card->txn_queue.size();
  script->answer(TXN_DLG_RESPONSE_ADD, [](GtkDialog *d) {
    txn_form_type(d, "23.40", "Smoke fuel");
    gtk_entry_set_text(GTK_ENTRY(ui_cat_comboentry_get_entry(txn_form(d)->pk_cat)), "Transport:Fuel");
  });
  script->answer(GTK_RESPONSE_REJECT);
  item(MW_MI_ADD);
  expect_answered("add");
  EXPECT_EQ(h.card->txn_queue.size(), card_before + 1);
  std::vector<Transaction *> added = txns_where(h.card, [](Transaction *t) { return t->wording == "Smoke fuel"; });
  ASSERT_EQ(added.size(), 1u);
  EXPECT_TRUE(has_row(ledger_get(ledgers[0]), added[0]));
  EXPECT_TRUE(has_row(ledger_get(ledgers[1]), added[0]));
  const size_t checking_before = h.checking->txn_queue.size();
  const std::vector<Transaction *> old_rows = txns_where(h.checking, [](Transaction *) { return true; });
  script->answer(GTK_RESPONSE_OK);
  item(MW_MI_POST_SCHEDULED);
  expect_answered("post scheduled");
  EXPECT_GT(h.checking->txn_queue.size(), checking_before);
  std::vector<Transaction *> posted = txns_where(h.checking, [&old_rows](Transaction *t) {
    return std::find(old_rows.begin(), old_rows.end(), t) == old_rows.end();
  });
  ASSERT_FALSE(posted.empty());
  for (Transaction *t : posted)
    EXPECT_TRUE(has_row(ledger_get(ledgers[1]), t)) << "posted entry missing from the all-accounts ledger";
  // The home panel's Post on the rent template: the occurrence reaches the
  // open ledgers too.
  ASSERT_TRUE(select_upcoming(h.rent));
  const std::vector<Transaction *> before_post = txns_where(h.checking, [](Transaction *) { return true; });
  gtk_button_clicked(GTK_BUTTON(rec->sch_bt_post));
  settle();
  expect_answered("home panel post");
  std::vector<Transaction *> rent_posted = txns_where(h.checking, [&before_post](Transaction *t) {
    return std::find(before_post.begin(), before_post.end(), t) == before_post.end();
  });
  ASSERT_EQ(rent_posted.size(), 1u);
  EXPECT_TRUE(has_row(ledger_get(ledgers[1]), rent_posted[0])) << "posted rent missing from the all-accounts ledger";
  for (GtkWidget *w : reports) poke_views(w);
  for (GtkWidget *w : ledgers) draw(w);
  expect_consistent("before the wallet close");
  expect_quiet("before the wallet close");

  // File > Close: save the changes under a new name.
  ASSERT_GT(GLOBALS->changes_count, 0);
  script->answer(SAVE_CHANGES_SAVE);
  answer_chooser(work, "smoke");
  item(MW_MI_CLOSE);
  EXPECT_TRUE(exists(join(work, "smoke.xjv")));
  EXPECT_EQ(account_count(), 0u);
  // The ledgers and reports went with the wallet.
  EXPECT_EQ(GLOBALS->open_windows, 0);
  EXPECT_TRUE(GLOBALS->report_windows.empty());
  for (GtkWidget *w : toplevels()) {
    EXPECT_TRUE(w == window || !(ledger_get(w) || repstat_window_get(w) || reptime_window_get(w) ||
                                 repbalance_window_get(w) || repbudget_window_get(w) || repvehicle_window_get(w)))
        << gtk_window_get_title(GTK_WINDOW(w));
    if (w != window) draw(w);
  }
  expect_quiet("wallet close");

  // The saved file opens again, consistent.
  script->answer(GTK_RESPONSE_ACCEPT, [this](GtkDialog *d) { filechooser_choose(d, work, "smoke.xjv"); });
  item(MW_MI_OPEN);
  EXPECT_EQ(account_count(), 6u);
  expect_consistent("the saved file");
  expect_quiet("reopened");
}

// ---------------------------------------------------------------- deletes and merges under the main window

// The managers delete and merge while the main window shows the wallet with
// an account row selected; after every step each key names a record, and
// a record made afterwards with a freed key is not picked up by a saved
// filter or the vehicle report.
TEST_F(SmokeWindowsTest, DeletesAndMergesLeaveNoKeyNamingNothing) {
  auto saved = [](const char *name, FilterCriterion c, std::set<uint32_t> Filter::*sel, std::set<uint32_t> keys) {
    auto flt = filter_new();
    flt->name = name;
    flt->option[c] = FLT_INCLUDE;
    (*flt).*sel = std::move(keys);
    const uint32_t key = filter_saved_get_max_key() + 1;
    EXPECT_EQ(filter_saved_append(flt), 1);
    return key;
  };
  Tag *trip = put_tag(3, "trip");
  Category *car = put_category(13, "Car");
  GLOBALS->car_category = car->key;
  Account *spare = add_account("Spare", 0, 0);
  spare->type = ACC_TYPE_BANK;
  const uint32_t f_trip = saved("Trips", FLT_GRP_TAG, &Filter::tag_sel, {3});
  const uint32_t f_cat = saved("Fuel and insurance", FLT_GRP_CATEGORY, &Filter::cat_sel, {11, 9, 0});
  const uint32_t f_pay = saved("Shops", FLT_GRP_PAYEE, &Filter::pay_sel, {8, 9});
  const uint32_t f_acc = saved("Spare only", FLT_GRP_ACCOUNT, &Filter::acc_sel, {spare->key});
  const uint32_t f_holiday = 2;  // "Holidays": the holiday tag
  hub_account_populate(window);
  settle();
  expect_consistent("the household with more filters");

  // Accounts: the selected row's account goes.
  ASSERT_TRUE(select_account(spare));
  settle();
  ASSERT_EQ(rec->selected_account, spare);
  run_manager<AccManageDialog>(MW_MI_ACCOUNTS, ui_acc_manage_dialog_get_record, [&](AccManageDialog *m) {
    ui_acc_listview_select_account(m->view, spare);
    script->answer(GTK_RESPONSE_OK);
    ui_acc_manage_dialog_delete(m);
    EXPECT_EQ(account_get_by_name("Spare"), nullptr);
    EXPECT_EQ(stale_account_rows(), 0) << "the accounts panel points at the deleted account";
    expect_consistent("account deleted");
  });
  EXPECT_EQ(stale_account_rows(), 0);
  EXPECT_EQ(filter_saved_get(f_acc)->option[FLT_GRP_ACCOUNT], FLT_OFF);
  EXPECT_TRUE(filter_saved_get(f_acc)->acc_sel.empty());

  // Tags: "holiday" merges into "family"; "trip" goes and "fresh" takes its
  // key.
  run_manager<TagManageDialog>(MW_MI_TAGS, ui_tag_manage_dialog_get_record, [&](TagManageDialog *m) {
    frame_merge(m, tag_holiday, [](GtkWidget *chooser) { ui_poplist_set_key(chooser, 2); });
    EXPECT_EQ(tag_get(1), nullptr);
    expect_consistent("tag merged");
    frame_delete(m, trip);
    expect_consistent("tag deleted");
    quick_add(m, 0, "fresh");
    EXPECT_EQ(tag_get_by_name("fresh")->key, 3u) << "the freed key is taken again";
    expect_consistent("tag added");
  });
  EXPECT_EQ(filter_saved_get(f_holiday)->tag_sel, (std::set<uint32_t>{2}));
  EXPECT_EQ(filter_saved_get(f_holiday)->option[FLT_GRP_TAG], FLT_INCLUDE);
  EXPECT_TRUE(filter_saved_get(f_trip)->tag_sel.empty()) << "the trip filter follows \"fresh\"";
  EXPECT_EQ(filter_saved_get(f_trip)->option[FLT_GRP_TAG], FLT_OFF);

  // Categories: "Car" (the vehicle category) goes and "Brand new" takes its
  // key; "Fuel" goes; "Insurance" merges into "Utilities".
  run_manager<CatManageDialog>(MW_MI_CATEGORIES, ui_cat_manage_dialog_get_record, [&](CatManageDialog *m) {
    frame_delete(m, car);
    EXPECT_EQ(GLOBALS->car_category, 0u);
    expect_consistent("vehicle category deleted");
    quick_add(m, CAT_QUICK_CATEGORY, "Brand new");
    EXPECT_EQ(category_get_by_fullname("Brand new")->key, 13u) << "the freed key is taken again";
    frame_delete(m, category_get(11));
    expect_consistent("used subcategory deleted");
    frame_merge(m, category_get(9), [](GtkWidget *chooser) {
      gtk_entry_set_text(GTK_ENTRY(ui_cat_comboentry_get_entry(chooser)), "Utilities");
    });
    EXPECT_EQ(category_get(9), nullptr);
    expect_consistent("category merged");
  });
  EXPECT_EQ(GLOBALS->car_category, 0u) << "the vehicle report follows \"Brand new\"";
  EXPECT_EQ(filter_saved_get(f_cat)->cat_sel, (std::set<uint32_t>{0, 3}));

  // Payees: "Shop" merges into "Market"; "Insurer" goes.
  run_manager<PayManageDialog>(MW_MI_PAYEES, ui_pay_manage_dialog_get_record, [&](PayManageDialog *m) {
    frame_merge(m, payee_get(8), [](GtkWidget *chooser) {
      gtk_entry_set_text(GTK_ENTRY(ui_pay_comboentry_get_entry(chooser)), "Market");
    });
    expect_consistent("payee merged");
    frame_delete(m, payee_get(9));
    expect_consistent("payee deleted");
  });
  EXPECT_EQ(filter_saved_get(f_pay)->pay_sel, (std::set<uint32_t>{1}));

  // The saved file holds no key naming nothing either.
  answer_chooser(work, "refs");
  item(MW_MI_SAVEAS);
  expect_answered("save as");
  ASSERT_TRUE(exists(join(work, "refs.xjv")));
  script->answer(GTK_RESPONSE_ACCEPT, [this](GtkDialog *d) { filechooser_choose(d, work, "refs.xjv"); });
  item(MW_MI_OPEN);
  expect_answered("reopen");
  EXPECT_EQ(account_get_by_name("Spare"), nullptr);
  ASSERT_NE(filter_saved_get(f_trip), nullptr);
  EXPECT_EQ(filter_saved_get(f_trip)->option[FLT_GRP_TAG], FLT_OFF);
  EXPECT_EQ(GLOBALS->car_category, 0u);
  expect_consistent("the saved file");
  expect_quiet("reopened");
}

// The dialogs that run beside open ledgers and reports delete too: the
// scheduled manager the template the home panel has selected, the
// assignment manager a rule. After every step the windows behind repaint,
// nothing points at what went and each key names a record, in the wallet
// and in the file saved from it.
TEST_F(SmokeWindowsTest, DeletesBesideOpenLedgersAndReports) {
  std::vector<GtkWidget *> behind;
  ASSERT_TRUE(select_account(h.checking));
  for (int i : {MW_MI_REP_STATS, MW_MI_REP_TREND, MW_MI_REP_BALANCE, MW_MI_REP_BUDGET, MW_MI_REP_VEHICLE,
                MW_MI_SHOW, MW_MI_SHOW_ALL}) {
    GtkWidget *w = item_opens(i);
    ASSERT_NE(w, nullptr);
    select_first_rows(w);
    behind.push_back(w);
  }
  behind.push_back(window);
  ASSERT_TRUE(select_upcoming(h.rent));
  expect_quiet("windows open");
  auto repaint = [&behind](const char *when) {
    for (GtkWidget *w : behind) draw(w);
    expect_consistent(when);
  };

  script->answer(GTK_RESPONSE_CLOSE, [&](GtkDialog *d) {
    TplManageDialog *m = ui_tpl_manage_dialog_get(GTK_WIDGET(d));
    ASSERT_NE(m, nullptr);
    ui_tpl_manage_select(m, h.rent);
    ASSERT_EQ(ui_tpl_manage_selected(m), h.rent);
    script->answer(GTK_RESPONSE_OK);
    ui_tpl_manage_delete(m);
    EXPECT_EQ(stale_template_rows(), 0) << "the home panel points at the deleted template";
    repaint("template deleted");
  });
  item(MW_MI_SCHEDULED);
  expect_answered("scheduled manager");
  EXPECT_EQ(stale_template_rows(), 0);
  for (const auto &tpl : GLOBALS->templates) EXPECT_NE(tpl->wording, "Monthly rent");
  repaint("after the scheduled manager");
  expect_quiet("scheduled manager");

  script->answer(GTK_RESPONSE_ACCEPT, [&](GtkDialog *d) {
    AsgManageDialog *m = ui_asg_manage_dialog_get_record(GTK_WIDGET(d));
    ASSERT_NE(m, nullptr);
    Assignment *market = assign_get_by_name("Market");
    ASSERT_NE(market, nullptr);
    manage_select(m->view, market);
    script->answer(GTK_RESPONSE_OK);
    ui_asg_manage_dialog_delete(m);
    EXPECT_EQ(assign_get_by_name("Market"), nullptr);
    repaint("rule deleted");
  });
  item(MW_MI_ASSIGNMENTS);
  expect_answered("assignment manager");
  repaint("after the assignment manager");
  expect_quiet("assignment manager");

  // The saved file holds no key naming nothing either.
  answer_chooser(work, "beside");
  item(MW_MI_SAVEAS);
  expect_answered("save as");
  behind.clear();  // the ledgers and reports go with the wallet
  script->answer(GTK_RESPONSE_ACCEPT, [this](GtkDialog *d) { filechooser_choose(d, work, "beside.xjv"); });
  item(MW_MI_OPEN);
  expect_answered("reopen");
  EXPECT_EQ(assign_get_by_name("Market"), nullptr);
  for (const auto &tpl : GLOBALS->templates) EXPECT_NE(tpl->wording, "Monthly rent");
  expect_consistent("the saved file");
  expect_quiet("reopened");
}

}  // namespace
