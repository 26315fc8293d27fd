/*
 * Tests transactions through their life in an account's queue: adding, moving, deleting, sorting,
 * repairing, marking and filling from defaults. txn_add stores a copy of the caller's record in
 * date order and updates balances, the pending count, the cheque counters and the memo completion
 * set; moving and deleting must undo or carry over the same account state. Queues own their
 * records, and a deleted record passes to GLOBALS->deleted_txns, so pointers held by a test stay
 * valid. Many tests run a table of rows against the same two accounts, so state left by one row
 * has to be reset or proven to be zero.
 */
#include <gtest/gtest.h>

#include <glib.h>

#include "core/fixture.h"
#include "core/prefs.h"
#include "core/transaction.h"
#include "wallet_builders.h"
#include "core/xfer.h"

namespace {

class TxnTest : public WalletTest {
 protected:
  void SetUp() override {
    // A fixed day makes the pending window, the balance of today and the memo window give the same
    // results on each run. With both pending rules off, old dates don't turn pending unless a test
    // asks for it.
    GLOBALS->today = J(2024, 6, 15);
    PREFS->SafePendRecon = false;
    PREFS->SafePendPast = false;
    a = make_account("Checking");
    b = make_account("Savings");
  }
  // The local record is gone when this returns; the pointer handed back is the copy in the queue,
  // or null when the add was refused.
  Transaction *add(uint32_t acc, uint32_t date, double amount, const char *memo = "") {
    Transaction t = make_txn(acc, date, amount, memo);
    return txn_add(nullptr, false, &t);
  }
  static std::vector<std::string> memos(const Account *acc) {
    std::vector<std::string> out;
    for (const auto &t : acc->txn_queue) out.push_back(t->wording);
    return out;
  }
  static bool date_ordered(const Account *acc) {
    // Equal neighbours pass, since records of the same day are allowed in a row. Starting at 1
    // also keeps an empty queue from reading out of range.
    for (size_t i = 1; i < acc->txn_queue.size(); i++)
      if (acc->txn_queue[i - 1]->date > acc->txn_queue[i]->date) return false;
    return true;
  }
  Account *a = nullptr;
  Account *b = nullptr;
};

TEST_F(TxnTest, AddInsertsAfterTheLastOfTheSameOrAnEarlierDate) {
  // The fourth row traced: a(1), b(9) and c(4) give a, c, b; d(9) goes after b, and e(1) goes
  // after a but before c, which ends in a, e, c, b, d.
  struct Case {
    std::vector<std::pair<int, const char *>> adds;  // day of June, memo
    std::vector<std::string> order;
  } cases[] = {
      {{{5, "a"}, {3, "b"}, {5, "c"}}, {"b", "a", "c"}},
      {{{5, "a"}, {5, "b"}, {5, "c"}}, {"a", "b", "c"}},
      {{{9, "a"}, {8, "b"}, {1, "c"}}, {"c", "b", "a"}},
      {{{1, "a"}, {9, "b"}, {4, "c"}, {9, "d"}, {1, "e"}}, {"a", "e", "c", "b", "d"}},
  };
  for (const auto &c : cases) {
    // This empties the queue without touching the balances, which is enough here because just the
    // order is compared.
    a->txn_queue.clear();
    for (auto [day, memo] : c.adds) ASSERT_NE(add(a->key, J(2024, 6, day), -1, memo), nullptr);
    EXPECT_EQ(memos(a), c.order);
  }
}

TEST_F(TxnTest, AddStoresACopyMarkedAddedWithTheAccountCurrency) {
  a->curr = 7;
  Transaction t = make_txn(a->key, J(2024, 6, 1), -12.5, "bread");
  t.tags = {3, 4};
  t.splits = {Split{0, -5, "x", 0}, Split{0, -7.5, "y", 1}};
  Transaction *s = txn_add(nullptr, true, &t);
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s, &t);
  // The currency of the account is written into the caller's record too, not just into the stored
  // copy.
  EXPECT_EQ(t.kcur, 7u);
  EXPECT_EQ(s->kcur, 7u);
  EXPECT_TRUE(s->dspflags & TXN_DSP_ADDED);
  EXPECT_TRUE(s->flags & TXN_SPLIT);
  EXPECT_EQ(s->splits.size(), 2u);
  EXPECT_EQ(s->tags, (TagArray{3, 4}));
  EXPECT_TRUE(a->dspflags & ACC_TXN_ADDED);
  // Changing the caller's text after the add shows that the stored record doesn't share it.
  t.wording = "changed";
  EXPECT_EQ(s->wording, "bread");
}

TEST_F(TxnTest, ClosedOrMissingAccountsAreRefusedWithoutChange) {
  b->flags |= ACC_CLOSED;
  // For a transfer both ends are checked before anything is stored, so a bad target must leave the
  // source account untouched as well.
  struct Case {
    uint32_t account, target;
    bool xfer;
  } cases[] = {
      {b->key, 0, false},   // closed account
      {99, 0, false},       // missing account
      {a->key, b->key, true},  // closed target
      {a->key, 99, true},   // missing target
      {a->key, a->key, true},  // transfer to itself
  };
  for (const auto &c : cases) {
    Transaction t = c.xfer ? make_xfer(c.account, c.target, J(2024, 6, 1), -10) : make_txn(c.account, J(2024, 6, 1), -10);
    EXPECT_EQ(txn_add(nullptr, false, &t), nullptr);
    EXPECT_TRUE(a->txn_queue.empty());
    EXPECT_TRUE(b->txn_queue.empty());
    EXPECT_EQ(a->bal_future, 0);
    EXPECT_EQ(b->bal_future, 0);
    // Even the display flags and the change counter stay at zero, so a refused add leaves nothing
    // to save or redraw.
    EXPECT_EQ(a->dspflags, 0);
    EXPECT_EQ(GLOBALS->changes_count, 0);
  }
}

TEST_F(TxnTest, ChequeNumbersRaiseTheirCounter) {
  // The leading digits of info are the cheque number, and a counter moves up but not down:
  // "000123abc" lifts 100 to 123, while "99" leaves it. Income is ignored, TXN_CHEQ2 selects the
  // second counter, and a number too large for 32 bits is held at UINT32_MAX.
  struct Case {
    const char *info;
    bool income, book2;
    uint32_t c1, c2;  // after, from 100 and 200
  } cases[] = {
      {"000123abc", false, false, 123, 200},
      {"99", false, false, 100, 200},
      {"123", true, false, 100, 200},
      {"250", false, true, 100, 250},
      {"150", false, true, 100, 200},
      {"abc", false, false, 100, 200},
      {"", false, false, 100, 200},
      {"99999999999999", false, false, UINT32_MAX, 200},
  };
  for (const auto &c : cases) {
    // Both counters start afresh in each row, or a raised one would hide the effect of the next
    // number.
    a->cheque1 = 100;
    a->cheque2 = 200;
    Transaction t = make_txn(a->key, J(2024, 6, 1), c.income ? 10 : -10);
    t.paymode = PAYMODE_CHECK;
    t.info = c.info;
    if (c.book2) t.flags |= TXN_CHEQ2;
    ASSERT_NE(txn_add(nullptr, false, &t), nullptr);
    EXPECT_EQ(a->cheque1, c.c1) << c.info;
    EXPECT_EQ(a->cheque2, c.c2) << c.info;
  }
  // Only payment mode "check" counts.
  a->cheque1 = 100;
  Transaction t = make_txn(a->key, J(2024, 6, 1), -10);
  t.paymode = PAYMODE_CASH;
  // 500 is above the counter, so it would raise it if the payment mode weren't looked at.
  t.info = "500";
  txn_add(nullptr, false, &t);
  EXPECT_EQ(a->cheque1, 100u);
}

TEST_F(TxnTest, PendingRules) {
  // Two independent rules. With recon, a date strictly before the account's last reconciliation is
  // pending, and an rdate of 0 switches the rule off. With past, a date more than the given days
  // before today is pending: 91 days back is, exactly 90 is not.
  struct Case {
    bool recon, past;
    int days;
    uint32_t rdate, date;
    bool pending;
  } cases[] = {
      {true, false, 90, J(2024, 3, 10), J(2024, 3, 9), true},
      {true, false, 90, J(2024, 3, 10), J(2024, 3, 10), false},
      {true, false, 90, 0, J(2000, 1, 1), false},  // never reconciled
      {false, false, 90, J(2024, 3, 10), J(2024, 3, 9), false},
      {false, true, 90, 0, J(2024, 6, 15) - 91, true},
      {false, true, 90, 0, J(2024, 6, 15) - 90, false},
      {false, true, 10, 0, J(2024, 6, 15) - 11, true},
      {true, true, 90, J(2024, 3, 10), J(2024, 3, 9), true},
  };
  for (const auto &c : cases) {
    a->txn_queue.clear();
    // The queue was emptied by hand, so the count, the notice flag and the balance it stood for
    // must be reset by hand too.
    a->nb_pending = 0;
    a->flags = 0;
    a->bal_future = 0;
    PREFS->SafePendRecon = c.recon;
    PREFS->SafePendPast = c.past;
    PREFS->SafePendPastDays = (int16_t)c.days;
    a->rdate = c.rdate;
    Transaction *s = add(a->key, c.date, -10);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ((s->flags & TXN_PENDING) != 0, c.pending);
    EXPECT_EQ(a->nb_pending, c.pending ? 1u : 0u);
    EXPECT_EQ((a->flags & ACC_HASNOTICE) != 0, c.pending);
    // A pending transaction stays out of the balances until it is accepted, so the -10 doesn't
    // show up.
    EXPECT_EQ(a->bal_future, c.pending ? 0 : -10);
  }
}

TEST_F(TxnTest, BalancesFollowAddDeleteAndMove) {
  const uint32_t today = GLOBALS->today;
  // A reconciled record counts in recon and clear, a cleared one in clear alone. tday takes dates
  // up to today and future takes later ones as well, so a reconciled record of tomorrow gives -10,
  // -10, 0, -10. Void, reminder and imported records count in none of the four here.
  struct Case {
    uint32_t date;
    uint16_t st, flags;
    double recon, clear, tday, future;
  } cases[] = {
      {today, TXN_STATUS_NONE, 0, 0, 0, -10, -10},
      {today + 1, TXN_STATUS_RECONCILED, 0, -10, -10, 0, -10},
      {today - 1, TXN_STATUS_CLEARED, 0, 0, -10, -10, -10},
      {today, TXN_STATUS_VOID, 0, 0, 0, 0, 0},
      {today, TXN_STATUS_NONE, TXN_REMIND, 0, 0, 0, 0},
      {today, TXN_STATUS_NONE, TXN_IMPORTED, 0, 0, 0, 0},
  };
  auto expect_bal = [](const Account *acc, double r, double c, double t, double f) {
    EXPECT_DOUBLE_EQ(acc->bal_recon, r);
    EXPECT_DOUBLE_EQ(acc->bal_clear, c);
    EXPECT_DOUBLE_EQ(acc->bal_today, t);
    EXPECT_DOUBLE_EQ(acc->bal_future, f);
  };
  for (const auto &c : cases) {
    Transaction t = make_txn(a->key, c.date, -10);
    t.st = c.st;
    t.flags |= c.flags;
    Transaction *s = txn_add(nullptr, false, &t);
    ASSERT_NE(s, nullptr);
    expect_bal(a, c.recon, c.clear, c.tday, c.future);
    // The move must take the same four amounts from a and put them on b. Together with the delete
    // below it brings both accounts back to zero, which the next row relies on.
    ASSERT_EQ(txn_move_to_account(s, a->key, b->key), 1);
    expect_bal(a, 0, 0, 0, 0);
    expect_bal(b, c.recon, c.clear, c.tday, c.future);
    EXPECT_EQ(s->account, b->key);
    ASSERT_TRUE(txn_delete(s));
    expect_bal(b, 0, 0, 0, 0);
    // The very same object ends up in the deleted list, so s still points to a live record after
    // the delete.
    EXPECT_EQ(GLOBALS->deleted_txns.back().get(), s);
    EXPECT_TRUE(b->txn_queue.empty());
    // The imported row raises the pending count on its way, so the count has to follow the move
    // and the delete too.
    EXPECT_EQ(a->nb_pending + b->nb_pending, 0u);
  }
}

TEST_F(TxnTest, ReconciledAddMovesTheReconciliationDate) {
  a->rdate = J(2024, 1, 1);
  Transaction t = make_txn(a->key, J(2024, 5, 1), -1);
  t.st = TXN_STATUS_RECONCILED;
  ASSERT_NE(txn_add(nullptr, false, &t), nullptr);
  // The date becomes today, when the reconciling was done, and not 1 May, the date of the
  // transaction.
  EXPECT_EQ(a->rdate, GLOBALS->today);
}

TEST_F(TxnTest, MoveKeepsTheTargetInDateOrder) {
  for (int d : {1, 5, 10, 20}) add(b->key, J(2024, 6, d), -1, "b");
  Transaction *s = add(a->key, J(2024, 6, 7), -3, "moved");
  // The currencies are set after the adds, so the stored record can get the 2 checked below from
  // the move alone.
  a->curr = 1;
  b->curr = 2;
  ASSERT_EQ(txn_move_to_account(s, a->key, b->key), 1);
  EXPECT_TRUE(date_ordered(b));
  // Day 7 belongs between 5 and 10, which is index 2 among the days 1, 5, 10 and 20.
  EXPECT_EQ(b->txn_queue[2].get(), s);
  EXPECT_EQ(s->kcur, 2u);
  EXPECT_TRUE(a->dspflags & ACC_TXN_CHANGED);
  EXPECT_TRUE(b->dspflags & ACC_TXN_CHANGED);
  // A move to the account it is already in succeeds; a move to a missing account fails and leaves
  // the record where it was.
  EXPECT_EQ(txn_move_to_account(s, b->key, b->key), 1);
  EXPECT_EQ(txn_move_to_account(s, b->key, 99), 0);
  EXPECT_EQ(s->account, b->key);
}

TEST_F(TxnTest, MoveCarriesThePendingCountAndAFailedMoveLeavesIt) {
  PREFS->SafePendPast = true;
  // The date lies years before today, so the rule for old dates marks it pending and the account
  // gets its notice flag.
  Transaction *s = add(a->key, J(2020, 1, 1), -3);
  ASSERT_TRUE(s->flags & TXN_PENDING);
  ASSERT_EQ(a->nb_pending, 1u);
  ASSERT_EQ(txn_move_to_account(s, a->key, b->key), 1);
  EXPECT_EQ(a->nb_pending, 0u);
  EXPECT_EQ(b->nb_pending, 1u);
  EXPECT_FALSE(a->flags & ACC_HASNOTICE);
  EXPECT_TRUE(b->flags & ACC_HASNOTICE);

  // Not in the source queue: refused, counts and balances untouched.
  Transaction *other = add(b->key, J(2024, 6, 1), -5);
  // The record sits in the queue of b, but the call names a as its source, so it isn't found and
  // nothing is moved.
  EXPECT_EQ(txn_move_to_account(other, a->key, b->key), 0);
  EXPECT_EQ(other->account, a->key);  // the source key back, as the caller claimed
  EXPECT_EQ(a->nb_pending, 0u);
  EXPECT_EQ(b->nb_pending, 1u);
  // The balance of b holds the -5 alone; the pending -3 moved there earlier isn't part of it.
  EXPECT_DOUBLE_EQ(b->bal_future, -5);
  EXPECT_DOUBLE_EQ(a->bal_future, 0);
}

TEST_F(TxnTest, DeleteUpdatesThePendingCount) {
  Transaction t = make_txn(a->key, J(2024, 6, 1), -1);
  // An imported record counts as pending even though both date rules are off.
  t.flags |= TXN_IMPORTED;
  Transaction *s = txn_add(nullptr, false, &t);
  EXPECT_EQ(a->nb_pending, 1u);
  ASSERT_TRUE(txn_delete(s));
  EXPECT_EQ(a->nb_pending, 0u);
  EXPECT_FALSE(a->flags & ACC_HASNOTICE);
  EXPECT_FALSE(txn_delete(s)) << "no longer in a queue";
}

TEST_F(TxnTest, QueueSortByDateThenPosOrBaseAmount) {
  Currency *c2 = make_currency(2, "USD", 2.0);
  (void)c2;
  // Amounts are compared in the base currency, so the rates matter: 30 at a rate of 2.0 is worth
  // 15, between the 20 and the 10.
  GLOBALS->currency_table[1]->rate = 1.0;
  TxnQueue q;
  auto push = [&](uint32_t date, double amount, uint16_t pos, uint32_t kcur) {
    auto t = txn_new();
    t->date = date;
    t->amount = amount;
    t->pos = pos;
    t->kcur = kcur;
    q.push_back(std::move(t));
  };
  push(J(2024, 6, 2), 1, 1, 1);
  push(J(2024, 6, 1), 10, 2, 1);
  push(J(2024, 6, 1), 30, 1, 2);  // 15 in the base currency
  push(J(2024, 6, 1), 20, 3, 1);
  PREFS->SameDaySort = 0;
  txn_queue_sort(q);
  EXPECT_EQ(q[0]->pos, 1);
  EXPECT_EQ(q[1]->pos, 2);
  EXPECT_EQ(q[2]->pos, 3);
  EXPECT_EQ(q[3]->date, J(2024, 6, 2));
  PREFS->SameDaySort = 1;
  txn_queue_sort(q);
  // Within a day the larger base amount comes first: 20, 15, 10. Comparing the raw amounts would
  // have put the 30 on top.
  EXPECT_EQ(q[0]->amount, 20);
  EXPECT_EQ(q[1]->amount, 30);
  EXPECT_EQ(q[2]->amount, 10);
}

// Queues as a file gives them (in order, with ties) and with one record out
// of place: ties keep their order in both sort modes.
TEST_F(TxnTest, QueueSortKeepsTiesInTheirOrder) {
  GLOBALS->currency_table[1]->rate = 1.0;
  struct Row {
    uint32_t day;
    uint16_t pos;
    double amount;
  };
  // In the fourth row the positions 2, 1, 1 give 1, 2, 0. By amount, the 9 of row 1 comes first,
  // and rows 0 and 2 tie at 5 and stay in that order, hence 1, 0, 2.
  struct Case {
    std::vector<Row> rows;
    std::vector<int> by_pos, by_amount;  // the rows' indexes after each sort
  } cases[] = {
      {{{1, 1, 5}, {1, 1, 5}, {2, 1, 7}, {2, 1, 7}, {3, 2, 1}}, {0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
      {{{1, 1, 5}, {1, 1, 5}, {2, 1, 7}, {0, 1, 7}}, {3, 0, 1, 2}, {3, 0, 1, 2}},
      {{{4, 1, 5}, {1, 1, 5}, {1, 1, 5}, {2, 1, 7}}, {1, 2, 3, 0}, {1, 2, 3, 0}},
      {{{1, 2, 5}, {1, 1, 9}, {1, 1, 5}}, {1, 2, 0}, {1, 0, 2}},
      {{}, {}, {}},
  };
  for (const auto &c : cases) {
    for (int mode = 0; mode < 2; mode++) {
      // The queue is built again for each mode, so the second sort starts from the rows as given
      // and not from the result of the first.
      TxnQueue q;
      for (size_t i = 0; i < c.rows.size(); i++) {
        auto t = txn_new();
        t->date = J(2024, 6, 1) + c.rows[i].day;
        t->pos = c.rows[i].pos;
        t->amount = c.rows[i].amount;
        t->kcur = 1;
        t->kxfer = (uint32_t)i;  // the row's index
        q.push_back(std::move(t));
      }
      PREFS->SameDaySort = mode;
      txn_queue_sort(q);
      std::vector<int> order;
      for (auto &t : q) order.push_back((int)t->kxfer);
      EXPECT_EQ(order, mode ? c.by_amount : c.by_pos) << "case " << (&c - cases) << " mode " << mode;
    }
  }
}

TEST_F(TxnTest, InsertAndAppendNeedTheAccount) {
  auto t = txn_new();
  t->account = 99;
  // std::move is no more than a cast; the record leaves t when the function takes it over. On a
  // refusal t must still own it, which lets the same record be tried three times here.
  EXPECT_EQ(txn_queue_insert(std::move(t)), nullptr);
  ASSERT_NE(t, nullptr) << "a refused record stays the caller's";
  EXPECT_EQ(txn_queue_append(std::move(t)), nullptr);
  ASSERT_NE(t, nullptr);
  t->account = a->key;
  a->curr = 3;
  EXPECT_NE(txn_queue_append(std::move(t)), nullptr);
  // Appending sets the currency from the account, as adding does.
  EXPECT_EQ(a->txn_queue.back()->kcur, 3u);
  EXPECT_EQ(txn_count_all(), 1u);
  txn_free_all();
  EXPECT_EQ(txn_count_all(), 0u);
}

TEST_F(TxnTest, MemoCompletionHonoursItsWindow) {
  PREFS->TxnMemoAcp = true;
  PREFS->TxnMemoAcpDays = 30;
  // The window includes its last day: 30 days back is remembered, 31 days back is not.
  add(a->key, GLOBALS->today - 30, -1, "recent");
  add(a->key, GLOBALS->today - 31, -1, "old");
  Transaction t = make_txn(a->key, GLOBALS->today, -1, "");
  // The transaction's own memo is empty and must not be stored, while the memo of its split is.
  t.splits = {Split{0, -1, "split memo", 0}};
  txn_add(nullptr, false, &t);
  EXPECT_EQ(GLOBALS->memo_set.count("recent"), 1u);
  EXPECT_EQ(GLOBALS->memo_set.count("old"), 0u);
  EXPECT_EQ(GLOBALS->memo_set.count("split memo"), 1u);
  EXPECT_EQ(GLOBALS->memo_set.count(""), 0u);
  PREFS->TxnMemoAcp = false;
  add(a->key, GLOBALS->today, -1, "off");
  EXPECT_EQ(GLOBALS->memo_set.count("off"), 0u);
}

TEST_F(TxnTest, SmallHelpers) {
  // The status comes before the reminder flag: a reconciled reminder shows "R", and "?" appears
  // just when there is no status.
  struct Case {
    uint16_t st, flags;
    const char *ch;
  } cases[] = {{TXN_STATUS_CLEARED, 0, "c"},     {TXN_STATUS_RECONCILED, TXN_REMIND, "R"},
               {TXN_STATUS_NONE, TXN_REMIND, "?"}, {TXN_STATUS_VOID, 0, "v"},
               {TXN_STATUS_NONE, 0, ""}};
  for (const auto &c : cases) {
    Transaction t;
    t.st = c.st;
    t.flags = c.flags;
    EXPECT_STREQ(txn_status_char_get(&t), c.ch);
  }
  // The type is 0 for expense, 1 for income and 2 for a transfer. The income bit follows the sign
  // when it is set, so it has to be refreshed after an amount changes.
  Transaction t;
  t.amount = 5;
  txn_income_flag_set(&t);
  EXPECT_EQ(txn_type_get(&t), 1);
  t.amount = 0;
  txn_income_flag_set(&t);
  EXPECT_EQ(txn_type_get(&t), 1) << "zero keeps the bit";
  t.amount = -1;
  txn_income_flag_set(&t);
  EXPECT_EQ(txn_type_get(&t), 0);
  t.flags |= TXN_INTXFER;
  EXPECT_EQ(txn_type_get(&t), 2);

  PREFS->IncludeRemind = true;
  Transaction r;
  r.flags = TXN_REMIND;
  EXPECT_TRUE(txn_counts_in_balance(&r));
  // The preference is read at the time of the call, so the same record stops counting once it is
  // switched off.
  PREFS->IncludeRemind = false;
  EXPECT_FALSE(txn_counts_in_balance(&r));
}

TEST_F(TxnTest, CloneAndCleanAreDeep) {
  Transaction t = make_txn(a->key, 1, -1, "m");
  t.info = "i";
  t.tags = {1};
  t.splits = {Split{0, -1, "s", 0}};
  auto c = txn_clone(&t);
  // The splits were assigned without setting the flag, so the clone derives TXN_SPLIT from them.
  EXPECT_TRUE(c->flags & TXN_SPLIT);
  txn_clean(&t);
  EXPECT_TRUE(t.wording.empty() && t.info.empty() && t.tags.empty() && t.splits.empty());
  EXPECT_FALSE(t.flags & TXN_SPLIT);
  EXPECT_EQ(c->wording, "m");
  EXPECT_EQ(c->splits.size(), 1u);
  // Both functions accept null: the clone of nothing is null, and cleaning nothing does nothing.
  EXPECT_EQ(txn_clone(nullptr), nullptr);
  txn_clean(nullptr);
}

TEST_F(TxnTest, ConsistencyCheckRepairs) {
  Transaction *s = add(a->key, J(2024, 6, 1), -1);
  // Dates are kept between 1 January 1900 and 31 December 2200, and a date outside is moved to the
  // nearer end. The second half of the test does the same at the upper end.
  s->date = J(1850, 1, 1);
  s->category = 77;
  s->payee = 66;
  // The record isn't a transfer, so a transfer key and a target account make no sense on it and
  // are cleared.
  s->kxfer = 4;
  s->dst_account = 2;
  txn_consistency_check(s);
  EXPECT_EQ(s->date, J(1900, 1, 1));
  EXPECT_EQ(s->category, 0u);
  EXPECT_EQ(s->payee, 0u);
  EXPECT_EQ(s->kxfer, 0u);
  EXPECT_EQ(s->dst_account, 0u);
  // Five fields were repaired, but the counter stands at 2, so not each repair counts as a change.
  EXPECT_EQ(GLOBALS->changes_count, 2);

  s->date = J(2300, 1, 1);
  s->flags |= TXN_INTXFER;
  // A record can't be both split and a transfer; the splits stay, the flag goes, and the payment
  // mode keeps the trace.
  s->splits = {Split{0, -1, "", 0}};
  txn_consistency_check(s);
  EXPECT_EQ(s->date, J(2200, 12, 31));
  EXPECT_FALSE(s->flags & TXN_INTXFER);
  EXPECT_EQ(s->paymode, PAYMODE_XFER);
}

TEST_F(TxnTest, ConsistencyCheckMovesToTheOrphanAccount) {
  Transaction *s = add(a->key, J(2024, 6, 3), -1, "lost");
  add(a->key, J(2024, 6, 4), -2, "kept");
  s->flags |= TXN_INTXFER;
  // No account has key 42, so the other side of this transfer can't exist. The record is turned
  // into a plain one and set apart.
  s->dst_account = 42;
  s->kxfer = 9;
  txn_consistency_check(s);
  Account *orphan = nullptr;
  // The check creates the account under a key the test can't know, so it is looked up by name.
  for (auto &[k, acc] : GLOBALS->account_table)
    if (acc->name == "orphaned transactions") orphan = acc.get();
  ASSERT_NE(orphan, nullptr);
  ASSERT_EQ(orphan->txn_queue.size(), 1u);
  // The record itself is moved, not copied, so s stays valid and the old queue keeps just the
  // other one.
  EXPECT_EQ(orphan->txn_queue[0].get(), s);
  EXPECT_EQ(s->account, orphan->key);
  EXPECT_EQ(s->kxfer, 0u);
  EXPECT_EQ(s->paymode, PAYMODE_XFER);
  EXPECT_EQ(memos(a), std::vector<std::string>{"kept"});

  // A record naming a missing account is found in whichever queue holds it.
  Transaction *t = add(a->key, J(2024, 6, 9), -3, "stray");
  // The record still sits in the queue of a while its key names another account, so looking up 555
  // wouldn't find it.
  t->account = 555;
  // Taken when the orphan account already exists, so an unchanged size proves that no second one
  // is made.
  const size_t n = GLOBALS->account_table.size();
  txn_consistency_check(t);
  EXPECT_EQ(GLOBALS->account_table.size(), n) << "the orphan account is reused";
  EXPECT_EQ(t->account, orphan->key);
  EXPECT_EQ(orphan->txn_queue.size(), 2u);
  EXPECT_TRUE(date_ordered(orphan));
}

TEST_F(TxnTest, MergeCommon) {
  Transaction x = make_txn(a->key, J(2024, 1, 1), -5, "same");
  x.payee = 3;
  x.category = 4;
  x.info = "i1";
  Transaction y = make_txn(a->key, J(2024, 1, 2), -6, "same");
  y.payee = 3;
  y.category = 5;
  y.info = "i2";
  // m starts as a copy of x, and the first merge keeps what x and y share: payee and memo. Fields
  // that differ fall back to neutral values, such as 0 for -5 against -6 and today for the date.
  Transaction m = x;
  txn_merge_common(&m, &y, false);
  EXPECT_EQ(m.payee, 3u);
  EXPECT_EQ(m.amount, 0);
  EXPECT_EQ(m.category, 0u);
  EXPECT_EQ(m.date, GLOBALS->today);
  EXPECT_EQ(m.wording, "same");
  EXPECT_TRUE(m.info.empty());
  // With true, fields that differ take the value of y instead of being emptied.
  txn_merge_common(&m, &y, true);
  EXPECT_EQ(m.amount, -6);
  EXPECT_EQ(m.date, y.date);
  EXPECT_EQ(m.info, "i2");
  EXPECT_EQ(m.category, 5u);
}

TEST_F(TxnTest, DuplicatesAtCentLevelInsideTheWindow) {
  add(a->key, J(2024, 6, 1), 10.00);
  add(a->key, J(2024, 6, 2), 10.004);
  add(a->key, J(2024, 6, 2), 10.01);
  add(a->key, J(2024, 6, 20), 10.00);  // outside a 3-day window
  // Amounts are compared in whole cents, so 10.004 equals 10.00 and 10.01 doesn't. One is returned
  // although two records are marked; both belong to group 1.
  EXPECT_EQ(txn_queue_mark_duplicates(a, 3), 1);
  auto &q = a->txn_queue;
  EXPECT_TRUE(q[0]->dspflags & TXN_DSP_DUPOTHER);
  // The later record of the pair carries DUPFIRST and the earlier one DUPOTHER.
  EXPECT_TRUE(q[1]->dspflags & TXN_DSP_DUPFIRST);
  EXPECT_EQ(q[0]->dupgrp, 1);
  EXPECT_EQ(q[1]->dupgrp, 1);
  EXPECT_EQ(q[2]->dspflags & (TXN_DSP_DUPFIRST | TXN_DSP_DUPOTHER), 0);
  EXPECT_EQ(q[3]->dspflags & (TXN_DSP_DUPFIRST | TXN_DSP_DUPOTHER), 0);
  EXPECT_EQ(txn_queue_mark_duplicates(a, 30), 1) << "the oldest is already marked";
  // Clearing must take off both marks, whichever one a record got.
  txn_queue_clear_duplicates(a);
  for (auto &t : q) EXPECT_EQ(t->dspflags & (TXN_DSP_DUPFIRST | TXN_DSP_DUPOTHER), 0);
}

TEST_F(TxnTest, SignMismatchAndPayeeDefaults) {
  auto inc = std::make_unique<Category>();
  inc->key = 5;
  inc->flags = CAT_INCOME;
  GLOBALS->category_table[5] = std::move(inc);
  auto exp = std::make_unique<Category>();
  // A category without CAT_INCOME counts as an expense category.
  exp->key = 6;
  GLOBALS->category_table[6] = std::move(exp);
  Transaction *t1 = add(a->key, J(2024, 6, 1), -5);
  // The category is set after the add, on the stored record, so the marking below has to compare
  // the sign afresh.
  t1->category = 5;  // spending on income
  Transaction *t2 = add(a->key, J(2024, 6, 1), 5);
  t2->category = 6;  // income on expense
  Transaction *t3 = add(a->key, J(2024, 6, 1), -5);
  t3->category = 6;
  // An amount of zero has no sign, so it can't contradict its category and isn't marked.
  Transaction *t4 = add(a->key, J(2024, 6, 1), 0);
  t4->category = 5;
  EXPECT_EQ(txn_queue_mark_sign_mismatch(a), 2);
  EXPECT_TRUE(t1->dspflags & TXN_DSP_SIGNERR);
  EXPECT_TRUE(t2->dspflags & TXN_DSP_SIGNERR);
  EXPECT_FALSE(t3->dspflags & TXN_DSP_SIGNERR);
  EXPECT_FALSE(t4->dspflags & TXN_DSP_SIGNERR);
  txn_queue_clear_sign_mismatch(a);
  EXPECT_FALSE(t1->dspflags & TXN_DSP_SIGNERR);

  auto pay = std::make_unique<Payee>();
  pay->key = 8;
  pay->category = 6;
  pay->paymode = PAYMODE_DCARD;
  GLOBALS->payee_table[8] = std::move(pay);
  Transaction p1 = make_txn(a->key, 1, -1);
  p1.payee = 8;
  // p2 already has a category and a payment mode, and defaults fill in just what is empty, so both
  // stay.
  Transaction p2 = p1;
  p2.category = 5;
  p2.paymode = PAYMODE_CASH;
  Transaction p3 = p1;
  p3.splits = {Split{6, -1, "", 0}};
  Transaction p4 = p1;
  p4.payee = 123;  // missing payee
  // The result is 3 although p2 doesn't change: it counts the records whose payee was found, and
  // p4 has none.
  EXPECT_EQ(txn_list_payee_defaults_apply({&p1, &p2, &p3, &p4}), 3);
  EXPECT_EQ(p1.category, 6u);
  EXPECT_EQ(p1.paymode, PAYMODE_DCARD);
  EXPECT_EQ(p2.category, 5u);
  EXPECT_EQ(p2.paymode, PAYMODE_CASH);
  EXPECT_EQ(p3.category, 0u) << "a split transaction keeps no category";
  EXPECT_EQ(p3.paymode, PAYMODE_DCARD);
  EXPECT_EQ(p4.category, 0u);
}

TEST_F(TxnTest, InitForAccountAppliesTheDefaultTemplate) {
  TemplateBuilder()
      .key(3)
      .amount(-42)
      .memo("rent")
      .paymode(PAYMODE_DIRECTDEBIT)
      .with([](Template &t) { t.splits = {Split{0, -42, "", 0}}; })
      .put();
  // The account refers to its default template by key, which must match the key given to the
  // builder.
  b->tpl = 3;
  Transaction t = make_txn(a->key, J(2020, 1, 1), -1, "old");
  t.info = "x";
  // With HeritDate the record keeps the date it came with; without it the date becomes today, as
  // the second call shows.
  PREFS->HeritDate = true;
  txn_init_for_account(&t, b->key);
  EXPECT_EQ(t.date, J(2020, 1, 1));
  EXPECT_EQ(t.account, b->key);
  EXPECT_EQ(t.amount, -42);
  EXPECT_EQ(t.wording, "rent");
  // The old info is gone although the template sets none, so the record is emptied before the
  // template is applied.
  EXPECT_TRUE(t.info.empty());
  EXPECT_TRUE(t.flags & TXN_SPLIT);
  PREFS->HeritDate = false;
  // Account a has no default template, so nothing of the rent template may be left over from the
  // first call.
  txn_init_for_account(&t, a->key);
  EXPECT_EQ(t.date, GLOBALS->today);
  EXPECT_EQ(t.amount, 0);
  EXPECT_TRUE(t.wording.empty());
}

}  // namespace
