// The home panels inside the main window: the accounts tree's groupings and
// totals against the core's balances, the future and remind lists, the
// scheduled panel with its post, skip and edit and post, and the items the
// two charts are given.
#include "mainwin_test_util.h"

#include <cmath>
#include <map>
#include <vector>

#include "core/datatable.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/scheduled.h"
#include "entry/entry-services.h"
#include "platform/open-external.h"
#include "shell/hub-account.h"
#include "shell/hub-chart.h"
#include "shell/hub-scheduled.h"
#include "shell/hub-time.h"
#include "shell/hub-total.h"
#include "shell/hub-transaction.h"
#include "shell/ledger.h"
#include "shell/list-operation.h"
#include "shell/list-report.h"
#include "shell/list-scheduled.h"
#include "widgets/gtk-chart-private.h"
#include "widgets/ui-widgets.h"

namespace {

// One top-level row as read from the accounts model. The name, accounts and total_row are copies
// taken at reading time, while group points at the panel's own record, so its sums show later
// refreshes without reading the tree again.
struct TreeGroup {
  std::string name;
  std::vector<std::string> accounts;
  bool total_row = false;
  const HubAccountGroup *group = nullptr;
};

// The grand total row is kept out of groups, so groups.size() counts real groupings only; grand
// stays null when the model has no such row.
struct Tree {
  std::vector<TreeGroup> groups;
  const HubAccountGroup *grand = nullptr;
  // The result points into groups, so it lasts only until this Tree is assigned anew or destroyed.
  // It is null for an unknown name, which the tests also use to check that a grouping exists.
  const TreeGroup *find(const std::string &name) const {
    for (const TreeGroup &g : groups)
      if (g.name == name) return &g;
    return nullptr;
  }
};

class MainWinPanelsTest : public MainWinTest {
 protected:
  Household h;
  // The base SetUp has to come first, since the household is built from GLOBALS and the panels are
  // filled through window. The household is dated relative to today, so late and future entries
  // keep their place whatever day the tests run.
  void SetUp() override {
    MainWinTest::SetUp();
    h = household_build(GLOBALS->today);
    hub_account_populate(window);
    mainwin_update(window, MAINWIN_UPD_REFRESH | MAINWIN_UPD_SENSITIVE);
  }

  // Walks the two levels of the model: groupings on top, their accounts and an optional total row
  // below. The row kind is read along with the data pointer because it decides which type that
  // pointer may be cast to.
  Tree tree() const {
    Tree t;
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(rec->acc_view));
    GtkTreeIter top, child;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &top); ok; ok = gtk_tree_model_iter_next(model, &top)) {
      int kind = -1;
      gpointer data = nullptr;
      gtk_tree_model_get(model, &top, LST_DSPACC_KIND, &kind, LST_DSPACC_DATAS, &data, -1);
      // The grand total sits at the top level beside the groupings. Leaving the loop body here
      // keeps it from being recorded as a grouping.
      if (kind == HUB_ACC_ROW_GRANDTOTAL) {
        t.grand = static_cast<HubAccountGroup *>(data);
        continue;
      }
      TreeGroup g;
      g.group = static_cast<HubAccountGroup *>(data);
      g.name = g.group->name;
      for (gboolean c = gtk_tree_model_iter_children(model, &child, &top); c;
           c = gtk_tree_model_iter_next(model, &child)) {
        // A total row's data is not an Account, so the pointer is cast only once the kind says it
        // is one.
        gtk_tree_model_get(model, &child, LST_DSPACC_KIND, &kind, LST_DSPACC_DATAS, &data, -1);
        if (kind == HUB_ACC_ROW_ACCOUNT) g.accounts.push_back(static_cast<Account *>(data)->name);
        if (kind == HUB_ACC_ROW_TOTAL) g.total_row = true;
      }
      t.groups.push_back(g);
    }
    return t;
  }

  // The today balances of the accounts in the base currency, without the
  // accounts whose balances are kept out of the sums.
  static double base_today(std::initializer_list<const Account *> accounts) {
    // Each balance is converted before it is added, as the accounts may be in different
    // currencies; adding first would mix units.
    double sum = 0;
    for (const Account *a : accounts)
      if (!(a->flags & ACC_OUTFLOWSUM)) sum += jv_amount_to_base(a->bal_today, a->curr);
    return sum;
  }

  // Activation takes over a floating parameter, so callers can pass a fresh g_variant_new_string()
  // without releasing it. settle() comes before the return so that callers can check the outcome
  // straight away.
  void activate(GSimpleActionGroup *group, const char *name, GVariant *parameter) {
    g_action_group_activate_action(G_ACTION_GROUP(group), name, parameter);
    settle();
  }

  int rows(GtkWidget *view) const {
    // A null parent counts the top-level rows only; nested rows are not included.
    return gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(view)), nullptr);
  }

  // Selects the scheduled rows of these templates.
  void select_templates(const std::vector<const Template *> &tpls) {
    GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(rec->sch_list));
    // Dropping the earlier selection makes each call independent of the last; an empty list of
    // templates therefore means nothing selected.
    gtk_tree_selection_unselect_all(sel);
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(rec->sch_list));
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
      gpointer data = nullptr;
      gtk_tree_model_get(model, &iter, LST_DSPUPC_DATAS, &data, -1);
      for (const Template *t : tpls)
        if (t == data) gtk_tree_selection_select_iter(sel, &iter);
    }
    // Fails when a template is not listed under the current range, which would otherwise leave the
    // test acting on fewer rows than it names. A failed assertion here leaves this helper only,
    // and the calling test goes on.
    ASSERT_EQ(gtk_tree_selection_count_selected_rows(sel), static_cast<int>(tpls.size()));
  }

  // Formats at the moment of the call, so a currency symbol changed by a test shows up in the
  // texts built afterwards.
  static std::string amount_text(double amount) {
    char buf[JV_AMOUNT_BUFSIZE];
    jv_amount_format(buf, sizeof buf, amount, GLOBALS->curr, false);
    return buf;
  }

  // The top-level entries of the total chart's item list: name and amount.
  std::vector<std::pair<std::string, double>> total_items() const {
    // Spending keeps its minus sign in the amounts. The name handed out by the model is a copy,
    // freed on each turn of the loop, and a null one becomes an empty string because std::string
    // cannot be built from null.
    std::vector<std::pair<std::string, double>> out;
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(rec->tot_list));
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
      g_autofree gchar *name = nullptr;
      double amount = 0;
      gtk_tree_model_get(model, &iter, LST_REPDIST_NAME, &name, LST_REPDIST_EXPENSE, &amount, -1);
      out.emplace_back(name ? name : "", amount);
    }
    return out;
  }
};

}  // namespace

// ---------------------------------------------------------------- accounts

TEST_F(MainWinPanelsTest, AccountsByTypeWithTotalsInTheBaseCurrency) {
  Tree t = tree();
  ASSERT_EQ(t.groups.size(), 5u);
  const TreeGroup *bank = t.find("Bank");
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(bank->accounts, std::vector<std::string>{"Holiday account"});
  // A single account in another currency gets its converted total row; one
  // in the base currency does not.
  EXPECT_TRUE(bank->total_row);
  // The group's figure is in the base currency although its only account is not, hence the
  // conversion on the expected side.
  EXPECT_DOUBLE_EQ(bank->group->today, jv_amount_to_base(h.euro->bal_today, h.euro->curr));
  ASSERT_NE(t.find("Cash"), nullptr);
  EXPECT_FALSE(t.find("Cash")->total_row);
  // The closed account, out of the summary, is not listed.
  for (const TreeGroup &g : t.groups)
    for (const std::string &a : g.accounts) EXPECT_NE(a, "Old account");

  ASSERT_NE(t.grand, nullptr);
  // Compared with a small tolerance, because adding the same doubles in another order can change
  // the last digits.
  EXPECT_NEAR(t.grand->today, base_today({h.checking, h.savings, h.card, h.cash, h.euro}), 1e-9);
  EXPECT_NEAR(t.grand->reconciled,
              h.checking->bal_recon + h.savings->bal_recon + h.card->bal_recon + h.cash->bal_recon +
                  jv_amount_to_base(h.euro->bal_recon, h.euro->curr),
              1e-9);

  // An account kept out of the sums is listed but adds nothing.
  h.card->flags |= ACC_OUTFLOWSUM;
  // The tree is deliberately not read again: t.grand and the group pointers still refer to the
  // panel's records, so the refresh has to change the figures in place for the next checks to
  // pass.
  hub_account_refresh(window);
  EXPECT_NEAR(t.grand->today, base_today({h.checking, h.savings, h.cash, h.euro}), 1e-9);
  EXPECT_EQ(t.find("Credit card")->group->today, 0);
  EXPECT_EQ(t.find("Credit card")->accounts.size(), 1u);
}

TEST_F(MainWinPanelsTest, GroupByInstitutionAndByGroupAndShowAll) {
  // The action's state is a string while the preference keeps a number: "bank" is stored as 1 and
  // "group" as 2.
  activate(rec->acc_actions, "groupby", g_variant_new_string("bank"));
  EXPECT_EQ(PREFS->AccShowBy, 1);
  Tree t = tree();
  ASSERT_NE(t.find("First Bank"), nullptr);
  EXPECT_EQ(t.find("First Bank")->accounts, (std::vector<std::string>{"Checking", "Savings"}));
  EXPECT_TRUE(t.find("First Bank")->total_row);
  EXPECT_NEAR(t.find("First Bank")->group->today, base_today({h.checking, h.savings}), 1e-9);
  // Accounts with an empty institution are gathered under a placeholder heading instead of being
  // dropped.
  ASSERT_NE(t.find("(no institution)"), nullptr);
  EXPECT_EQ(t.find("(no institution)")->accounts, std::vector<std::string>{"Wallet cash"});

  activate(rec->acc_actions, "groupby", g_variant_new_string("group"));
  EXPECT_EQ(PREFS->AccShowBy, 2);
  t = tree();
  // Three accounts in Daily and two in Reserve make up the five listed ones. The closed account
  // has no group, but as it is hidden at this point it adds no third grouping.
  ASSERT_EQ(t.groups.size(), 2u);
  EXPECT_EQ(t.find("Daily")->accounts.size(), 3u);
  EXPECT_EQ(t.find("Reserve")->accounts.size(), 2u);
  EXPECT_NEAR(t.find("Reserve")->group->today, base_today({h.savings, h.euro}), 1e-9);

  // Show-all brings the closed account back, and with it the "(no group)" heading that had nothing
  // to hold before.
  activate(rec->acc_actions, "showall", nullptr);
  EXPECT_EQ(rec->acc_showall, 1);
  t = tree();
  ASSERT_NE(t.find("(no group)"), nullptr);
  EXPECT_EQ(t.find("(no group)")->accounts, std::vector<std::string>{"Old account"});

  // A reset clears show-all and syncs the actions with the preference.
  mainwin_clear_all(window, true);
  EXPECT_EQ(rec->acc_showall, 0);
  // Grouping is a preference and outlives the reset, unlike show-all, so the action must still
  // report "group". The string belongs to the variant, which has to stay alive until it has been
  // compared.
  g_autoptr(GVariant) state = g_action_group_get_action_state(G_ACTION_GROUP(rec->acc_actions), "groupby");
  EXPECT_STREQ(g_variant_get_string(state, nullptr), "group");
}

// A rebuild would show in two ways: the grand total record would be a different one, and the
// collapsed row would be expanded or lost. Both are checked after a transaction has changed the
// figures.
TEST_F(MainWinPanelsTest, RefreshUpdatesTotalsWithoutRebuildingTheTree) {
  GtkTreeView *view = GTK_TREE_VIEW(rec->acc_view);
  g_autoptr(GtkTreePath) first = gtk_tree_path_new_first();
  // The collapsed state lives in the view alone, so it serves as a mark that a rebuilt tree would
  // not keep.
  gtk_tree_view_collapse_row(view, first);
  const Tree before = tree();
  // Copied by value, since before.grand is live and will already hold the new sum when it is
  // compared.
  const double today = before.grand->today;
  // The account is in the base currency, so the grand total must fall by exactly the 100 spent,
  // with no conversion.
  Transaction t = make_txn(h.checking->key, GLOBALS->today, -100, "shoes");
  ASSERT_NE(txn_add(nullptr, false, &t), nullptr);
  mainwin_update(window, MAINWIN_UPD_REFRESH);
  EXPECT_NEAR(before.grand->today, today - 100, 1e-9);
  EXPECT_EQ(tree().grand, before.grand);
  EXPECT_FALSE(gtk_tree_view_row_expanded(view, first));
}

// ---------------------------------------------------------------- future and remind

TEST_F(MainWinPanelsTest, FutureAndRemindListsAndTheirEdit) {
  const uint32_t today = GLOBALS->today;
  // A reminder of a closed account and a transaction of today.
  Transaction closed = make_txn(h.closed->key, today + 3, -1, "closed");
  // The account is open only while the transaction goes in and is closed again below, which leaves
  // a reminder inside a closed account. The cast brings the int that ~ produces back to 16 bits.
  h.closed->flags &= static_cast<uint16_t>(~ACC_CLOSED);
  Transaction *hidden = txn_add(nullptr, false, &closed);
  ASSERT_NE(hidden, nullptr);
  // The flag goes on the stored transaction that txn_add returned, not on the local one it was
  // made from.
  hidden->flags |= TXN_REMIND;
  h.closed->flags |= ACC_CLOSED;
  // This is the boundary case: the future list takes dates strictly after today, so an entry of
  // today must stay out.
  Transaction now = make_txn(h.cash->key, today, -2, "today");
  ASSERT_NE(txn_add(nullptr, false, &now), nullptr);
  // Both in the future and reminded.
  Transaction both = make_txn(h.card->key, today + 1, -3, "tomorrow");
  Transaction *twice = txn_add(nullptr, false, &both);
  twice->flags |= TXN_REMIND;
  hub_txn_lists_populate(rec);

  // The expected row counts are worked out from the accounts by the lists' own rules: closed
  // accounts skipped, date strictly later than today, reminder flag set. A transaction that meets
  // both conditions counts once in each.
  size_t future = 0, remind = 0;
  for (auto &[key, acc] : GLOBALS->account_table) {
    if (acc->flags & ACC_CLOSED) continue;
    for (auto &txn : acc->txn_queue) {
      future += txn->date > today;
      remind += (txn->flags & TXN_REMIND) != 0;
    }
  }
  ASSERT_EQ(rows(hub_txn_list_get(rec, HUB_TXN_FUTURE)), static_cast<int>(future));
  ASSERT_EQ(rows(hub_txn_list_get(rec, HUB_TXN_REMIND)), static_cast<int>(remind));
  // One is the card transaction flagged above, the other comes with the household; the closed
  // account's reminder would have made it three.
  EXPECT_EQ(remind, 2u);
  // Matches by address, so a similar transaction with the same date and amount does not pass for
  // the one looked for.
  auto listed = [](GtkWidget *view, const Transaction *txn) {
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter))
      if (list_txn_model_get_txn(model, &iter) == txn) return true;
    return false;
  };
  EXPECT_TRUE(listed(hub_txn_list_get(rec, HUB_TXN_FUTURE), twice));
  EXPECT_TRUE(listed(hub_txn_list_get(rec, HUB_TXN_REMIND), twice));
  EXPECT_FALSE(listed(hub_txn_list_get(rec, HUB_TXN_REMIND), hidden));
  EXPECT_FALSE(listed(hub_txn_list_get(rec, HUB_TXN_FUTURE), hidden));

  // Accepting an edit counts one change; cancelling none.
  GtkTreeView *view = GTK_TREE_VIEW(hub_txn_list_get(rec, HUB_TXN_REMIND));
  g_autoptr(GtkTreePath) path = gtk_tree_path_new_first();
  gtk_tree_selection_select_path(gtk_tree_view_get_selection(view), path);
  // The answer has to be queued before the row is activated, because the dialog runs during the
  // activation and takes its reply from the script.
  script->answer(GTK_RESPONSE_REJECT);
  gtk_tree_view_row_activated(view, path, gtk_tree_view_get_column(view, 1));
  // The transactions added directly above count no change either, so the counter starts from zero
  // here and measures only the edits.
  EXPECT_EQ(GLOBALS->changes_count, 0);
  script->answer(GTK_RESPONSE_ACCEPT);
  gtk_tree_view_row_activated(view, path, gtk_tree_view_get_column(view, 1));
  EXPECT_EQ(GLOBALS->changes_count, 1);
  EXPECT_EQ(script->seen().back().title, "Edit transaction");
  EXPECT_EQ(title()[0], '*');
}

// ---------------------------------------------------------------- scheduled

TEST_F(MainWinPanelsTest, ScheduledRowsRangesTotalsAndTheSelectionSum) {
  ASSERT_EQ(rows(rec->sch_list), 4);
  // The saving plan is a transfer of 200 and enters both sides: -780 - 32 - 200 = -1012 as expense
  // and 200 + 2450 = 2650 as income.
  EXPECT_EQ(gtk_label_get_text(GTK_LABEL(rec->sch_total_exp)), amount_text(-780 - 32 - 200));
  EXPECT_EQ(gtk_label_get_text(GTK_LABEL(rec->sch_total_inc)), amount_text(200 + 2450));
  EXPECT_FALSE(gtk_widget_get_sensitive(rec->sch_bt_post));

  // Up to the maximum post date (today here): only the late template.
  ui_combo_set_active_id(rec->sch_range, 7);
  EXPECT_EQ(PREFS->UpcRange, 7);
  ASSERT_EQ(rows(rec->sch_list), 1);
  GtkTreeIter iter;
  GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(rec->sch_list));
  ASSERT_TRUE(gtk_tree_model_get_iter_first(model, &iter));
  int late = 0;
  gpointer tpl = nullptr;
  gtk_tree_model_get(model, &iter, LST_DSPUPC_DATAS, &tpl, LST_DSPUPC_NB_LATE, &late, -1);
  EXPECT_EQ(tpl, h.late);
  EXPECT_EQ(late, 3);
  g_autofree gchar *tips = gtk_widget_get_tooltip_text(rec->sch_tips);
  // rfind with position 0 tests for a prefix. The date that follows depends on the day of the run
  // and is left out of the comparison.
  EXPECT_EQ(std::string(tips).rfind("Post when program start: Off\nmaximum post date: ", 0), 0u) << tips;

  // Within the next 30 days the four again; one selected row shows no sum,
  // two show it, the base currency's symbol as plain text.
  ui_combo_set_active_id(rec->sch_range, 3);
  ASSERT_EQ(rows(rec->sch_list), 4);
  select_templates({h.rent});
  EXPECT_TRUE(gtk_widget_get_sensitive(rec->sch_bt_post));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(rec->sch_sum)), "");
  // The symbol is changed before the second selection, since the sum's text is composed when the
  // selection changes. With characters special to markup, a label that parsed its text would not
  // show them unchanged.
  Currency *base = currency_get(GLOBALS->curr);
  base->symb = "<&>";
  select_templates({h.rent, h.saving_plan});
  // Rent is -780 and the transfer counts as -200 and +200, so the expenses are -980, the income
  // 200 and the sum -780 again.
  const std::string expected = "sum: " + amount_text(-780) + " (" + amount_text(-980) + " + " + amount_text(200) + ")";
  EXPECT_EQ(gtk_label_get_text(GTK_LABEL(rec->sch_sum)), expected);
  // Makes sure the symbol really is in the expected text; without it the comparison above would
  // prove nothing about markup.
  EXPECT_NE(expected.find("<&>"), std::string::npos);
}

// Skip, Post and Edit & Post need a selected row, the sum two; a refill
// leaves nothing selected.
TEST_F(MainWinPanelsTest, ScheduledCommandsFollowTheSelection) {
  ui_combo_set_active_id(rec->sch_range, 3);
  struct Case {
    const char *selection;
    std::vector<const Template *> rows;
    bool refill;
    bool commands, sum;
  };
  const Case cases[] = {
      {"none", {}, false, false, false},
      {"one row", {h.rent}, false, true, false},
      {"two rows", {h.rent, h.saving_plan}, false, true, true},
      {"two rows, then a refill", {h.rent, h.saving_plan}, true, false, false},
  };
  // The cases run on one window, but each begins with a fresh selection, so the buttons' state
  // from one does not carry into the next.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.selection);
    select_templates(c.rows);
    if (c.refill) hub_scheduled_refresh(rec->window);
    for (GtkWidget *b : {rec->sch_bt_skip, rec->sch_bt_post, rec->sch_bt_editpost})
      EXPECT_EQ(gtk_widget_get_sensitive(b) != FALSE, c.commands);
    // Only the presence of a text matters here; its wording is covered by the test of the totals.
    EXPECT_EQ(*gtk_label_get_text(GTK_LABEL(rec->sch_sum)) != '\0', c.sum);
  }
}

TEST_F(MainWinPanelsTest, PostAndSkipAdvanceTheTemplate) {
  // Saved beforehand because posting moves the template on, and the posted transaction must carry
  // the old date.
  const uint32_t next = h.late->nextdate;
  const size_t queued = h.checking->txn_queue.size();
  select_templates({h.late});
  hub_scheduled_action_post(rec->sch_bt_post, rec);
  ASSERT_EQ(h.checking->txn_queue.size(), queued + 1);
  bool found = false;
  // The weekend shift applies to the posted transaction alone. The template then advances one
  // month from the unshifted date, so shifts do not add up from one occurrence to the next.
  for (auto &txn : h.checking->txn_queue)
    found = found || (txn->date == scheduled_date_weekend_shift(next, h.late->weekend) && txn->wording == "Phone plan");
  EXPECT_TRUE(found);
  // The template is three occurrences late, yet one post handles a single one: the next date moves
  // by one month, not to the first date after today.
  EXPECT_EQ(h.late->nextdate, jv_date_add_months(next, 1));
  EXPECT_EQ(GLOBALS->changes_count, 1);
  EXPECT_EQ(title()[0], '*');

  const uint32_t rent = h.rent->nextdate;
  select_templates({h.rent});
  hub_scheduled_action_skip(rec->sch_bt_skip, rec);
  EXPECT_EQ(h.rent->nextdate, jv_date_add_months(rent, 1));
  // Skipping moves the date without adding a transaction, but as it alters the template it still
  // counts as a change.
  EXPECT_EQ(h.checking->txn_queue.size(), queued + 1);
  EXPECT_EQ(GLOBALS->changes_count, 2);
}

TEST_F(MainWinPanelsTest, RefusedPostLeavesTheOccurrenceDueAndSaysWhy) {
  // Savings receives the transfer while checking pays it, so the refusal has to come from the far
  // side of the transfer.
  h.savings->flags |= ACC_CLOSED;
  const uint32_t next = h.saving_plan->nextdate;
  const size_t queued = h.checking->txn_queue.size();
  select_templates({h.saving_plan});
  // The refusal is reported in a dialog, which needs its own answer.
  script->answer(GTK_RESPONSE_OK);
  hub_scheduled_action_post(rec->sch_bt_post, rec);
  ASSERT_EQ(script->seen().size(), 1u);
  EXPECT_EQ(script->seen()[0].primary, "The scheduled transaction “Saving plan” was not posted.");
  EXPECT_EQ(script->seen()[0].secondary, "The target account “Savings” is closed.");
  EXPECT_EQ(h.saving_plan->nextdate, next);
  // Nothing may be left in the paying account either; a transfer is posted whole or not at all.
  EXPECT_EQ(h.checking->txn_queue.size(), queued);
  EXPECT_EQ(GLOBALS->changes_count, 0);

  // The same through Edit & Post.
  select_templates({h.saving_plan});
  // Two answers in the order the dialogs appear: 1 is the Post button of the form, and OK closes
  // the refusal that follows.
  script->answer(1);
  script->answer(GTK_RESPONSE_OK);
  hub_scheduled_action_editpost(rec->sch_bt_editpost, rec);
  // Index 0 is still the message from the first attempt, so the form is the second dialog seen.
  EXPECT_EQ(script->seen()[1].title, "Post scheduled");
  EXPECT_EQ(h.saving_plan->nextdate, next);
  EXPECT_EQ(GLOBALS->changes_count, 0);
}

TEST_F(MainWinPanelsTest, EditAndPostPostsOnlyWhenAsked) {
  const uint32_t next = h.rent->nextdate;
  const size_t queued = h.checking->txn_queue.size();
  select_templates({h.rent});
  // Closing the form without posting must leave the date and the change counter alone.
  script->answer(GTK_RESPONSE_REJECT);
  hub_scheduled_action_editpost(rec->sch_bt_editpost, rec);
  EXPECT_EQ(h.rent->nextdate, next);
  EXPECT_EQ(GLOBALS->changes_count, 0);

  select_templates({h.rent});
  // The callback works on the open form before response 1 is given, so what it types is what gets
  // posted. The form starts from the template's -780; typing a plain "800" still yields -800, as
  // checked in the posted transaction below.
  script->answer(1, [](GtkDialog *d) {
    EXPECT_EQ(dialog_button_label(d, 1), "P_ost");
    EXPECT_DOUBLE_EQ(txn_form_amount(d), -780);
    txn_form_type(d, "800", "rent and heating");
  });
  hub_scheduled_action_editpost(rec->sch_bt_editpost, rec);
  EXPECT_EQ(h.rent->nextdate, jv_date_add_months(next, 1));
  ASSERT_EQ(h.checking->txn_queue.size(), queued + 1);
  EXPECT_EQ(GLOBALS->changes_count, 1);
  bool posted = false;
  for (auto &txn : h.checking->txn_queue)
    posted = posted || (txn->wording == "rent and heating" && txn->amount == -800 &&
                        txn->date == scheduled_date_weekend_shift(next, h.rent->weekend));
  EXPECT_TRUE(posted);

  // A template without amount cannot be posted directly: Post opens the dialog.
  h.rent->amount = 0;
  select_templates({h.rent});
  script->answer(GTK_RESPONSE_REJECT);
  hub_scheduled_action_post(rec->sch_bt_post, rec);
  EXPECT_EQ(script->seen().back().title, "Post scheduled");
  EXPECT_EQ(GLOBALS->changes_count, 1);
}

TEST_F(MainWinPanelsTest, PostAllReportsWhatWasAdded) {
  script->answer(GTK_RESPONSE_OK);
  // All three come from the late template: a post-all works through every occurrence due up to the
  // maximum post date, where a single post takes one.
  EXPECT_EQ(hub_scheduled_post_all(window, 1), 3);
  EXPECT_EQ(script->seen().back().primary, "Check scheduled transactions result");
  EXPECT_EQ(script->seen().back().secondary, "transaction added: 3");
  script->answer(GTK_RESPONSE_OK);
  // The first run moved the template past that date, so a second one finds nothing due and reports
  // so.
  EXPECT_EQ(hub_scheduled_post_all(window, 1), 0);
  EXPECT_EQ(script->seen().back().secondary, "No transaction to add");
  // Without the report nothing is shown.
  EXPECT_EQ(hub_scheduled_post_all(window, 0), 0);
  EXPECT_EQ(script->seen().size(), 2u);
}

// ---------------------------------------------------------------- charts

TEST_F(MainWinPanelsTest, TotalChartListsTheTopSpendingAndGathersTheRest) {
  // Empties the wallet so that the chart's figures come from this test's data alone; the
  // household's pointers in h are not used after this.
  mainwin_clear_all(window, true);
  Account *acc = add_account("Only");
  // Category k gets -10 * k, so the spending runs from -10 to -150 and every category has a
  // distinct rank.
  for (uint32_t k = 1; k <= 15; ++k) {
    put_category(k, ("Cat " + std::to_string(k)).c_str());
    Transaction t = make_txn(acc->key, GLOBALS->today, -10.0 * k, "spent");
    t.category = k;
    ASSERT_NE(txn_add(nullptr, false, &t), nullptr);
  }
  // An income category, there to show that its 500 stays out of the spending view, both as an item
  // and in the total.
  put_category(16, "Salary")->flags |= CAT_INCOME;
  Transaction pay = make_txn(acc->key, GLOBALS->today, 500, "salary");
  pay.category = 16;
  ASSERT_NE(txn_add(nullptr, false, &pay), nullptr);
  PREFS->MaxSpendItems = 10;
  hub_total_refresh(window);

  auto items = total_items();
  // Ten categories, as many as the preference allows, and one further item for the remainder.
  ASSERT_EQ(items.size(), 11u);
  EXPECT_EQ(items[0], (std::pair<std::string, double>{"Cat 15", -150}));
  EXPECT_EQ(items[9], (std::pair<std::string, double>{"Cat 6", -60}));
  // Categories 1 to 5 are gathered here: 10 + 20 + 30 + 40 + 50 = 150. That this equals the top
  // item is a coincidence of the amounts. The total covers all fifteen, 10 * 120 = 1200.
  EXPECT_EQ(items[10], (std::pair<std::string, double>{"Other", -150}));
  EXPECT_DOUBLE_EQ(rec->tot_total, -1200);

  // Balances: every account, the lowest first, summed as the subtitle.
  activate(rec->tot_actions, "view", g_variant_new_string("accbal"));
  EXPECT_EQ(PREFS->HubTotView, 4);
  items = total_items();
  ASSERT_EQ(items.size(), 1u);
  // Balances take in the salary that the spending view left out: 500 - 1200 = -700.
  EXPECT_DOUBLE_EQ(items[0].second, 500 - 1200);
  EXPECT_DOUBLE_EQ(rec->tot_total, -700);
}

TEST_F(MainWinPanelsTest, ChartViewsFallBackToViewsTheMenusOffer) {
  // Both numbers lie outside the valid codes, 1 to 5 for the total chart and 1 to 6 for the time
  // chart, as a preference file might hold them.
  PREFS->HubTotView = 9;
  PREFS->HubTimView = 0;
  hub_total_setup(rec);
  hub_time_setup(rec);
  EXPECT_EQ(hub_chart_view_get(rec->tot_actions), "topcat");
  EXPECT_EQ(hub_chart_view_get(rec->tim_actions), "expmon");
  // Code to state name and back must give the same number, or a saved view would come back as
  // another one.
  for (int code = 1; code <= 5; ++code) EXPECT_EQ(hub_total_view_code(hub_total_view_state(code)), code);
  for (int code = 1; code <= 6; ++code) EXPECT_EQ(hub_time_view_code(hub_time_view_state(code)), code);
  // An unknown name gives 0, which is not the code of a view and so can be told apart from a real
  // one.
  EXPECT_EQ(hub_total_view_code("cat"), 0);
}

TEST_F(MainWinPanelsTest, TimeChartRowsByView) {
  const struct {
    const char *view;
    int rows;        // rows listed
    bool total_row;  // a "Total" row after them
  } views[] = {{"expmon", 1, false}, {"incmon", 1, false}, {"expinc", 2, true}, {"allbal", 1, false},
               {"accbal", 5, true}};
  for (const auto &v : views) {
    activate(rec->tim_actions, "view", g_variant_new_string(v.view));
    EXPECT_EQ(rec->tim_rows, v.rows) << v.view;
    // The total row appears in the list but not in tim_rows: "accbal" has 5 rows and lists 6.
    EXPECT_EQ(rows(rec->tim_list), v.rows + (v.total_row ? 1 : 0)) << v.view;
    EXPECT_EQ(rec->tim_cols, 12) << v.view;
    // The chart's axis titles are the months of its table; the list that
    // holds its rows has no columns to build.
    EXPECT_EQ(gtk_tree_view_get_n_columns(GTK_TREE_VIEW(rec->tim_list)), 0u) << v.view;
    const GtkChartPrivate *chart = GTK_CHART(rec->tim_chart)->priv;
    // Must stop the test on failure, since the loop below indexes twelve columns.
    ASSERT_EQ(chart->cols.size(), 12u) << v.view;
    for (size_t c = 0; c < 12; ++c) EXPECT_EQ(chart->cols[c].title, rec->tim_table->cols[c].label) << v.view;
  }
  // The raw switch is kept in the preferences.
  activate(rec->tim_actions, "raw", nullptr);
  EXPECT_EQ(PREFS->HubTimRaw, 1);
  // Switching to raw leaves the view as the loop's last step set it: "accbal", which is 2 for this
  // chart although the total chart stores the same name as 4.
  EXPECT_EQ(PREFS->HubTimView, 2);
}

// ---------------------------------------------------------------- panel commands

// The home panel's button and the ledger's "Browse Website" alike.
TEST_F(MainWinPanelsTest, WebsitesAreOpenedOnlyForWebAddresses) {
  GtkWidget *ledger_window = ledger_window_show(static_cast<int>(h.checking->key));
  ASSERT_NE(ledger_window, nullptr);
  LedgerWindow *ledger = ledger_get(ledger_window);
  GActionGroup *ledger_actions = G_ACTION_GROUP(ledger->actions);
  std::vector<std::string> opened;
  // Records the addresses instead of starting a browser, and returns true to report success. The
  // function holds a reference to opened, so it has to be removed before that vector goes out of
  // scope.
  jv_open_external_launcher_set([&](const std::string &uri) {
    opened.push_back(uri);
    return true;
  });
  // The scheme decides, in either letter case; a plain path without one is turned down like the
  // other schemes.
  const struct {
    const char *website;
    bool opens;
  } cases[] = {{"https://bank.example.org/", true}, {"HTTP://bank.example.org/x", true},
               {"file:///etc/passwd", false},       {"/home/user/statement.pdf", false},
               {"javascript:alert(1)", false},      {"mailto:bank@example.org", false}};
  for (const auto &c : cases) {
    opened.clear();
    h.checking->website = c.website;
    // The website is written straight into the account, so the selection moves away and back to
    // make the panel work out the button's state anew.
    ASSERT_TRUE(select_account(h.savings));
    ASSERT_TRUE(select_account(h.checking));
    EXPECT_EQ(gtk_widget_get_sensitive(rec->acc_bt_browse), c.opens) << c.website;
    // This emits the signal even on an insensitive button, so the handler itself has to turn the
    // address down.
    gtk_button_clicked(GTK_BUTTON(rec->acc_bt_browse));
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.website;

    // The ledger window has not heard of the changed website either and is told to bring its
    // actions up to date.
    ledger_update(ledger_window, LEDGER_UPD_SENSITIVE);
    EXPECT_EQ(g_action_group_get_action_enabled(ledger_actions, "browse"), c.opens) << c.website;
    // Run by name whatever its state, as a menu bar without it could.
    ledger_action_browse(nullptr, nullptr, ledger);
    // The count includes the button's launch above, hence two for a web address.
    EXPECT_EQ(opened.size(), c.opens ? 2u : 0u) << c.website;
  }
  jv_open_external_launcher_set(nullptr);
  gtk_widget_destroy(ledger_window);
}

TEST_F(MainWinPanelsTest, ClipboardCopiesOfTheAccountsAndTheScheduledList) {
  GtkClipboard *clipboard = gtk_clipboard_get_default(gdk_display_get_default());
  // The expected texts come from the same export functions, taken before the clipboard is touched.
  g_autoptr(GString) accounts = list_acc_to_text(rec->acc_view, 1);
  g_autoptr(GString) upcoming = list_sched_upcoming_to_text(rec->sch_list, 1);
  const struct {
    GSimpleActionGroup *actions;
    GString *text;
    const char *holds;
  } copies[] = {{rec->acc_actions, accounts, "Holiday account"}, {rec->sch_actions, upcoming, "Monthly rent"}};
  for (const auto &c : copies) {
    // Cleared first, so that text left by the previous copy cannot pass for this one.
    gtk_clipboard_set_text(clipboard, "", 0);
    activate(c.actions, "clipboard", nullptr);
    g_autofree gchar *copied = gtk_clipboard_wait_for_text(clipboard);
    ASSERT_NE(copied, nullptr) << c.holds;
    EXPECT_EQ(std::string(copied), c.text->str);
    // Looks for a known row as well, because two empty texts would also be equal.
    EXPECT_NE(std::string(copied).find(c.holds), std::string::npos);
  }
}

TEST_F(MainWinPanelsTest, ActivatingAScheduledRowOpensTheManagerOnIt) {
  select_templates({h.rent});
  GtkTreeView *view = GTK_TREE_VIEW(rec->sch_list);
  GList *rows_selected = gtk_tree_selection_get_selected_rows(gtk_tree_view_get_selection(view), nullptr);
  ASSERT_NE(rows_selected, nullptr);
  // The path is copied because the list owns its paths and is freed on the next line, before the
  // row is activated.
  g_autoptr(GtkTreePath) path = gtk_tree_path_copy(static_cast<GtkTreePath *>(rows_selected->data));
  g_list_free_full(rows_selected, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
  script->answer(GTK_RESPONSE_OK);
  gtk_tree_view_row_activated(view, path, gtk_tree_view_get_column(view, 2));
  ASSERT_EQ(script->seen().size(), 1u);
  EXPECT_EQ(script->seen()[0].title, "Manage scheduled/template transactions");
  // The list is filled again afterwards.
  EXPECT_EQ(rows(rec->sch_list), 4);
}

// The preference stores a column's visibility in the sign of its id, negative for hidden. Matching
// on the absolute value finds the memo column whichever state it is in.
TEST_F(MainWinPanelsTest, ColumnsBitLaysOutTheFutureAndRemindLists) {
  // Memo hidden; the lists show every account's transactions.
  for (int &id : PREFS->ColumnsOpe)
    if (std::abs(id) == LIST_TXN_COL_MEMO) id = -LIST_TXN_COL_MEMO;
  // The future list is built before the update, the remind list after it.
  GtkWidget *future = hub_txn_list_get(rec, HUB_TXN_FUTURE);
  ASSERT_EQ(rec->remind_list, nullptr);
  mainwin_update(window, MAINWIN_UPD_COLUMNS);
  for (GtkWidget *view : {future, hub_txn_list_get(rec, HUB_TXN_REMIND)}) {
    EXPECT_FALSE(list_txn_column_id_is_visible(view, LIST_TXN_COL_MEMO));
    // Rows from several accounts need the account column to tell them apart, and a running balance
    // would have no meaning across them.
    EXPECT_TRUE(list_txn_column_id_is_visible(view, LIST_TXN_COL_ACCOUNT));
    EXPECT_FALSE(list_txn_column_id_is_visible(view, LIST_TXN_COL_BALANCE));
    EXPECT_EQ(list_txn_view_get_data(view)->showall, 1);
  }
}

TEST_F(MainWinPanelsTest, FutureAndRemindListsAreBuiltWhenTheirPageIsFirstShown) {
  const uint32_t today = GLOBALS->today;
  // Lies in the future and is flagged below as a reminder, so each list has at least one row to
  // show.
  Transaction later = make_txn(h.cash->key, today + 2, -4, "later");
  Transaction *future_txn = txn_add(nullptr, false, &later);
  ASSERT_NE(future_txn, nullptr);
  future_txn->flags |= TXN_REMIND;
  mainwin_update(window, MAINWIN_UPD_REFRESH);
  settle();
  // The fields are read directly, since hub_txn_list_get would build the very lists that must not
  // exist yet.
  EXPECT_EQ(rec->future_list, nullptr);
  EXPECT_EQ(rec->remind_list, nullptr);

  size_t future = 0, remind = 0;
  for (auto &[key, acc] : GLOBALS->account_table)
    if (!(acc->flags & ACC_CLOSED))
      for (auto &txn : acc->txn_queue) {
        future += txn->date > today;
        remind += (txn->flags & TXN_REMIND) != 0;
      }
  // With a count of zero, a list that was built but never filled could not be told from a correct
  // one.
  ASSERT_GT(future, 0u);
  ASSERT_GT(remind, 0u);

  // Showing a page builds its list inside it, filled, and only that one.
  GtkStack *stack = GTK_STACK(rec->stack);
  const struct {
    const char *page;
    // A pointer to member lets the table name the field, which is read from rec only after the
    // page has been shown.
    GtkWidget *MainWindow::*list;
    size_t rows;
  } cases[] = {{"futur", &MainWindow::future_list, future}, {"remin", &MainWindow::remind_list, remind}};
  for (const auto &c : cases) {
    gtk_stack_set_visible_child_name(stack, c.page);
    // Read before settle(), so the list must be built and filled during the page switch itself,
    // not in a later idle step.
    GtkWidget *view = rec->*c.list;
    ASSERT_NE(view, nullptr) << c.page;
    EXPECT_TRUE(gtk_widget_is_ancestor(view, gtk_stack_get_child_by_name(stack, c.page))) << c.page;
    EXPECT_EQ(rows(view), static_cast<int>(c.rows)) << c.page;
    // Asking again must return the same widget instead of building a second list.
    EXPECT_EQ(hub_txn_list_get(rec, c.page[0] == 'f' ? HUB_TXN_FUTURE : HUB_TXN_REMIND), view) << c.page;
    settle();
    EXPECT_TRUE(gtk_widget_get_mapped(view)) << c.page;
    mainwin_shot(window, c.page[0] == 'f' ? "mainwin-future-page" : "mainwin-remind-page");
  }
  EXPECT_NE(rec->future_list, nullptr);

  // Built, they follow the wallet: a refresh refills them.
  future_txn->flags &= static_cast<uint16_t>(~TXN_REMIND);
  mainwin_update(window, MAINWIN_UPD_REFRESH);
  EXPECT_EQ(rows(rec->remind_list), static_cast<int>(remind) - 1);
  EXPECT_EQ(rows(rec->future_list), static_cast<int>(future));

  // The page the preferences keep is built with the window.
  rebuild_window([](Preferences &p) { p.PnlLstTab = "remin"; });
  ASSERT_NE(rec, nullptr);
  ASSERT_NE(rec->remind_list, nullptr);
  EXPECT_EQ(rows(rec->remind_list), static_cast<int>(remind) - 1);
  // Only the page named in the preferences is built along with the window; the other still waits
  // until it is shown.
  EXPECT_EQ(rec->future_list, nullptr);
}

