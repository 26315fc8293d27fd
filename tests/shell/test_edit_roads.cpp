// Every road that edits transactions, against every window that shows
// figures of them: after each edit the open ledgers (their four totals and
// running balances), the home panels (the accounts' totals, the future and
// remind lists) and the statistics report (after its own refresh) agree
// with a recompute from the wallet.
#include "ledger_test_util.h"
#include "list_test_util.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>

#include "core/xfer.h"
#include "entry/ui-multiedit-internal.h"
#include "reports/rep-stats.h"
#include "reports/report_window_test_util.h"
#include "shell/hub-account.h"
#include "shell/hub-transaction.h"
#include "shell/list-report.h"
#include "widgets/gtk-date-entry.h"

namespace {

// Every window is opened once in SetUp and stays open through all the edits. A window that an edit
// fails to reach therefore still shows its old figures when expect_windows_agree looks at it.
class EditRoadsTest : public LedgerTest {
 protected:
  std::vector<LedgerWindow *> ledgers;  // the all-accounts ledger first
  // Stays null when SetUp stops before the report is open, which TearDown checks for.
  StatReportWindow *stats = nullptr;
  // This is the Checking side, with the negative amount; the Savings side is reached through
  // txn_xfer_partner_get.
  Transaction *xfer = nullptr;  // a future transfer from Checking to Savings
  uint32_t today = 0;

  void SetUp() override {
    LedgerTest::SetUp();
    today = GLOBALS->today;
    // The preferences are set ahead of the refresh and of every window opened below, so whatever
    // those read is already in place.
    PREFS->WalUpcoming = true;
    PREFS->DateRangeRep = FLT_RANGE_ALL_DATE;
    PREFS->Forecast = true;
    PREFS->StatDetail = true;
    PREFS->TxnXferSyncStatus = true;
    Transaction x = make_xfer(h.checking->key, h.savings->key, today + 30, -100);
    // The pointer kept is the one txn_add returns, since the local x ends with SetUp.
    xfer = txn_add(nullptr, false, &x);
    // A real expense after the forecast end, within "All Date".
    put(h.card, jv_date_add_months(today, PREFS->ForecastNbMonth + 2), -70, "far ahead");
    // Both transactions were stored directly, without a dialog, so the balances are brought up to
    // date before the main window is refreshed.
    account_balances_compute(false);
    mainwin_update(window, MAINWIN_UPD_REFRESH);

    // The casts give the braced list one element type, which a bare nullptr beside account
    // pointers would not. The closed and euro accounts get no ledger of their own here and are
    // covered by the all-accounts one.
    for (const Account *acc : {static_cast<const Account *>(nullptr), static_cast<const Account *>(h.checking),
                               static_cast<const Account *>(h.savings), static_cast<const Account *>(h.card),
                               static_cast<const Account *>(h.cash)})
      ledgers.push_back(open(acc));
    GtkWidget *win = repstat_window_open();
    ASSERT_NE(win, nullptr);
    stats = repstat_window_get(win);
    report_wait_mapped(win, stats);
    // The statistics road later picks a row by the coat's category, so the report has to be
    // grouped by category.
    ui_combo_set_active_id(stats->cy_view, DT_GRP_CATEGORY);
    // Zeroed last, so that nothing done during the set-up counts as a change.
    GLOBALS->changes_count = 0;
  }
  void TearDown() override {
    if (stats) report_close(stats->window);
    LedgerTest::TearDown();
  }

  // Compares account pointers, so nullptr finds the all-accounts ledger. An account without an
  // open ledger also gives nullptr.
  LedgerWindow *ledger_of(const Account *acc) const {
    for (LedgerWindow *l : ledgers)
      if (l->acc == acc) return l;
    return nullptr;
  }

  // Answers the transaction dialog: the new date, and the amount when given.
  void answer_edit(uint32_t date, const char *amount, bool remind = true) {
    // This only queues the answer; the lambda runs when the dialog opens, so the call has to come
    // before the action that opens it. The arguments are captured by value because this function
    // has returned by then. A remind of true leaves the tick as the dialog has it, and only false
    // changes it.
    script->answer(GTK_RESPONSE_ACCEPT, [date, amount, remind](GtkDialog *d) {
      gtk_date_entry_set_date(GTK_DATE_ENTRY(txn_form(d)->pk_date), date);
      if (amount) txn_form_type(d, amount, nullptr);
      if (!remind) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(txn_form(d)->tg_remind), FALSE);
    });
  }

  // Finds the row by transaction pointer and activates it as a double click would. It serves any
  // view with a transaction list model, here the home lists and the report's detail list.
  static void activate_row(GtkWidget *view, const Transaction *txn) {
    GtkTreeModel *m = gtk_tree_view_get_model(GTK_TREE_VIEW(view));
    GtkTreeIter it;
    for (gboolean ok = gtk_tree_model_get_iter_first(m, &it); ok; ok = gtk_tree_model_iter_next(m, &it)) {
      if (list_txn_model_get_txn(m, &it) != txn) continue;
      GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
      // Clears the selection first, so the activated row is the only one selected.
      gtk_tree_selection_unselect_all(sel);
      gtk_tree_selection_select_iter(sel, &it);
      g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(m, &it);
      gtk_tree_view_row_activated(GTK_TREE_VIEW(view), path, gtk_tree_view_get_column(GTK_TREE_VIEW(view), 1));
      settle();
      // Leaves at once, because the edit may have moved or removed rows and the iterator can no
      // longer be trusted to continue the walk.
      return;
    }
    // The failure does not stop the test. The answer queued for the dialog then stays unused and
    // also fails the pending check of the road.
    ADD_FAILURE() << "no row of " << txn->wording;
  }

  // Orders by address, which means nothing in itself but lets two lists be compared whatever their
  // row order. Duplicates still count, so a transaction listed twice is noticed.
  static std::vector<Transaction *> sorted(std::vector<Transaction *> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  static std::vector<Transaction *> store_txns(GtkWidget *view) { return sorted(view_txns(view)); }

  // Every window against a recompute from the wallet.
  void expect_windows_agree(const std::string &road) {
    // The balances kept as transactions changed, then recomputed whole.
    std::map<uint32_t, std::array<double, 4>> kept;
    // The copy must be taken before the recompute overwrites these fields, or the recomputed
    // balances would be compared with themselves.
    for (auto &[key, acc] : GLOBALS->account_table)
      kept[key] = {acc->bal_recon, acc->bal_clear, acc->bal_today, acc->bal_future};
    account_balances_compute(false);
    for (auto &[key, acc] : GLOBALS->account_table) {
      const std::array<double, 4> now = {acc->bal_recon, acc->bal_clear, acc->bal_today, acc->bal_future};
      // The tolerance allows for rounding, since a balance adjusted edit by edit adds its amounts
      // in another order than a full recompute.
      for (int i = 0; i < 4; ++i) EXPECT_NEAR(kept[key][i], now[i], 1e-9) << road << " / balances of " << acc->name;
    }

    for (LedgerWindow *l : ledgers) {
      const std::string where = road + " / ledger " + (l->acc ? l->acc->name : std::string("all accounts"));
      // Holds the totals in the order of the labels array below: reconciled, cleared, today,
      // future.
      std::array<double, 4> want{};
      uint32_t kcur = GLOBALS->curr;
      if (l->acc) {
        want = {l->acc->bal_recon, l->acc->bal_clear, l->acc->bal_today, l->acc->bal_future};
        kcur = l->acc->curr;
        // Starts from the initial balance and follows the queue's order. A transaction that does
        // not count repeats the balance before it: from 100, amounts of 50, an uncounted -30 and
        // -20 give 150, 150 and 130.
        double running = l->acc->initial;
        for (const auto &t : l->acc->txn_queue) {
          if (txn_counts_in_balance(t.get())) running += t->amount;
          EXPECT_NEAR(t->balance, running, 1e-9) << where << ": running balance of " << t->wording;
        }
      } else {
        for (auto &[key, acc] : GLOBALS->account_table) {
          const double b[4] = {acc->bal_recon, acc->bal_clear, acc->bal_today, acc->bal_future};
          // Each balance is converted before it is added, because the accounts may have different
          // currencies.
          for (int i = 0; i < 4; ++i) want[i] += jv_amount_to_base(b[i], acc->curr);
        }
      }
      GtkWidget *labels[4] = {l->lb_recon, l->lb_clear, l->lb_today, l->lb_future};
      // Compares the text on screen, so a label that was never redrawn fails even when the
      // account's own figures are right.
      for (int i = 0; i < 4; ++i) EXPECT_EQ(text_of(labels[i]), amount_text(want[i], kcur)) << where << " total " << i;
    }

    // Builds the groups anew with the grouping and show-all settings in force, so that the grand
    // total covers the same accounts as the panel's.
    HubAccountGroupTable groups = hub_account_groups_build(PREFS->AccShowBy, rec->acc_showall != 0);
    HubAccountGroup grand;
    hub_account_compute(&groups, &grand);
    // A failure here returns from this method only: the remaining checks of this road are skipped
    // and the test goes on with the next road.
    ASSERT_TRUE(rec->acc_grand);
    EXPECT_NEAR(rec->acc_grand->reconciled, grand.reconciled, 1e-9) << road << " / home accounts";
    EXPECT_NEAR(rec->acc_grand->cleared, grand.cleared, 1e-9) << road << " / home accounts";
    EXPECT_NEAR(rec->acc_grand->today, grand.today, 1e-9) << road << " / home accounts";
    EXPECT_NEAR(rec->acc_grand->future, grand.future, 1e-9) << road << " / home accounts";
    // Today itself is not in the future, hence the strict comparison. Both sides of a future
    // transfer are expected, each under its own account.
    const auto future = txns_where(nullptr, [this](const Transaction *t) {
      return t->date > today && !(account_get(t->account)->flags & ACC_CLOSED);
    });
    const auto remind = txns_where(nullptr, [](const Transaction *t) {
      return (t->flags & TXN_REMIND) && !(account_get(t->account)->flags & ACC_CLOSED);
    });
    EXPECT_EQ(store_txns(hub_txn_list_get(rec, HUB_TXN_FUTURE)), sorted(future)) << road << " / home future list";
    EXPECT_EQ(store_txns(hub_txn_list_get(rec, HUB_TXN_REMIND)), sorted(remind)) << road << " / home remind list";

    // The report, refreshed, holds every real transaction of its range but
    // the transfers it leaves out.
    g_signal_emit_by_name(stats->bt_refresh, "clicked");
    // The range is read from the report's filter after the refresh, and both of its end dates are
    // included.
    double sum = 0;
    for (auto &[key, acc] : GLOBALS->account_table) {
      if (acc->flags & ACC_NOREPORT) continue;
      for (const auto &t : acc->txn_queue)
        if (t->date >= stats->filter->mindate && t->date <= stats->filter->maxdate && txn_counts_in_balance(t.get()) &&
            !(t->flags & TXN_INTXFER))
          sum += jv_amount_to_base(t->amount, acc->curr);
    }
    // Adding the two totals works because expenses keep their minus sign: -120 of expense and 500
    // of income give 380, the same as the signed sum.
    EXPECT_NEAR(stats->total_expense + stats->total_income, sum, 1e-6) << road << " / statistics report";
  }
};

// The roads share one wallet that is not reset between them, so their order matters: each starts
// from what the earlier ones left.
TEST_F(EditRoadsTest, EveryWindowAgreesWithTheWalletAfterEachEditRoad) {
  // These pointers are used through all the roads, so the test relies on edits changing the stored
  // transaction in place.
  Transaction *rent_next = txns_where(h.checking, [](const Transaction *t) { return t->wording == "Rent next month"; })[0];
  Transaction *doctor = txns_where(h.cash, [](const Transaction *t) { return t->wording == "Pay back the doctor"; })[0];
  Transaction *coat = txns_where(h.card, [](const Transaction *t) { return t->wording == "Ordered coat"; })[0];
  // A first check without any edit tells a fault of the starting state from one caused by a road.
  expect_windows_agree("at the start");

  const struct {
    const char *road;
    std::function<void()> run;
  } roads[] = {
      {"ledger edit into the past",
       [&] {
         LedgerWindow *l = ledger_of(h.checking);
         select(l, {rent_next});
         answer_edit(today - 2, "-810");
         act(l, "txnedit");
         EXPECT_EQ(rent_next->date, today - 2);
       }},
      {"ledger status of a transfer",
       [&] {
         LedgerWindow *l = ledger_of(h.checking);
         select(l, {xfer});
         act(l, "staclr");
         // The status was set on the Checking side only, so this shows that it reached the Savings
         // side.
         EXPECT_EQ(txn_xfer_partner_get(xfer)->st, TXN_STATUS_CLEARED);
       }},
      {"home future list: a transfer's amount",
       [&] {
         // The date stays as it was, so the transfer remains in the future list. Typing -150 on
         // the Checking side must give 150 on the other.
         answer_edit(today + 30, "-150");
         activate_row(hub_txn_list_get(rec, HUB_TXN_FUTURE), xfer);
         EXPECT_DOUBLE_EQ(txn_xfer_partner_get(xfer)->amount, 150);
       }},
      {"home remind list: reminded no more, into the future",
       [&] {
         // One edit takes the transaction out of the remind list and puts it into the future list,
         // so both must change.
         answer_edit(today + 5, nullptr, false);
         activate_row(hub_txn_list_get(rec, HUB_TXN_REMIND), doctor);
         EXPECT_EQ(doctor->date, today + 5);
       }},
      {"multiple edit of future dates into the past",
       [&] {
         LedgerWindow *l = ledger_of(h.checking);
         // Collected before the edit, because afterwards these dates no longer match. The rent is
         // not among them, as the first road moved it into the past.
         const auto ahead = txns_where(h.checking, [this](const Transaction *t) {
           return t->date > today && !(t->flags & TXN_INTXFER);
         });
         ASSERT_GE(ahead.size(), 2u);
         GtkTreeSelection *sel = gtk_tree_view_get_selection(GTK_TREE_VIEW(l->list));
         gtk_tree_selection_unselect_all(sel);
         GtkTreeIter it;
         for (gboolean ok = gtk_tree_model_get_iter_first(model(l), &it); ok;
              ok = gtk_tree_model_iter_next(model(l), &it))
           if (std::find(ahead.begin(), ahead.end(), list_txn_model_get_txn(model(l), &it)) != ahead.end())
             gtk_tree_selection_select_iter(sel, &it);
         // Only the date's box is ticked, so the date is the one field this answer sets.
         script->answer(GTK_RESPONSE_ACCEPT, [this](GtkDialog *d) {
           MultiEditDialog *m = ui_multipleedit_dialog_data(GTK_WIDGET(d));
           gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(m->cm_date), TRUE);
           gtk_date_entry_set_date(GTK_DATE_ENTRY(m->pk_date), today - 1);
         });
         act(l, "txnmedit");
         for (const Transaction *t : ahead) EXPECT_EQ(t->date, today - 1);
       }},
      {"statistics detail edit",
       [&] {
         // The coat's category is selected first, so that the detail list has the coat's row for
         // activate_row to find.
         ASSERT_TRUE(report_select_key(stats->lv_stat, LST_REPDIST_KEY, static_cast<int>(coat->category)));
         settle();
         answer_edit(today - 1, "-120");
         activate_row(stats->lv_detail, coat);
         EXPECT_EQ(coat->date, today - 1);
       }},
  };
  for (const auto &road : roads) {
    road.run();
    // An answer left over means its dialog never opened, and the next road's dialog would take it.
    EXPECT_EQ(script->pending(), 0u) << road.road;
    expect_windows_agree(road.road);
  }
  const GuiShot shot = gui_shot_screen(ledger_of(h.checking)->window, "ledger-checking-after-edit-roads");
  EXPECT_TRUE(shot.written && !shot.blank) << shot.path;
  const GuiShot home = gui_shot_screen(window, "mainwin-after-edit-roads");
  EXPECT_TRUE(home.written && !home.blank) << home.path;
}

}  // namespace
