// Assignment rules: table, matching and application.
#include <gtest/gtest.h>

#include <glib.h>

#include <cstring>
#include <string>

#include "core/assign.h"
#include "core/records.h"
#include "core/fixture.h"
#include "wallet_builders.h"

namespace {

// Two accounts, three payees and three categories put straight into the tables.
class AssignTest : public WalletTest {
 protected:
  // The wallet already exists here, since the base class builds it as a member. Payee keys 1 to 3
  // and category keys 7 to 9 don't overlap, so a key written to the wrong field shows.
  void SetUp() override {
    for (uint32_t k : {1u, 2u}) put_account(k);
    for (auto [k, name] : {std::pair{1u, "Supermarket"}, {2u, "Petrol Station"}, {3u, "Bank"}}) put_payee(k, name);
    for (auto [k, name] : {std::pair{7u, "Food"}, {8u, "Fuel"}, {9u, "Fees"}}) put_category(k, name);
  }

  // The raw pointer is taken before the append, because a successful append moves the record into
  // the table and leaves r empty. Tests set further fields through the returned pointer.
  Assignment *rule(const char *name, uint16_t flags, uint32_t cat = 0, uint32_t pay = 0) {
    auto r = assign_new();
    r->name = name;
    r->flags = flags;
    r->category = cat;
    r->payee = pay;
    Assignment *p = r.get();
    EXPECT_EQ(assign_append(r), 1) << name;
    return p;
  }

  // The account must already be in the table, since its entry is dereferenced. The queue owns the
  // transaction, and the returned pointer is borrowed.
  Transaction *txn(uint32_t acc, const char *memo, double amount, uint32_t payee = 0, uint32_t cat = 0) {
    auto t = std::make_unique<Transaction>();
    t->account = acc;
    t->wording = memo;
    t->amount = amount;
    t->payee = payee;
    t->category = cat;
    Transaction *p = t.get();
    GLOBALS->account_table[acc]->txn_queue.push_back(std::move(t));
    return p;
  }
};

TEST_F(AssignTest, AppendRefusesMissingAndTakenNames) {
  auto a = assign_new();
  // A refused append leaves the record with the caller, so the same one can be named and tried
  // again. Only success empties the pointer.
  EXPECT_EQ(assign_append(a), 0);  // no name
  ASSERT_NE(a, nullptr);
  a->name = "Rent";
  EXPECT_EQ(assign_append(a), 1);
  EXPECT_EQ(a, nullptr);
  auto b = assign_new();
  b->name = "RENT";
  EXPECT_EQ(assign_append(b), 0);
  b->name = " Rent";  // not trimmed: another name
  EXPECT_EQ(assign_append(b), 1);
  EXPECT_EQ(assign_count(), 2u);
  EXPECT_EQ(assign_get_max_key(), 2u);
  EXPECT_EQ(assign_get(2)->pos, 2u);
  EXPECT_EQ(assign_get_by_name("rent"), assign_get(1));
  assign_remove(1);
  EXPECT_EQ(assign_count(), 1u);
  // Removing a key that isn't in the table does nothing.
  assign_remove(42);
  EXPECT_EQ(assign_count(), 1u);
}

TEST_F(AssignTest, DuplicateOwnsItsCopies) {
  Assignment *r = rule("Coffee", ASGF_DOCAT | ASGF_DOTAG, 7);
  r->tags = {1, 2};
  r->notes = "n";
  Assignment *d = assign_duplicate(r);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->name, "Coffee (copy)");
  EXPECT_EQ(d->key, 2u);
  EXPECT_EQ(d->pos, 2u);
  EXPECT_EQ(d->tags, r->tags);
  EXPECT_EQ(d->category, 7u);
  // The copy's name is fixed, so a second duplicate collides with the existing "Coffee (copy)" and
  // is refused.
  EXPECT_EQ(assign_duplicate(r), nullptr);
  assign_remove(d->key);
  EXPECT_EQ(r->tags, (TagArray{1, 2}));
}

TEST_F(AssignTest, InsertNamesAndInitFromTxn) {
  auto a = assign_new();
  a->key = 7;
  assign_insert(std::move(a));
  EXPECT_EQ(assign_get(7)->name, "no name 7");
  auto b = assign_new();
  // Returns 1 when it filled in a name and 0 when there was one already. This rule is not in the
  // table, so the number is the largest key plus one: 7 + 1 = 8.
  EXPECT_EQ(assign_name_fix_empty(b.get()), 1);
  EXPECT_EQ(b->name, "no name 8");
  EXPECT_EQ(assign_name_fix_empty(b.get()), 0);

  Transaction t;
  t.wording = "Fuel";
  t.payee = 2;
  t.category = 8;
  t.paymode = PAYMODE_DCARD;
  Assignment c;
  // The memo becomes the rule's name, and the payee, category and payment mode found each switch
  // on their own action flag.
  assign_init_from_txn(&c, &t);
  EXPECT_EQ(c.name, "Fuel");
  EXPECT_EQ(c.flags, ASGF_DOPAY | ASGF_DOCAT | ASGF_DOMOD | ASGF_PREFILLED);
  EXPECT_EQ(c.payee, 2u);
  EXPECT_EQ(c.paymode, PAYMODE_DCARD);
  Assignment x;
  // For a transfer the payee and payment mode are left out, while the category is still copied.
  t.flags = TXN_INTXFER;
  assign_init_from_txn(&x, &t);
  EXPECT_EQ(x.payee, 0u);
  EXPECT_EQ(x.paymode, 0);
  EXPECT_EQ(x.category, 8u);

  Assignment m;
  m.paymode = PAYMODE_INTXFER;
  assign_consistency_check(&m);
  EXPECT_EQ(m.paymode, PAYMODE_XFER);
}

TEST_F(AssignTest, SortedListsAndRenumber) {
  Assignment *a = rule("a", 0);
  Assignment *b = rule("b", 0);
  Assignment *c = rule("c", 0);
  // Gaps in the positions are allowed. Renumbering keeps their order and closes them: 10, 20, 30
  // for b, c, a become 1, 2, 3.
  a->pos = 30;
  b->pos = 10;
  c->pos = 20;
  auto by_pos = assign_list_sorted_get(ASG_SORT_BY_POS);
  ASSERT_EQ(by_pos.size(), 3u);
  EXPECT_EQ(by_pos[0], b);
  EXPECT_EQ(by_pos[2], a);
  auto by_key = assign_list_sorted_get(ASG_SORT_BY_KEY);
  EXPECT_EQ(by_key[0], a);
  assign_pos_renumber();
  EXPECT_EQ(b->pos, 1u);
  EXPECT_EQ(c->pos, 2u);
  EXPECT_EQ(a->pos, 3u);

  a->flags = ASGF_DOPAY;
  a->payee = 1;
  // The category name stays empty as long as no category flag is set, even though a key is stored.
  // The overwrite flag alone is enough to show it.
  a->category = 7;
  EXPECT_EQ(assign_get_payee_name(a), "Supermarket");
  EXPECT_EQ(assign_get_category_name(a), "");
  a->flags |= ASGF_OVWCAT;
  EXPECT_EQ(assign_get_category_name(a), "Food");
}

TEST_F(AssignTest, TextPatternAndAmountMatching) {
  // ASGF_EXACT means case-sensitive, not whole text: "COFFEE" still matches inside "Morning
  // COFFEE". The rule's amount counts only with ASGF_AMOUNT, so 0 against -3 doesn't matter
  // elsewhere. As doubles 0.1 + 0.2 is not equal to 0.3, and that row passes through the
  // cent-level comparison. The accented row needs case folding beyond ASCII.
  struct Case {
    const char *name;
    uint16_t flags;
    double rule_amount;
    const char *text;
    double amount;
    bool expected;
  } cases[] = {
      {"coffee", 0, 0, "Morning COFFEE", -3, true},
      {"coffee", ASGF_EXACT, 0, "Morning COFFEE", -3, false},
      {"COFFEE", ASGF_EXACT, 0, "Morning COFFEE", -3, true},
      {"caf\xC3\xA9", 0, 0, "CAF\xC3\x89 noir", -3, true},
      {"^morn.*fee$", ASGF_REGEX, 0, "Morning COFFEE", -3, true},
      {"^morn.*fee$", ASGF_REGEX | ASGF_EXACT, 0, "Morning COFFEE", -3, false},
      {"x*", ASGF_REGEX, 0, "Morning COFFEE", -3, false},  // only empty matches
      {"(unclosed", ASGF_REGEX, 0, "(unclosed", -3, false},  // invalid pattern
      {"coffee", ASGF_AMOUNT, -20, "coffee", -20, true},
      {"coffee", ASGF_AMOUNT, -20, "coffee", -20.01, false},
      {"coffee", ASGF_AMOUNT, -20, "coffee", -20.0000001, true},  // cent level
      {"coffee", ASGF_AMOUNT, 0.1 + 0.2, "coffee", 0.3, true},
      {"coffee", 0, 0, "tea", -3, false},
  };
  for (const auto &c : cases) {
    Assignment r;
    r.name = c.name;
    r.flags = c.flags;
    r.amount = c.rule_amount;
    EXPECT_EQ(assign_rule_match(&r, c.text, c.amount), c.expected) << c.name << " / " << c.text;
    // Runs the same case through the list function, which must agree with the single match. The
    // default rule field is the memo, so the text goes into wording.
    std::vector<Assignment *> one{&r};
    Transaction t;
    t.wording = c.text;
    t.amount = c.amount;
    EXPECT_EQ(assign_list_match_txn(one, &t).size(), c.expected ? 1u : 0u) << c.name;
  }
  // A missing pattern or a missing text is no match.
  EXPECT_FALSE(assign_text_match(nullptr, "a", false));
  EXPECT_FALSE(assign_regex_match("a", nullptr, false));
}

TEST_F(AssignTest, PayeeRulesMatchPayeeNameOrMemo) {
  Assignment r;
  r.name = "petrol";
  r.field = ASG_FIELD_PAYEE;
  std::vector<Assignment *> rules{&r};
  Transaction t;
  t.wording = "card 1234";
  // Payee 2 is "Petrol Station", which matches although the memo doesn't contain the word.
  t.payee = 2;
  EXPECT_EQ(assign_list_match_txn(rules, &t).size(), 1u);
  t.payee = 1;
  EXPECT_EQ(assign_list_match_txn(rules, &t).size(), 0u);
  t.payee = 99;  // no such payee: the memo is used
  t.wording = "PETROL 24h";
  EXPECT_EQ(assign_list_match_txn(rules, &t).size(), 1u);
  // split lines only look at memo rules
  EXPECT_EQ(assign_list_match_split(rules, "petrol", 0).size(), 0u);
  r.field = ASG_FIELD_MEMO;
  EXPECT_EQ(assign_list_match_split(rules, "petrol", 0).size(), 1u);
}

TEST_F(AssignTest, ApplySetsOnlyEmptyValuesUnlessOverwriting) {
  rule("super", ASGF_DOCAT | ASGF_DOPAY | ASGF_DOMOD, 7, 1)->paymode = PAYMODE_CCARD;
  Transaction *empty = txn(1, "SUPERmarket", -10);
  Transaction *has_cat = txn(1, "supermarket", -10, 0, 9);
  Transaction *other = txn(1, "cinema", -10);
  Transaction *other_acc = txn(2, "supermarket", -10);
  std::vector<Transaction *> all{empty, has_cat, other, other_acc};

  // The second argument limits the run to account 1, so the matching transaction in account 2
  // stays as it was. has_cat counts because its empty payee is filled, although its category 9 is
  // kept.
  EXPECT_EQ(assign_apply_to_txns(all, 1, false), 2);
  EXPECT_EQ(empty->category, 7u);
  EXPECT_EQ(empty->payee, 1u);
  EXPECT_EQ(empty->paymode, PAYMODE_CCARD);
  EXPECT_TRUE(empty->dspflags & TXN_DSP_CHANGED);
  EXPECT_EQ(has_cat->category, 9u);
  EXPECT_EQ(has_cat->payee, 1u);
  EXPECT_EQ(other->dspflags, 0);
  EXPECT_EQ(other_acc->category, 0u);
  // nothing left to change
  EXPECT_EQ(assign_apply_to_txns(all, 1, false), 0);

  // Account 0 stands for all accounts. The transaction called empty already has category 7, so
  // overwriting it with the same value is not a change and isn't counted.
  assign_get(1)->flags |= ASGF_OVWCAT;
  EXPECT_EQ(assign_apply_to_txns(all, 0, false), 2);  // has_cat and other_acc
  EXPECT_EQ(has_cat->category, 7u);
  EXPECT_EQ(other_acc->category, 7u);
}

TEST_F(AssignTest, ApplyOrderFirstFillsLaterOverwrites) {
  // All three rules match the memo and are applied in position order. Category: the first sets 8
  // and the second finds it filled. Payee: the second sets 2 and the third overwrites it with 3.
  // Tags: {1} is replaced by {2, 3}, not merged.
  Assignment *first = rule("fuel", ASGF_DOCAT | ASGF_DOTAG, 8);
  first->tags = {1};
  Assignment *second = rule("station", ASGF_DOCAT | ASGF_DOPAY, 9, 2);
  Assignment *third = rule("24h", ASGF_OVWPAY | ASGF_OVWTAG, 0, 3);
  third->tags = {2, 3};
  (void)second;
  Transaction *t = txn(1, "Fuel station 24h", -50);
  // The result counts changed transactions, not rules or fields, so three rules acting on one
  // transaction give 1.
  EXPECT_EQ(assign_apply_to_txns({t}, 0, false), 1);
  EXPECT_EQ(t->category, 8u);  // the first rule filled it
  EXPECT_EQ(t->payee, 3u);     // the third overwrote the second's
  EXPECT_EQ(t->tags, (TagArray{2, 3}));
  // The set of matching rules is fixed before changes: a payee rule on the
  // payee set by this run does not fire.
  Assignment *by_payee = rule("bank", ASGF_OVWCAT, 9);
  by_payee->field = ASG_FIELD_PAYEE;
  Transaction *u = txn(1, "Fuel", -5);
  EXPECT_EQ(assign_apply_to_txns({u}, 0, false), 1);
  EXPECT_EQ(u->category, 8u);
}

TEST_F(AssignTest, ApplyToTransferSetsBothSidesAndCountsTwo) {
  Assignment *r = rule("savings", ASGF_DOPAY | ASGF_DOMOD | ASGF_DOCAT, 9, 3);
  r->paymode = PAYMODE_CASH;
  Transaction *out = txn(1, "to savings", -100);
  Transaction *in = txn(2, "from account", 100);
  out->flags = TXN_INTXFER;
  in->flags = TXN_INTXFER | TXN_INCOME;
  out->kxfer = in->kxfer = 5;
  out->dst_account = 2;
  in->dst_account = 1;
  // Only the outgoing side is passed in. The other side is reached through the transfer link and
  // takes the same values, although its own memo doesn't match the rule. Both count, hence 2.
  EXPECT_EQ(assign_apply_to_txns({out}, 0, false), 2);
  EXPECT_EQ(out->payee, 3u);
  EXPECT_EQ(in->payee, 3u);
  EXPECT_EQ(in->category, 9u);
  EXPECT_EQ(out->paymode, 0);  // no payment mode on transfers
  EXPECT_TRUE(in->dspflags & TXN_DSP_CHANGED);
}

TEST_F(AssignTest, ApplyToSplitLinesOnlyAndSkipReconciled) {
  rule("bread", ASGF_DOCAT | ASGF_DOPAY, 7, 1);
  rule("oil", ASGF_DOCAT, 8);
  Transaction *s = txn(1, "bread and more", -30);
  s->flags = TXN_SPLIT;
  // Each line is matched by its own memo. Bread gets 7, OIL gets 8, "oil again" keeps its 9
  // because the rule doesn't overwrite, and misc matches nothing. Two changed lines still count as
  // one transaction.
  s->splits = {{0, -10, "Bread", 0}, {0, -15, "OIL", 1}, {9, -5, "oil again", 2}, {0, -0, "misc", 3}};
  EXPECT_EQ(assign_apply_to_txns({s}, 0, false), 1);
  EXPECT_EQ(s->splits[0].kcat, 7u);
  EXPECT_EQ(s->splits[1].kcat, 8u);
  EXPECT_EQ(s->splits[2].kcat, 9u);
  EXPECT_EQ(s->splits[3].kcat, 0u);
  EXPECT_EQ(s->payee, 0u);  // not set on split transactions
  EXPECT_EQ(s->category, 0u);

  Transaction *rec = txn(1, "bread", -2);
  rec->st = TXN_STATUS_RECONCILED;
  // The last argument makes the run skip reconciled transactions. The same call with false changes
  // it.
  EXPECT_EQ(assign_apply_to_txns({rec}, 0, true), 0);
  EXPECT_EQ(rec->category, 0u);
  EXPECT_EQ(assign_apply_to_txns({rec}, 0, false), 1);
  EXPECT_EQ(rec->category, 7u);
}

// A file-level counter, because a GLib log handler is a plain function and can't capture a local
// variable.
int g_pattern_warnings = 0;

// Counts only messages that quote the broken pattern, so unrelated log output doesn't disturb the
// total.
void count_warnings(const gchar *, GLogLevelFlags, const gchar *message, gpointer) {
  if (message && strstr(message, "([bad")) g_pattern_warnings++;
}

TEST_F(AssignTest, InvalidPatternMatchesNothingAndDoesNotStopOthers) {
  GLogFunc old = g_log_set_default_handler(count_warnings, nullptr);
  g_pattern_warnings = 0;
  rule("([bad", ASGF_REGEX | ASGF_DOCAT, 9);
  rule("^gro", ASGF_REGEX | ASGF_DOPAY, 0, 1);
  std::vector<Transaction *> list;
  // The memo contains the broken pattern literally, so falling back to a plain text search would
  // set category 9. The check for 0 rules that out.
  for (int i = 0; i < 20; i++) list.push_back(txn(1, "groceries ([bad", -1));
  EXPECT_EQ(assign_apply_to_txns(list, 0, false), 20);
  for (Transaction *t : list) {
    EXPECT_EQ(t->category, 0u);
    EXPECT_EQ(t->payee, 1u);
  }
  EXPECT_EQ(assign_apply_to_txns(list, 0, false), 0);
  // Together with the two runs above this makes 41 transactions matched against the broken
  // pattern, yet one warning is expected: it is given once per pattern, not per match or per run.
  Transaction probe;
  probe.wording = "x";
  assign_list_match_txn(assign_list_sorted_get(ASG_SORT_BY_POS), &probe);
  // The default handler belongs to the whole process, so the old one goes back before the test
  // ends.
  g_log_set_default_handler(old, nullptr);
  EXPECT_EQ(g_pattern_warnings, 1);
}

}  // namespace
