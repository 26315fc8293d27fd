/*
 * Exercises three wallet-wide jobs on a small wallet built by hand in GLOBALS: choosing the
 * transactions for reports and budgets, repairing inconsistent records, and replacing personal
 * texts with neutral ones. Each test stores its records first, partly by writing straight into the
 * tables, then runs the job and checks the outcome. The repairs and renames happen in place, so
 * pointers taken before the call are read again after it, and fresh lookups by name show that the
 * indexes followed.
 */
#include <algorithm>

#include "core/account.h"
#include "core/category.h"
#include "core/payee.h"
#include "core/tag.h"
#include "core/fixture.h"
#include "wallet_builders.h"

namespace {

class WalletCheckTest : public WalletTest {
 protected:
  // The amount is the same -1 throughout because these tests tell records apart by date, flags and
  // account.
  Transaction *txn(Account *acc, uint32_t date, uint16_t tflags = 0) {
    Transaction *t = push_txn(acc);
    t->date = date;
    t->amount = -1;
    t->flags = tflags;
    return t;
  }
};

TEST_F(WalletCheckTest, DateRangeQueues) {
  Account *a = add_account("A");
  Account *noreport = add_account("NoReport", ACC_NOREPORT);
  Account *nobudget = add_account("NoBudget", ACC_NOBUDGET);
  Transaction *a1 = txn(a, 5);
  Transaction *a2 = txn(a, 10);
  txn(a, 11, TXN_PENDING);
  Transaction *a4 = txn(a, 20);
  txn(a, 21);
  txn(noreport, 10);
  Transaction *b1 = txn(nobudget, 12);
  std::vector<Transaction *> rep = wallet_report_txn_queue_get(5, 20);
  // Both ends of the range count: 5 and 20 are in, 21 is out. The pending record at 11 and the one
  // in the ACC_NOREPORT account are missing. The order goes account by account, so a4 at 20 stands
  // before b1 at 12.
  EXPECT_EQ(rep, (std::vector<Transaction *>{a1, a2, a4, b1}));
  std::vector<Transaction *> bud = wallet_budget_txn_queue_get(6, 20);
  // Starting at 6 drops a1 at 5. The ACC_NOBUDGET account's record at 12 is left out here although
  // the report took it.
  EXPECT_EQ(bud, (std::vector<Transaction *>{a2, a4}));
  EXPECT_TRUE(wallet_report_txn_queue_get(30, 40).empty());
}

TEST_F(WalletCheckTest, ConsistencyPassRepairsAndLogs) {
  Account *a = add_account("A");
  a->name = "  spaced ";
  auto blank = account_new();
  blank->key = 9;
  Account *b = account_insert(std::move(blank));
  b->name.clear();
  auto pay = payee_new();
  pay->name = "P";
  Payee *p = payee_append(pay);
  // The bad name and mode are written after payee_append, straight into the stored record, so that
  // the check is what has to repair them.
  p->name = " P ";
  p->paymode = PAYMODE_INTXFER;
  auto lost = category_new();
  lost->key = 30;
  // No category 31 is stored, so category 30 starts out with a dangling parent.
  lost->parent = 31;
  lost->name = "Lost";
  category_insert(std::move(lost));
  auto rule = std::make_unique<Assignment>();
  rule->key = 1;
  rule->paymode = PAYMODE_INTXFER;
  GLOBALS->rule_table[1] = std::move(rule);
  auto tag = tag_new();
  tag->key = 4;
  tag->name = "two words";
  tag_insert(std::move(tag));
  Transaction *bad = txn(a, 700000);
  bad->category = 555;
  TemplateBuilder().account(a->key).category(556).put();
  LogCapture log;
  wallet_consistency_check();
  EXPECT_TRUE(log.has("txn consistency: fixed invalid cat 555"));
  EXPECT_EQ(bad->category, 0u);
  EXPECT_TRUE(log.has("tpl consistency: fixed invalid cat 556"));
  EXPECT_EQ(a->name, "spaced");
  EXPECT_EQ(b->name, "no name 9");
  EXPECT_EQ(p->name, "P");
  EXPECT_EQ(p->paymode, PAYMODE_XFER);
  Category *orph = category_get_by_fullname("orphaned");
  ASSERT_NE(orph, nullptr);
  EXPECT_EQ(category_get(30)->parent, orph->key);
  // The message carries the key of the parent that was put in, not the missing 31.
  EXPECT_TRUE(log.has("category consistency: fixed missing parent " + std::to_string(orph->key)));
  EXPECT_EQ(GLOBALS->rule_table[1]->paymode, PAYMODE_XFER);
  EXPECT_EQ(tag_get(4)->name, "two-words");
  // The name index has to follow the rename, and the lookup ignores case.
  EXPECT_EQ(tag_get_by_name("TWO-WORDS"), tag_get(4));
}

TEST_F(WalletCheckTest, AnonymizeCountsChanges) {
  PREFS->WalletPath = "/tmp/wallets";
  Account *a = add_account("Mine");
  a->website = "https://bank";
  auto pay = payee_new();
  pay->name = "Shop";
  pay->notes = "secret";
  Payee *p = payee_append(pay);
  Category *sub = category_get_or_create("Food:Groceries");
  tag_get_or_create("home");
  auto rule = std::make_unique<Assignment>();
  rule->key = 1;
  rule->name = "r";
  rule->notes = "rn";
  GLOBALS->rule_table[1] = std::move(rule);
  for (int i = 0; i < 2; ++i)
    TemplateBuilder()
        .memo("tpl")
        .with([&](Template &t) {
          t.info = "private";
          if (i == 0)
            for (int s = 0; s < 3; ++s) t.splits.push_back(Split{0, -1, "s", 0});
        })
        .put();
  Transaction *t = txn(a, 700000);
  t->wording = "w";
  t->info = "i";
  t->splits.push_back(Split{0, -1, "m", 0});
  auto flt = std::make_unique<Filter>();
  flt->key = 3;
  flt->name = "My shop";
  flt->memo_text = "secret";
  flt->info_text = "card";
  GLOBALS->filter_table[3] = std::move(flt);
  // Building the records may have raised the counter, so it restarts at 0; the call below then has
  // to add exactly 15.
  GLOBALS->changes_count = 0;
  wallet_anonymize();
  // title 1, account 1, payee 1, categories 2, tag 1, rule 1,
  // templates 1 + 3 + 1, transaction 1 + 1 split, filter 1
  EXPECT_EQ(GLOBALS->changes_count, 1 + 1 + 1 + 2 + 1 + 1 + 5 + 2 + 1);
  EXPECT_EQ(GLOBALS->title, "An0nym0us");
  EXPECT_TRUE(GLOBALS->is_new);
  EXPECT_EQ(GLOBALS->path, "/tmp/wallets/anonymized.xjv");
  EXPECT_EQ(a->name, "account 1");
  EXPECT_TRUE(a->website.empty());
  EXPECT_EQ(p->name, "payee 1");
  EXPECT_TRUE(p->notes.empty());
  EXPECT_EQ(sub->name, "category " + std::to_string(sub->key));
  // The full name is rebuilt from the parent's new name, so Food must vanish from it as well.
  EXPECT_EQ(sub->fullname, "category " + std::to_string(sub->parent) + ":category " + std::to_string(sub->key));
  // a tag name holds no blank: the text form of tag arrays splits at blanks
  EXPECT_NE(tag_get_by_name("tag-1"), nullptr);
  EXPECT_EQ(GLOBALS->rule_table[1]->name, "assign 1");
  EXPECT_TRUE(GLOBALS->rule_table[1]->notes.empty());
  EXPECT_EQ(GLOBALS->templates[0]->wording, "template 0");
  EXPECT_EQ(GLOBALS->templates[1]->wording, "template 1");
  EXPECT_TRUE(GLOBALS->templates[0]->info.empty());
  EXPECT_EQ(GLOBALS->templates[0]->splits[2].memo, "memo 2");
  // The number in a transaction's memo is its date, while splits and templates are numbered by
  // position from 0.
  EXPECT_EQ(t->wording, "memo 700000");
  EXPECT_TRUE(t->info.empty());
  EXPECT_EQ(t->splits[0].memo, "memo 0");
  Filter *f = GLOBALS->filter_table[3].get();
  EXPECT_EQ(f->name, "filter 3");
  EXPECT_TRUE(f->memo_text.empty());
  EXPECT_TRUE(f->info_text.empty());
  EXPECT_EQ(payee_get_by_name("shop"), nullptr);
  EXPECT_EQ(payee_get_by_name("payee 1"), p);
}

}  // namespace
