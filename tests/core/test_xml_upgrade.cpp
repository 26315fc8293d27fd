// Loading documents of older versions: one small file per upgrade step.
#include <functional>
#include <string>

#include "core/callouts.h"
#include "core/fixture.h"
#include "core/wallet.h"
#include "core/xfer.h"
#include "core/wallet_builders.h"
#include "core/xml-file.h"
#include "jv-paths.h"

namespace {

// Loads documents of older versions and checks the wallet the loader leaves behind. The table
// kCases pairs a file name with a check, and one parameterized test runs through it: it fixes the
// current day, loads the file, then calls the check. The checks get no arguments and read the
// global wallet, so they mean something only after a successful load. Two further tests stand
// outside the table: one compares old transfers with freshly linked ones, the other counts how
// often the loader asks for a base currency.
std::string upgrade_file(const char *name) { return std::string(JV_TEST_DATA) + "/xml/upgrade/" + name; }

// Gives transaction i of an account in queue order, counted from 0, or null when the account does
// not exist or its queue is shorter.
const Transaction *txn_at(uint32_t acc, size_t i) {
  const Account *a = account_get(acc);
  if (!a || i >= a->txn_queue.size()) return nullptr;
  return a->txn_queue[i].get();
}

struct UpgradeCase {
  const char *file;
  std::function<void()> check;
};

// WithParamInterface adds GetParam to a fixture that already exists, so each case starts from what
// WalletTest sets up.
class XmlUpgradeTest : public WalletTest, public ::testing::WithParamInterface<UpgradeCase> {};

TEST_P(XmlUpgradeTest, LoadsUpgraded) {
  // A fixed day keeps results that depend on the current day the same at each run: the d50900 case
  // expects it back as a next date.
  GLOBALS->today = 740000;
  // Must be an ASSERT: after a failed load the checks would read records that are not there.
  ASSERT_EQ(xml_file_load(upgrade_file(GetParam().file).c_str()), XML_LOAD_OK);
  GetParam().check();
}

const UpgradeCase kCases[] = {
    {"v0.1.xjv",
     [] {
       // keys raised by one, references too
       ASSERT_NE(account_get(1), nullptr);
       // An ASSERT ends only the lambda it stands in. That is enough here, since the check is the
       // last thing the test body calls.
       ASSERT_NE(account_get(2), nullptr);
       EXPECT_EQ(account_get(1)->name, "A");
       EXPECT_EQ(account_get(1)->pos, 1u);
       EXPECT_EQ(account_get(2)->pos, 2u);
       ASSERT_NE(txn_at(1, 0), nullptr);
       EXPECT_EQ(txn_at(1, 0)->account, 1u);
       ASSERT_NE(txn_at(2, 0), nullptr);
       EXPECT_EQ(txn_at(2, 0)->amount, -6);
       EXPECT_EQ(txn_at(1, 0)->st, TXN_STATUS_RECONCILED);
       ASSERT_EQ(GLOBALS->templates.size(), 1u);
       EXPECT_EQ(GLOBALS->templates[0]->account, 1u);
     }},
    {"v0.3.xjv",
     [] {
       // sorted by memo with the names collation (case folded, accents beside
       // their base letter), then renumbered by the 1.3 step
       ASSERT_EQ(GLOBALS->templates.size(), 4u);
       // The literal is split after \x89 because the "c" of "clair" is a hex digit and would be
       // taken into the escape.
       const char *want[] = {"alpha", "Beta", "\xC3\x89" "clair", "Zoo"};
       for (size_t i = 0; i < 4; i++) {
         EXPECT_EQ(GLOBALS->templates[i]->wording, want[i]) << i;
         // Keys follow the sorted place, counted from 1: "alpha" gets 1 and "Zoo" gets 4.
         EXPECT_EQ(GLOBALS->templates[i]->key, i + 1) << i;
       }
     }},
    {"v0.5-negdst.xjv",
     [] {
       // the consistency pass before the pairing repairs the negative target
       const Transaction *a = txn_at(1, 0), *b = txn_at(2, 0);
       ASSERT_TRUE(a && b);
       EXPECT_EQ(a->dst_account, 2u);
       // Tested apart from the equality below, because two sides that were never paired would both
       // hold 0 and so be equal.
       EXPECT_NE(a->kxfer, 0u);
       EXPECT_EQ(a->kxfer, b->kxfer);
       EXPECT_TRUE(a->flags & TXN_INTXFER);
     }},
    {"v0.6.xjv",
     [] {
       EXPECT_EQ(account_get(1)->flags, 0);
       EXPECT_EQ(account_get(2)->flags, ACC_NOBUDGET);
       // closed: loses 0x01, then the closed-account step of 50106
       EXPECT_EQ(account_get(3)->flags, ACC_CLOSED | ACC_NOSUMMARY | ACC_NOBUDGET | ACC_NOREPORT);
     }},
    {"v0.5.xjv",
     [] {
       // The first transactions of accounts 1 and 2 are the two sides of one transfer; the second
       // one of account 1 has no partner and must stay unpaired.
       const Transaction *a = txn_at(1, 0), *single = txn_at(1, 1), *b = txn_at(2, 0);
       ASSERT_TRUE(a && b && single);
       EXPECT_NE(a->kxfer, 0u);
       EXPECT_EQ(a->kxfer, b->kxfer);
       EXPECT_TRUE(a->flags & TXN_INTXFER);
       EXPECT_TRUE(b->flags & TXN_INTXFER);
       EXPECT_EQ(a->paymode, PAYMODE_NONE);  // mode 5 became the transfer flag
       EXPECT_EQ(b->amount, 10);
       EXPECT_EQ(single->kxfer, 0u);  // no other side
       const Assignment *r = assign_get(1);
       EXPECT_EQ(r->category, 0u);
       EXPECT_EQ(r->payee, 1u);
       EXPECT_EQ(r->pos, 1u);
       EXPECT_EQ(r->flags, ASGF_DOPAY | ASGF_DOCAT);
     }},
    {"v0.9.xjv",
     [] {
       EXPECT_EQ(txn_at(1, 0)->st, TXN_STATUS_RECONCILED);
       EXPECT_EQ(txn_at(1, 0)->flags, 0);
       // old void: status 3, which the 5.9 step turns into the remind flag
       EXPECT_EQ(txn_at(1, 1)->st, TXN_STATUS_NONE);
       EXPECT_EQ(txn_at(1, 1)->flags, TXN_REMIND);
     }},
    {"v0.7.xjv",
     [] {
       EXPECT_EQ(assign_get(1)->flags, ASGF_EXACT | ASGF_DOPAY | ASGF_DOCAT);
       EXPECT_EQ(assign_get(2)->flags, ASGF_DOPAY | ASGF_DOCAT);
     }},
    {"v1.0.xjv",
     [] {
       EXPECT_EQ(account_get(1)->curr, GLOBALS->curr);  // base currency for every account
       // the status step of transactions is for 0.9 and older
       EXPECT_EQ(txn_at(1, 0)->st, TXN_STATUS_NONE);
       EXPECT_EQ(txn_at(1, 0)->flags, 0x01);
       EXPECT_EQ(txn_at(1, 1)->flags, 0);  // 0x20 dropped by the 5.9 step
       EXPECT_EQ(txn_at(1, 2)->flags, 0);  // the income flag follows the sign
       EXPECT_EQ(GLOBALS->templates[0]->flags, 0);
       // In the same file the transaction above keeps status none, so the status step for
       // templates reaches later versions than the one for transactions.
       EXPECT_EQ(GLOBALS->templates[0]->st, TXN_STATUS_RECONCILED);
       EXPECT_EQ(GLOBALS->templates[0]->key, 1u);  // renumbered
     }},
    {"d50106.xjv",
     [] {
       EXPECT_EQ(account_get(1)->flags, ACC_CLOSED | ACC_NOSUMMARY | ACC_NOBUDGET | ACC_NOREPORT);
       // Account 2 ends without flags: the three extra flags are expected on the closed account
       // alone.
       EXPECT_EQ(account_get(2)->flags, 0);
       // renumbered in list order (reverse document order)
       ASSERT_EQ(GLOBALS->templates.size(), 2u);
       EXPECT_EQ(GLOBALS->templates[0]->wording, "a");
       // Keys are the place in the list plus one, whatever the file held.
       EXPECT_EQ(GLOBALS->templates[0]->key, 1u);
       EXPECT_EQ(GLOBALS->templates[1]->key, 2u);
     }},
    {"d50599.xjv", [] { EXPECT_EQ(GLOBALS->auto_smode, 2); }},
    {"d50899.xjv",
     [] {
       const Template *t = GLOBALS->templates[0].get();
       EXPECT_EQ(t->recflg, 3);
       EXPECT_EQ(t->flags, 0);
       // The remind state ends up as a flag with status none, while the second transaction must
       // come out as void; the step has to keep the two apart.
       EXPECT_EQ(txn_at(1, 0)->flags, TXN_REMIND);
       EXPECT_EQ(txn_at(1, 0)->st, TXN_STATUS_NONE);
       EXPECT_EQ(txn_at(1, 1)->st, TXN_STATUS_VOID);
     }},
    {"d50900.xjv",
     [] {
       // Finds a template by its memo, so the checks do not depend on list order; null when no
       // memo matches. The return type is spelled out because the two returns, a plain pointer and
       // nullptr, have different types and could not be deduced.
       auto by = [](const char *w) -> const Template * {
         for (auto &t : GLOBALS->templates)
           if (t->wording == w) return t.get();
         return nullptr;
       };
       EXPECT_EQ(by("a")->recflg, 0);
       EXPECT_EQ(by("a")->limit, 0);
       // This is the day the test body sets before the load, so the date was filled in from the
       // current day.
       EXPECT_EQ(by("a")->nextdate, 740000u);
       EXPECT_EQ(by("b")->recflg, 0);
       EXPECT_EQ(by("c")->recflg, 3);
       EXPECT_EQ(by("c")->limit, 10);
     }},
    {"d50903.xjv",
     [] {
       // The order is account 2, 3, 1, so positions do not simply follow the keys.
       EXPECT_EQ(account_get(2)->pos, 1u);
       EXPECT_EQ(account_get(3)->pos, 2u);
       EXPECT_EQ(account_get(1)->pos, 3u);
     }},
    {"d51002.xjv",
     [] {
       // list: c(2), b(1), a(1): a is raised past 1 and 2
       ASSERT_EQ(GLOBALS->templates.size(), 3u);
       EXPECT_EQ(GLOBALS->templates[0]->key, 2u);
       EXPECT_EQ(GLOBALS->templates[1]->key, 1u);
       EXPECT_EQ(GLOBALS->templates[2]->key, 3u);
       EXPECT_EQ(filter_saved_get(1)->option[FLT_GRP_DATE], FLT_INCLUDE);
       // Template "a" starts at 1, which "b" holds, goes to 2, which "c" holds, and stops at 3:
       // two steps, each counted as a change.
       EXPECT_EQ(GLOBALS->changes_count, 3);  // two raises, one filter
     }},
    {"d51003.xjv",
     [] {
       const Transaction *s = txn_at(1, 0);
       ASSERT_EQ(s->splits.size(), 2u);
       // A split transaction has its categories in the splits, so its own is cleared; the plain
       // transaction after it keeps category 1.
       EXPECT_EQ(s->category, 0u);
       EXPECT_EQ(s->splits[1].kcat, 0u);
       EXPECT_EQ(txn_at(1, 1)->category, 1u);
       EXPECT_EQ(GLOBALS->changes_count, 2);  // the split category and the own category
     }},
    {"no-d.xjv",
     [] {
       EXPECT_EQ(GLOBALS->auto_smode, 1);
       EXPECT_EQ(account_get(1)->flags, ACC_CLOSED | ACC_NOSUMMARY | ACC_NOBUDGET | ACC_NOREPORT);
       EXPECT_EQ(account_get(1)->pos, 1u);
     }},
    {"v5.xjv",
     [] {
       // read as version 1.0: the template status step runs
       EXPECT_EQ(GLOBALS->templates[0]->st, TXN_STATUS_RECONCILED);
       EXPECT_EQ(txn_at(1, 0)->st, TXN_STATUS_NONE);
     }},
};

INSTANTIATE_TEST_SUITE_P(Steps, XmlUpgradeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<UpgradeCase> &i) {
                           // Test names may hold only letters, digits and underscores, and must
                           // differ from each other. "v0.5-negdst.xjv" becomes "v0_5_negdst_xjv";
                           // two files that differ only in punctuation would clash.
                           std::string n = i.param.file;
                           for (char &c : n)
                             if (!isalnum((unsigned char)c)) c = '_';
                           return n;
                         });

// Old transfers (payment mode 5, before 0.6) between two currencies are
// paired the way txn_xfer_link pairs two transactions: both roads give the
// same two sides.
TEST_F(WalletTest, OldTransfersBetweenCurrenciesArePairedAsALinkPairsThem) {
  // What both roads must agree on. The pairing number kxfer is left out, as it need not be the
  // same number in two wallets; it is checked on its own at the end. The defaulted comparison is
  // exact, also for the doubles.
  struct Side {
    double amount, damt;
    uint16_t xfer_flags;
    uint32_t dst_account;
    bool operator==(const Side &) const = default;
  };
  auto side = [](const Transaction *t) {
    // Other flags are masked out, so only the transfer flags count. The cast is needed because
    // braces do not allow narrowing the result of &.
    return Side{t->amount, t->damt, (uint16_t)(t->flags & (TXN_INTXFER | TXN_ADVXFER)), t->dst_account};
  };
  // the other road: two plain transactions of accounts in two currencies
  make_currency(2, "EUR", 0.9);
  Account *a = put_account(1, 1), *b = put_account(2, 2);
  Transaction *ta = push_txn(a), *tb = push_txn(b);
  // These amounts, the currencies and the rate must match the document below, or the two roads
  // would start from different data.
  ta->amount = -100;
  tb->amount = 100;
  txn_xfer_link(ta, tb);
  // Copied by value, because the transactions belong to the wallet that is cleaned up next.
  const Side want_a = side(ta), want_b = side(tb);
  // Without these two checks the comparison could also pass when neither road linked anything.
  EXPECT_TRUE(want_a.xfer_flags & TXN_ADVXFER);
  EXPECT_TRUE(want_b.xfer_flags & TXN_ADVXFER);

  wallet_cleanup(true);
  wallet_setup(1);
  const std::string doc =
      "<?xml version=\"1.0\"?>\n<jarvelle v=\"0.5\">\n"
      "<cur key=\"1\" iso=\"USD\" name=\"US Dollar\" frac=\"2\"/>\n"
      "<cur key=\"2\" iso=\"EUR\" name=\"Euro\" frac=\"2\" rate=\"0.9\"/>\n"
      "<account key=\"1\" name=\"A\" curr=\"1\"/>\n"
      "<account key=\"2\" name=\"B\" curr=\"2\"/>\n"
      "<ope date=\"738000\" amount=\"-100\" account=\"1\" dst_account=\"2\" paymode=\"5\"/>\n"
      "<ope date=\"738000\" amount=\"100\" account=\"2\" dst_account=\"1\" paymode=\"5\"/>\n"
      "</jarvelle>\n";
  ASSERT_EQ(xml_buffer_load(doc.data(), doc.size(), "old"), XML_LOAD_OK);
  const Transaction *la = txn_at(1, 0), *lb = txn_at(2, 0);
  ASSERT_NE(la, nullptr);
  ASSERT_NE(lb, nullptr);
  EXPECT_TRUE(side(la) == want_a) << la->damt << " " << la->flags;
  EXPECT_TRUE(side(lb) == want_b) << lb->damt << " " << lb->flags;
  EXPECT_NE(la->kxfer, 0u);
  EXPECT_EQ(la->kxfer, lb->kxfer);
}

TEST_F(WalletTest, OldFileAsksForBaseCurrency) {
  int asked = 0;
  // Answers the question inside the callback by setting the base currency; the account loaded from
  // the file is then expected to have it.
  core_callouts().base_currency_ask = [&] {
    asked++;
    GLOBALS->curr = 1;
  };
  ASSERT_EQ(xml_file_load(upgrade_file("v1.0.xjv").c_str()), XML_LOAD_OK);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(account_get(1)->curr, 1u);
  ASSERT_EQ(xml_file_load(upgrade_file("d51003.xjv").c_str()), XML_LOAD_OK);
  EXPECT_EQ(asked, 1);  // a current file does not ask
}

}  // namespace
