// A household's history moved in as one multi-account QIF file: transfers
// written on both sides arrive once, split lines naming an account and
// classes keep the money where the file puts it, nothing arrives pending
// unless asked, and the QIF export of the wallet reads back unchanged.
#include <algorithm>
#include <map>
#include <set>

#include "core/account.h"
#include "core/category.h"
#include "core/export-qif.h"
#include "core/gown.h"
#include "core/import.h"
#include "core/payee.h"
#include "core/prefs.h"
#include "core/tag.h"
#include "core/transaction.h"
#include "core/xfer.h"
#include "test_import_util.h"

namespace {

std::string household_path() { return std::string(JV_TEST_DATA) + "/import/household.qif"; }

// The fixture runs an import in a fixed order: add the file, load it, choose targets, review,
// preview, apply. The wallet itself lives in env_, which tests replace when they need an empty
// one.
class HouseholdTest : public WalletTest {
 protected:
  // Also called by hand in tests that replace env_, so that the new wallet is read under the same
  // approval preferences as the first.
  void SetUp() override {
    // The preference defaults: old entries and entries before a
    // reconciliation await approval when entered by hand.
    PREFS->SafePendRecon = true;
    PREFS->SafePendPast = true;
    PREFS->SafePendPastDays = 90;
  }
  // Reads the file into new accounts, one per account of the file.
  ImportApplyResult import(ImportRun &run, const std::string &path, int date_order = JV_DATE_MDY) {
    // The date order has to be set before load(), which is when the date texts are read; 01/02
    // would otherwise turn into another day without an error.
    run.ctx.date_order = date_order;
    EXPECT_NE(run.add_path(path), nullptr) << path;
    run.load();
    run.targets(IMPORT_TARGET_NEW);
    run.review();
    // Taken before the apply, while the wallet is still unchanged, so that a test can compare what
    // was announced with what was done.
    preview_ = import_context_apply_preview(&run.ctx);
    return import_context_apply(&run.ctx);
  }
  // The small texts below write dates as year/month/day, so this passes YMD instead of the MDY
  // default that the household file needs.
  ImportApplyResult import_text(ImportRun &run, const std::string &text) {
    return import(run, run.dir.write("file.qif", text), JV_DATE_YMD);
  }
  ImportApplyPreview preview_;
};

// Balances are recomputed on each call, so the result includes whatever the last import added. An
// account that does not exist gives -99999, which makes the comparison fail with a readable number
// instead of crashing on a null pointer.
double balance(const char *name) {
  account_balances_compute(false);
  const Account *acc = account_get_by_name(name);
  return acc ? acc->bal_future : -99999;
}

// Returns the first record in queue order with this date and amount, so two equal records of one
// day cannot be told apart here. The result is null when the account or the record is missing. The
// account's queue owns the record, so the pointer ends with the wallet.
const Transaction *find(const char *account, uint32_t date, double amount) {
  const Account *acc = account_get_by_name(account);
  if (!acc) return nullptr;
  for (const auto &t : acc->txn_queue)
    if (t->date == date && jv_amount_compare(t->amount, amount) == 0) return t.get();
  return nullptr;
}

// A missing record gives "?", which matches none of the expected tags, so the test fails at the
// comparison instead of dereferencing null.
std::string tags_of(const Transaction *t) { return t ? tag_array_to_string(t->tags) : std::string("?"); }

// Counts records, not transfers: one linked transfer adds 2, one on each account. A transfer
// imported twice would therefore show as 4.
int transfer_sides() {
  int n = 0;
  for (const Transaction *t : wallet_txns()) n += (t->flags & TXN_INTXFER) != 0;
  return n;
}

TEST_F(HouseholdTest, EveryTransferOnceAndEveryBalanceRight) {
  ImportRun run;
  ImportApplyResult r = import(run, household_path());
  EXPECT_EQ(r.accounts, 4);
  EXPECT_EQ(r.added, 14);
  EXPECT_EQ(r.refused, 0);
  EXPECT_EQ(wallet_txns().size(), 14u) << "nothing invented";

  // The record counts add up to the 14 added above (7 + 3 + 2 + 2). The balances catch a transfer
  // counted twice or lost: Visa receives 300 from Checking and has a record of -89.99, which
  // leaves 210.01.
  const struct {
    const char *name;
    uint16_t type;
    double balance;
    size_t records;
  } accounts[] = {
      {"Checking", ACC_TYPE_BANK, 2624.80, 7},
      {"Savings", ACC_TYPE_BANK, 350.85, 3},
      {"Visa", ACC_TYPE_CREDITCARD, 210.01, 2},
      {"Wallet", ACC_TYPE_CASH, 47.50, 2},
  };
  for (const auto &a : accounts) {
    const Account *acc = account_get_by_name(a.name);
    ASSERT_NE(acc, nullptr) << a.name;
    EXPECT_EQ(acc->type, a.type) << a.name;
    EXPECT_NEAR(balance(a.name), a.balance, 0.001) << a.name;
    EXPECT_EQ(acc->txn_queue.size(), a.records) << a.name;
    EXPECT_EQ(acc->nb_pending, 0u) << a.name;
  }

  // Three transfers, each linked to the file's own other side.
  EXPECT_EQ(transfer_sides(), 6);
  // Amounts are those of the paying account; the other side is looked up with the sign turned, so
  // Checking's -200 must meet a record of 200 in Savings on the same date.
  const struct {
    const char *from, *to;
    uint32_t date;
    double amount;
    uint16_t from_st, to_st;
  } transfers[] = {
      {"Checking", "Savings", J(2024, 1, 10), -200, TXN_STATUS_RECONCILED, TXN_STATUS_RECONCILED},
      {"Checking", "Wallet", J(2024, 1, 12), -60, TXN_STATUS_CLEARED, TXN_STATUS_NONE},
      {"Checking", "Visa", J(2024, 1, 20), -300, TXN_STATUS_RECONCILED, TXN_STATUS_RECONCILED},
  };
  // Collects the link key of each pair. Three different keys show that no two transfers were tied
  // together under one key, which the partner check of a single pair would not say as clearly.
  std::set<uint32_t> links;
  for (const auto &x : transfers) {
    const Transaction *a = find(x.from, x.date, x.amount), *b = find(x.to, x.date, -x.amount);
    ASSERT_TRUE(a && b) << x.from << " " << x.to;
    EXPECT_TRUE(a->flags & TXN_INTXFER);
    EXPECT_EQ(txn_xfer_partner_get(a), b) << x.from << " " << x.to;
    EXPECT_EQ(a->st, x.from_st);
    EXPECT_EQ(b->st, x.to_st) << "the other side keeps its own mark";
    links.insert(a->kxfer);
  }
  EXPECT_EQ(links.size(), 3u);

  // The split line to Savings stays in its split; Savings' record of it is
  // a plain one, and the warning names the record and the line.
  const Transaction *pay = find("Checking", J(2024, 1, 15), 2350);
  ASSERT_NE(pay, nullptr);
  EXPECT_FALSE(pay->flags & TXN_INTXFER);
  // A split transaction has category 0 itself; the categories sit on its lines.
  EXPECT_EQ(pay->category, 0u);
  ASSERT_EQ(pay->splits.size(), 2u);
  EXPECT_EQ(category_get_fullname(category_get(pay->splits[0].kcat)), "Income:Salary");
  // The line that names an account gets no category either, but keeps its amount and memo, so the
  // parts still explain the total.
  EXPECT_EQ(pay->splits[1].kcat, 0u);
  EXPECT_DOUBLE_EQ(pay->splits[1].amount, -150);
  EXPECT_EQ(pay->splits[1].memo, "Saving from pay");
  // The 150 must still reach Savings through its own record. Were the split line turned into a
  // transfer as well, the money would arrive twice.
  const Transaction *saved = find("Savings", J(2024, 1, 15), 150);
  ASSERT_NE(saved, nullptr);
  EXPECT_FALSE(saved->flags & TXN_INTXFER);
  EXPECT_EQ(saved->category, 0u);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(preview_.warnings, r.warnings) << "the confirmation shows what the apply does";
  const std::string &w = r.warnings[0];
  EXPECT_NE(w.find("record 5 of 'household.qif'"), std::string::npos) << w;
  EXPECT_NE(w.find("split line 2 transfers to [Savings]"), std::string::npos) << w;
  EXPECT_NE(w.find("record 9 of 'household.qif'"), std::string::npos) << w;

  // Classes are tags, not parts of the category.
  for (const auto &[key, cat] : GLOBALS->category_table) {
    // A slash in a name would mean that a class was read as part of the category, a bracket that
    // an account name was taken for one.
    EXPECT_EQ(cat->name.find('/'), std::string::npos) << cat->name;
    EXPECT_EQ(cat->name.find('['), std::string::npos) << cat->name;
  }
  const Transaction *shop = find("Checking", J(2024, 1, 5), -45.20);
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(category_get_fullname(category_get(shop->category)), "Food:Groceries");
  EXPECT_EQ(tags_of(shop), "Family");
  EXPECT_EQ(shop->info, "1001");
  EXPECT_EQ(tags_of(find("Visa", J(2024, 1, 7), -89.99)), "Kids");

  // The opening balance record names its own account: a plain record.
  const Transaction *opening = find("Checking", J(2024, 1, 1), 1000);
  ASSERT_NE(opening, nullptr);
  EXPECT_FALSE(opening->flags & TXN_INTXFER);
  EXPECT_EQ(payee_get_name(payee_get(opening->payee)), "Opening Balance");
}

// Small files, each with the transfers it must give.
TEST_F(HouseholdTest, TransfersPairWithTheirOtherSideInTheRun) {
  // Each head opens the section of one account, and the records after it belong to that account
  // until the next head. In a record, D is the date, T the amount, L the category or [account], S
  // and $ a split line with its amount, and ^ the end.
  const std::string head_a = "!Account\nNA\nTBank\n^\n!Type:Bank\n", head_b = "!Account\nNB\nTBank\n^\n!Type:Bank\n";
  // The sides field counts linked records, two per transfer. With -10 in A and 12 in B the amounts
  // do not match, so each side gets a made partner: 4 records, A at -10 - 12 = -22 and B at 10 +
  // 12 = 22.
  const struct {
    const char *what;
    std::string text;
    int sides;
    double a, b;  // balances
  } cases[] = {
      {"one side only: its other side is made", head_a + "D2024/01/02\nT-10\nL[B]\n^\n", 2, -10, 10},
      {"both sides: linked once", head_a + "D2024/01/02\nT-10\nL[B]\n^\n" + head_b + "D2024/01/02\nT10\nL[A]\n^\n", 2,
       -10, 10},
      {"both sides a day apart", head_a + "D2024/01/02\nT-10\nL[B]\n^\n" + head_b + "D2024/01/03\nT10\nL[A]\n^\n", 2,
       -10, 10},
      {"two equal transfers of one day",
       head_a + "D2024/01/02\nT-10\nMone\nL[B]\n^\nD2024/01/02\nT-10\nMtwo\nL[B]\n^\n" + head_b +
           "D2024/01/02\nT10\nMone\nL[A]\n^\nD2024/01/02\nT10\nMtwo\nL[A]\n^\n",
       4, -20, 20},
      {"amounts that differ are two transfers",
       head_a + "D2024/01/02\nT-10\nL[B]\n^\n" + head_b + "D2024/01/02\nT12\nL[A]\n^\n", 4, -22, 22},
      {"a split of one transfer line is that transfer",
       head_a + "D2024/01/02\nT-10\nLMisc\nS[B]\n$-10\n^\n" + head_b + "D2024/01/02\nT10\nL[A]\n^\n", 2, -10, 10},
      {"a split line without its other side keeps its amount",
       head_a + "D2024/01/02\nT-10\nL[B]\nS[B]\n$-4\nSFood\n$-6\n^\n", 0, -10, 0},
      {"the class of a transfer is no part of its account",
       head_a + "D2024/01/02\nT-10\nL[B]/Trip\n^\n" + head_b + "D2024/01/02\nT10\nL[A]/Trip\n^\n", 2, -10, 10},
  };
  for (const auto &c : cases) {
    // The old wallet is destroyed before the new one is built. Assigning alone would construct the
    // new environment while the old one still existed and destroy the old one afterwards.
    env_.reset();
    env_ = std::make_unique<WalletEnv>();
    ImportRun run;
    ImportApplyResult r = import_text(run, c.text);
    EXPECT_EQ(r.refused, 0) << c.what;
    EXPECT_EQ(transfer_sides(), c.sides) << c.what;
    for (const Transaction *t : wallet_txns()) {
      if (t->flags & TXN_INTXFER) {
        EXPECT_NE(txn_xfer_partner_get(t), nullptr) << c.what;
      }
    }
    EXPECT_NEAR(balance("A"), c.a, 0.001) << c.what;
    // B may be absent: the case with an unmatched split line makes no transfer, so nothing
    // requires that account. Without this test balance() would give -99999 and fail the case.
    if (account_get_by_name("B")) {
      EXPECT_NEAR(balance("B"), c.b, 0.001) << c.what;
    }
  }
}

TEST_F(HouseholdTest, PendingIsWhatTheRunAsks) {
  for (bool pending : {false, true}) {
    env_.reset();
    env_ = std::make_unique<WalletEnv>();
    SetUp();
    // An account reconciled long ago: the history is older than its date
    // and than SafePendPastDays.
    Account *old = add_account("Checking");
    old->rdate = J(2024, 1, 8);
    ImportRun run;
    run.ctx.pending = pending;
    ASSERT_NE(run.add_path(household_path()), nullptr);
    run.ctx.date_order = JV_DATE_MDY;
    run.load();
    run.targets(IMPORT_TARGET_NEW);
    // Set after targets(), which gives the accounts of the file new ones; the first account is
    // then sent to the existing Checking while the others stay new.
    run.account(0)->target = old->key;
    run.review();
    ASSERT_EQ(import_context_apply(&run.ctx).added, 14);
    // Counts records with the imported flag, the mark of those awaiting approval. It must be 14 or
    // 0, while TXN_PENDING, which the preferences could cause, must not appear in either pass.
    int waiting = 0;
    for (const Transaction *t : wallet_txns()) {
      EXPECT_FALSE(t->flags & TXN_PENDING) << t->wording;
      waiting += (t->flags & TXN_IMPORTED) != 0;
    }
    EXPECT_EQ(waiting, pending ? 14 : 0);
    // Records awaiting approval are left out of the balance, so Checking stays at 0 until they are
    // approved; otherwise it reaches the file's 2624.80.
    EXPECT_NEAR(balance("Checking"), pending ? 0 : 2624.80, 0.001) << pending;
    EXPECT_EQ(old->rdate, GLOBALS->today) << "a reconciled record still moves the date";
  }
}

// ---------------------------------------------------------------- round trip

// Every field a wallet account and transaction keeps, by names and texts.
std::string snapshot() {
  account_balances_compute(false);
  std::string out;
  // Accounts, payees, categories and tags are written as names and a transfer as its partner's
  // account, date and amount. Internal keys may differ between two wallets with the same content
  // and would make equal ones look different.
  auto txn_text = [](const Transaction *t) {
    const Account *acc = account_get(t->account);
    const Category *cat = category_get(t->category);
    std::string s = take_string(g_strdup_printf(
        "  %u %.4f flags=%u pm=%u st=%u grp=%u payee='%s' cat='%s' memo='%s' info='%s' tags='%s' damt=%.4f",
        t->date, t->amount, t->flags, t->paymode, t->st, t->grpflg, payee_get_name(payee_get(t->payee)).c_str(),
        cat && cat->key ? cat->fullname.c_str() : "", t->wording.c_str(), t->info.c_str(),
        tag_array_to_string(t->tags).c_str(), t->damt));
    if (t->flags & TXN_INTXFER) {
      const Transaction *p = txn_xfer_partner_get(t);
      s += take_string(g_strdup_printf(" xfer=%s/%u/%.4f", p ? account_get(p->account)->name.c_str() : "none",
                                       p ? p->date : 0, p ? p->amount : 0));
    }
    for (const Split &sp : t->splits) {
      const Category *sc = category_get(sp.kcat);
      s += take_string(g_strdup_printf(" [%s %.4f '%s']", sc && sc->key ? sc->fullname.c_str() : "", sp.amount,
                                       sp.memo.c_str()));
    }
    (void)acc;
    return s + "\n";
  };
  for (const auto &[key, acc] : GLOBALS->account_table) {
    out += take_string(g_strdup_printf("%s type=%u flags=%u curr=%u initial=%.4f number='%s' bal=%.4f/%.4f/%.4f\n",
                                       acc->name.c_str(), acc->type, acc->flags, acc->curr, acc->initial,
                                       acc->number.c_str(), acc->bal_recon, acc->bal_clear, acc->bal_future));
    for (const auto &t : acc->txn_queue) out += txn_text(t.get());
  }
  return out;
}

TEST_F(HouseholdTest, ExportAndImportGiveTheSameWallet) {
  // The date format is used for both the export and the reading back, so each pass checks that the
  // two sides agree on it.
  for (int fmt : {JV_DATE_MDY, JV_DATE_DMY, JV_DATE_YMD}) {
    env_.reset();
    env_ = std::make_unique<WalletEnv>();
    SetUp();
    {
      // The inner block ends this run before the snapshot is taken and before the wallet it filled
      // is replaced.
      ImportRun run;
      import(run, household_path());
    }
    const std::string before = snapshot();
    ASSERT_EQ(wallet_txns().size(), 14u);
    PREFS->ExDateFmt = fmt;
    TempDir dir;
    const std::string first = dir.file("first.qif"), second = dir.file("second.qif");
    ASSERT_TRUE(export_qif_all(first.c_str()));

    env_.reset();
    env_ = std::make_unique<WalletEnv>();
    SetUp();
    PREFS->ExDateFmt = fmt;
    ImportRun run;
    ImportApplyResult r = import(run, first, fmt);
    EXPECT_EQ(r.refused, 0);
    // The warning text is evaluated only when the check fails, so warnings[0] is not touched on an
    // empty list.
    EXPECT_TRUE(r.warnings.empty()) << r.warnings[0];
    EXPECT_EQ(snapshot(), before) << "date format " << fmt;
    // and the second export is the first one, byte for byte
    ASSERT_TRUE(export_qif_all(second.c_str()));
    // The snapshot covers just the fields it prints; comparing the two exports also catches
    // differences in anything else the exporter writes.
    EXPECT_EQ(TempDir::read(second), TempDir::read(first)) << "date format " << fmt;
  }
}

}  // namespace
