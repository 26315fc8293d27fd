// The runs of the transaction dialog, answered through the dialogs' scripted
// responses, with the wallet checked afterwards: the edit run (OK and
// Cancel, moves, dates, transfers kept, made and broken), the view run, the
// add loop and the posting of a scheduled occurrence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/account.h"
#include "core/callouts.h"
#include "core/split.h"
#include "core/template.h"
#include "core/xfer.h"
#include "entry/txn_dialog_test_util.h"
#include "entry/ui-split-dialog-internal.h"
#include "widgets/ui-dialogs.h"

namespace {

// Holds the four balances of an account as one value, so a test can copy them before a step and
// compare them afterwards. Equality is exact, without a tolerance; the amounts entered in these
// tests are whole numbers, whose sums a double holds without rounding.
struct Balances {
  double recon, clear, today, future;
  bool operator==(const Balances &o) const {
    return recon == o.recon && clear == o.clear && today == o.today && future == o.future;
  }
};

// GoogleTest finds this by argument-dependent lookup and prints the four numbers when a comparison
// fails, so it must stay in the same namespace as Balances.
void PrintTo(const Balances &b, std::ostream *os) {
  *os << "{" << b.recon << "," << b.clear << "," << b.today << "," << b.future << "}";
}

// The braces fill the members by position. All four are doubles, so a swapped order would still
// compile and quietly compare the wrong balances.
Balances balances_of(const Account *acc) { return {acc->bal_recon, acc->bal_clear, acc->bal_today, acc->bal_future}; }

// The fields a user can change in the dialog, and the queue place.
struct TxnFields {
  double amount, damt;
  uint32_t account, dst_account, payee, category, date, kxfer;
  uint16_t flags, st;
  uint8_t paymode;
  std::string memo, info;
  TagArray tags;
  // Just the number of splits is compared, not their content. A test that cares about the lines
  // has to check them itself, as the cancel test does with the memo of the first one.
  size_t splits;
  bool operator==(const TxnFields &o) const {
    return amount == o.amount && damt == o.damt && account == o.account && dst_account == o.dst_account &&
           payee == o.payee && category == o.category && date == o.date && kxfer == o.kxfer && flags == o.flags &&
           st == o.st && paymode == o.paymode && memo == o.memo && info == o.info && tags == o.tags &&
           splits == o.splits;
  }
};

// Filled by position like Balances, so a new field has to be put at the same place in the struct
// and here, and also added to operator==. The memo is read from wording.
TxnFields fields_of(const Transaction *t) {
  return {t->amount, t->damt, t->account, t->dst_account, t->payee, t->category, t->date,         t->kxfer,
          t->flags,  t->st,   t->paymode, t->wording,     t->info,  t->tags,     t->splits.size()};
}

// Returns the dates in queue order, so one comparison with a literal list checks the number of
// transactions and their sorting together.
std::vector<uint32_t> queue_dates(const Account *acc) {
  std::vector<uint32_t> out;
  for (const auto &t : acc->txn_queue) out.push_back(t->date);
  return out;
}

class TxnRunTest : public TxnDialogTest {
 protected:
  // Stores a transaction through txn_add, as the add loop does.
  Transaction *store(Transaction t) {
    // The currency comes from the account, which therefore has to exist already. The transaction
    // is taken by value, so this does not touch the caller's copy; the pointer returned is the one
    // txn_add gives for the stored transaction.
    t.kcur = account_get(t.account)->curr;
    Transaction *stored = txn_add(nullptr, false, &t);
    EXPECT_NE(stored, nullptr);
    return stored;
  }

  // After every edit the balances kept step by step equal a full recount.
  static void expect_balances_consistent() {
    // The balances must be copied before the recount, which writes its results into the same
    // account fields. Both loops walk the same unchanged table, so position i means the same
    // account in each.
    std::vector<Balances> kept;
    for (const auto &[key, acc] : GLOBALS->account_table) kept.push_back(balances_of(acc.get()));
    account_balances_compute(false);
    size_t i = 0;
    for (const auto &[key, acc] : GLOBALS->account_table) EXPECT_EQ(kept[i++], balances_of(acc.get())) << acc->name;
  }

  // Runs the edit run of the stored transaction, the dialog answered by the
  // action and response.
  int edit(Transaction *txn, int response, UiDialogAction action) {
    // The answer has to be queued before the run starts, since the run shows the dialog and
    // returns only once it has a response.
    script.answer(response, std::move(action));
    // The clone keeps the state from before the edit, because the run changes the stored
    // transaction itself and needs the former values next to it.
    auto old = txn_clone(txn);
    return ui_txn_dialog_edit_run(nullptr, old.get(), txn);
  }

  static TxnDialog *rec(GtkDialog *dialog) { return txn_dialog_get(GTK_WIDGET(dialog)); }

  // Answers are used in the order they were queued, one for each dialog shown. pending() tells how
  // many are left and seen() lists the dialogs that appeared, which lets a test prove that an
  // expected dialog really ran.
  UiDialogScript script;
};

// ---------------------------------------------------------------- edit run: accepted

TEST_F(TxnRunTest, AcceptedMoveEntersTheOtherQueueInDateOrderWithBothBalances) {
  store(txn_of(checking, -10, J(2024, 3, 1)));
  store(txn_of(checking, -20, J(2024, 3, 5)));
  Transaction *moved = store(txn_of(checking, -40, J(2024, 3, 10)));
  store(txn_of(savings, 100, J(2024, 3, 2)));
  store(txn_of(savings, -5, J(2024, 3, 8)));
  account_balances_compute(false);
  // Storing may have marked the accounts already. With the flags cleared here, a mark found after
  // the edit can only come from the edit.
  for (Account *a : {checking, savings}) a->dspflags = 0;
  const int changes = GLOBALS->changes_count;

  const int response = edit(moved, GTK_RESPONSE_ACCEPT, [&](GtkDialog *dialog) {
    TxnDialog *d = rec(dialog);
    // 4 March lies between the 2 and 8 March of Savings, so a move that just appended to the
    // target queue would show up as a wrong order.
    gtk_date_entry_set_date(GTK_DATE_ENTRY(d->pk_date), J(2024, 3, 4));
    set_picker(d->pk_acc, "Savings");
    type_amount(d->ed_amount, "-45");
  });
  EXPECT_EQ(response, GTK_RESPONSE_ACCEPT);
  EXPECT_EQ(queue_dates(checking), (std::vector<uint32_t>{J(2024, 3, 1), J(2024, 3, 5)}));
  EXPECT_EQ(queue_dates(savings), (std::vector<uint32_t>{J(2024, 3, 2), J(2024, 3, 4), J(2024, 3, 8)}));
  // The pointer is compared, not the content: the same object has to change queues, so that
  // pointers held elsewhere remain valid.
  EXPECT_EQ(savings->txn_queue[1].get(), moved);
  EXPECT_EQ(moved->account, savings->key);
  EXPECT_DOUBLE_EQ(moved->amount, -45);
  EXPECT_TRUE(moved->dspflags & TXN_DSP_CHANGED);
  // Checking keeps -10 and -20, which makes -30. Savings has 100 - 5 and gains the newly typed
  // -45, which makes 50; the old amount of -40 would give 55.
  EXPECT_DOUBLE_EQ(checking->bal_future, -30);
  EXPECT_DOUBLE_EQ(savings->bal_future, 50);
  expect_balances_consistent();
  EXPECT_TRUE(checking->dspflags & ACC_TXN_CHANGED);
  EXPECT_TRUE(savings->dspflags & ACC_TXN_CHANGED);
  EXPECT_EQ(GLOBALS->changes_count, changes);  // the caller counts
}

TEST_F(TxnRunTest, AcceptedDateChangeResortsAndMarksTheAccountAMemoChangeDoesNot) {
  Transaction *a = store(txn_of(checking, -10, J(2024, 3, 1)));
  store(txn_of(checking, -20, J(2024, 3, 5)));
  checking->dspflags = 0;
  // A memo touches neither the order of the queue nor a balance, so the account must stay
  // unmarked. This edit comes first, while the flag is still zero.
  edit(a, GTK_RESPONSE_ACCEPT,
       [&](GtkDialog *dialog) { gtk_entry_set_text(GTK_ENTRY(rec(dialog)->ed_memo), "only the memo"); });
  EXPECT_EQ(a->wording, "only the memo");
  EXPECT_FALSE(checking->dspflags & ACC_TXN_CHANGED);

  // From 1 March to 9 March the transaction passes the one of 5 March, so it has to go from the
  // front of the queue to the back.
  edit(a, GTK_RESPONSE_ACCEPT,
       [&](GtkDialog *dialog) { gtk_date_entry_set_date(GTK_DATE_ENTRY(rec(dialog)->pk_date), J(2024, 3, 9)); });
  EXPECT_EQ(queue_dates(checking), (std::vector<uint32_t>{J(2024, 3, 5), J(2024, 3, 9)}));
  EXPECT_EQ(checking->txn_queue.back().get(), a);
  EXPECT_TRUE(checking->dspflags & ACC_TXN_CHANGED);
  expect_balances_consistent();
}

TEST_F(TxnRunTest, ReconciledStatusSetsTheReconcileDateOnlyWhenItBecomesReconciled) {
  Transaction *t = store(txn_of(checking, -10, J(2024, 3, 1)));
  checking->rdate = 0;
  edit(t, GTK_RESPONSE_ACCEPT, [&](GtkDialog *dialog) { click(rec(dialog)->sw_status, 2); });
  EXPECT_EQ(t->st, TXN_STATUS_RECONCILED);
  EXPECT_EQ(checking->rdate, GLOBALS->today);
  // A date that differs from today makes an unwanted rewrite visible when the status moves from
  // reconciled to the second button.
  checking->rdate = J(2024, 1, 1);
  edit(t, GTK_RESPONSE_ACCEPT, [&](GtkDialog *dialog) { click(rec(dialog)->sw_status, 1); });
  EXPECT_EQ(checking->rdate, J(2024, 1, 1));
  expect_balances_consistent();
}

// ---------------------------------------------------------------- edit run: not accepted

TEST_F(TxnRunTest, CancelOrCloseLeavesTheWalletAsItWasWhateverTheDialogDid) {
  // An edit dialog has the template chooser only with this preference on, and the meddling below
  // needs the chooser.
  PREFS->ShowTemplate = true;
  // The template belongs to Savings while the edited transaction is in Checking, so the chooser
  // offers it only after the switch for all accounts is set.
  TemplateBuilder().memo("From a template").amount(-999).account(savings->key).append();
  Transaction *t = store(txn_of(checking, -60, J(2024, 3, 3)));
  // The splits are put straight into the stored transaction, so the flag has to be set by hand as
  // well. The lines add up to its amount: -20 - 40 = -60.
  t->splits = {split_new(food->key, -20, "a"), split_new(groceries->key, -40, "b")};
  t->flags |= TXN_SPLIT;
  store(txn_of(checking, -1, J(2024, 3, 4)));
  account_balances_compute(false);
  checking->dspflags = savings->dspflags = 0;

  const TxnFields before = fields_of(t);
  const Balances bal_checking = balances_of(checking), bal_savings = balances_of(savings);
  const std::vector<uint32_t> dates = queue_dates(checking);
  const int changes = GLOBALS->changes_count;

  // Everything the dialog can do to its transaction, then no OK.
  auto meddle = [&](GtkDialog *dialog) {
    TxnDialog *d = rec(dialog);
    // The split editor accepts new lines (its own OK) ...
    script.answer(GTK_RESPONSE_ACCEPT, [](GtkDialog *split) {
      SplitDialog *s = ui_split_dialog_get(GTK_WIDGET(split));
      gtk_list_store_clear(GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(s->treeview))));
      // The lines exist both as rows of the list and in the work vector. Both are emptied, so that
      // just the two lines typed next count.
      s->work.clear();
      for (const char *amount : {"5", "7"}) {
        gtk_entry_set_text(GTK_ENTRY(s->ed_amount), amount);
        // Emitting "activate" stands for pressing Enter in the amount entry, which takes the typed
        // amount over as a line.
        g_signal_emit_by_name(s->ed_amount, "activate");
      }
    });
    // The click runs the split editor and comes back when it has closed. Its answer therefore had
    // to be queued first, from inside the action that is answering the outer dialog.
    gtk_button_clicked(GTK_BUTTON(d->bt_split));
    // The typed 5 and 7 make 12, which an expense carries as -12. That the dialog's transaction
    // really changed here is what gives the later comparison with the stored one its meaning.
    EXPECT_DOUBLE_EQ(d->txn->amount, -12);
    // ... a template fills the form, and fields are typed.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d->cm_allacc), TRUE);
    GtkTreeIter iter;
    // A failing ASSERT leaves just this lambda, not the test, and it compiles because the lambda
    // returns nothing.
    ASSERT_TRUE(gtk_tree_model_get_iter_first(d->fi_tpl, &iter));
    g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(d->fi_tpl, &iter);
    gtk_tree_view_row_activated(GTK_TREE_VIEW(d->tv_tpl), path, gtk_tree_view_get_column(GTK_TREE_VIEW(d->tv_tpl), 0));
    EXPECT_DOUBLE_EQ(d->txn->amount, -999);
    gtk_entry_set_text(GTK_ENTRY(d->ed_memo), "changed");
    set_picker(d->pk_acc, "Savings");
  };
  // Both ways out run on the same transaction, so the second pass also starts from what the first
  // one left behind.
  for (int response : {GTK_RESPONSE_REJECT, GTK_RESPONSE_DELETE_EVENT}) {
    EXPECT_EQ(edit(t, response, meddle), response);
    // Nothing pending means the split editor was opened and answered too; otherwise an unchanged
    // wallet would prove little.
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_EQ(fields_of(t), before) << response;
    EXPECT_EQ(t->splits[0].memo, "a");
    EXPECT_EQ(queue_dates(checking), dates);
    EXPECT_EQ(balances_of(checking), bal_checking);
    EXPECT_EQ(balances_of(savings), bal_savings);
    // The form had Savings picked as its account, so a move made too early would leave the
    // transaction in this queue.
    EXPECT_TRUE(savings->txn_queue.empty());
    EXPECT_EQ(checking->dspflags, 0);
    EXPECT_EQ(GLOBALS->changes_count, changes);
  }
}

TEST_F(TxnRunTest, ViewRunShowsReadOnlyAndChangesNothing) {
  Transaction *t = store(txn_of(checking, -60, J(2024, 3, 3)));
  const TxnFields before = fields_of(t);
  script.answer(GTK_RESPONSE_REJECT, [&](GtkDialog *dialog) {
    TxnDialog *d = rec(dialog);
    EXPECT_EQ(d->kind, TXN_DLG_VIEW);
    EXPECT_FALSE(gtk_widget_get_sensitive(d->ed_amount));
  });
  ui_txn_dialog_view_run(nullptr, t);
  ASSERT_EQ(script.seen().size(), 1u);
  EXPECT_EQ(script.seen()[0].title, "Transaction (Read-only)");
  EXPECT_EQ(fields_of(t), before);
}

// ---------------------------------------------------------------- edit run: transfers

class TxnTransferRunTest : public TxnRunTest {
 protected:
  // A transfer of 100 from Checking to the euro Wallet that received 90.
  void SetUp() override {
    // The accounts and the currency used below come from the base fixture, so its SetUp has to run
    // first.
    TxnRunTest::SetUp();
    euro->rate = 0.9;
    Transaction x = make_xfer(checking->key, wallet->key, J(2024, 3, 6), -100);
    // At the rate of 0.9 the 100 that leave Checking arrive as 90. The two sides differ in amount,
    // so damt and the flag must be set before storing, when txn_add makes the other side from
    // them.
    x.damt = 90;
    x.flags |= TXN_ADVXFER;
    src = store(x);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use src and
    // dst without checking them for null.
    ASSERT_NE(src, nullptr);
    dst = txn_xfer_partner_get(src);
    ASSERT_NE(dst, nullptr);
    ASSERT_DOUBLE_EQ(dst->amount, 90);
    account_balances_compute(false);
  }
  // Neither pointer owns its transaction. The account queues do, and when a transfer is broken the
  // other side passes to the list of deleted transactions.
  Transaction *src = nullptr;
  Transaction *dst = nullptr;
};

// Either side of an edited transfer may become a plain transaction only of
// its own sign; a plain transaction may take every type.
TEST_F(TxnTransferRunTest, EachSideOfAnEditedTransferKeepsItsSign) {
  Transaction *plain = store(txn_of(checking, -30, J(2024, 3, 8)));
  struct Case {
    const char *side;
    Transaction *txn;
    bool expense, income;
  };
  const Case cases[] = {
      {"money going out", src, true, false},
      {"money coming in", dst, false, true},
      {"a plain expense", plain, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.side);
    // The buttons are inspected while the dialog is open and the run is then rejected, so each
    // case starts from the same unedited transfer.
    edit(c.txn, GTK_RESPONSE_REJECT, [&](GtkDialog *dialog) {
      // The children come in the order expense, income, transfer. g_autoptr frees the list alone;
      // the buttons still belong to their container.
      g_autoptr(GList) types = gtk_container_get_children(GTK_CONTAINER(rec(dialog)->sw_type));
      EXPECT_EQ(gtk_widget_get_sensitive(GTK_WIDGET(g_list_nth_data(types, 0))) != FALSE, c.expense);
      EXPECT_EQ(gtk_widget_get_sensitive(GTK_WIDGET(g_list_nth_data(types, 1))) != FALSE, c.income);
      EXPECT_TRUE(gtk_widget_get_sensitive(GTK_WIDGET(g_list_nth_data(types, 2))));
    });
  }
}

TEST_F(TxnTransferRunTest, EditedCrossCurrencyTransferReachesItsOtherSide) {
  edit(src, GTK_RESPONSE_ACCEPT, [&](GtkDialog *dialog) {
    TxnDialog *d = rec(dialog);
    g_autoptr(GList) types = gtk_container_get_children(GTK_CONTAINER(d->sw_type));
    EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(g_list_nth_data(types, 1))));  // no "Income" for money going out
    EXPECT_TRUE(gtk_widget_get_sensitive(GTK_WIDGET(g_list_nth_data(types, 0))));
    EXPECT_EQ(gtk_date_entry_get_date(GTK_DATE_ENTRY(d->pk_dstdate)), J(2024, 3, 6));
    EXPECT_TRUE(gtk_widget_get_visible(d->ed_dstamount));
    type_amount(d->ed_amount, "-120");
    type_amount(d->ed_dstamount, "108");
    gtk_entry_set_text(GTK_ENTRY(d->ed_memo), "exchange");
    // Only the date of the receiving side is moved, so afterwards dst has 7 March while src must
    // still have 6 March.
    gtk_date_entry_set_date(GTK_DATE_ENTRY(d->pk_dstdate), J(2024, 3, 7));
  });
  EXPECT_EQ(txn_xfer_partner_get(src), dst);
  EXPECT_DOUBLE_EQ(src->amount, -120);
  EXPECT_DOUBLE_EQ(src->damt, 108);
  EXPECT_DOUBLE_EQ(dst->amount, 108);
  // The two sides mirror each other: the amount of one is the damt of the other. With -120 and 108
  // typed for src, dst has to hold 108 and -120.
  EXPECT_DOUBLE_EQ(dst->damt, -120);
  EXPECT_EQ(dst->wording, "exchange");
  EXPECT_EQ(dst->date, J(2024, 3, 7));
  EXPECT_EQ(src->date, J(2024, 3, 6));
  expect_balances_consistent();
}

TEST_F(TxnTransferRunTest, BreakingAskedAndConfirmedDeletesTheOtherSide) {
  // The form is answered first and the question about the break second. edit() queues its answer
  // directly before the run, so it could not place one for the question behind it.
  script.answer(GTK_RESPONSE_ACCEPT, [&](GtkDialog *dialog) { click(rec(dialog)->sw_type, 0); });
  script.answer(GTK_RESPONSE_OK);
  auto old = txn_clone(src);
  ui_txn_dialog_edit_run(nullptr, old.get(), src);
  ASSERT_EQ(script.seen().size(), 2u);
  EXPECT_EQ(script.seen()[1].secondary,
            "Do you want to break the internal transfer?\n\nProceeding will delete the target transaction.");
  EXPECT_FALSE(src->flags & TXN_INTXFER);
  EXPECT_EQ(src->dst_account, 0u);
  EXPECT_EQ(src->kxfer, 0u);
  EXPECT_TRUE(wallet->txn_queue.empty());
  ASSERT_FALSE(GLOBALS->deleted_txns.empty());
  // The other side is moved to the deleted list rather than destroyed, which is why dst can still
  // be compared here.
  EXPECT_EQ(GLOBALS->deleted_txns.back().get(), dst);
  EXPECT_DOUBLE_EQ(wallet->bal_future, 0);
  expect_balances_consistent();
}

TEST_F(TxnTransferRunTest, DecliningTheBreakKeepsBothSidesLinkedAndInStep) {
  script.answer(GTK_RESPONSE_ACCEPT, [&](GtkDialog *dialog) {
    TxnDialog *d = rec(dialog);
    click(d->sw_type, 0);
    gtk_entry_set_text(GTK_ENTRY(d->ed_memo), "kept");
    type_amount(d->ed_amount, "-150");
  });
  // Declining takes back just the change of type. The memo and the amount typed in the same form
  // are kept and carried to the other side, whose own amount stays at 90 because damt was not
  // edited.
  script.answer(GTK_RESPONSE_CANCEL);
  auto old = txn_clone(src);
  ui_txn_dialog_edit_run(nullptr, old.get(), src);
  EXPECT_TRUE(src->flags & TXN_INTXFER);
  EXPECT_TRUE(src->flags & TXN_ADVXFER);
  EXPECT_EQ(src->dst_account, wallet->key);
  EXPECT_DOUBLE_EQ(src->damt, 90);
  EXPECT_EQ(txn_xfer_partner_get(src), dst);
  EXPECT_EQ(txn_xfer_partner_get(dst), src);
  EXPECT_EQ(dst->wording, "kept");
  EXPECT_DOUBLE_EQ(dst->amount, 90);
  EXPECT_DOUBLE_EQ(dst->damt, -150);
  EXPECT_EQ(wallet->txn_queue.size(), 1u);
  expect_balances_consistent();
}

TEST_F(TxnTransferRunTest, NewTargetAccountTakesTheOtherSide) {
  Transaction x = make_xfer(checking->key, savings->key, J(2024, 3, 8), -30);
  Transaction *plain = store(x);
  Transaction *other = txn_xfer_partner_get(plain);
  // Together with the 6 March side from SetUp this leaves a gap for 8 March, so the side that
  // changes accounts has to be sorted in between two others.
  store(txn_of(wallet, -1, J(2024, 3, 9)));
  edit(plain, GTK_RESPONSE_ACCEPT, [&](GtkDialog *dialog) {
    TxnDialog *d = rec(dialog);
    set_picker(d->pk_dstacc, "Wallet");
    // 30 at the rate of 0.9 gives 27 in the currency of the new target account.
    type_amount(d->ed_dstamount, "27");
  });
  EXPECT_EQ(plain->dst_account, wallet->key);
  // The existing other side changes its account and stays linked; it is not replaced by a new
  // transaction, and the queue of Savings ends up empty.
  EXPECT_EQ(other->account, wallet->key);
  EXPECT_EQ(txn_xfer_partner_get(plain), other);
  EXPECT_TRUE(savings->txn_queue.empty());
  EXPECT_EQ(queue_dates(wallet), (std::vector<uint32_t>{J(2024, 3, 6), J(2024, 3, 8), J(2024, 3, 9)}));
  expect_balances_consistent();
}

TEST_F(TxnRunTest, PlainTransactionMadeATransferGetsItsOtherSide) {
  Transaction *t = store(txn_of(checking, -25, J(2024, 3, 3)));
  edit(t, GTK_RESPONSE_ACCEPT, [&](GtkDialog *dialog) {
    TxnDialog *d = rec(dialog);
    click(d->sw_type, 2);
    set_picker(d->pk_dstacc, "Savings");
  });
  ASSERT_TRUE(t->flags & TXN_INTXFER);
  Transaction *other = txn_xfer_partner_get(t);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->account, savings->key);
  // The other side takes the opposite sign: 25 leave Checking and 25 arrive in Savings.
  EXPECT_DOUBLE_EQ(other->amount, 25);
  expect_balances_consistent();

  // Refused by the user: a plain transaction again.
  core_callouts().xfer_choose = [](Transaction *, const std::vector<Transaction *> &, Transaction **) {
    return static_cast<int>(XFER_CHOOSER_CANCEL);
  };
  Transaction *u = store(txn_of(checking, -26, J(2024, 3, 4)));
  store(txn_of(savings, 26, J(2024, 3, 4)));  // a candidate, so the chooser asks
  checking->dspflags = 0;
  edit(u, GTK_RESPONSE_ACCEPT, [&](GtkDialog *dialog) {
    TxnDialog *d = rec(dialog);
    click(d->sw_type, 2);
    set_picker(d->pk_dstacc, "Savings");
  });
  // The refusal undoes the transfer alone. Date, account and amount are as before, so the account
  // must not be marked as changed either.
  EXPECT_FALSE(u->flags & TXN_INTXFER);
  EXPECT_EQ(u->dst_account, 0u);
  EXPECT_FALSE(checking->dspflags & ACC_TXN_CHANGED);
  expect_balances_consistent();
}

// ---------------------------------------------------------------- add loop and scheduled posting

TEST_F(TxnRunTest, AddLoopStoresEachAcceptedEntryAndComesBackAfterARefusal) {
  std::vector<Transaction *> added;
  script.answer(TXN_DLG_RESPONSE_ADD, [&](GtkDialog *dialog) {
    TxnDialog *d = rec(dialog);
    EXPECT_EQ(picker_text(d->pk_acc), "Checking");
    gtk_date_entry_set_date(GTK_DATE_ENTRY(d->pk_date), J(2024, 3, 9));
    // Typed without a sign, the 12 is stored as an expense of -12, as the final balance shows.
    type_amount(d->ed_amount, "12");
  });
  script.answer(TXN_DLG_RESPONSE_ADDKEEP, [&](GtkDialog *dialog) {
    TxnDialog *d = rec(dialog);
    EXPECT_DOUBLE_EQ(value(d->ed_amount), 0);  // reset after "_Add"
    gtk_date_entry_set_date(GTK_DATE_ENTRY(d->pk_date), J(2024, 3, 2));
    type_amount(d->ed_amount, "8");
    set_picker(d->pk_payee, "Baker");
  });
  // A transfer the user refuses to pair: nothing stored, the form comes back.
  script.answer(TXN_DLG_RESPONSE_ADD, [&](GtkDialog *dialog) {
    TxnDialog *d = rec(dialog);
    EXPECT_DOUBLE_EQ(value(d->ed_amount), -8);  // kept after "Add & _Keep"
    click(d->sw_type, 2);
    set_picker(d->pk_dstacc, "Savings");
  });
  // This answer both ends the loop and checks that the refused form came back with its transfer
  // type and target still filled in.
  script.answer(GTK_RESPONSE_REJECT, [&](GtkDialog *dialog) {
    TxnDialog *d = rec(dialog);
    EXPECT_EQ(txn_dialog_type_get(d), 2);
    EXPECT_EQ(picker_text(d->pk_dstacc), "Savings");
  });
  // Matters for the third answer, the one entry made into a transfer. It has to be set before the
  // run, which works through all four answers in one call.
  core_callouts().xfer_choose = [](Transaction *, const std::vector<Transaction *> &, Transaction **) {
    return static_cast<int>(XFER_CHOOSER_CANCEL);
  };
  const int n = ui_txn_dialog_add_run(nullptr, TXN_DLG_ADD, checking->key, nullptr,
                                      [&](Transaction *stored) { added.push_back(stored); });
  EXPECT_EQ(script.pending(), 0u);
  EXPECT_EQ(n, 2);
  // Unlike the edit run, which leaves this to its caller, the add loop counts its changes itself,
  // one for each stored entry. The refused transfer adds none.
  EXPECT_EQ(GLOBALS->changes_count, 2);
  ASSERT_EQ(added.size(), 2u);
  // The entry of 9 March was added first and that of 2 March second, yet the queue is in date
  // order. The balance is -12 - 8 = -20.
  EXPECT_EQ(queue_dates(checking), (std::vector<uint32_t>{J(2024, 3, 2), J(2024, 3, 9)}));
  EXPECT_DOUBLE_EQ(checking->bal_future, -20);
  EXPECT_TRUE(savings->txn_queue.empty());
  expect_balances_consistent();
}

TEST_F(TxnRunTest, PostingAScheduledOccurrenceAdvancesTheTemplateOnlyWhenStored) {
  Template *tpl = TemplateBuilder().memo("Rent").amount(-500).account(checking->key).scheduled(J(2024, 3, 1)).append();

  // First way to store nothing: the dialog is cancelled. The occurrence stays due, so the same
  // template can be posted again below.
  script.answer(GTK_RESPONSE_REJECT);
  EXPECT_EQ(ui_txn_dialog_post_scheduled(nullptr, tpl), nullptr);
  EXPECT_EQ(tpl->nextdate, J(2024, 3, 1));

  // Made a transfer whose other side the user refuses: txn_add stores nothing.
  core_callouts().xfer_choose = [](Transaction *, const std::vector<Transaction *> &, Transaction **) {
    return static_cast<int>(XFER_CHOOSER_CANCEL);
  };
  script.answer(TXN_DLG_RESPONSE_ADD, [&](GtkDialog *dialog) {
    TxnDialog *d = rec(dialog);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Post scheduled");
    click(d->sw_type, 2);
    set_picker(d->pk_dstacc, "Savings");
  });
  EXPECT_EQ(ui_txn_dialog_post_scheduled(nullptr, tpl), nullptr);
  EXPECT_EQ(tpl->nextdate, J(2024, 3, 1));
  // Checked after both failed attempts, so neither the cancelled dialog nor the refused transfer
  // may have counted a change.
  EXPECT_EQ(GLOBALS->changes_count, 0);
  EXPECT_TRUE(checking->txn_queue.empty());
  // The last posting must not run with the refusing chooser still in place.
  core_callouts_reset();

  // No action is given, so the form is accepted just as the template filled it, and date and
  // amount below come from the template.
  script.answer(TXN_DLG_RESPONSE_ADD);
  Transaction *stored = ui_txn_dialog_post_scheduled(nullptr, tpl);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->date, J(2024, 3, 1));
  EXPECT_DOUBLE_EQ(stored->amount, -500);
  // The stored transaction keeps the due date of 1 March, while the template moves on by one month
  // to 1 April.
  EXPECT_EQ(tpl->nextdate, J(2024, 4, 1));
  EXPECT_EQ(GLOBALS->changes_count, 1);
}

}  // namespace
