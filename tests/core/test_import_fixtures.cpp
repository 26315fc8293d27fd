// The public statements of the shared fixtures folder: each is read with the
// counts and values its README gives, or refused with a message naming it.
#include <cmath>
#include <set>

#include "core/import.h"
#include "core/prefs.h"
#include "test_import_util.h"

// LeakSanitizer looks this function up by its name, which is why it needs C linkage, and reads one
// suppression per line from it. Leaks whose stack passes through either library are not reported;
// those of the program's own code still are, unless such a library is on their stack.
extern "C" const char *__lsan_default_suppressions() { return "leak:libofx.so\nleak:libosp.so\n"; }

namespace {

// Every test here reads from `dir_` through `load`, which gives each file a run of its own, so no
// accounts or transactions carry over from one file to the next.
class ImportFixturesTest : public WalletTest {
 protected:
  void SetUp() override {
    dir_ = shared_fixtures_dir();
    // GTEST_SKIP returns from SetUp and also keeps the test body from running, so the tests never
    // build paths from an empty `dir_`.
    if (dir_.empty()) GTEST_SKIP() << "no shared fixtures folder";
    import_tz_utc();
  }
  std::string path(const char *rel) const { return dir_ + "/" + rel; }
  // Loads one file into a fresh run with the date order given.
  std::unique_ptr<ImportRun> load(const char *rel, int date_order) {
    auto run = std::make_unique<ImportRun>();
    // Set before the file is added and loaded, so that every step of the run sees the same order.
    run->ctx.date_order = date_order;
    ImportFile *f = run->add_path(path(rel));
    EXPECT_NE(f, nullptr) << rel;
    if (!f) return run;
    run->load();
    run->review();
    return run;
  }
  std::string dir_;
};

// Sum of the amounts staged for one account, 0 when it has none. The balance check of the
// two-statement file uses it to work back to the initial balance.
double staged_sum(const ImportRun &run, const ImportAccount *acc) {
  double s = 0;
  for (const ImportTxn *t : run.of(acc)) s += t->amount;
  return s;
}

TEST_F(ImportFixturesTest, OfxStatements) {
  // `refused`: the amounts refused (of a transaction, which is then not
  // staged, or of a balance), each named in the file's message.
  struct Case {
    const char *file;
    size_t accounts, staged;
    // Apart from `refused`: cef_malformed_decimal.ofx is complete although its one amount is
    // refused, and date_missing.ofx is incomplete with none refused.
    bool complete;
    int refused = 0;
  } cases[] = {
      {"ofx/ofxparse/anzcc.ofx", 1, 1, true},
      {"ofx/ofxparse/bank_medium.ofx", 1, 3, true},
      {"ofx/ofxparse/checking.ofx", 1, 3, true},
      {"ofx/ofxparse/fail_nice/date_missing.ofx", 1, 3, false},
      {"ofx/ofxparse/fidelity-savings.ofx", 1, 4, true},
      {"ofx/ofxparse/multiple_accounts2.ofx", 2, 0, true},
      {"ofx/ofxparse/ofx-v102-empty-tags.ofx", 1, 1, false, 1},  // the empty balance
      {"ofx/ofxparse/suncorp.ofx", 1, 1, true},
      {"ofx/ofxparser/ofxdata-banking-xml200.ofx", 1, 0, false, 1},  // no amount
      {"ofx/ofxparser/ofxdata-bb-two-stmtrs.ofx", 2, 36, false},
      {"ofx/ofxparser/ofxdata-bb.ofx", 1, 1, true},
      {"ofx/ofxparser/ofxdata-credit-card.ofx", 1, 1, true},
      {"ofx/ofxparser/ofxdata-emptyDateTime.ofx", 0, 0, false},
      {"ofx/ofxparser/ofxdata-oneline.ofx", 1, 8, true},
      {"ofx/annacruz-ofx/cef_malformed_decimal.ofx", 1, 0, true, 1},  // the amount '.'
      {"ofx/annacruz-ofx/nd-amex-sample.ofx", 2, 15, true},
      {"ofx/annacruz-ofx/sample.ofx", 1, 36, false},
      {"ofx/annacruz-ofx/utf8.ofx", 1, 36, false},
  };
  for (const Case &c : cases) {
    auto run = load(c.file, JV_DATE_YMD);
    ASSERT_EQ(run->ctx.files.size(), 1u) << c.file;
    const ImportFile *f = run->ctx.files[0].get();
    EXPECT_EQ(f->format, IMPORT_FORMAT_OFX) << c.file;
    EXPECT_EQ(run->ctx.accounts.size(), c.accounts) << c.file;
    EXPECT_EQ(run->staged(), c.staged) << c.file;
    // complete, or said to be incomplete naming the file
    std::string message = import_file_message(f);
    // For OFX this counts refused amounts, not lines of text.
    EXPECT_EQ(f->invalid_lines, c.refused) << c.file;
    if (c.refused > 0) {
      EXPECT_NE(message.find(f->path), std::string::npos) << message;
    }
    if (c.complete) {
      EXPECT_EQ(f->status, IMPORT_FILE_OK) << c.file;
      // A complete file has a message only if an amount was refused. With `refused` at 0 the
      // message must be empty, with 1 it must not be.
      EXPECT_EQ(message.empty(), c.refused == 0) << message;
    } else {
      EXPECT_EQ(f->status, IMPORT_FILE_INCOMPLETE) << c.file;
      EXPECT_NE(message.find(f->path), std::string::npos) << message;
    }
    for (const auto &t : run->ctx.staged) {
      // Both the raw fields and the cleaned payee and memo are checked, since text in a wrong
      // charset could show up in either.
      for (const std::string *s : {&t->raw_payee, &t->raw_memo, &t->raw_info, &t->fitid, &t->payee, &t->memo})
        EXPECT_TRUE(g_utf8_validate(s->c_str(), -1, nullptr)) << c.file;
      // A NaN or an infinity would spread into every sum made from the amounts.
      EXPECT_TRUE(std::isfinite(t->amount));
    }
  }
}

// One row per file for its first record. The payee is compared in its raw form, before any
// clean-up of the text.
TEST_F(ImportFixturesTest, OfxFirstRecords) {
  struct Case {
    const char *file;
    uint32_t date;
    double amount;
    const char *name;  // nullptr: the file has none
    int paymode;
  } cases[] = {
      {"ofx/ofxparse/anzcc.ofx", J(2017, 5, 8), -5.5, nullptr, PAYMODE_NONE},
      {"ofx/ofxparse/bank_medium.ofx", J(2009, 4, 1), -6.6, "MCDONALD'S #112", PAYMODE_DCARD},
      {"ofx/ofxparse/fidelity-savings.ofx", J(2012, 7, 20), -1500, "Check Paid #0000001001", PAYMODE_CHECK},
      {"ofx/ofxparser/ofxdata-bb-two-stmtrs.ofx", J(2017, 3, 1), 13318.36, nullptr, PAYMODE_DEPOSIT},
      {"ofx/ofxparser/ofxdata-credit-card.ofx", J(2016, 8, 23), -100, "VENDOR", PAYMODE_CCARD},
      {"ofx/ofxparser/ofxdata-oneline.ofx", J(2016, 7, 19), -1.55, "FRAIS TRIMESTRIELS", PAYMODE_NONE},
      {"ofx/annacruz-ofx/nd-amex-sample.ofx", J(2013, 9, 13), -169.92, nullptr, PAYMODE_NONE},
  };
  for (const Case &c : cases) {
    auto run = load(c.file, JV_DATE_YMD);
    // Records of an OFX file are numbered from 0, unlike the lines of a CSV file, which start at
    // 1.
    const ImportTxn *first = run->line(0);
    ASSERT_NE(first, nullptr) << c.file;
    EXPECT_EQ(first->date, c.date) << c.file;
    EXPECT_DOUBLE_EQ(first->amount, c.amount) << c.file;
    // Rows with nullptr leave the payee unchecked; the date, amount and payment mode are compared
    // for all rows.
    if (c.name) {
      EXPECT_EQ(first->raw_payee, c.name) << c.file;
    }
    EXPECT_EQ(first->paymode, c.paymode) << c.file;
  }
}

TEST_F(ImportFixturesTest, OfxAccountsAndBalances) {
  {
    auto run = load("ofx/ofxparse/anzcc.ofx", JV_DATE_YMD);
    EXPECT_EQ(run->txn(0).raw_memo, "SOME MEMO");
    EXPECT_TRUE(run->account(0)->credit_card);
    // The initial balance is the statement's balance less its transactions: -117.95 and the one
    // amount of -5.5 make -123.45. The subtraction is done in binary floating point, so the
    // comparison has a tolerance.
    EXPECT_NEAR(run->account(0)->initial, -117.95, 1e-9);
  }
  {
    auto run = load("ofx/ofxparse/bank_medium.ofx", JV_DATE_YMD);
    EXPECT_EQ(run->account(0)->number, "160000100 00 12300 000012345678");
    auto fidelity = load("ofx/ofxparse/fidelity-savings.ofx", JV_DATE_YMD);
    EXPECT_EQ(fidelity->line(0)->raw_info, "0000001001");
    // Without a balance the initial amount stays 0. It is not worked back from 0, which would give
    // minus the sum of the four transactions.
    EXPECT_DOUBLE_EQ(fidelity->account(0)->initial, 0);  // no balance aggregate
  }
  {
    auto run = load("ofx/ofxparse/fail_nice/date_missing.ofx", JV_DATE_YMD);
    int undated = 0;
    // A date of 0 stands for no date, and each comparison adds 0 or 1. Undated records are still
    // staged: the table above expects all three of this file.
    for (const auto &t : run->ctx.staged) undated += t->date == 0;
    // 31 February is no date, not 2 March
    EXPECT_EQ(undated, 3);
    ASSERT_NE(run->line(2), nullptr);
    EXPECT_EQ(run->line(2)->date, 0u);
    // the two records sharing a FITID on different days are no duplicates
    EXPECT_EQ(run->account(0)->n_similar, 0);
  }
  {
    auto run = load("ofx/ofxparse/multiple_accounts2.ofx", JV_DATE_YMD);
    ASSERT_EQ(run->ctx.accounts.size(), 2u);
    // Neither statement has transactions, so there is nothing to subtract and each initial amount
    // is the balance itself. Two different values show that each balance reaches its own account.
    EXPECT_DOUBLE_EQ(run->account(0)->initial, 111);
    EXPECT_DOUBLE_EQ(run->account(1)->initial, 222);
  }
  {
    // the transactions of the second statement go to its own account
    auto run = load("ofx/ofxparser/ofxdata-bb-two-stmtrs.ofx", JV_DATE_YMD);
    ASSERT_EQ(run->ctx.accounts.size(), 2u);
    const ImportAccount *second = run->account(1);
    // The first statement is empty, so a reader that put every record into the first account would
    // fail here and on the next line.
    EXPECT_EQ(run->of(run->account(0)).size(), 0u);
    ASSERT_EQ(run->of(second).size(), 36u);
    EXPECT_EQ(run->line(0)->raw_memo.substr(0, 4), "TED-");
    // 4555.28 is the balance of the second statement. The tolerance is wider than above because
    // rounding builds up over 36 additions.
    EXPECT_NEAR(second->initial, 4555.28 - staged_sum(*run, second), 1e-6);
  }
}

// Each file is read with the date order it was written in. Several first records fall on 1
// January, which reads the same with day or month first, so their date alone can't show a wrong
// order; the check for bad dates has to.
TEST_F(ImportFixturesTest, QifStatements) {
  struct First {
    uint32_t date;
    double amount;
    const char *payee;
  };
  struct Case {
    const char *file;
    int order;
    size_t staged;
    First first;
  } cases[] = {
      {"qif/jemmyw-qif/3_records_ddmmyyyy.qif", JV_DATE_DMY, 3, {J(2010, 1, 1), -10, "Description"}},
      {"qif/jemmyw-qif/3_records_mmddyy.qif", JV_DATE_MDY, 3, {J(2010, 1, 1), -10, "Description"}},
      {"qif/jemmyw-qif/3_records_spaced.qif", JV_DATE_MDY, 3, {J(2010, 1, 1), -10, "Description"}},
      {"qif/jemmyw-qif/3_records_separator.qif", JV_DATE_DMY, 3, {J(2010, 1, 1), -1010, "Description"}},
      {"qif/jemmyw-qif/splits.qif", JV_DATE_MDY, 2, {J(1994, 6, 1), -1000, "Bank Of Mortgage"}},
      {"qif/rust-qif-parser/amex.qif", JV_DATE_DMY, 7, {J(2023, 11, 25), 150.94, "PAYMENT RECEIVED - THANK YOU"}},
      {"qif/rust-qif-parser/cic.qif", JV_DATE_DMY, 12, {J(2020, 5, 19), 500, "REM CHQ REF1234"}},
      {"qif/rust-qif-parser/nasty.qif", JV_DATE_DMY, 6, {J(2018, 8, 27), 10000, "Jane Doe"}},
      {"qif/quiffen/test_split.qif", JV_DATE_MDY, 1, {J(2000, 1, 1), -10, "A Payee"}},
      {"qif/quiffen/test_transaction_before_account_definition_1.qif", JV_DATE_YMD, 2,
       {J(2022, 9, 23), -184.8, "FIRST TRANSACTION"}},
      {"qif/quiffen/test_unknown_account_type.qif", JV_DATE_MDY, 1, {J(2001, 1, 1), 0, ""}},
  };
  for (const Case &c : cases) {
    auto run = load(c.file, c.order);
    ASSERT_EQ(run->ctx.files.size(), 1u) << c.file;
    EXPECT_EQ(run->ctx.files[0]->format, IMPORT_FORMAT_QIF) << c.file;
    // An empty message means that nothing was refused and the file was read to its end.
    EXPECT_TRUE(import_file_message(run->ctx.files[0].get()).empty()) << c.file;
    ASSERT_EQ(run->staged(), c.staged) << c.file;
    // Checked for every account: a record whose date can't be read is counted here and doesn't
    // fail the load.
    for (const auto &acc : run->ctx.accounts) EXPECT_EQ(acc->n_bad_dates, 0) << c.file;
    // QIF records are numbered from 0 as well.
    const ImportTxn *first = run->line(0);
    ASSERT_NE(first, nullptr) << c.file;
    EXPECT_EQ(first->date, c.first.date) << c.file;
    EXPECT_DOUBLE_EQ(first->amount, c.first.amount) << c.file;
    EXPECT_EQ(first->payee, c.first.payee) << c.file;
  }
}

// Goes past the first records of the table above: later records, splits, transfers and account
// details. Each block loads its own files.
TEST_F(ImportFixturesTest, QifValues) {
  {
    auto run = load("qif/jemmyw-qif/3_records_ddmmyyyy.qif", JV_DATE_DMY);
    EXPECT_EQ(run->line(0)->memo, "Reference");
    EXPECT_EQ(run->line(0)->category, "Debit");
    EXPECT_EQ(run->line(2)->date, J(2010, 12, 29));
    EXPECT_DOUBLE_EQ(run->line(2)->amount, 30);
    EXPECT_EQ(run->line(2)->category, "Credit");
    // read month first, the 29th month is no date
    auto mdy = load("qif/jemmyw-qif/3_records_ddmmyyyy.qif", JV_DATE_MDY);
    // Only 29 December fails, having no month 29. The other two records pass as dates in either
    // order, so a count of 1 out of 3 already points to a wrong order.
    EXPECT_EQ(mdy->account(0)->n_bad_dates, 1);
  }
  {
    auto run = load("qif/jemmyw-qif/3_records_separator.qif", JV_DATE_DMY);
    // As with the -1010 of the first record, the separator groups thousands and must not be taken
    // for a decimal mark, which would give -30.02.
    EXPECT_DOUBLE_EQ(run->line(1)->amount, -30020);
  }
  {
    auto run = load("qif/jemmyw-qif/splits.qif", JV_DATE_MDY);
    const ImportTxn &a = *run->line(0);
    EXPECT_TRUE(a.reconciled);
    EXPECT_EQ(a.info, "1005");
    EXPECT_EQ(a.memo, "Memo");
    // A category in square brackets names an account, so this is a transfer; the brackets are
    // kept.
    EXPECT_EQ(a.category, "[linda]");
    // Splits are kept as written and not made to fit the amount: -253.64 and 746.36 come to
    // 492.72, while the record says -1000. The second record likewise has 75 against a single
    // split of 23.
    ASSERT_EQ(a.splits.size(), 2u);
    EXPECT_EQ(a.splits[0].category, "[steve]");
    EXPECT_EQ(a.splits[0].memo, "Cash");
    EXPECT_DOUBLE_EQ(a.splits[0].amount, -253.64);
    EXPECT_EQ(a.splits[1].category, "Mort Int");
    EXPECT_DOUBLE_EQ(a.splits[1].amount, 746.36);
    const ImportTxn &b = *run->line(1);
    EXPECT_DOUBLE_EQ(b.amount, 75);
    EXPECT_EQ(b.payee, "Deposit");
    ASSERT_EQ(b.splits.size(), 1u);
    EXPECT_EQ(b.splits[0].category, "category 1");
    EXPECT_DOUBLE_EQ(b.splits[0].amount, 23);
    // nothing of the first record's transfer or status reaches the second
    EXPECT_EQ(b.category, "");
    EXPECT_FALSE(b.reconciled);
  }
  {
    auto run = load("qif/rust-qif-parser/amex.qif", JV_DATE_DMY);
    EXPECT_TRUE(run->account(0)->credit_card);
    const ImportTxn *second = run->line(1);
    EXPECT_EQ(second->date, J(2023, 11, 24));
    EXPECT_DOUBLE_EQ(second->amount, -20.58);
    EXPECT_EQ(second->payee, "FOO     BAR");
    EXPECT_EQ(second->memo,
              "Foreign Spend Amount: 24.99 UNITED STATES DOLLAR Commission Amount: 0.60 Currency Exchange Rate: 1.2507");
  }
  {
    auto run = load("qif/rust-qif-parser/nasty.qif", JV_DATE_DMY);
    // Keyed by amount so that records are found wherever they stand in the file. Records with
    // equal amounts share one entry, the last one staged. Whole numbers of this size are exact in
    // a double, so looking them up by value works.
    std::map<double, const ImportTxn *> by_amount;
    for (const auto &t : run->ctx.staged) by_amount[t->amount] = t.get();
    // Must come before the lookups below: operator[] would add a null pointer for a missing
    // amount, and the next line would dereference it.
    ASSERT_TRUE(by_amount.count(-10000000));
    EXPECT_EQ(by_amount[-10000000]->category, "Shopping");
    // The four bytes are one emoji in UTF-8, which has to come through whole.
    EXPECT_NE(by_amount[-10000000]->payee.find("\xF0\x9F\x98\x85"), std::string::npos);
    EXPECT_TRUE(by_amount.count(123));
    // A record with an amount of 0 is staged like the others.
    EXPECT_TRUE(by_amount.count(0));
  }
  {
    auto run = load("qif/quiffen/test_split.qif", JV_DATE_MDY);
    // Stops the test before splits[0] and splits[1] are read from a shorter list.
    ASSERT_EQ(run->txn(0).splits.size(), 2u);
    EXPECT_EQ(run->txn(0).splits[0].category, "[An Account]");
    EXPECT_DOUBLE_EQ(run->txn(0).splits[0].amount, -9);
    EXPECT_EQ(run->txn(0).splits[1].category, "A Category");
  }
  {
    auto run = load("qif/quiffen/test_unknown_account_type.qif", JV_DATE_MDY);
    ASSERT_EQ(run->ctx.accounts.size(), 1u);
    EXPECT_EQ(run->account(0)->name, "Portfolio Account");
    // The transfer names the very account the record is in. It is kept as the category all the
    // same.
    EXPECT_EQ(run->txn(0).category, "[Portfolio Account]");
  }
}

// Tries five files with four delimiters, 20 pairs. In each pair nothing may be staged and the
// message must name the file, whether the file as a whole was unrecognised or its lines were
// refused one by one.
TEST_F(ImportFixturesTest, CsvStatementsOfOtherLayoutsAreRefusedByFileOrLine) {
  const char *files[] = {
      "csv/reckon/austrian_example/input.csv", "csv/reckon/bom_utf8_file/input.csv",
      "csv/reckon/harder_date_example/input.csv", "csv/reckon/tab_delimited_file/input.csv",
      "csv/reckon/two_money_columns_manual/input.csv",
  };
  std::set<std::string> recognised;
  for (const char *rel : files) {
    for (int sep = 0; sep < 4; sep++) {
      // Set before the load, because the delimiter decides whether the file is recognised as CSV
      // at all.
      PREFS->CsvSep = sep;
      auto run = load(rel, JV_DATE_YMD);
      ASSERT_EQ(run->ctx.files.size(), 1u);
      const ImportFile *f = run->ctx.files[0].get();
      std::string message = import_file_message(f);
      EXPECT_NE(message.find(f->path), std::string::npos) << rel << " sep " << sep;
      EXPECT_EQ(run->staged(), 0u) << rel << " sep " << sep;
      if (f->format == IMPORT_FORMAT_UNKNOWN) {
        EXPECT_EQ(f->status, IMPORT_FILE_UNRECOGNISED);
        // An unrecognised file has no line errors to check, and it must stay out of `recognised`.
        continue;
      }
      // Builds the same form as the entries of `want`: the path, a space and the delimiter's
      // number, as in "csv/reckon/tab_delimited_file/input.csv 0".
      recognised.insert(std::string(rel) + " " + std::to_string(sep));
      // every line refused with its number
      EXPECT_GT(f->invalid_lines, 0);
      // The refused lines must be numbered from 1 without a gap. If a line were skipped silently,
      // a later number would take its place and one of these searches would fail.
      for (int line = 1; line <= f->invalid_lines; line++)
        EXPECT_NE(f->error_log.find("line " + std::to_string(line) + ":"), std::string::npos) << rel;
    }
  }
  // the files and delimiters (CsvSep) whose lines have eight fields
  const std::set<std::string> want = {
      "csv/reckon/harder_date_example/input.csv 1", "csv/reckon/harder_date_example/input.csv 3",
      "csv/reckon/tab_delimited_file/input.csv 0", "csv/reckon/two_money_columns_manual/input.csv 1"};
  // Comparing whole sets catches a pair that is newly recognised as well as one that no longer is.
  // Sets are sorted, so the order in which `want` is written doesn't matter.
  EXPECT_EQ(recognised, want);
}

}  // namespace
