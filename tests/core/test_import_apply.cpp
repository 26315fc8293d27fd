// Import review and apply: in-file duplicates, matches against the wallet,
// conversion, the apply with its counts and options, and transfer pairing.
#include <set>

#include "core/account.h"
#include "core/assign.h"
#include "core/callouts.h"
#include "core/category.h"
#include "core/import.h"
#include "core/payee.h"
#include "core/tag.h"
#include "core/transaction.h"
#include "core/xfer.h"
#include "test_import_util.h"

// LeakSanitizer looks this function up by its C name, so it has to stay extern "C" and outside the
// anonymous namespace. Each "leak:" line drops reports whose stack passes through a matching
// module; without them leaks inside the OFX libraries would make the test program fail.
extern "C" const char *__lsan_default_suppressions() { return "leak:libofx.so\nleak:libosp.so\n"; }

namespace {

// Tests with a single file and default targets can use read(). Those that need several files, or a
// target set before the review, call the steps on run_ themselves, since matching against the
// wallet depends on the target at the time of the review.
class ImportApplyTest : public WalletTest {
 protected:
  void SetUp() override { import_tz_utc(); }
  void read(const std::string &name, const std::string &bytes) {
    // A failed ASSERT here returns from read() and not from the calling test, which then goes on
    // with nothing loaded.
    ASSERT_NE(run_.add(name, bytes), nullptr);
    run_.load();
    run_.review();
  }
  ImportRun run_;
};

// Wraps the given records in a one-account SGML statement, where value elements need no closing
// tag. The bank id is fixed at B, so two documents describe the same account exactly when acctid
// is equal. The ledger balance is the literal text "<BALAMT>0", which one test searches for and
// replaces.
std::string ofx_doc(const char *acctid, const std::string &txns) {
  return "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
         "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX>\n"
         "<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20240110"
         "<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>\n"
         "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\n"
         "<STMTRS><CURDEF>EUR<BANKACCTFROM><BANKID>B<ACCTID>" +
         std::string(acctid) + "<ACCTTYPE>CHECKING</BANKACCTFROM>\n<BANKTRANLIST><DTSTART>20240101<DTEND>20240110\n" +
         txns + "</BANKTRANLIST>\n<LEDGERBAL><BALAMT>0<DTASOF>20240110</LEDGERBAL>\n</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
}

std::string ofx_txn(const char *date, const char *amount, const char *fitid, const char *memo) {
  std::string s = std::string("<STMTTRN><TRNTYPE>OTHER<DTPOSTED>") + date + "<TRNAMT>" + amount;
  // A null fitid leaves the element out altogether, which makes the review compare the contents of
  // the records instead of their ids.
  if (fitid) s += std::string("<FITID>") + fitid;
  return s + "<MEMO>" + memo + "</STMTTRN>\n";
}

// ---------------------------------------------------------------- similar

TEST_F(ImportApplyTest, IdenticalCsvLinesLeaveTheLastSelected) {
  read("a.csv",
       "2024-01-02;0;1;Shop;Weekly;-5;Food;\n"
       "2024-01-02;0;1;SHOP;weekly;-5;food;\n"     // same ignoring case
       "2024-01-02;0;1;Shop;Weekly;-5.01;Food;\n"  // other amount
       "2024-01-03;0;1;Shop;Weekly;-5;Food;\n");   // other date
  ImportAccount *acc = run_.account(0);
  EXPECT_EQ(acc->n_similar, 1);
  ASSERT_EQ(run_.staged(), 4u);
  EXPECT_TRUE(run_.txn(0).similar);
  EXPECT_FALSE(run_.txn(0).selected);
  EXPECT_EQ(run_.txn(0).line, 1);
  EXPECT_TRUE(run_.txn(1).selected);
  EXPECT_FALSE(run_.txn(2).similar);
  EXPECT_FALSE(run_.txn(3).similar);
  EXPECT_EQ(acc->n_selected, 3);
  // Running the review again counts the same.
  EXPECT_EQ(import_account_mark_similar(&run_.ctx, acc), 1);
}

TEST_F(ImportApplyTest, ManyAccountsOfOneDateEachFindTheirOwnDuplicates) {
  // every account holds its record twice on the same day as all the others
  const int n = 2000;
  std::string text;
  // The amounts run from 1 to 7, so accounts 0, 7, 14 and so on hold records equal in date, amount
  // and payee. A search that crossed the account border would mark more than one of the two
  // records in an account. With 4000 records on a single date, it also shows up a search that goes
  // through the whole day for each account.
  for (int i = 0; i < n; i++)
    text += "!Account\nNAcc" + std::to_string(i) + "\nTBank\n^\n!Type:Bank\nD2024/01/02\nT-" +
            std::to_string(i % 7 + 1) + "\nPShop\n^\nD2024/01/02\nT-" + std::to_string(i % 7 + 1) + "\nPShop\n^\n";
  run_.add("many.qif", text);
  run_.load();
  ASSERT_EQ(run_.ctx.accounts.size(), (size_t)n);
  run_.review();
  for (const auto &acc : run_.ctx.accounts) {
    ASSERT_EQ(acc->n_staged, 2) << acc->name;
    EXPECT_EQ(acc->n_similar, 1) << acc->name;
    EXPECT_EQ(acc->n_selected, 1) << acc->name;
  }
}

TEST_F(ImportApplyTest, DuplicatesApartInTheFileAreFoundByDate) {
  // CSV dates are read with the options: the review sorts by them first
  read("a.csv", "2024-01-03;0;;;same;-5;;\n2024-01-02;0;;;other;-7;;\n2024-01-03;0;;;same;-5;;\n");
  EXPECT_EQ(run_.account(0)->n_similar, 1);
  // Looked up by source line, because the sort has changed the positions in the staged list.
  const ImportTxn *first = run_.line(1), *last = run_.line(3);
  ASSERT_TRUE(first && last);
  EXPECT_TRUE(first->similar);
  EXPECT_FALSE(last->similar);
  EXPECT_EQ(run_.txn(0).memo, "other");
}

TEST_F(ImportApplyTest, NewAccountFromAStatementStartsAtItsOpeningBalance) {
  std::string doc = ofx_doc("77", ofx_txn("20240102", "-20", "A", "x") + ofx_txn("20240103", "5.25", "B", "y"));
  // The nine characters of "<BALAMT>0" give way to a closing balance of 100. The opening balance
  // is worked back from it: the records add up to -20 + 5.25 = -14.75, and 100 + 14.75 = 114.75.
  doc.replace(doc.find("<BALAMT>0"), 9, "<BALAMT>100");
  read("a.ofx", doc);
  EXPECT_DOUBLE_EQ(run_.account(0)->initial, 114.75);
  run_.targets(IMPORT_TARGET_NEW);
  import_context_apply(&run_.ctx);
  Account *made = account_get(run_.account(0)->target);
  ASSERT_NE(made, nullptr);
  // The number is made of bank id B and account id 77 with two blanks between them.
  EXPECT_EQ(made->number, "B  77");
  EXPECT_DOUBLE_EQ(made->initial, 114.75);
  // The apply has already brought the balance up to date: 114.75 - 14.75 = 100. The full
  // computation after it must reach the same figure, otherwise the running update and the recount
  // have drifted apart.
  EXPECT_DOUBLE_EQ(made->bal_future, 100);
  account_balances_compute(false);
  EXPECT_DOUBLE_EQ(made->bal_future, 100);
}

TEST_F(ImportApplyTest, CsvFilesAreTheirOwnAccountsForSimilarity) {
  ASSERT_NE(run_.add("a.csv", "2024-01-02;0;;;m;-5;;\n"), nullptr);
  ASSERT_NE(run_.add("b.csv", "2024-01-02;0;;;m;-5;;\n"), nullptr);
  run_.load();
  run_.review();
  // The two lines are equal in each field, but each CSV file gets an import account of its own and
  // duplicates are looked for within one account.
  EXPECT_EQ(run_.account(0)->n_similar, 0);
  EXPECT_EQ(run_.account(1)->n_similar, 0);
}

TEST_F(ImportApplyTest, OfxDuplicatesByFitidAcrossTwoCopies) {
  std::string doc = ofx_doc("42", ofx_txn("20240102", "-1", "A", "one") + ofx_txn("20240102", "-2", "B", "two") +
                                      ofx_txn("20240103", "-3", "C", "three"));
  // Both files name account 42, so their records meet in one import account and each of the three
  // ids occurs twice. That gives 6 staged records and 3 marked ones, and the later file's copies
  // stay selected.
  ASSERT_NE(run_.add("a.ofx", doc), nullptr);
  ASSERT_NE(run_.add("copy.ofx", doc), nullptr);
  run_.load();
  run_.review();
  ASSERT_EQ(run_.staged(), 6u);
  int similar = 0;
  for (const auto &t : run_.ctx.staged) {
    // the copy of the first file is the one marked
    EXPECT_EQ(t->similar, t->file_key == 1) << t->fitid;
    EXPECT_EQ(t->selected, !t->similar);
    similar += t->similar;
  }
  EXPECT_EQ(similar, 3);
}

TEST_F(ImportApplyTest, OfxRecordsWithoutFitidAreDuplicatesOnlyWhenEqual) {
  // The two coffee records agree in date, amount and memo and make one pair. Lunch shares only the
  // date with them, so a missing id by itself must not count as equal.
  read("a.ofx", ofx_doc("42", ofx_txn("20240102", "-1", nullptr, "coffee") +
                                  ofx_txn("20240102", "-2", nullptr, "lunch") +
                                  ofx_txn("20240102", "-1", nullptr, "coffee")));
  ASSERT_EQ(run_.staged(), 3u);
  EXPECT_EQ(run_.account(0)->n_similar, 1);
  int selected = 0;
  // Counted over the whole list, so the result does not depend on which of the two coffee records
  // keeps its selection.
  for (const auto &t : run_.ctx.staged) selected += t->selected;
  EXPECT_EQ(selected, 2);
}

// ---------------------------------------------------------------- existing

TEST_F(ImportApplyTest, ExistingWithinTheDateGap) {
  Account *acc = add_account("Checking");
  // The ASSERT inside leaves only the lambda; a transaction that could not be added would show up
  // later as a missing match.
  auto put = [&](uint32_t date, double amount) {
    Transaction t = make_txn(acc->key, date, amount);
    ASSERT_NE(txn_add(nullptr, false, &t), nullptr);
  };
  put(J(2024, 1, 12), -10);     // two days after the first line
  put(J(2024, 1, 13), -20);     // three days after the second line
  put(J(2024, 1, 20), -30.004); // differs in the third decimal
  put(J(2024, 1, 25), -40);
  put(J(2024, 1, 25), -40);     // two matches for one line
  // The gap is inclusive: January 10 reaches January 12 but not January 13, so line a matches and
  // line b does not.
  run_.ctx.date_gap = 2;
  ASSERT_NE(run_.add("a.csv", "2024-01-10;0;;;a;-10;;\n2024-01-10;0;;;b;-20;;\n2024-01-20;0;;;c;-30;;\n"
                              "2024-01-25;0;;;d;-40;;\n2024-01-26;0;;;e;-50;;\n"),
            nullptr);
  run_.load();
  // Targets come before the review here, because the review compares each record with the
  // transactions of its target account.
  run_.targets(acc->key);
  run_.review();
  // Keyed by memo, since the review sorts the staged records and their indexes no longer follow
  // the file.
  std::map<std::string, const ImportTxn *> by_memo;
  for (const auto &t : run_.ctx.staged) by_memo[t->memo] = t.get();
  EXPECT_TRUE(by_memo["a"]->existing);
  EXPECT_FALSE(by_memo["b"]->existing);
  EXPECT_TRUE(by_memo["b"]->selected);
  EXPECT_TRUE(by_memo["c"]->existing);
  EXPECT_EQ(by_memo["d"]->matches.size(), 2u);
  EXPECT_FALSE(by_memo["d"]->selected);
  EXPECT_FALSE(by_memo["e"]->existing);
  // This counts matches and not lines: one for a, one for c and two for d make 4, while b and e
  // add nothing.
  EXPECT_EQ(run_.account(0)->n_existing, 4);

  // A gap of 0 is the same day only; a toggled amount is matched negated.
  run_.ctx.date_gap = 0;
  run_.ctx.toggle_amount = true;
  // The toggle lives in the context and has to be copied to the records before matching. With it,
  // -30 and -40 are compared as 30 and 40, and the wallet holds no such amounts.
  for (auto &a : run_.ctx.accounts) import_account_apply_options(&run_.ctx, a.get());
  EXPECT_EQ(import_account_mark_existing(&run_.ctx, run_.account(0)), 0);
  run_.ctx.toggle_amount = false;
  for (auto &a : run_.ctx.accounts) import_account_apply_options(&run_.ctx, a.get());
  // With the toggle taken back, line a is still two days off and drops out, which leaves one match
  // for c and two for d.
  EXPECT_EQ(import_account_mark_existing(&run_.ctx, run_.account(0)), 3);
}

TEST_F(ImportApplyTest, SimilarAndExistingBothStayMarked) {
  Account *acc = add_account("Checking");
  Transaction t = make_txn(acc->key, J(2024, 1, 2), -5, "m");
  txn_add(nullptr, false, &t);
  // One wallet transaction matches both lines. The first line carries both marks; the second is no
  // duplicate in the file but is still unselected, because being existing is enough for that.
  ASSERT_NE(run_.add("a.csv", "2024-01-02;0;;;m;-5;;\n2024-01-02;0;;;m;-5;;\n"), nullptr);
  run_.load();
  run_.targets(acc->key);
  run_.review();
  EXPECT_TRUE(run_.txn(0).similar);
  EXPECT_TRUE(run_.txn(0).existing);
  EXPECT_FALSE(run_.txn(0).selected);
  EXPECT_FALSE(run_.txn(1).selected);
}

TEST_F(ImportApplyTest, SkippedAccountsAreUnselectedAndCodesMatchNothing) {
  Account *acc = add_account("Checking");
  Transaction t = make_txn(acc->key, J(2024, 1, 2), -5);
  txn_add(nullptr, false, &t);
  ASSERT_NE(run_.add("a.csv", "2024-01-02;0;;;;-5;;\n"), nullptr);
  ASSERT_NE(run_.add("b.csv", "2024-01-02;0;;;;-5;;\n"), nullptr);
  run_.load();
  // These two targets are codes and not account keys. Skipping clears the selection, while a new
  // account has no transactions to compare with, so b.csv stays selected although Checking holds
  // the same date and amount.
  run_.account(0)->target = IMPORT_TARGET_SKIP;
  run_.account(1)->target = IMPORT_TARGET_NEW;
  run_.review();
  EXPECT_FALSE(run_.of(run_.account(0))[0]->selected);
  EXPECT_TRUE(run_.of(run_.account(1))[0]->selected);
  EXPECT_EQ(run_.account(1)->n_existing, 0);
}

// ---------------------------------------------------------------- conversion

TEST_F(ImportApplyTest, ConversionCreatesWhatTheRecordNames) {
  Account *checking = add_account("Checking");
  // The conversion takes just an import account and a record, so both are built by hand without a
  // context or a file. Only the target has to be a real account key.
  ImportAccount ia;
  ia.target = checking->key;
  ImportTxn s;
  s.date = J(2024, 1, 2);
  s.amount = 12.5;
  // The sign is turned during the conversion: 12.5 becomes -12.5, and the income flag follows the
  // final sign and not the staged one.
  s.toggle = true;
  s.paymode = PAYMODE_CHECK;
  s.info = "101";
  s.memo = "memo";
  s.payee = "  New Payee ";
  s.category = "Home:Repairs";
  // A repeated tag is stored once, at the place where it first appears.
  s.tags = "red blue red";
  s.cleared = true;
  auto t = import_txn_to_transaction(&ia, &s);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->account, checking->key);
  EXPECT_DOUBLE_EQ(t->amount, -12.5);
  EXPECT_FALSE(t->flags & TXN_INCOME);
  EXPECT_EQ(t->st, TXN_STATUS_CLEARED);
  EXPECT_EQ(payee_get_name(payee_get(t->payee)), "New Payee");
  EXPECT_EQ(category_get_fullname(category_get(t->category)), "Home:Repairs");
  EXPECT_EQ(tag_array_to_string(t->tags), "red blue");
  EXPECT_TRUE(t->dspflags & TXN_DSP_ADDED);
  EXPECT_EQ(import_txn_to_transaction(nullptr, &s), nullptr);

  // transfer to an account created by name; splits with '|' taken out
  ImportTxn x;
  x.amount = -100;
  // Brackets mark the name of an account. Savings does not exist yet, so the conversion creates it
  // and stores its key as the other side.
  x.category = "[Savings]";
  auto tx = import_txn_to_transaction(&ia, &x);
  Account *savings = account_get_by_name("Savings");
  ASSERT_NE(savings, nullptr);
  EXPECT_TRUE(tx->flags & TXN_INTXFER);
  EXPECT_EQ(tx->dst_account, savings->key);

  // A transfer that names its own account has no other side. It becomes an ordinary transaction,
  // with neither the transfer flag nor a destination.
  ImportTxn self;
  self.category = "[Checking]";
  self.amount = 500;
  auto ts = import_txn_to_transaction(&ia, &self);
  EXPECT_FALSE(ts->flags & TXN_INTXFER);
  EXPECT_EQ(ts->dst_account, 0u);

  ImportTxn sp;
  sp.amount = -30;
  // This text stands for a split record and must not become a category, so the transaction's own
  // category is 0 and the categories come from the splits. The split amounts add up to the whole:
  // -10 - 20 = -30.
  sp.category = "--Split--";
  sp.reconciled = true;
  sp.splits = {{"Food", -10, "a|b||c"}, {"", -20, "rest"}};
  auto tsp = import_txn_to_transaction(&ia, &sp);
  ASSERT_EQ(tsp->splits.size(), 2u);
  EXPECT_EQ(tsp->splits[0].memo, "abc");
  EXPECT_EQ(category_get_fullname(category_get(tsp->splits[0].kcat)), "Food");
  // An empty category text gives key 0 and creates nothing.
  EXPECT_EQ(tsp->splits[1].kcat, 0u);
  EXPECT_EQ(tsp->category, 0u);
  EXPECT_EQ(category_get_by_fullname("--Split--"), nullptr);
  EXPECT_TRUE(tsp->flags & TXN_SPLIT);
  EXPECT_EQ(tsp->st, TXN_STATUS_RECONCILED);
}

// ---------------------------------------------------------------- apply

TEST_F(ImportApplyTest, NewAccountWithATakenNameGetsItsOwn) {
  Account *existing = add_account("Checking");
  read("a.qif", "!Account\nNChecking\nTBank\n^\n!Type:Bank\nD2024/01/02\nT-1\n^\nD2024/01/03\nT-2\n^\n");
  run_.targets(IMPORT_TARGET_NEW);
  ImportApplyResult r = import_context_apply(&run_.ctx);
  EXPECT_EQ(r.accounts, 1);
  EXPECT_EQ(r.added, 2);
  EXPECT_EQ(r.refused, 0);
  // The name is taken by the account made above, so the new one gets a number behind it and the
  // existing account receives none of the transactions.
  Account *made = account_get_by_name("Checking (2)");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->txn_queue.size(), 2u);
  EXPECT_TRUE(existing->txn_queue.empty());
  // One new account and two transactions count as three changes.
  EXPECT_EQ(GLOBALS->changes_count, 3);

  // the next one is " (3)"
  ImportRun again;
  ASSERT_NE(again.add("b.qif", "!Account\nNChecking\n^\n!Type:Bank\nD2024/01/02\nT-1\n^\n"), nullptr);
  again.load();
  again.review();
  again.targets(IMPORT_TARGET_NEW);
  import_context_apply(&again.ctx);
  EXPECT_NE(account_get_by_name("Checking (3)"), nullptr);
}

TEST_F(ImportApplyTest, ImportedAccountIsMadeOnceAndRefusalsAreCounted) {
  Account *closed = add_account("Closed", ACC_CLOSED);
  ASSERT_NE(run_.add("a.csv", "2024-01-02;0;;;;-1;;\n2024-13-02;0;;;;-2;;\n"), nullptr);
  ASSERT_NE(run_.add("b.csv", "2024-01-03;0;;Someone;;-3;;\n"), nullptr);
  ASSERT_NE(run_.add("c.csv", "2024-01-04;0;;Other;;-4;;\n"), nullptr);
  run_.load();
  run_.review();
  // Set after the review, so the line is still selected and the preview and the apply have to
  // refuse it themselves.
  run_.account(2)->target = closed->key;
  ImportApplyPreview p = import_context_apply_preview(&run_.ctx);
  EXPECT_EQ(p.transactions, 2);
  // The preview has to foresee both refusals, so its figures equal those of the apply below.
  EXPECT_EQ(p.refused, 2);
  ImportApplyResult r = import_context_apply(&run_.ctx);
  EXPECT_EQ(r.accounts, 1);
  EXPECT_EQ(r.added, 2);
  EXPECT_EQ(r.refused, 2);  // the undated line and the closed account's
  Account *imported = account_get_by_name("imported account");
  ASSERT_NE(imported, nullptr);
  EXPECT_EQ(imported->txn_queue.size(), 2u);
  // Both import accounts started with the same default code. The first one creates the account,
  // and both targets are then replaced by its key, so the second adds to it and does not create
  // another.
  EXPECT_EQ(run_.account(0)->target, imported->key);
  EXPECT_EQ(run_.account(1)->target, imported->key);
  // One account and two added transactions; refused lines are no changes.
  EXPECT_EQ(GLOBALS->changes_count, 3);
  // nothing was created for the refused line
  EXPECT_EQ(payee_get_by_name("Other"), nullptr);
  for (const Transaction *t : wallet_txns()) EXPECT_NE(t->date, 0u);
}

TEST_F(ImportApplyTest, PendingMarkLeavesBalancesAlone) {
  Account *acc = add_account("Checking");
  ASSERT_NE(run_.add("a.csv", "2024-01-02;0;;;;-10;;\n2024-01-03;0;;;;25;;\n"), nullptr);
  run_.load();
  run_.targets(acc->key);
  run_.review();
  // Read by the apply and not by the review, so it can be set this late.
  run_.ctx.pending = true;
  ImportApplyResult r = import_context_apply(&run_.ctx);
  EXPECT_EQ(r.added, 2);
  for (const auto &t : acc->txn_queue) EXPECT_TRUE(t->flags & TXN_IMPORTED);
  EXPECT_EQ(acc->nb_pending, 2u);
  EXPECT_TRUE(acc->flags & ACC_HASNOTICE);
  // Kept before the full computation, to show that the running update and the recount both leave
  // pending transactions out. If they were counted, -10 + 25 would give 15 and not 0.
  double future = acc->bal_future;
  account_balances_compute(false);
  EXPECT_DOUBLE_EQ(acc->bal_future, future);
  EXPECT_DOUBLE_EQ(future, 0);
}

TEST_F(ImportApplyTest, PayeeDefaultsAndAssignmentRules) {
  Account *acc = add_account("Checking");
  Payee *shop = add_payee("Shop");
  Category *food = category_get_or_create("Food");
  shop->category = food->key;
  shop->paymode = PAYMODE_DCARD;
  auto rule = assign_new();
  rule->name = "rent";
  rule->field = ASG_FIELD_MEMO;
  rule->flags = ASGF_DOCAT;
  Category *housing = category_get_or_create("Housing");
  rule->category = housing->key;
  ASSERT_EQ(assign_append(rule), 1);
  ASSERT_NE(run_.add("a.csv", "2024-01-02;0;;Shop;;-10;;\n2024-01-03;0;;;monthly rent;-500;;\n"), nullptr);
  run_.load();
  run_.targets(acc->key);
  run_.review();
  run_.ctx.payee_defaults = true;
  run_.ctx.assign_rules = true;
  import_context_apply(&run_.ctx);
  ASSERT_EQ(acc->txn_queue.size(), 2u);
  const Transaction *a = acc->txn_queue[0].get();
  const Transaction *b = acc->txn_queue[1].get();
  EXPECT_EQ(a->category, food->key);
  EXPECT_EQ(a->paymode, PAYMODE_DCARD);
  EXPECT_EQ(b->category, housing->key);
}

TEST_F(ImportApplyTest, TransferChoiceGoesThroughTheChooser) {
  Account *checking = add_account("Checking");
  Account *savings = add_account("Savings");
  Transaction other = make_txn(savings->key, J(2024, 1, 2), 100);
  txn_add(nullptr, false, &other);
  Transaction other2 = make_txn(savings->key, J(2024, 1, 5), 7);
  txn_add(nullptr, false, &other2);
  // Lets the callback answer its two calls differently, and proves that each transfer line asked
  // once.
  int asked = 0;
  // the first is linked to its candidate, the second cancelled
  core_callouts().xfer_choose = [&](Transaction *, const std::vector<Transaction *> &cands, Transaction **chosen) {
    asked++;
    *chosen = cands.empty() ? nullptr : cands[0];
    // Using a candidate links the imported line to the wallet transaction already there.
    // Cancelling gives the line up, which the apply reports as refused.
    return asked == 1 ? (int)XFER_CHOOSER_USE : (int)XFER_CHOOSER_CANCEL;
  };
  read("a.qif", "!Type:Bank\nD2024/01/02\nT-100\nL[Savings]\n^\nD2024/01/05\nT-7\nL[Savings]\n^\n");
  run_.targets(checking->key);
  ImportApplyResult r = import_context_apply(&run_.ctx);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(r.added, 1);
  EXPECT_EQ(r.refused, 1);
  // Only the first line was stored. Its partner was already in Savings, so no second side is
  // created and Savings keeps its two transactions.
  EXPECT_EQ(GLOBALS->changes_count, 1);
  ASSERT_EQ(checking->txn_queue.size(), 1u);
  const Transaction *t = checking->txn_queue[0].get();
  EXPECT_TRUE(t->flags & TXN_INTXFER);
  EXPECT_NE(t->kxfer, 0u);
  EXPECT_EQ(t->kxfer, savings->txn_queue[0]->kxfer);
  EXPECT_EQ(savings->txn_queue.size(), 2u);
  EXPECT_FALSE(savings->txn_queue[1]->flags & TXN_INTXFER);
}

TEST_F(ImportApplyTest, TransfersGetLinkNumbersOfTheirOwn) {
  Account *checking = add_account("Checking");
  Account *savings = add_account("Savings");
  Transaction x = make_xfer(checking->key, savings->key, J(2023, 5, 1), -1);
  Transaction *old = txn_add(nullptr, false, &x);
  ASSERT_NE(old, nullptr);
  // The link number of the pair already in the wallet, from which the imported ones have to go on
  // without reusing it.
  const uint32_t before = old->kxfer;
  read("a.qif", "!Type:Bank\nD2024/01/02\nT-10\nL[Savings]\n^\nD2024/01/03\nT-20\nL[Savings]\n^\n"
                "D2024/01/04\nT-30\nL[Cash]\n^\n");
  // No candidate exists for these lines, so each creates its other side, and the Cash account is
  // created along with them.
  run_.targets(checking->key);
  EXPECT_EQ(import_context_apply(&run_.ctx).added, 3);
  std::set<uint32_t> links;
  int sides = 0;
  for (const Transaction *t : wallet_txns())
    if (t->flags & TXN_INTXFER) {
      links.insert(t->kxfer);
      sides++;
      ASSERT_NE(txn_xfer_partner_get(t), nullptr);
      EXPECT_EQ(txn_xfer_partner_get(t)->kxfer, t->kxfer);
    }
  // One old pair and three imported ones make 4 x 2 = 8 sides. The set holds each link number
  // once, so four different values mean that no two pairs share one.
  EXPECT_EQ(sides, 8);
  EXPECT_EQ(links, (std::set<uint32_t>{before, before + 1, before + 2, before + 3}));
  // outside the import the numbers go on from the largest
  Transaction y = make_xfer(checking->key, savings->key, J(2024, 2, 1), -5);
  EXPECT_EQ(txn_add(nullptr, false, &y)->kxfer, before + 4);
}

TEST_F(ImportApplyTest, PreviewCountsWhatTheApplyCreates) {
  add_payee("Known");
  category_get_or_create("Food");
  tag_get_or_create("old");
  add_account("Checking");
  read("a.qif",
       "!Account\nNChecking\n^\n!Type:Bank\n"
       "D2024/01/02\nT-1\nPKnown\nLFood:Fresh\n^\n"          // one category (sub)
       "D2024/01/03\nT-2\nPNew one\nLTravel:Train\n^\n"      // payee, two categories
       "D2024/01/04\nT-3\nPnew ONE\nL[Savings]\n^\n"         // an account
       "D2024/01/05\nT-4\nL[savings]\nSGifts\n$-4\n^\n"      // its split line says where it goes
       "D2024/01/06\nT-5\nLbad:\n^\n");                      // no valid path
  // Added after the first load, so the load is run again and stages the lines of both files from
  // the start.
  ASSERT_NE(run_.add("b.csv", "2024-01-07;0;;Third;;-6;Food:Fresh;old fresh FRESH\n"), nullptr);
  run_.load();
  run_.review();
  run_.account(0)->target = IMPORT_TARGET_NEW;  // "Checking (2)"
  ImportApplyPreview p = import_context_apply_preview(&run_.ctx);
  EXPECT_EQ(p.transactions, 6);
  // Taken after the preview and before the apply, so the differences below are what the apply
  // really created.
  const size_t accounts = GLOBALS->account_table.size(), payees = GLOBALS->payee_table.size(),
               cats = GLOBALS->category_table.size(), tags = GLOBALS->tag_table.size();
  ImportApplyResult r = import_context_apply(&run_.ctx);
  EXPECT_EQ(r.added + r.refused, p.transactions);
  EXPECT_EQ(p.accounts, (int)(GLOBALS->account_table.size() - accounts));
  EXPECT_EQ(p.payees, (int)(GLOBALS->payee_table.size() - payees));
  EXPECT_EQ(p.categories, (int)(GLOBALS->category_table.size() - cats));
  EXPECT_EQ(p.tags, (int)(GLOBALS->tag_table.size() - tags));
  // The accounts are "Checking (2)", Savings and the shared default account of b.csv.
  EXPECT_EQ(p.accounts, 3);
  // "New one" and "new ONE" are one payee and Known exists already, so Third is the second.
  EXPECT_EQ(p.payees, 2);
  // Fresh under Food, Travel with its Train, and Gifts. Food:Fresh in b.csv is the one already
  // counted, and "bad:" creates nothing.
  EXPECT_EQ(p.categories, 4);
  // "old" exists, and "fresh" and "FRESH" are one tag.
  EXPECT_EQ(p.tags, 1);
}

// ---------------------------------------------------------------- transfer pairing

// The wallet's transfers, checked to be one pair linked both ways.
std::vector<const Transaction *> one_transfer_pair() {
  std::vector<const Transaction *> xfers;
  for (const Transaction *t : wallet_txns())
    if (t->flags & TXN_INTXFER) xfers.push_back(t);
  EXPECT_EQ(xfers.size(), 2u);
  // EXPECT does not end the function, so a wrong count has to return before the indexing below.
  // Callers that index the result must check its size first.
  if (xfers.size() != 2) return {};
  EXPECT_EQ(xfers[0]->kxfer, xfers[1]->kxfer);
  EXPECT_EQ(xfers[0]->dst_account, xfers[1]->account);
  EXPECT_EQ(xfers[1]->dst_account, xfers[0]->account);
  return xfers;
}

TEST_F(ImportApplyTest, OfxTransfersPairWhenUnambiguous) {
  read("a.ofx", ofx_doc("111", ofx_txn("20240105", "-50", "A1", "Move") + ofx_txn("20240106", "-9", "A2", "Other")));
  ASSERT_NE(run_.add("b.ofx", ofx_doc("222", ofx_txn("20240105", "50", "B1", "move"))), nullptr);
  run_.load();
  run_.review();
  run_.targets(IMPORT_TARGET_NEW);
  ImportApplyResult r = import_context_apply(&run_.ctx);
  // Pairing links the two lines already imported, so the three lines stay three transactions and
  // no other side is added. The -9 line has no counterpart.
  EXPECT_EQ(r.added, 3);
  one_transfer_pair();
}

TEST_F(ImportApplyTest, OfxTransfersWithTwoCounterpartsStayApart) {
  // The -50 line could belong to either +50 line, in account 222 or in 333. Choosing one would be
  // a guess, so the three are stored as plain transactions.
  ASSERT_NE(run_.add("a.ofx", ofx_doc("111", ofx_txn("20240105", "-50", "A1", "Move"))), nullptr);
  ASSERT_NE(run_.add("b.ofx", ofx_doc("222", ofx_txn("20240105", "50", "B1", "Move"))), nullptr);
  ASSERT_NE(run_.add("c.ofx", ofx_doc("333", ofx_txn("20240105", "50", "C1", "Move"))), nullptr);
  run_.load();
  run_.review();
  run_.targets(IMPORT_TARGET_NEW);
  EXPECT_EQ(import_context_apply(&run_.ctx).added, 3);
  for (const Transaction *t : wallet_txns()) EXPECT_FALSE(t->flags & TXN_INTXFER);
}

TEST_F(ImportApplyTest, OfxTransfersPairAcrossAccountsWhateverTheLinesOfTheirOwnAccount) {
  // a's own opposite lines are no other side; the memo matches in any case
  ASSERT_NE(run_.add("a.ofx", ofx_doc("111", ofx_txn("20240105", "-50", "A1", "Move") +
                                                 ofx_txn("20240105", "50", "A2", "Move") +
                                                 ofx_txn("20240105", "50", "A3", "move"))),
            nullptr);
  ASSERT_NE(run_.add("b.ofx", ofx_doc("222", ofx_txn("20240105", "50", "B1", "MOVE") +
                                                 ofx_txn("20240106", "50", "B2", "Move"))),
            nullptr);
  run_.load();
  run_.review();
  run_.targets(IMPORT_TARGET_NEW);
  EXPECT_EQ(import_context_apply(&run_.ctx).added, 5);
  // For A1 the only +50 line on the same day in another account is B1: A2 and A3 are in its own
  // account and B2 is a day later. So exactly one pair is expected among the five.
  const std::vector<const Transaction *> xfers = one_transfer_pair();
  ASSERT_EQ(xfers.size(), 2u);
  for (const Transaction *t : xfers) EXPECT_EQ(t->date, xfers[0]->date);
  EXPECT_DOUBLE_EQ(xfers[0]->amount + xfers[1]->amount, 0);
}

// ---------------------------------------------------------------- re-import

TEST_F(ImportApplyTest, ReimportingAStatementMarksEveryLineExisting) {
  const std::pair<const char *, std::string> statements[] = {
      {"s.csv", "2024-01-02;0;;A;;-1;;\n2024-01-02;0;;B;;-1;;\n2024-01-09;0;;C;;7.5;;\n"},
      {"s.qif", "!Type:Bank\nD2024/01/02\nT-1\nPA\n^\nD2024/01/05\nT-2\n^\nD2024/01/09\nT7.5\n^\n"},
      {"s.ofx", ofx_doc("9", ofx_txn("20240102", "-1", "X1", "a") + ofx_txn("20240105", "-2", "X2", "b") +
                                 ofx_txn("20240109", "7.5", "X3", "c"))},
  };
  for (const auto &[name, bytes] : statements) {
    // The old wallet has to be gone before the next one is made. The assignment alone would
    // construct the new one first and destroy the old one afterwards.
    env_.reset();
    env_ = std::make_unique<WalletEnv>();
    uint32_t target = 0;
    {
      ImportRun first;
      ASSERT_NE(first.add(name, bytes), nullptr);
      first.load();
      first.review();
      first.targets(IMPORT_TARGET_NEW);
      ASSERT_EQ(import_context_apply(&first.ctx).added, 3) << name;
      // The key is all that is carried over; the first run and its context end with this block, as
      // if the file were imported again later.
      target = first.account(0)->target;
    }
    ImportRun second;
    ASSERT_NE(second.add(name, bytes), nullptr);
    second.load();
    // The target is set before the review this time, so that the lines are compared with the
    // account filled by the first run.
    second.targets(target);
    second.review();
    for (const auto &t : second.ctx.staged) {
      EXPECT_TRUE(t->existing) << name << " line " << t->line;
      EXPECT_FALSE(t->selected) << name;
    }
    // The preview counts selected lines, so a statement imported a second time as it stands adds
    // nothing.
    EXPECT_EQ(import_context_apply_preview(&second.ctx).transactions, 0) << name;
  }
}

}  // namespace
