/*
 * Covers the list of transaction templates: key assignment, sorting, labels, copying to and from
 * transactions, and repair of broken references. Templates are owned by GLOBALS->templates once
 * appended or prepended, and the raw pointers returned refer to those stored records. Copying a
 * transaction into a template drops its import state and keeps the template's own schedule;
 * copying back keeps the transaction's date. The label and repair tests depend on which payees,
 * categories and accounts exist in the tables, so they add or leave out entries on purpose.
 */
#include <gtest/gtest.h>

#include "core/category.h"
#include "core/fixture.h"
#include "core/template.h"
#include "core/transaction.h"
#include "wallet_builders.h"

namespace {

class TemplateTest : public WalletTest {
 protected:
  // The key is assigned when the template is appended, so it can be read from the returned pointer
  // but not before.
  Template *append(const char *memo) {
    auto t = template_new();
    t->wording = memo;
    return template_append(std::move(t));
  }
};

TEST_F(TemplateTest, AppendPrependGetAndCounts) {
  Template *t1 = append("one");
  Template *t2 = append("two");
  EXPECT_EQ(t1->key, 1u);
  EXPECT_EQ(t2->key, 2u);
  auto old = template_new();
  // A prepended template keeps the key it comes with. The next append takes the highest key plus
  // one, so "three" gets 10 although it is the fourth template.
  old->key = 9;
  old->recflg = TPL_SCHEDULED;
  template_prepend(std::move(old));
  EXPECT_EQ(GLOBALS->templates.front()->key, 9u);
  EXPECT_EQ(append("three")->key, 10u);
  EXPECT_EQ(template_count(), 4u);
  EXPECT_EQ(template_get(2), t2);
  EXPECT_EQ(template_get(5), nullptr);
  int plain = 0, sched = 0;
  template_counts_get(&plain, &sched);
  EXPECT_EQ(plain, 3);
  EXPECT_EQ(sched, 1);
  template_list_free();
  EXPECT_EQ(template_count(), 0u);
}

TEST_F(TemplateTest, SortByMemoWhateverTheOrder) {
  append("bravo");
  append("Alpha");
  append("charlie");
  append("");
  // Both values of order must give the same list, with the empty memo first.
  for (int order : {0, 1}) {
    auto &list = template_list_sort(order);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]->wording, "");
    EXPECT_EQ(list[1]->wording, "Alpha");
    EXPECT_EQ(list[2]->wording, "bravo");
    EXPECT_EQ(list[3]->wording, "charlie");
  }
}

TEST_F(TemplateTest, Labels) {
  auto pay = std::make_unique<Payee>();
  pay->key = 4;
  pay->name = "Grocer";
  GLOBALS->payee_table[4] = std::move(pay);
  auto cat = std::make_unique<Category>();
  cat->key = 5;
  cat->name = "Food";
  GLOBALS->category_table[5] = std::move(cat);
  // The category went into the table directly, so its full name has to be built here before the
  // label can show it.
  category_fullname_update(category_get(5));
  Template *t = append("");
  EXPECT_EQ(template_label_get(t), "(no memo)");
  t->payee = 4;
  EXPECT_EQ(template_label_get(t), "(no memo) Grocer");
  t->category = 5;
  EXPECT_EQ(template_label_get(t), "(no memo) Grocer / Food");
  // A key without an entry drops the name from the label, while the category part stays.
  t->payee = 77;  // missing payee
  EXPECT_EQ(template_label_get(t), "(no memo) / Food");
  t->wording = "Weekly";
  // rfind with position 0 matches at the start alone, so this is a test for a prefix.
  EXPECT_EQ(template_label_get(t).rfind("Weekly", 0), 0u);
}

TEST_F(TemplateTest, FromTransactionAndBack) {
  Transaction txn = make_txn(3, 700000, -25, "memo");
  txn.flags |= TXN_IMPORTED | TXN_PENDING | TXN_REMIND;
  txn.info = "info";
  txn.tags = {1, 2};
  txn.splits = {Split{0, -20, "a", 0}, Split{0, -5, "b", 1}};
  txn.st = TXN_STATUS_CLEARED;
  txn.dst_account = 4;
  txn.damt = 9;
  auto tpl = template_new();
  // The schedule is set before the copy to show that the copy leaves it alone; a transaction has
  // nothing to fill it with.
  tpl->recflg = TPL_SCHEDULED;
  tpl->nextdate = 123;
  template_init_from_txn(tpl.get(), &txn, true);
  EXPECT_EQ(tpl->flags & (TXN_IMPORTED | TXN_PENDING), 0);
  EXPECT_TRUE(tpl->flags & TXN_REMIND);
  // The splits were assigned above without setting the flag, so the copy has to derive TXN_SPLIT
  // from them.
  EXPECT_TRUE(tpl->flags & TXN_SPLIT);
  EXPECT_TRUE(tpl->dspflags & TPL_DSP_PREFILLED);
  EXPECT_EQ(tpl->recflg, TPL_SCHEDULED);
  EXPECT_EQ(tpl->nextdate, 123u);
  EXPECT_EQ(tpl->account, 3u);
  EXPECT_EQ(tpl->splits.size(), 2u);
  EXPECT_EQ(tpl->tags, (TagArray{1, 2}));

  // Account, date and amount all differ from the template's, so each check below tells which side
  // won: the date stays, the account and amount are replaced.
  Transaction back = make_txn(8, 800000, 1, "x");
  txn_init_from_template(&back, tpl.get());
  EXPECT_EQ(back.date, 800000u);
  EXPECT_EQ(back.account, 3u);
  EXPECT_EQ(back.amount, -25);
  EXPECT_EQ(back.st, TXN_STATUS_CLEARED);
  EXPECT_EQ(back.info, "info");
  EXPECT_EQ(back.dst_account, 4u);
  EXPECT_EQ(back.damt, 9);
  EXPECT_TRUE(back.flags & TXN_SPLIT);
  tpl->account = 0;
  txn_init_from_template(&back, tpl.get());
  EXPECT_EQ(back.account, 3u) << "a template without account keeps the transaction's";

  // The clone is taken before the original is emptied; its two splits show that the copies share
  // nothing.
  auto copy = template_clone(tpl.get());
  template_clean(tpl.get());
  EXPECT_TRUE(tpl->splits.empty() && tpl->wording.empty() && tpl->tags.empty());
  EXPECT_FALSE(tpl->flags & TXN_SPLIT);
  EXPECT_EQ(copy->splits.size(), 2u);
}

TEST_F(TemplateTest, UsedByAccount) {
  Template *t = append("x");
  Account *acc = make_account("A");
  EXPECT_FALSE(template_is_used_by_account(t));
  // The link is stored on the account, as the key of its default template, so the answer comes
  // from the accounts and not from the template.
  acc->tpl = t->key;
  EXPECT_TRUE(template_is_used_by_account(t));
}

TEST_F(TemplateTest, ConsistencyCheck) {
  Account *acc = make_account("A");
  Template *t = append("x");
  t->category = 50;
  t->payee = 60;
  t->every = 0;
  t->dst_account = acc->key;  // not a transfer: cleared silently
  const int before = GLOBALS->changes_count;
  template_consistency_check(t);
  EXPECT_EQ(t->category, 0u);
  EXPECT_EQ(t->payee, 0u);
  EXPECT_EQ(t->dst_account, 0u);
  EXPECT_EQ(t->every, 1);
  // Four fields were repaired, but just the category and the payee count as changes. The interval,
  // raised to its minimum of 1, and the stray target account don't.
  EXPECT_EQ(GLOBALS->changes_count, before + 2);

  // Splits and a transfer exclude each other. The splits win: the flag and the target go, even
  // though the account exists, and the payment mode still records that it was a transfer.
  t->flags = TXN_INTXFER;
  t->splits = {Split{0, -1, "", 0}};
  t->dst_account = acc->key;
  template_consistency_check(t);
  EXPECT_FALSE(t->flags & TXN_INTXFER);
  EXPECT_EQ(t->paymode, PAYMODE_XFER);
  EXPECT_EQ(t->dst_account, 0u);

  // Without splits the transfer survives the check, so its target account now decides whether the
  // schedule may go on.
  t->splits.clear();
  t->flags = TXN_INTXFER;
  t->dst_account = 99;
  t->recflg = TPL_SCHEDULED;
  template_consistency_check(t);
  EXPECT_FALSE(t->recflg & TPL_SCHEDULED) << "a transfer to a missing account stops";
  t->recflg = TPL_SCHEDULED;
  t->dst_account = acc->key;
  template_consistency_check(t);
  EXPECT_TRUE(t->recflg & TPL_SCHEDULED);
}

}  // namespace
