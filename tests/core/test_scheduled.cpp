/*
 * Checks how scheduled templates move from one date to the next and how due ones become
 * transactions. The date tests compare single functions with tables of expected days, while the
 * posting tests append templates to the wallet, run scheduled_post_all_due and then look at the
 * account queues, the balances and each template's next date. Dates are day numbers built with J,
 * so adding days is plain arithmetic. Templates stay in the wallet for the whole test, so a later
 * posting run sees the earlier ones too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/fixture.h"
#include "core/prefs.h"
#include "core/scheduled.h"
#include "core/template.h"
#include "core/transaction.h"
#include "core/xfer.h"
#include "wallet_builders.h"

namespace {

// Pins today to Saturday 15 June 2024, which the due counts and ranges below rely on, and switches
// both SafePend preferences off.
class ScheduledTest : public WalletTest {
 protected:
  void SetUp() override {
    GLOBALS->today = J(2024, 6, 15);
    PREFS->SafePendRecon = false;
    PREFS->SafePendPast = false;
    acc = make_account("A");
  }
  // The default amount is not zero because a template with amount 0 is not postable.
  Template *sched(uint8_t unit, uint8_t every, uint32_t nextdate, double amount = -10) {
    return TemplateBuilder().account(acc->key).amount(amount).scheduled(nextdate, unit, every).append();
  }
  // Moves the template itself n times and collects the returned dates, so a second call would
  // carry on from where the first one stopped.
  static std::vector<uint32_t> advance(Template *t, int n) {
    std::vector<uint32_t> out;
    for (int i = 0; i < n; i++) out.push_back(scheduled_nextdate_advance(t));
    return out;
  }
  Account *acc = nullptr;
};

TEST_F(ScheduledTest, MonthEndSeries) {
  struct Case {
    uint8_t unit, every;
    uint32_t start;
    std::vector<uint32_t> dates;
  } cases[] = {
      {TPL_UNIT_MONTH, 1, J(2023, 1, 31), {J(2023, 2, 28), J(2023, 3, 31), J(2023, 4, 30), J(2023, 5, 31)}},
      {TPL_UNIT_MONTH, 1, J(2024, 1, 31), {J(2024, 2, 29), J(2024, 3, 31), J(2024, 4, 30), J(2024, 5, 31)}},
      {TPL_UNIT_MONTH, 1, J(2023, 1, 30), {J(2023, 2, 28), J(2023, 3, 30), J(2023, 4, 30)}},
      {TPL_UNIT_MONTH, 1, J(2023, 1, 15), {J(2023, 2, 15), J(2023, 3, 15)}},
      // The days won back never pass the month's end.
      {TPL_UNIT_MONTH, 2, J(2022, 12, 31), {J(2023, 2, 28), J(2023, 4, 30), J(2023, 6, 30), J(2023, 8, 31)}},
      {TPL_UNIT_YEAR, 1, J(2024, 2, 29), {J(2025, 2, 28), J(2026, 2, 28), J(2027, 2, 28), J(2028, 2, 29)}},
      {TPL_UNIT_WEEK, 2, J(2024, 6, 7), {J(2024, 6, 21), J(2024, 7, 5)}},
      {TPL_UNIT_DAY, 3, J(2024, 2, 27), {J(2024, 3, 1), J(2024, 3, 4)}},
  };
  for (const auto &c : cases) {
    Template *t = sched(c.unit, c.every, c.start);
    // The length of the expected list sets the number of steps. A series shortened by February
    // returns to its own day: from 31 January 2023 it gives 28 February, then 31 March, not 28
    // March.
    EXPECT_EQ(advance(t, (int)c.dates.size()), c.dates) << "unit " << (int)c.unit << " from " << c.start;
  }
}

TEST_F(ScheduledTest, OrdinalDates) {
  const uint32_t from = J(2024, 1, 15);
  // Ordinals 1 to 4 count from the start of the month and 5 means the last one, even when there
  // are just four: the last Friday of February 2024 is the 23rd. Weekdays run from 1 for Monday to
  // 7 for Sunday, and 8 stands for any day. The day within the starting month plays no part, so 0
  // months from 15 January can give 1 January.
  struct Case {
    int ordinal, weekday, months;
    uint32_t expect;
  } cases[] = {
      {5, 5, 1, J(2024, 2, 23)},  // last Friday
      {1, 1, 1, J(2024, 2, 5)},   // first Monday
      {1, 4, 1, J(2024, 2, 1)},   // first Thursday is the 1st
      {4, 4, 1, J(2024, 2, 22)},
      {5, 4, 1, J(2024, 2, 29)},  // last Thursday on the last day
      {5, 8, 1, J(2024, 2, 29)},  // last day of the month
      {2, 8, 1, J(2024, 2, 2)},
      {3, 7, 2, J(2024, 3, 17)},  // third Sunday of March
      {1, 1, 0, J(2024, 1, 1)},
  };
  for (const auto &c : cases)
    EXPECT_EQ(scheduled_ordinal_date_get(from, c.ordinal, c.weekday, c.months), c.expect)
        << c.ordinal << "/" << c.weekday << "/" << c.months;

  Template *t = sched(TPL_UNIT_MONTH, 1, J(2024, 1, 26));
  t->recflg |= TPL_ORDINAL;
  t->ordn = 5;
  t->wkdy = 5;
  EXPECT_EQ(advance(t, 3), (std::vector<uint32_t>{J(2024, 2, 23), J(2024, 3, 29), J(2024, 4, 26)}));
}

TEST_F(ScheduledTest, WeekendRules) {
  // 7 June 2024 is a Friday.
  Template *weekly = sched(TPL_UNIT_WEEK, 1, J(2024, 6, 7));
  weekly->weekend = TPL_WEEKEND_SKIP;
  // Friday plus a week is a Friday again, so the rule changes nothing here. The daily template
  // below would land on Saturday the 8th and goes on to Monday the 10th.
  EXPECT_EQ(advance(weekly, 2), (std::vector<uint32_t>{J(2024, 6, 14), J(2024, 6, 21)}));
  Template *daily = sched(TPL_UNIT_DAY, 1, J(2024, 6, 7));
  daily->weekend = TPL_WEEKEND_SKIP;
  EXPECT_EQ(advance(daily, 2), (std::vector<uint32_t>{J(2024, 6, 10), J(2024, 6, 11)}));

  struct Case {
    uint32_t date;
    int rule;
    uint32_t expect;
  } cases[] = {
      {J(2024, 6, 9), TPL_WEEKEND_BEFORE, J(2024, 6, 7)}, {J(2024, 6, 8), TPL_WEEKEND_BEFORE, J(2024, 6, 7)},
      {J(2024, 6, 9), TPL_WEEKEND_AFTER, J(2024, 6, 10)}, {J(2024, 6, 8), TPL_WEEKEND_AFTER, J(2024, 6, 10)},
      {J(2024, 6, 8), TPL_WEEKEND_POSSIBLE, J(2024, 6, 8)}, {J(2024, 6, 8), TPL_WEEKEND_SKIP, J(2024, 6, 8)},
      {J(2024, 6, 12), TPL_WEEKEND_BEFORE, J(2024, 6, 12)},
  };
  // Only the before and after rules move a weekend date here; possible and skip leave Saturday the
  // 8th alone, and a Wednesday stays put.
  for (const auto &c : cases) EXPECT_EQ(scheduled_date_weekend_shift(c.date, c.rule), c.expect);

  Template *skip = sched(TPL_UNIT_DAY, 1, J(2024, 6, 8));
  skip->weekend = TPL_WEEKEND_SKIP;
  // Skip acts on the template's next date instead, moving it from Saturday to Monday.
  scheduled_nextdate_weekend_skip(skip);
  EXPECT_EQ(skip->nextdate, J(2024, 6, 10));
}

TEST_F(ScheduledTest, LimitsEndTheSchedule) {
  Template *t = sched(TPL_UNIT_DAY, 1, J(2024, 6, 1));
  t->recflg |= TPL_LIMIT;
  t->limit = 2;
  scheduled_nextdate_advance(t);
  EXPECT_TRUE(t->recflg & TPL_SCHEDULED);
  EXPECT_EQ(t->limit, 1);
  scheduled_nextdate_advance(t);
  // The second advance uses up the limit of 2, which clears the limit flag along with the
  // scheduled one.
  EXPECT_EQ(t->recflg & (TPL_SCHEDULED | TPL_LIMIT), 0);

  // No posting left: nothing is posted and the schedule ends.
  Template *spent = sched(TPL_UNIT_DAY, 1, J(2024, 6, 1));
  spent->recflg |= TPL_LIMIT;
  spent->limit = 0;
  // Without the limit 1 to 15 June would be due. A limit of 0 with the flag set means none left,
  // not unlimited.
  EXPECT_EQ(scheduled_due_count_get(spent, J(2024, 6, 15)), 0);
  EXPECT_EQ(scheduled_post_all_due(), 0);
  EXPECT_TRUE(acc->txn_queue.empty());
  EXPECT_EQ(spent->recflg & TPL_SCHEDULED, 0);
}

TEST_F(ScheduledTest, DueCount) {
  // Both end dates count, so 13 to 15 June gives 3. The count stops at 11: 26 May to 15 June holds
  // 21 daily dates. A lower limit on the template stops it sooner.
  struct Case {
    uint8_t unit;
    uint32_t next;
    uint16_t limit;  // 0: unlimited
    uint32_t until;
    int count;
  } cases[] = {
      {TPL_UNIT_DAY, J(2024, 5, 26), 0, J(2024, 6, 15), 11},
      {TPL_UNIT_DAY, J(2024, 6, 13), 0, J(2024, 6, 15), 3},
      {TPL_UNIT_DAY, J(2024, 6, 16), 0, J(2024, 6, 15), 0},
      {TPL_UNIT_DAY, J(2024, 5, 26), 4, J(2024, 6, 15), 4},
      {TPL_UNIT_MONTH, J(2024, 1, 31), 0, J(2024, 6, 15), 5},
  };
  for (const auto &c : cases) {
    Template *t = sched(c.unit, 1, c.next);
    if (c.limit) {
      t->recflg |= TPL_LIMIT;
      t->limit = c.limit;
    }
    EXPECT_EQ(scheduled_due_count_get(t, c.until), c.count);
  }
}

TEST_F(ScheduledTest, PostingHorizons) {
  // Mode 1 ends the day before the next posting day, and on the posting day itself it already
  // looks to the following one: with day 10, 5 March gives 9 March but 10 March gives 9 April.
  // With 3 months the posting months are fixed to the calendar, so 10 May runs to 9 July. Mode 2
  // adds days to today, and mode 0 is today.
  struct Case {
    uint32_t today;
    int mode, days, monthday, months;
    uint32_t expect;
  } cases[] = {
      {J(2024, 3, 5), 1, 0, 10, 1, J(2024, 3, 9)},
      {J(2024, 3, 10), 1, 0, 10, 1, J(2024, 4, 9)},
      {J(2024, 3, 10), 1, 0, 10, 3, J(2024, 4, 9)},
      {J(2024, 5, 10), 1, 0, 10, 3, J(2024, 7, 9)},
      {J(2024, 6, 1), 2, 7, 0, 0, J(2024, 6, 8)},
      {J(2024, 6, 1), 0, 7, 10, 1, J(2024, 6, 1)},
      // A posting day past the month's end is its last day.
      {J(2023, 2, 15), 1, 0, 31, 1, J(2023, 2, 27)},
      {J(2023, 2, 28), 1, 0, 31, 1, J(2023, 3, 30)},
      {J(2024, 1, 31), 1, 0, 31, 1, J(2024, 2, 28)},
  };
  for (const auto &c : cases)
    EXPECT_EQ(scheduled_post_until_date_get(c.today, c.mode, c.days, c.monthday, c.months), c.expect)
        << "mode " << c.mode << " day " << c.monthday << " months " << c.months;
}

TEST_F(ScheduledTest, UpcomingRanges) {
  uint32_t lo = 0, hi = 0;
  scheduled_date_range_get(1, &lo, &hi);
  EXPECT_EQ(lo, J(2024, 6, 1));
  EXPECT_EQ(hi, J(2024, 6, 30));
  scheduled_date_range_get(2, &lo, &hi);
  EXPECT_EQ(lo, J(2024, 7, 1));
  EXPECT_EQ(hi, J(2024, 7, 31));
  // Range 4 starts today rather than on the first of a month and reaches 60 days ahead, to 14
  // August.
  scheduled_date_range_get(4, &lo, &hi);
  EXPECT_EQ(lo, GLOBALS->today);
  EXPECT_EQ(hi, GLOBALS->today + 60);
  scheduled_date_range_get(0, &lo, &hi);
  EXPECT_EQ(lo, J(1900, 1, 1));
  EXPECT_EQ(hi, J(2200, 12, 31));
}

TEST_F(ScheduledTest, PostAllDuePostsUpToTheHorizon) {
  GLOBALS->auto_smode = 0;
  Template *daily = sched(TPL_UNIT_DAY, 1, J(2024, 6, 13));
  Template *limited = sched(TPL_UNIT_WEEK, 1, J(2024, 5, 1), 5);
  limited->recflg |= TPL_LIMIT;
  limited->limit = 2;
  Template *idle = sched(TPL_UNIT_DAY, 1, J(2024, 6, 1), 0);  // amount 0: not postable
  Template *plain = sched(TPL_UNIT_DAY, 1, J(2024, 6, 1));
  plain->recflg = 0;
  Template *weekend = sched(TPL_UNIT_MONTH, 1, J(2024, 6, 16));  // a Sunday, posted on Friday
  weekend->weekend = TPL_WEEKEND_BEFORE;

  // Three daily dates from the 13th to the 15th, two from the limited template and one from the
  // weekend template. The last is due although the 16th lies past today, since its posting date is
  // Friday the 14th.
  EXPECT_EQ(scheduled_post_all_due(), 6);
  EXPECT_EQ(GLOBALS->changes_count, 6);
  EXPECT_EQ(daily->nextdate, J(2024, 6, 16));
  EXPECT_EQ(limited->recflg & TPL_SCHEDULED, 0);
  EXPECT_EQ(idle->nextdate, J(2024, 6, 1));
  EXPECT_EQ(plain->nextdate, J(2024, 6, 1));
  // The next date is counted from the unshifted 16th, so the shift to Friday does not creep into
  // later months.
  EXPECT_EQ(weekend->nextdate, J(2024, 7, 16));
  ASSERT_EQ(acc->txn_queue.size(), 6u);
  // The queue has to be in date order even though the May postings come from a template added
  // after the June one.
  for (size_t i = 1; i < acc->txn_queue.size(); i++)
    EXPECT_LE(acc->txn_queue[i - 1]->date, acc->txn_queue[i]->date);
  EXPECT_EQ(acc->txn_queue.back()->date, J(2024, 6, 15));
  EXPECT_DOUBLE_EQ(acc->bal_future, -10 * 4 + 5 * 2);
  // Nothing more is due.
  EXPECT_EQ(scheduled_post_all_due(), 0);
}

TEST_F(ScheduledTest, ARefusedPostingIsNotCountedAndStaysDue) {
  Account *closed = make_account("Closed", 1, ACC_CLOSED);
  Template *refused = sched(TPL_UNIT_DAY, 1, J(2024, 6, 10));
  // The helper always uses the open account, so the template is pointed at the closed one
  // afterwards.
  refused->account = closed->key;
  Template *fine = sched(TPL_UNIT_DAY, 1, J(2024, 6, 14));
  const int before = GLOBALS->changes_count;
  EXPECT_EQ(scheduled_post_all_due(), 2);
  EXPECT_EQ(GLOBALS->changes_count, before + 2);
  EXPECT_EQ(refused->nextdate, J(2024, 6, 10)) << "the occurrence is not used up";
  EXPECT_TRUE(refused->recflg & TPL_SCHEDULED);
  EXPECT_TRUE(closed->txn_queue.empty());
  EXPECT_EQ(fine->nextdate, J(2024, 6, 16));
  // Once the account is open again the due occurrences go in.
  closed->flags = 0;
  // The refused template catches up on 10 to 15 June, six dates; the other one already stands at
  // the 16th and adds none.
  EXPECT_EQ(scheduled_post_all_due(), 6);
  EXPECT_EQ(closed->txn_queue.size(), 6u);
}

TEST_F(ScheduledTest, StepZeroIsRepairedAndBadDatesStop) {
  Template *zero = sched(TPL_UNIT_MONTH, 0, J(2024, 4, 15));
  // A step of 0 is treated as 1 and written back to the template, so 15 April, May and June are
  // posted and the series moves on.
  EXPECT_EQ(scheduled_post_all_due(), 3);
  EXPECT_EQ(zero->every, 1);
  EXPECT_EQ(zero->nextdate, J(2024, 7, 15));

  Template *nodate = sched(TPL_UNIT_DAY, 1, 0);
  // A next date of 0 is no date: nothing is posted and it is left as it is.
  EXPECT_EQ(scheduled_post_all_due(), 0);
  EXPECT_EQ(nodate->nextdate, 0u);

  Template *ordinal_zero = sched(TPL_UNIT_MONTH, 0, J(2024, 6, 1));
  ordinal_zero->recflg |= TPL_ORDINAL;
  ordinal_zero->ordn = 1;
  ordinal_zero->wkdy = 1;
  // The first Monday of June is the 3rd, so a step of 0 months would stay in June; taken as 1 it
  // reaches Monday 1 July.
  EXPECT_EQ(scheduled_date_get_next(ordinal_zero, J(2024, 6, 1)), J(2024, 7, 1));
}

TEST_F(ScheduledTest, TransferTemplatesPostBothSides) {
  Account *b = make_account("B");
  Template *t = sched(TPL_UNIT_MONTH, 1, J(2024, 6, 1), -50);
  t->flags = TXN_INTXFER;
  t->paymode = PAYMODE_XFER;
  t->dst_account = b->key;
  // A transfer counts as one posting although it puts a transaction in both accounts, linked as
  // partners and with opposite amounts.
  EXPECT_EQ(scheduled_post_all_due(), 1);
  ASSERT_EQ(acc->txn_queue.size(), 1u);
  ASSERT_EQ(b->txn_queue.size(), 1u);
  EXPECT_EQ(txn_xfer_partner_get(acc->txn_queue[0].get()), b->txn_queue[0].get());
  EXPECT_DOUBLE_EQ(b->bal_future, 50);
}

TEST_F(ScheduledTest, Postable) {
  Template *t = sched(TPL_UNIT_DAY, 1, J(2024, 6, 1), 0.004);
  EXPECT_FALSE(scheduled_is_postable(t)) << "0 at cent level";
  t->amount = 0.01;
  EXPECT_TRUE(scheduled_is_postable(t));
  t->account = 0;
  EXPECT_FALSE(scheduled_is_postable(t));
  // The account is put back so that the cleared flags are the one thing left that can make the
  // template unpostable.
  t->account = acc->key;
  t->recflg = 0;
  EXPECT_FALSE(scheduled_is_postable(t));
}

}  // namespace
