/*
 * Checks transfers, which are stored as two transactions in two accounts that share a nonzero link
 * number, kxfer. A new transfer either gets a freshly made other side or takes over a matching
 * transaction, with the xfer_choose callout standing in for the dialog that decides. From there
 * the tests follow the pair through scoring and searching candidates, linking, syncing, deleting
 * and unlinking. Running balances are checked along the way, because each of these steps must keep
 * both accounts right. Preferences in PREFS steer much of this, so a test sets those it depends on
 * before it acts.
 */
#include <gtest/gtest.h>

#include "core/account.h"
#include "core/callouts.h"
#include "core/fixture.h"
#include "core/prefs.h"
#include "core/transaction.h"
#include "core/xfer.h"
#include "wallet_builders.h"

namespace {

class XferTest : public WalletTest {
 protected:
  // The date of today is fixed so that the rules about old entries give the same result on any
  // day. Both pending rules start switched off, which lets ordinary adds reach the balances at
  // once. The day gap of 2 sets the window used by the candidate tests.
  void SetUp() override {
    GLOBALS->today = J(2024, 6, 15);
    PREFS->SafePendRecon = false;
    PREFS->SafePendPast = false;
    PREFS->TxnXferDayGap = 2;
    a = make_account("A");
    b = make_account("B");
  }
  Transaction *add_plain(Account *acc, uint32_t date, double amount, const char *memo = "") {
    // This record lives only for the duration of the call; the pointer returned is the stored
    // transaction, which tests compare with queue entries.
    Transaction t = make_txn(acc->key, date, amount, memo);
    return txn_add(nullptr, false, &t);
  }
  // Every stored transfer has exactly one partner, which points back.
  static void expect_no_half_transfer() {
    for (const auto &[k, acc] : GLOBALS->account_table)
      for (const auto &t : acc->txn_queue) {
        // Plain transactions have no partner, so they are passed over.
        if (!(t->flags & TXN_INTXFER)) continue;
        Transaction *p = txn_xfer_partner_get(t.get());
        ASSERT_NE(p, nullptr) << "transfer without partner in " << acc->name;
        // Going to the partner and back must end at the start; with three records under one link
        // number this would fail for at least one of them.
        EXPECT_EQ(txn_xfer_partner_get(p), t.get());
        EXPECT_EQ(p->kxfer, t->kxfer);
        EXPECT_NE(t->kxfer, 0u);
      }
  }
  // Both accounts belong to the wallet, so the fixture does not free them.
  Account *a = nullptr;
  Account *b = nullptr;
};

TEST_F(XferTest, WithoutCandidatesTheOtherSideIsCreated) {
  int calls = 0;
  // The answer is a refusal on purpose: if the chooser were asked after all, the add would fail as
  // well as the call count.
  core_callouts().xfer_choose = [&](Transaction *, const std::vector<Transaction *> &, Transaction **) {
    calls++;
    return (int)XFER_CHOOSER_CANCEL;
  };
  Transaction t = make_xfer(a->key, b->key, J(2024, 6, 10), -100);
  Transaction *s = txn_add(nullptr, false, &t);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(calls, 0) << "non-interactive without candidates asks nobody";
  ASSERT_EQ(b->txn_queue.size(), 1u);
  Transaction *m = b->txn_queue[0].get();
  // The other side mirrors the source: -100 leaving A becomes +100 arriving in B, which also makes
  // it an income.
  EXPECT_DOUBLE_EQ(m->amount, 100);
  EXPECT_EQ(m->date, s->date);
  EXPECT_EQ(m->kxfer, s->kxfer);
  EXPECT_NE(s->kxfer, 0u);
  EXPECT_EQ(m->dst_account, a->key);
  EXPECT_TRUE(m->flags & TXN_INCOME);
  EXPECT_TRUE(m->dspflags & TXN_DSP_ADDED);
  EXPECT_TRUE(b->dspflags & ACC_TXN_ADDED);
  EXPECT_DOUBLE_EQ(b->bal_future, 100);
  EXPECT_DOUBLE_EQ(a->bal_future, -100);
  // A second transfer takes the next link number.
  Transaction t2 = make_xfer(a->key, b->key, J(2024, 1, 10), -1);
  Transaction *s2 = txn_add(nullptr, false, &t2);
  ASSERT_NE(s2, nullptr);
  // Link numbers follow the order of entry, not of date: this transfer is dated January, before
  // the first one, and still gets the higher number.
  EXPECT_EQ(s2->kxfer, s->kxfer + 1);
  expect_no_half_transfer();
}

// The chooser's answers crossed with interactive on and off and the dialog
// preference: only "use" with a valid choice and "create" let the add in.
TEST_F(XferTest, ChooserAnswersNeverLeaveAHalfTransfer) {
  enum Kind { USE_CHOICE, USE_NONE, USE_FOREIGN, CREATE, CANCEL, CLOSED };
  struct Answer {
    Kind kind;
    // The code the chooser returns. The values -6 and -4 must refuse the transfer just as
    // XFER_CHOOSER_CANCEL does.
    int code;
    bool stored;
  } answers[] = {
      {USE_CHOICE, XFER_CHOOSER_USE, true}, {USE_NONE, XFER_CHOOSER_USE, false},
      {USE_FOREIGN, XFER_CHOOSER_USE, false}, {CREATE, XFER_CHOOSER_CREATE, true},
      {CANCEL, XFER_CHOOSER_CANCEL, false}, {CANCEL, -6, false},
      {CLOSED, -4, false},
  };
  // Two choices for each of three switches and seven answers make 56 rounds, all on the same two
  // accounts.
  for (bool with_candidate : {true, false})
    for (bool interactive : {true, false})
      for (bool show : {true, false})
        for (const auto &ans : answers) {
          SCOPED_TRACE(testing::Message() << "kind " << ans.kind << " code " << ans.code << " cand " << with_candidate
                                          << " interactive " << interactive << " show " << show);
          // The records of the last round go first, and the running balances are set to 0 by hand
          // so that the sums below start afresh.
          txn_free_all();
          a->bal_future = b->bal_future = 0;
          PREFS->TxnXferShowDialog = show;
          Transaction *cand = with_candidate ? add_plain(b, J(2024, 6, 10), 100, "cand") : nullptr;
          // It fits by account, date and amount, so it can be turned down only because it is not
          // one of the candidates.
          Transaction foreign = make_txn(b->key, J(2024, 6, 10), 100);
          int calls = 0;
          core_callouts().xfer_choose = [&](Transaction *, const std::vector<Transaction *> &c, Transaction **chosen) {
            calls++;
            EXPECT_EQ(c.size(), with_candidate ? 1u : 0u);
            *chosen = nullptr;
            // With an empty list there is nothing to pick, so this kind then behaves like USE_NONE
            // and the add is refused.
            if (ans.kind == USE_CHOICE && !c.empty()) *chosen = c[0];
            if (ans.kind == USE_FOREIGN) *chosen = &foreign;
            return ans.code;
          };
          Transaction t = make_xfer(a->key, b->key, J(2024, 6, 10), -100);
          Transaction *s = txn_add(nullptr, interactive, &t);
          // A candidate brings up the question even when not interactive, since taking over an
          // existing record needs consent. Without one, the question comes only in interactive
          // mode with the dialog preference on.
          const bool asked = with_candidate || (interactive && show);
          EXPECT_EQ(calls, asked ? 1 : 0);
          // If nobody is asked, the other side is simply created, whatever answer the round had
          // prepared.
          bool expect_stored = asked ? ans.stored : true;
          if (asked && ans.kind == USE_CHOICE && !with_candidate) expect_stored = false;
          EXPECT_EQ(s != nullptr, expect_stored);
          expect_no_half_transfer();
          const size_t plain_b = with_candidate ? 1 : 0;
          // A refusal must leave nothing behind: A stays empty with a balance of 0, and B keeps
          // just the candidate, still a plain transaction.
          if (!expect_stored) {
            EXPECT_TRUE(a->txn_queue.empty());
            EXPECT_EQ(b->txn_queue.size(), plain_b);
            EXPECT_DOUBLE_EQ(a->bal_future, 0);
            if (cand) {
              EXPECT_FALSE(cand->flags & TXN_INTXFER);
            }
            continue;
          }
          ASSERT_EQ(a->txn_queue.size(), 1u);
          Transaction *p = txn_xfer_partner_get(s);
          ASSERT_NE(p, nullptr);
          // Using the candidate turns that very record into the partner, so B stays at one
          // transaction. Creating adds a record beside it: two in B with a candidate, one without.
          if (asked && ans.kind == USE_CHOICE) {
            EXPECT_EQ(p, cand);
            EXPECT_EQ(b->txn_queue.size(), 1u);
          } else {
            EXPECT_EQ(b->txn_queue.size(), plain_b + 1);
          }
          EXPECT_DOUBLE_EQ(a->bal_future, -100);
        }
}

TEST_F(XferTest, RefusedNonInteractiveAssociationMakesTheSourcePlain) {
  add_plain(b, J(2024, 6, 10), 100);
  core_callouts().xfer_choose = [](Transaction *, const std::vector<Transaction *> &, Transaction **) { return -4; };
  Transaction *s = add_plain(a, J(2024, 6, 10), -100);
  s->flags |= TXN_INTXFER | TXN_DSP_CHANGED;
  s->dst_account = b->key;
  // The source is already stored here, so a refusal cannot keep it out. It is turned back into a
  // plain transaction instead, and the chooser's code is passed on unchanged.
  EXPECT_EQ(txn_xfer_associate(nullptr, false, s, b->key), -4);
  EXPECT_FALSE(s->flags & TXN_INTXFER);
  EXPECT_EQ(s->dst_account, 0u);
  EXPECT_FALSE(s->dspflags & TXN_DSP_CHANGED);
  core_callouts().xfer_choose = [](Transaction *, const std::vector<Transaction *> &, Transaction **) {
    return (int)XFER_CHOOSER_USE;
  };
  // The first call removed the transfer marks, so they have to be set again before the second try.
  s->flags |= TXN_INTXFER;
  s->dst_account = b->key;
  // Here the chooser's own code is not passed on: use with a null choice is reported as a cancel.
  EXPECT_EQ(txn_xfer_associate(nullptr, false, s, b->key), XFER_RESPONSE_CANCEL) << "use without a choice";
  EXPECT_FALSE(s->flags & TXN_INTXFER);
}

// A transfer entered under the pending rules waits on both sides: neither
// enters the balances, and the wallet's total stays as it was until approval.
TEST_F(XferTest, PendingRulesHoldBothSidesOfATransfer) {
  struct Case {
    const char *what;
    bool past, recon;
    // Reconciliation dates of the source and target account. A 0 sets none, so in each of the last
    // two cases just one side has a reason to wait.
    uint32_t a_rdate, b_rdate;
  } cases[] = {
      {"older than the pending days", true, false, 0, 0},
      {"before the source's reconciliation", false, true, J(2024, 6, 1), 0},
      {"before the target's reconciliation", false, true, 0, J(2024, 6, 1)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own pair of accounts, so queues, balances and pending counts start from
    // nothing.
    Account *src = make_account(c.what);
    Account *dst = make_account((std::string(c.what) + " target").c_str());
    PREFS->SafePendPast = c.past;
    PREFS->SafePendPastDays = 30;
    PREFS->SafePendRecon = c.recon;
    src->rdate = c.a_rdate;
    dst->rdate = c.b_rdate;
    // April 1 is 75 days before the fixed today of June 15, beyond the 30 days allowed, and it
    // also lies before the reconciliation date of June 1.
    Transaction t = make_xfer(src->key, dst->key, J(2024, 4, 1), -100);
    Transaction *s = txn_add(nullptr, false, &t);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(dst->txn_queue.size(), 1u);
    Transaction *m = dst->txn_queue[0].get();
    EXPECT_TRUE(s->flags & TXN_PENDING);
    EXPECT_TRUE(m->flags & TXN_PENDING);
    // One side's reason is enough to hold both; otherwise 100 would show up in one account without
    // leaving the other.
    EXPECT_EQ(src->nb_pending, 1u);
    EXPECT_EQ(dst->nb_pending, 1u);
    EXPECT_TRUE(dst->flags & ACC_HASNOTICE);
    EXPECT_DOUBLE_EQ(src->bal_future, 0);
    EXPECT_DOUBLE_EQ(dst->bal_future, 0);
    account_balances_compute(false);  // the running figures agree with a recount
    EXPECT_DOUBLE_EQ(dst->bal_future, 0);
    EXPECT_EQ(dst->nb_pending, 1u);
  }
  // outside the rules neither side waits
  PREFS->SafePendPast = true;
  // June 10 is only 5 days before today, inside the 30 days still set from the loop. The
  // reconciliation rule is also still on from the last case.
  Transaction t = make_xfer(a->key, b->key, J(2024, 6, 10), -100);
  Transaction *s = txn_add(nullptr, false, &t);
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->flags & TXN_PENDING);
  EXPECT_FALSE(b->txn_queue[0]->flags & TXN_PENDING);
  EXPECT_DOUBLE_EQ(b->bal_future, 100);
}

// A score starts at 100 and loses 1 for each day apart and 1 each for a different payee, category
// or memo. So two days off with all else equal gives 98, and the same day with all three different
// gives 97. Memo case does not matter, but an empty memo against "Rent" costs a point. More than 2
// days apart, or an amount that is not the opposite to the cent, rules the record out.
TEST_F(XferTest, CandidateScores) {
  Transaction src = make_xfer(a->key, b->key, J(2024, 6, 10), -100);
  src.payee = 1;
  src.category = 2;
  src.wording = "Rent";
  struct Case {
    int day_offset;
    double amount;
    uint32_t payee, category;
    const char *memo;
    bool fits;
    // Compared only where fits is true; in the other rows this value is not checked.
    int score;
  } cases[] = {
      {2, 100, 1, 2, "rent", true, 98},
      {-2, 100, 1, 2, "Rent", true, 98},
      {3, 100, 1, 2, "Rent", false, 97},
      {0, 100, 9, 9, "other", true, 97},
      {0, 100, 1, 2, "", true, 99},
      {0, 100.004, 1, 2, "Rent", true, 100},  // cent level
      {0, 100.01, 1, 2, "Rent", false, 100},
      {0, -100, 1, 2, "Rent", false, 100},
  };
  for (const auto &c : cases) {
    // Dates are day numbers, so adding the offset moves the record by whole days.
    Transaction o = make_txn(b->key, src.date + c.day_offset, c.amount, c.memo);
    o.payee = c.payee;
    o.category = c.category;
    int score = -1;
    EXPECT_EQ(txn_xfer_match_score(&src, &o, &score), c.fits) << c.day_offset << " " << c.amount;
    if (c.fits) {
      EXPECT_EQ(score, c.score) << c.day_offset << " " << c.amount;
    }
  }
  // Never: the same record, the source's account, a linked one, one with splits.
  Transaction same_acc = make_txn(a->key, src.date, 100);
  Transaction linked = make_txn(b->key, src.date, 100);
  // Any nonzero link number means that the record already belongs to a transfer; taking it would
  // break that pair.
  linked.kxfer = 5;
  Transaction split = make_txn(b->key, src.date, 100);
  split.splits = {Split{0, 100, "", 0}};
  int score = 0;
  EXPECT_FALSE(txn_xfer_match_score(&src, &src, &score));
  EXPECT_FALSE(txn_xfer_match_score(&src, &same_acc, &score));
  EXPECT_FALSE(txn_xfer_match_score(&src, &linked, &score));
  EXPECT_FALSE(txn_xfer_match_score(&src, &split, &score));
}

TEST_F(XferTest, CandidatesBetweenCurrencies) {
  make_currency(2, "USD", 1.1);
  b->curr = 2;
  Transaction src = make_xfer(a->key, b->key, J(2024, 6, 10), -100);
  src.flags |= TXN_ADVXFER;
  // Between currencies the target amount is compared with damt, not with the negated source
  // amount, so 110 is what the other side should hold.
  src.damt = 110;
  Transaction ok = make_txn(b->key, J(2024, 6, 11), 105);
  Transaction far = make_txn(b->key, J(2024, 6, 10), 125);
  int score = 0;
  EXPECT_TRUE(txn_xfer_match_score(&src, &ok, &score));
  EXPECT_EQ(score, 100 - 1 - 5);  // one day, five units off
  // The day matches, but 125 is 15 units away from 110, which is too far, whereas 5 units only
  // cost points.
  EXPECT_FALSE(txn_xfer_match_score(&src, &far, &score));
}

TEST_F(XferTest, CandidateSearchStaysInsideTheWindowAndSkipsClosedAccounts) {
  Account *c = make_account("C");
  // One fitting amount on every day of June, so that the date window alone decides how many are
  // found in B.
  for (int d = 1; d <= 30; d++) add_plain(b, J(2024, 6, d), 100);
  add_plain(c, J(2024, 6, 10), 100);
  Transaction linked = make_xfer(b->key, a->key, J(2024, 6, 10), 100);
  ASSERT_NE(txn_add(nullptr, false, &linked), nullptr);  // creates its own partner in A
  Transaction src = make_xfer(a->key, b->key, J(2024, 6, 10), -100);
  auto list = txn_xfer_candidates_get(&src, b->key);
  // June 8 to 12 is two days either side of the 10th, both ends included. The linked transfer in B
  // on the 10th would make it six if it were not skipped.
  EXPECT_EQ(list.size(), 5u);
  for (Transaction *t : list) {
    EXPECT_EQ(t->account, b->key);
    EXPECT_EQ(t->kxfer, 0u);
    EXPECT_LE(t->date, J(2024, 6, 12));
    EXPECT_GE(t->date, J(2024, 6, 8));
    // Payee, category and memo agree with the source here, so only the distance in days lowers the
    // rate: 98 on June 8, 100 on June 10.
    EXPECT_EQ(t->matchrate, 100 - std::abs((int)t->date - (int)src.date));
  }
  // Account 0 searches across accounts: the five from B plus the one in C. The transfer side in A
  // is not offered.
  EXPECT_EQ(txn_xfer_candidates_get(&src, 0).size(), 6u);
  c->flags |= ACC_CLOSED;
  // Closing C takes its record out again, leaving the five from B.
  EXPECT_EQ(txn_xfer_candidates_get(&src, 0).size(), 5u);
}

TEST_F(XferTest, MirrorStatusFollowsTheSyncPreference) {
  for (bool sync : {false, true}) {
    PREFS->TxnXferSyncStatus = sync;
    Transaction src = make_xfer(a->key, b->key, J(2024, 6, 10), -100);
    src.st = TXN_STATUS_RECONCILED;
    auto m = txn_xfer_mirror_create(&src);
    // A reconciled source passes its status on only if the preference is on; otherwise the new
    // side starts with none.
    EXPECT_EQ(m->st, sync ? TXN_STATUS_RECONCILED : TXN_STATUS_NONE);
    EXPECT_EQ(m->account, b->key);
    EXPECT_EQ(m->dst_account, a->key);
    src.st = TXN_STATUS_VOID;
    // Void ignores the preference, since a transfer with only one side void would leave the
    // accounts out of step.
    EXPECT_EQ(txn_xfer_mirror_create(&src)->st, TXN_STATUS_VOID);
  }
}

TEST_F(XferTest, LinkBetweenCurrenciesKeepsBothTargetAmounts) {
  make_currency(2, "USD", 1.1);
  b->curr = 2;
  Transaction *other = add_plain(b, J(2024, 6, 10), 108);
  Transaction *src = add_plain(a, J(2024, 6, 10), -100);
  // Each side keeps its own amount in its own currency and stores the other's in damt: A holds
  // -100 with damt 108, B holds 108 with damt -100. Simply negating the source would turn the 108
  // into 100.
  txn_xfer_link(src, other);
  EXPECT_EQ(src->kxfer, other->kxfer);
  EXPECT_DOUBLE_EQ(other->amount, 108);
  EXPECT_DOUBLE_EQ(other->damt, -100);
  EXPECT_DOUBLE_EQ(src->damt, 108);
  EXPECT_TRUE(src->flags & TXN_ADVXFER);
  EXPECT_TRUE(other->flags & TXN_ADVXFER);
  // A later sync from either side keeps the converted amount.
  txn_xfer_partner_sync(src, other);
  EXPECT_DOUBLE_EQ(other->amount, 108);
  txn_xfer_partner_sync(other, src);
  EXPECT_DOUBLE_EQ(src->amount, -100);
  // Linking and both syncs left the amounts alone, so the balances are still those from the two
  // plain adds.
  EXPECT_DOUBLE_EQ(b->bal_future, 108);
  EXPECT_DOUBLE_EQ(a->bal_future, -100);
}

TEST_F(XferTest, LinkSameCurrencyAdjustsTheOtherBalance) {
  Transaction *other = add_plain(b, J(2024, 6, 10), 100.004);
  Transaction *src = add_plain(a, J(2024, 6, 10), -100);
  txn_xfer_link(src, other);
  // In the same currency the source decides: 100.004 passes as equal to the cent, but is then set
  // to exactly 100, and the balance of B has to drop by the same 0.004.
  EXPECT_DOUBLE_EQ(other->amount, 100);
  EXPECT_DOUBLE_EQ(b->bal_future, 100);
  EXPECT_EQ(src->dst_account, b->key);
  EXPECT_EQ(other->dst_account, a->key);
  EXPECT_TRUE(b->dspflags & ACC_TXN_CHANGED);
}

TEST_F(XferTest, PartnerSyncCarriesAmountTextsAndTarget) {
  Account *c = make_account("C");
  // Three records of -1 on the 1st, 20th and 25th give C a balance of -3 and an order into which
  // the moved side must fit.
  for (int d : {1, 20, 25}) add_plain(c, J(2024, 6, d), -1);
  Transaction t = make_xfer(a->key, b->key, J(2024, 6, 10), -100);
  Transaction *s = txn_add(nullptr, false, &t);
  Transaction *o = txn_xfer_partner_get(s);
  ASSERT_NE(o, nullptr);
  // The fields of the stored source are changed directly, so nothing reaches the partner until the
  // sync call below.
  s->amount = -120;
  s->wording = "new memo";
  s->payee = 4;
  s->tags = {2};
  txn_xfer_partner_sync(s, o);
  EXPECT_DOUBLE_EQ(o->amount, 120);
  // The balance moves by the difference, from 100 to 120, rather than taking the new amount on top
  // of the old.
  EXPECT_DOUBLE_EQ(b->bal_future, 120);
  EXPECT_EQ(o->wording, "new memo");
  EXPECT_EQ(o->payee, 4u);
  EXPECT_EQ(o->tags, TagArray{2});
  EXPECT_TRUE(o->flags & TXN_INCOME);

  // New target: the other side moves into C, in date order.
  PREFS->TxnXferSyncDate = true;
  s->dst_account = c->key;
  s->date = J(2024, 6, 22);
  txn_xfer_partner_sync(s, o);
  EXPECT_TRUE(b->txn_queue.empty());
  ASSERT_EQ(c->txn_queue.size(), 4u);
  // June 22 falls between the 20th and the 25th, which is index 2. The pointer is the same as
  // before, so the record itself moved and was not replaced by a copy.
  EXPECT_EQ(c->txn_queue[2].get(), o);
  EXPECT_EQ(o->account, c->key);
  EXPECT_DOUBLE_EQ(b->bal_future, 0);
  // The -3 already in C plus the 120 that arrived gives 117, while B falls back to 0.
  EXPECT_DOUBLE_EQ(c->bal_future, 117);
  EXPECT_EQ(txn_xfer_partner_get(s), o);

  // A date change inside the same account keeps the queue ordered.
  s->date = J(2024, 6, 30);
  txn_xfer_partner_sync(s, o);
  // June 30 is later than the 25th, so the record has to move from index 2 to the end of the
  // queue.
  EXPECT_EQ(c->txn_queue.back().get(), o);
}

TEST_F(XferTest, VoidStatusIsAlwaysCarried) {
  PREFS->TxnXferSyncStatus = false;
  Transaction t = make_xfer(a->key, b->key, J(2024, 6, 10), -100);
  Transaction *s = txn_add(nullptr, false, &t);
  Transaction *o = txn_xfer_partner_get(s);
  s->st = TXN_STATUS_CLEARED;
  txn_xfer_partner_sync(s, o);
  // With the sync preference off, a cleared source leaves the partner's status as it was.
  EXPECT_EQ(o->st, TXN_STATUS_NONE);
  s->st = TXN_STATUS_VOID;
  txn_xfer_partner_sync(s, o);
  EXPECT_EQ(o->st, TXN_STATUS_VOID);
  // A void transaction does not count, so the 100 that B had gained is taken out again.
  EXPECT_DOUBLE_EQ(b->bal_future, 0);
}

TEST_F(XferTest, DeletingOneSideRemovesBoth) {
  Transaction t = make_xfer(a->key, b->key, J(2024, 6, 10), -100);
  Transaction *s = txn_add(nullptr, false, &t);
  ASSERT_TRUE(txn_delete(s));
  EXPECT_TRUE(a->txn_queue.empty());
  EXPECT_TRUE(b->txn_queue.empty());
  // Both records are kept in deleted_txns rather than just one, so the deletion is on record for
  // each side.
  EXPECT_EQ(GLOBALS->deleted_txns.size(), 2u);
  EXPECT_DOUBLE_EQ(a->bal_future, 0);
  EXPECT_DOUBLE_EQ(b->bal_future, 0);
}

TEST_F(XferTest, OldKindPartner) {
  // Stores a transfer of the older kind, recognised by PAYMODE_INTXFER and the two account keys,
  // without a link number. Inserting into the queue directly bypasses txn_add, which would create
  // another side for it.
  auto put = [](Account *acc, uint32_t dst, uint32_t date, double amount) {
    auto t = txn_new();
    t->account = acc->key;
    t->dst_account = dst;
    t->date = date;
    t->amount = amount;
    t->paymode = PAYMODE_INTXFER;
    return txn_queue_insert(std::move(t));
  };
  Transaction *src = put(a, b->key, J(2024, 6, 10), -50);
  put(b, a->key, J(2024, 6, 9), 50);
  put(b, a->key, J(2024, 6, 10), 40);
  Transaction *match = put(b, a->key, J(2024, 6, 10), 50);
  put(b, a->key, J(2024, 6, 11), 50);
  // Three near misses surround the match: one a day early, one with 40 instead of 50, one a day
  // late. Both the date and the opposite amount must be exact.
  EXPECT_EQ(txn_xfer_old_partner_find(src), match);
  match->paymode = PAYMODE_XFER;
  // Without the old payment mode the match no longer counts, and none of the near misses takes its
  // place.
  EXPECT_EQ(txn_xfer_old_partner_find(src), nullptr);
}

TEST_F(XferTest, UnlinkAndMaxKey) {
  Transaction t = make_xfer(a->key, b->key, J(2024, 6, 10), -100);
  Transaction *s = txn_add(nullptr, false, &t);
  EXPECT_EQ(txn_xfer_get_max_kxfer(), s->kxfer);
  // This transfer stays within one currency, so the flag and the target amount are set by hand to
  // give the unlink something to clear.
  s->flags |= TXN_ADVXFER;
  s->damt = 3;
  txn_xfer_unlink(s);
  // Both transfer flags have to go together with the link number, target account and target
  // amount, so that the record is a plain transaction again.
  EXPECT_EQ(s->flags & (TXN_INTXFER | TXN_ADVXFER), 0);
  EXPECT_EQ(s->kxfer, 0u);
  EXPECT_EQ(s->dst_account, 0u);
  EXPECT_EQ(s->damt, 0);
}

}  // namespace
