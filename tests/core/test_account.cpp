/*
 * Checks accounts in a live wallet: their keys, positions and names, the balances derived from
 * their transactions, what counts as use of an account, and the conversion to euro. Each test
 * starts from a fresh wallet, places records with the builders, sets GLOBALS->today or PREFS where
 * a rule depends on them, then calls the core function and reads the record's fields back. Pushing
 * a transaction changes no balance by itself: a test must run account_balances_compute, or the
 * incremental add, before it reads one.
 */
#include "core/account.h"

#include <functional>

#include "core/currency.h"
#include "core/prefs.h"
#include "core/fixture.h"
#include "wallet_builders.h"

namespace {

class AccountTest : public WalletTest {
 protected:
  // Fills the fields after the transaction is already in the account's queue. The pointer returned
  // is borrowed: the queue owns the record, so it dies with the queue entry.
  Transaction *txn(Account *acc, uint32_t date, double amount, uint16_t st = 0, uint16_t flags = 0) {
    Transaction *t = push_txn(acc);
    t->date = date;
    t->amount = amount;
    t->st = st;
    t->flags = flags;
    return t;
  }
};

TEST_F(AccountTest, KeysPositionsAndNames) {
  Account *a = add_account("A");
  Account *b = add_account("B");
  Account *c = add_account("C");
  EXPECT_EQ(a->key, 1u);
  EXPECT_EQ(b->key, 2u);
  EXPECT_EQ(c->pos, 3u);
  // Positions close up and keys don't: with B gone, C moves from position 3 to 2 but keeps key 3.
  account_remove(2);
  EXPECT_EQ(a->pos, 1u);
  EXPECT_EQ(c->pos, 2u);
  EXPECT_EQ(c->key, 3u);
  EXPECT_EQ(account_get_first_key(), 1u);
  // Savings takes key 4, the largest key plus one. The refused "  savings " below uses up no key,
  // so the two blank names become "no name 5" and "no name 6".
  Account *s = add_account("Savings");
  EXPECT_EQ(s->xfer_out_label, "> Savings");
  EXPECT_EQ(s->xfer_in_label, "< Savings");
  // A blank name is stored as "no name <key>" (the import creates accounts
  // by name, and a blank one must not be lost).
  struct {
    const char *name;
    const char *stored;  // nullptr: refused
  } cases[] = {{"  savings ", nullptr}, {"", "no name 5"}, {"   ", "no name 6"}, {"Other", "Other"}};
  for (auto &k : cases) {
    auto n = account_new();
    n->name = k.name;
    Account *stored = account_append(n);
    EXPECT_EQ(stored != nullptr, k.stored != nullptr) << k.name;
    if (stored && k.stored) {
      EXPECT_EQ(stored->name, k.stored);
      EXPECT_EQ(stored->xfer_out_label, std::string("> ") + k.stored);
    }
  }
  // Renaming is stricter than appending: a blank name is refused here, while account_append
  // replaces it. The comparison ignores case, so "SAVINGS" collides with the account Savings.
  EXPECT_FALSE(account_rename(a, "SAVINGS"));
  EXPECT_FALSE(account_rename(a, "  "));
  EXPECT_TRUE(account_rename(a, " Cash "));
  EXPECT_EQ(a->name, "Cash");
  EXPECT_EQ(a->xfer_in_label, "< Cash");
  EXPECT_EQ(account_get_by_name(" cash"), a);
  EXPECT_EQ(account_get_by_name(nullptr), nullptr);
  EXPECT_TRUE(account_name_exists("OTHER"));
  // Mode 1 orders by name: "C" comes before "Cash", although Cash has the lower key and position.
  auto lst = account_list_sorted_get(1);
  EXPECT_EQ(lst.front()->name, "C");
}

// A key at the top of the range (read from a file or put by hand) never makes
// "largest key + 1" wrap to 0 or land on a key in use, in any table.
TEST_F(AccountTest, NewKeysNeverWrapOrReuseAKey) {
  const uint32_t kKeyMax = 0x7FFFFFFF;  // keys are written as signed 32-bit numbers
  // per table: a record under the given key, and the key of a new record
  struct Kind {
    const char *table;
    std::function<void(uint32_t)> put;
    std::function<uint32_t()> add;
  } kinds[] = {
      {"account", [](uint32_t k) { put_account(k)->name = "top"; },
       [] { return add_account("new")->key; }},
      {"payee", [](uint32_t k) { put_payee(k, "top"); }, [] { return add_payee("new")->key; }},
      {"tag", [](uint32_t k) { put_tag(k, "top"); }, [] { return tag_get_or_create("new")->key; }},
      {"category", [](uint32_t k) { put_category(k, "top"); },
       [] { return category_get_or_create("orphaned")->key; }},
      {"group",
       [](uint32_t k) {
         auto g = group_new();
         g->key = k;
         g->name = "top";
         group_insert(std::move(g));
       },
       [] { return add_group("new")->key; }},
  };
  // The two values fail in different ways under a plain "largest + 1": 0xFFFFFFFF wraps to 0, and
  // 0x7FFFFFFF gives 0x80000000, which is beyond the signed range.
  for (uint32_t top : {0xFFFFFFFFu, kKeyMax}) {
    for (const Kind &k : kinds) {
      SCOPED_TRACE(testing::Message() << k.table << " " << top);
      // Account 1 occupies the lowest key, so a search for a free key that starts again from the
      // bottom must step over it. The checks below confirm that it is still the same record with
      // the same name.
      Account *first = put_account(1);
      first->name = "first";
      k.put(top);
      const uint32_t key = k.add();
      EXPECT_NE(key, 0u);
      EXPECT_NE(key, top);
      EXPECT_LE(key, kKeyMax);
      EXPECT_EQ(account_get(1), first);
      EXPECT_EQ(first->name, "first");
      // the key-0 records stay
      EXPECT_EQ(payee_get(0)->name, "");
      EXPECT_EQ(category_get(0)->name, "");
      EXPECT_EQ(tag_get(0)->name, "");
      EXPECT_EQ(group_get(0)->name, "");
      // Each round needs a wallet without the previous round's top key. The pointers taken in this
      // round are dead after the cleanup.
      wallet_cleanup(true);
      wallet_setup(1);
    }
  }
}

// Inserting keeps the key the record came with, and both the replacement name and the transfer
// label are built from that key.
TEST_F(AccountTest, InsertFixesEmptyName) {
  auto a = account_new();
  a->key = 7;
  Account *s = account_insert(std::move(a));
  EXPECT_EQ(s->name, "no name 7");
  EXPECT_EQ(s->xfer_out_label, "> no name 7");
}

TEST_F(AccountTest, BalanceRules) {
  // Day 1000 itself counts as today. A transaction of day 1001 enters the future balance but not
  // today's.
  GLOBALS->today = 1000;
  struct {
    uint32_t date;
    double amount;
    uint16_t st, flags;
    bool remind_pref;
    // Expected changes against the opening balance of 100, not the balances themselves. The
    // reconciled row shows that clear also includes reconciled amounts and that neither clear nor
    // recon looks at the date: day 1001 still gives -10 in both.
    double today, future, clear, recon;
  } cases[] = {
      {1000, -10, TXN_STATUS_NONE, 0, false, -10, -10, 0, 0},
      {1001, -10, TXN_STATUS_RECONCILED, 0, false, 0, -10, -10, -10},
      {999, 20, TXN_STATUS_CLEARED, 0, false, 20, 20, 20, 0},
      {999, 20, TXN_STATUS_VOID, 0, false, 0, 0, 0, 0},
      {999, 20, TXN_STATUS_NONE, TXN_REMIND, false, 0, 0, 0, 0},
      {999, 20, TXN_STATUS_NONE, TXN_REMIND, true, 20, 20, 0, 0},
      {999, 20, TXN_STATUS_CLEARED, TXN_IMPORTED, false, 0, 0, 0, 0},
      {999, 20, TXN_STATUS_CLEARED, TXN_PENDING, false, 0, 0, 0, 0},
  };
  int i = 0;
  for (auto &c : cases) {
    // Each case has its own account, so earlier transactions can't leak into its balances. The
    // index goes up here, so failure messages number the cases from 1.
    Account *acc = add_account(("acc" + std::to_string(i++)).c_str());
    acc->initial = 100;
    PREFS->IncludeRemind = c.remind_pref;
    Transaction *t = txn(acc, c.date, c.amount, c.st, c.flags);
    account_balances_compute(false);
    EXPECT_DOUBLE_EQ(acc->bal_today, 100 + c.today) << i;
    EXPECT_DOUBLE_EQ(acc->bal_future, 100 + c.future) << i;
    EXPECT_DOUBLE_EQ(acc->bal_clear, 100 + c.clear) << i;
    EXPECT_DOUBLE_EQ(acc->bal_recon, 100 + c.recon) << i;
    // the incremental updates follow the same rules
    bool counts = c.future != 0;
    EXPECT_EQ(account_balances_txn_remove(t), counts) << i;
    EXPECT_DOUBLE_EQ(acc->bal_future, 100) << i;
    EXPECT_DOUBLE_EQ(acc->bal_today, 100) << i;
    EXPECT_DOUBLE_EQ(acc->bal_recon, 100) << i;
    EXPECT_EQ(account_balances_txn_add(t), counts) << i;
    EXPECT_DOUBLE_EQ(acc->bal_clear, 100 + c.clear) << i;
  }
  PREFS->IncludeRemind = false;
  Transaction orphan;
  // No account has key 999, so the transaction can't be added anywhere and the call returns false.
  orphan.account = 999;
  EXPECT_FALSE(account_balances_txn_add(&orphan));
}

TEST_F(AccountTest, PendingAndLimits) {
  GLOBALS->today = 1000;
  Account *acc = add_account("Card");
  acc->minimum = -100;
  // Limits are compared at cent level: -100.004 counts as -100.00 and is not below the minimum.
  // The imported -5 stays out of the balance and only raises the pending count. Adding -0.006
  // later gives -100.01, which is over the limit.
  txn(acc, 900, -100.004);
  txn(acc, 901, -5, 0, TXN_IMPORTED);
  account_balances_compute(false);
  EXPECT_EQ(acc->nb_pending, 1u);
  EXPECT_TRUE(acc->flags & ACC_HASNOTICE);
  EXPECT_FALSE(acc->dspflags & ACC_OVER_LIMIT);
  Transaction *t = txn(acc, 902, -0.006);
  account_balances_txn_add(t);
  EXPECT_TRUE(acc->dspflags & ACC_OVER_LIMIT);
  // A minimum of 0 means no lower limit, so -500 passes. A negative maximum isn't applied either:
  // 0.001 passes against -5. The last row rounds to zero before it is compared.
  struct {
    double amount, min, max;
    bool outside;
  } cases[] = {{-100.004, -100, 0, false}, {-100.01, -100, 0, true}, {0.001, 0, -5, false},
               {50, 0, 40, true},          {-500, 0, 40, false},     {-0.004, -0.001, 0, false}};
  for (auto &c : cases)
    EXPECT_EQ(account_balance_outside_limits(c.amount, c.min, c.max), c.outside) << c.amount;
  // Drops the -0.006 and the imported transaction, so the recomputation has to take the pending
  // count and the notice flag back down, not just up.
  acc->txn_queue.pop_back();
  acc->txn_queue.pop_back();
  account_balances_compute(false);
  EXPECT_EQ(acc->nb_pending, 0u);
  EXPECT_FALSE(acc->flags & ACC_HASNOTICE);
}

// The result names the first use found: 1 for own transactions, 2 for the target of a transfer, 3
// for a template's account, 4 for a template's target, 0 for none. B ends with both a transaction
// and a template and still gives 1.
TEST_F(AccountTest, IsUsedOrder) {
  Account *a = add_account("A");
  Account *b = add_account("B");
  Account *c = add_account("C");
  Account *d = add_account("D");
  EXPECT_EQ(account_is_used(a->key), 0);
  Transaction *t = txn(b, 10, -5, 0, TXN_INTXFER);
  t->dst_account = a->key;
  EXPECT_EQ(account_is_used(a->key), 2);
  EXPECT_EQ(account_is_used(b->key), 1);
  TemplateBuilder().account(c->key).xfer_to(d->key).put();
  EXPECT_EQ(account_is_used(c->key), 3);
  EXPECT_EQ(account_is_used(d->key), 4);
  TemplateBuilder().account(b->key).put();
  EXPECT_EQ(account_is_used(b->key), 1);
}

TEST_F(AccountTest, WebsiteAndCurrency) {
  Account *a = add_account("A");
  // The bare scheme name is not accepted as an address.
  a->website = "http";
  EXPECT_FALSE(account_has_website(a));
  a->website = "https://x";
  EXPECT_TRUE(account_has_website(a));
  Transaction *t = txn(a, 1, 1);
  t->kcur = a->curr;
  // Changing the account's currency also rewrites the currency key of the transactions in its
  // queue.
  account_currency_set(a, 5);
  EXPECT_EQ(a->curr, 5u);
  EXPECT_EQ(t->kcur, 5u);
}

TEST_F(AccountTest, ConvertToEuro) {
  Account *a = add_account("Francs");
  // The amounts are multiples of the rate 6.55957, so the results are round: 655.957 / 6.55957 =
  // 100 and -131.1914 / 6.55957 = -20.
  a->initial = 655.957;
  a->minimum = -65.5957;
  a->maximum = 6559.57;
  Transaction *t = txn(a, 1, -131.1914);
  // This is not a transfer, so damt belongs to the same account and is divided as well, from
  // 65.5957 to 10.
  t->damt = 65.5957;
  t->splits.push_back(Split{0, -65.5957, "x", 0});
  t->splits.push_back(Split{0, -65.5957, "y", 0});
  PREFS->EuroValue = 6.55957;
  PREFS->EuroFormat.frac = 2;
  // With a rate of zero the conversion must refuse before it touches any amount.
  PREFS->EuroValue = 0;
  EXPECT_FALSE(account_convert_to_euro(a));
  EXPECT_DOUBLE_EQ(a->initial, 655.957);
  PREFS->EuroValue = 6.55957;
  ASSERT_TRUE(account_convert_to_euro(a));
  EXPECT_DOUBLE_EQ(a->initial, 100);
  EXPECT_DOUBLE_EQ(a->minimum, -10);
  EXPECT_DOUBLE_EQ(a->maximum, 1000);
  EXPECT_DOUBLE_EQ(t->amount, -20);
  EXPECT_DOUBLE_EQ(t->damt, 10);
  EXPECT_DOUBLE_EQ(t->splits[0].amount, -10);
  EXPECT_DOUBLE_EQ(t->splits[1].amount, -10);
  EXPECT_TRUE(currency_is_euro(a->curr));
  // already euro: never divided again
  EXPECT_FALSE(account_convert_to_euro(a));
  EXPECT_DOUBLE_EQ(a->initial, 100);
}

// A transfer's damt is the other side's amount in the other account's
// currency: converting one side leaves it and gives the other side the new
// amount, so a later sync of either side keeps both amounts.
TEST_F(AccountTest, ConvertToEuroKeepsTransferSidesInStep) {
  Account *a = add_account("Francs");
  Account *b = add_account("Other");
  PREFS->EuroValue = 6.55957;
  PREFS->EuroFormat.frac = 2;
  struct {
    bool adv;         // between two currencies before the conversion
    double b_amount;  // the other side's amount
  } cases[] = {{false, 131.1914}, {true, 30.0}};
  uint32_t k = 0;
  for (auto &c : cases) {
    SCOPED_TRACE(c.adv);
    // The date uses k before it is incremented, so the pairs get days 10 and 11 and transfer keys
    // 1 and 2. The shared kxfer ties the two sides together.
    Transaction *s = txn(a, 10 + k, -131.1914, 0, TXN_INTXFER);
    Transaction *o = txn(b, 10 + k, c.b_amount, 0, TXN_INTXFER);
    s->kxfer = o->kxfer = ++k;
    s->dst_account = b->key;
    o->dst_account = a->key;
    if (c.adv) {
      s->flags |= TXN_ADVXFER;
      o->flags |= TXN_ADVXFER;
      s->damt = c.b_amount;
      o->damt = -131.1914;
    }
  }
  ASSERT_TRUE(account_convert_to_euro(a));
  // Index 0 is the pair that began in one currency. It must gain TXN_ADVXFER too, because after
  // the conversion its two accounts no longer share a currency.
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    Transaction *s = a->txn_queue[i].get();
    Transaction *o = b->txn_queue[i].get();
    EXPECT_DOUBLE_EQ(s->amount, -20);
    EXPECT_DOUBLE_EQ(s->damt, o->amount);
    EXPECT_DOUBLE_EQ(o->damt, -20);
    EXPECT_TRUE(s->flags & TXN_ADVXFER);
    EXPECT_TRUE(o->flags & TXN_ADVXFER);
  }
  EXPECT_DOUBLE_EQ(b->txn_queue[0]->amount, 131.1914);
  EXPECT_DOUBLE_EQ(b->txn_queue[1]->amount, 30.0);
}

TEST_F(AccountTest, AnonymizeAndConsistency) {
  Account *a = add_account("Mine");
  a->number = "123";
  a->bankname = "Bank";
  a->notes = "n";
  a->website = "https://bank";
  a->initial = 5;
  a->maximum = 9;
  // Clears the texts and the opening balance, and builds the new name from the key. The maximum of
  // 9 is kept.
  account_anonymize(a);
  EXPECT_EQ(a->name, "account 1");
  EXPECT_TRUE(a->number.empty() && a->bankname.empty() && a->notes.empty() && a->website.empty());
  EXPECT_EQ(a->initial, 0);
  EXPECT_EQ(a->maximum, 9);
  EXPECT_EQ(a->xfer_in_label, "< account 1");
  // Written straight to the field, which bypasses the trimming of account_rename, so the
  // consistency check has to repair it.
  a->name = "  padded ";
  account_consistency_check(a);
  EXPECT_EQ(a->name, "padded");
  a->name = "";
  account_consistency_check(a);
  EXPECT_EQ(a->name, "no name 1");
}

}  // namespace
