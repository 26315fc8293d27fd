// QIF export: the text of accounts and records, failures, and the round
// trip through the QIF reader into an empty wallet.
#include <algorithm>
#include <tuple>

#include "core/account.h"
#include "core/category.h"
#include "core/export-qif.h"
#include "core/import.h"
#include "core/payee.h"
#include "core/prefs.h"
#include "core/tag.h"
#include "core/transaction.h"
#include "test_import_util.h"

namespace {

// Fixture for the export tests: a wallet whose currency 1 has two decimals, and a helper that
// books a plain transaction. Tests then set further fields through the pointer the helper returns,
// and the export picks them up from there.
class ExportQifTest : public WalletTest {
 protected:
  // Fills whichever wallet GLOBALS refers to at the time of the call, which lets the round trip
  // test call it again after it has replaced the wallet.
  void SetUp() override {
    GLOBALS->currency_table[1] = std::make_unique<Currency>();
    GLOBALS->currency_table[1]->key = 1;
    GLOBALS->currency_table[1]->frac = 2;
  }
  Transaction *add(Account *acc, uint32_t date, double amount, const char *memo = "") {
    Transaction t = make_txn(acc->key, date, amount, memo);
    return txn_add(nullptr, false, &t);
  }
};

TEST_F(ExportQifTest, AccountText) {
  PREFS->ExDateFmt = 1;
  Account *acc = add_account("Main \"Bank\"");
  acc->type = ACC_TYPE_CHECKING;
  Payee *shop = add_payee("Corner Shop");
  Category *sub = category_get_or_create("Food:Fresh");
  Category *other = category_get_or_create("Misc");

  // The line break and the tab in this memo must come out as spaces, because a QIF field ends at
  // the end of its line.
  Transaction *a = add(acc, J(2024, 2, 3), -1234.5, "line one\nline two\tend");
  a->st = TXN_STATUS_RECONCILED;
  a->paymode = PAYMODE_CHECK;
  a->info = "123";
  a->payee = shop->key;
  a->category = sub->key;
  // Two tags are written after the category and a slash, joined by a colon:
  // "Food:Fresh/Family:Trip". With no category the field starts at the slash, as in "L/Trip".
  a->tags = tag_array_from_string("Family Trip");
  Transaction *b = add(acc, J(2024, 2, 4), 20);
  b->st = TXN_STATUS_CLEARED;
  b->paymode = PAYMODE_DCARD;
  b->info = "card 42";
  b->tags = tag_array_from_string("Trip");
  // Booked before the transaction of 5 February but expected after it in the text, so the records
  // must come out by date. As a check without a number it still gets an empty N line, which the
  // split record below does not.
  Transaction *d = add(acc, J(2024, 2, 6), -1);
  d->paymode = PAYMODE_CHECK;
  Transaction *c = add(acc, J(2024, 2, 5), -30, "split");
  c->st = TXN_STATUS_VOID;
  // A split without a category gives a bare S line. In "ten\r\n" the two line-end characters
  // become one space each.
  c->splits = {Split{other->key, -10, "ten\r\n", 0}, Split{0, -20, "", 1}};
  // The splits and the flag are set together, as the record has to look like a split transaction
  // in both respects.
  c->flags |= TXN_SPLIT;

  EXPECT_EQ(export_qif_account_text(acc),
            "!Account\nNMain \"Bank\"\nTBank\n^\n!Type:Bank\n"
            "D03/02/2024\nT-1234.50\nCR\nN123\nPCorner Shop\nMline one line two end\nLFood:Fresh/Family:Trip\n^\n"
            "D04/02/2024\nT20.00\nCc\nNcard 42\nP\nM\nL/Trip\n^\n"
            "D05/02/2024\nT-30.00\nC\nP\nMsplit\nL\nSMisc\nEten  \n$-10.00\nS\nE\n$-20.00\n^\n"
            "D06/02/2024\nT-1.00\nC\nN\nP\nM\nL\n^\n");
}

TEST_F(ExportQifTest, DateFormatsAndTypes) {
  Account *acc = add_account("Card");
  acc->type = ACC_TYPE_CREDITCARD;
  add(acc, J(2024, 2, 3), -1);
  struct Case {
    int fmt;
    const char *line;
  } cases[] = {{0, "D02/03/2024\n"}, {1, "D03/02/2024\n"}, {2, "D2024/02/03\n"}, {7, "D2024/02/03\n"}};
  // Format 7 is no known format and must give the same year-first date as format 2.
  for (const Case &c : cases) {
    PREFS->ExDateFmt = c.fmt;
    std::string text = export_qif_account_text(acc);
    EXPECT_NE(text.find(c.line), std::string::npos) << c.fmt << "\n" << text;
    EXPECT_NE(text.find("TCCard\n^\n!Type:CCard\n"), std::string::npos);
  }
  // Savings accounts and accounts without a type share the word "Bank", so the text alone cannot
  // tell them apart.
  const std::pair<uint16_t, const char *> types[] = {{ACC_TYPE_CASH, "Cash"},   {ACC_TYPE_ASSET, "Oth A"},
                                                     {ACC_TYPE_LIABILITY, "Oth L"}, {ACC_TYPE_SAVINGS, "Bank"},
                                                     {ACC_TYPE_NONE, "Bank"}};
  for (const auto &[type, word] : types) {
    acc->type = type;
    EXPECT_NE(export_qif_account_text(acc).find(std::string("!Type:") + word + "\n"), std::string::npos);
  }
}

TEST_F(ExportQifTest, AmountsKeepTheirCurrencysDigits) {
  auto yen = std::make_unique<Currency>();
  yen->key = 2;
  yen->frac = 0;
  GLOBALS->currency_table[2] = std::move(yen);
  auto dinar = std::make_unique<Currency>();
  dinar->key = 3;
  dinar->frac = 3;
  GLOBALS->currency_table[3] = std::move(dinar);
  Account *jp = add_account("Yen");
  jp->curr = 2;
  Account *kw = add_account("Dinar");
  kw->curr = 3;
  add(jp, J(2024, 1, 2), -1234);
  // Three digits round -1.2346 to -1.235. The next amount, -0.0001, rounds to zero and must lose
  // its sign too: "0.000" and not "-0.000".
  add(kw, J(2024, 1, 2), -1.2346);
  add(kw, J(2024, 1, 3), -0.0001);
  // The line breaks around the amount pin the whole line, so "-1234.00" would not match for a
  // currency without decimals.
  EXPECT_NE(export_qif_account_text(jp).find("\nT-1234\n"), std::string::npos);
  std::string kwd = export_qif_account_text(kw);
  EXPECT_NE(kwd.find("\nT-1.235\n"), std::string::npos) << kwd;
  EXPECT_NE(kwd.find("\nT0.000\n"), std::string::npos) << kwd;
}

TEST_F(ExportQifTest, AllAccountsWriteBothSidesOfATransfer) {
  Account *checking = add_account("Checking");
  Account *savings = add_account("Savings");
  Transaction x = make_xfer(checking->key, savings->key, J(2024, 1, 2), -100);
  ASSERT_NE(txn_add(nullptr, false, &x), nullptr);
  // Booking the transfer once must also have created the opposite side in the target account.
  ASSERT_EQ(savings->txn_queue.size(), 1u);
  TempDir dir;
  std::string path = dir.file("all.qif");
  std::string error;
  ASSERT_TRUE(export_qif_all(path.c_str(), &error)) << error;
  std::string text = TempDir::read(path);
  // each side with its own marks, so that the reader links the two again
  savings->txn_queue[0]->st = TXN_STATUS_RECONCILED;
  // Writes to the same path again. The comparison with the full text below also shows that the old
  // contents are replaced and not appended to.
  ASSERT_TRUE(export_qif_all(path.c_str(), &error)) << error;
  text = TempDir::read(path);
  EXPECT_EQ(text,
            "!Account\nNChecking\nTBank\n^\n!Type:Bank\nD2024/01/02\nT-100.00\nC\nP\nM\nL[Savings]\n^\n"
            "!Account\nNSavings\nTBank\n^\n!Type:Bank\nD2024/01/02\nT100.00\nCR\nP\nM\nL[Checking]\n^\n");
  // one account's export writes its side whatever the sign
  std::string one = dir.file("savings.qif");
  ASSERT_TRUE(export_qif_account(one.c_str(), savings, &error));
  EXPECT_NE(TempDir::read(one).find("T100.00\nCR\nP\nM\nL[Checking]\n"), std::string::npos);
}

TEST_F(ExportQifTest, FailuresNameTheFile) {
  Account *acc = add_account("Checking");
  add(acc, J(2024, 1, 2), -1);
  TempDir dir;
  std::string not_dir = dir.write("plain", "x");
  // Three ways to fail: the parent is a regular file, the path is itself a directory, and the
  // parent directory does not exist.
  const std::string paths[] = {not_dir + "/out.qif", dir.path, dir.file("missing/out.qif")};
  for (const std::string &p : paths) {
    std::string error;
    // Created anew for each path, so a message logged for one path cannot satisfy the check for
    // the next.
    LogCapture log;
    EXPECT_FALSE(export_qif_account(p.c_str(), acc, &error)) << p;
    EXPECT_NE(error.find(p), std::string::npos) << error;
    EXPECT_TRUE(log.has("file error on: " + p));
    // Emptied so that the text left by the first export cannot make the check on the second one
    // pass.
    error.clear();
    EXPECT_FALSE(export_qif_all(p.c_str(), &error)) << p;
    EXPECT_NE(error.find(p), std::string::npos) << error;
  }
  EXPECT_EQ(TempDir::read(not_dir), "x");
}

// ---------------------------------------------------------------- round trip

// What a transaction carries through QIF, by names.
// (account, date, amount, payee, memo, category, splits, status, transfer
// target, info)
using Record = std::tuple<std::string, uint32_t, double, std::string, std::string, std::string, std::string, uint16_t,
                          std::string, std::string>;

// Flattens the wallet into tuples that hold names in place of keys, since an import may number its
// objects differently. Sorting them makes the comparison independent of the order in which the
// transactions were booked.
std::vector<Record> records() {
  std::vector<Record> out;
  for (const Transaction *t : wallet_txns()) {
    std::string splits;
    for (const Split &s : t->splits)
      splits += (s.kcat ? category_get(s.kcat)->fullname : std::string()) + "=" + std::to_string(s.amount) + "/" +
                s.memo + ";";
    // The target account is looked up just for transfers; other records get an empty name.
    std::string xfer = (t->flags & TXN_INTXFER) ? account_get(t->dst_account)->name : std::string();
    const Category *cat = category_get(t->category);
    out.emplace_back(account_get(t->account)->name, t->date, t->amount, t->payee ? payee_get(t->payee)->name : "",
                     t->wording, cat && cat->key ? cat->fullname : "", splits, t->st, xfer,
                     t->info);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(ExportQifTest, RoundTripIntoAnEmptyWallet) {
  for (int fmt : {0, 1, 2}) {
    // The old wallet is destroyed before the next one is built. Assigning the new one directly
    // would construct it while the old one still exists.
    env_.reset();
    env_ = std::make_unique<WalletEnv>();
    // The currency went away with the old wallet, so it has to be installed again before accounts
    // are filled.
    SetUp();
    PREFS->ExDateFmt = fmt;
    Account *checking = add_account("Checking");
    Account *savings = add_account("Savings");
    savings->type = ACC_TYPE_SAVINGS;
    Account *card = add_account("Visa");
    card->type = ACC_TYPE_CREDITCARD;
    Payee *grocer = add_payee("Grocer");
    Payee *landlord = add_payee("Landlord");
    Category *fresh = category_get_or_create("Food:Fresh");
    Category *rent = category_get_or_create("Housing");
    Category *salary = category_get_or_create("Salary");

    Transaction *t1 = add(checking, J(2023, 12, 31), -45.67, "weekly shop");
    t1->payee = grocer->key;
    t1->category = fresh->key;
    t1->st = TXN_STATUS_RECONCILED;
    Transaction *t2 = add(checking, J(2024, 1, 1), -900, "January");
    t2->payee = landlord->key;
    t2->category = rent->key;
    t2->paymode = PAYMODE_CHECK;
    t2->info = "1001";
    t2->st = TXN_STATUS_CLEARED;
    // The two trailing spaces are deliberate: the memo must come back from the file untrimmed.
    Transaction *t3 = add(checking, J(2024, 1, 15), 2500.1, "pay  ");
    t3->category = salary->key;
    Transaction *t4 = add(card, J(2024, 1, 20), -60, "mixed basket");
    t4->payee = grocer->key;
    // The split amounts add up to the transaction: -35.5 and -24.5 make -60.
    t4->splits = {Split{fresh->key, -35.5, "veg", 0}, Split{rent->key, -24.5, "", 1}};
    t4->flags |= TXN_SPLIT;
    Transaction x = make_xfer(checking->key, savings->key, J(2024, 1, 16), -300);
    x.wording = "to savings";
    ASSERT_NE(txn_add(nullptr, false, &x), nullptr);
    Transaction y = make_xfer(savings->key, card->key, J(2024, 1, 25), -60);
    ASSERT_NE(txn_add(nullptr, false, &y), nullptr);
    const std::vector<Record> before = records();
    // Four plain transactions plus two transfers with two sides each make eight.
    ASSERT_EQ(before.size(), 8u);

    TempDir dir;
    std::string path = dir.file("all.qif");
    ASSERT_TRUE(export_qif_all(path.c_str()));

    // From here on the wallet is new and holds none of the accounts, payees or categories above,
    // so what records() finds afterwards came out of the file.
    env_.reset();
    env_ = std::make_unique<WalletEnv>();
    PREFS->ExDateFmt = fmt;
    ImportRun run;
    // The reader takes the same number as the writer's format; without it a date such as 01/02
    // could be read either way.
    run.ctx.date_order = fmt;
    ASSERT_NE(run.add_path(path), nullptr);
    run.load();
    run.review();
    run.targets(IMPORT_TARGET_NEW);
    ImportApplyResult r = import_context_apply(&run.ctx);
    EXPECT_EQ(r.refused, 0);
    EXPECT_EQ(r.added, 8) << "both sides of the two transfers";
    EXPECT_EQ(records(), before) << "date format " << fmt;
    // Checked separately because the tuples carry the account's name but not its type.
    EXPECT_EQ(account_get_by_name("Visa")->type, ACC_TYPE_CREDITCARD);
  }
}

}  // namespace
