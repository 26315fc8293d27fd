// QIF statement reader: sections, account blocks, field codes, splits and
// the working record between records.
#include "core/import.h"
#include "core/records.h"
#include "test_import_util.h"

namespace {

class ImportQifTest : public WalletTest {
 protected:
  // Loads first and reviews second, because review() walks the import accounts that loading
  // creates and works out their targets, marks and counts. A failed ASSERT_NE leaves only this
  // helper and not the calling test, so the callers check the number of staged records or accounts
  // before they index them.
  void read(const std::string &bytes, const char *name = "statement.qif") {
    ASSERT_NE(run_.add(name, bytes), nullptr);
    run_.load();
    run_.review();
  }
  // Starts with the order JV_DATE_YMD, which is why the texts write dates as 2024/01/02. A test
  // that needs another order has to set it before read().
  ImportRun run_;
};

TEST_F(ImportQifTest, HeaderKinds) {
  // Matching ignores case and a trailing blank. The bank, card, cash, investment and "Oth"
  // sections share one kind, while a section the reader has no use for gives 0, as does "!Type"
  // without a name.
  struct Case {
    const char *line;
    int kind;
  } cases[] = {
      {"!Account", 2},          {"!account", 2},         {"!Type:Bank", 6},     {"!Type:bank ", 6},
      {"!Type:CCard", 6},       {"!Type:Cash", 6},       {"!Type:Invst", 6},    {"!Type:Oth A", 6},
      {"!Type:Oth L", 6},       {"!Type:Security", 7},   {"!Type:Prices", 8},   {"!Type:Cat", 0},
      {"!Type:Memorized", 0},   {"!Option:AutoSwitch", 0}, {"!Type", 0},
  };
  for (const Case &c : cases) EXPECT_EQ(import_qif_header_type_get(c.line), c.kind) << c.line;
}

TEST_F(ImportQifTest, FieldsOfARecord) {
  // The date has a blank for a leading zero and an apostrophe before the year, so "1/ 5'24"
  // becomes "1/05/24". The U and A lines hold no usable value and must neither change the record
  // nor cause its refusal.
  read("!Type:Bank\n"
       "D1/ 5'24\n"
       "T-1,234.50\n"
       "CX\n"
       "N 1005 \n"
       "P  Corner Shop  \n"
       "M  memo as is \n"
       "L Food:Groceries \n"
       "Uignored\n"
       "Aaddress line\n"
       "^\n");
  ASSERT_EQ(run_.staged(), 1u);
  const ImportTxn &t = run_.txn(0);
  EXPECT_EQ(t.date_text, "1/05/24");
  EXPECT_DOUBLE_EQ(t.amount, -1234.5);
  EXPECT_TRUE(t.reconciled);
  EXPECT_FALSE(t.cleared);
  EXPECT_EQ(t.info, "1005");
  EXPECT_EQ(t.payee, "Corner Shop");
  // Unlike the number, payee and category, the memo keeps its outer blanks.
  EXPECT_EQ(t.memo, "  memo as is ");
  EXPECT_EQ(t.category, "Food:Groceries");
  // Here `line` is the number of the record in the file, counted from 0, not a line of text.
  EXPECT_EQ(t.line, 0);
}

TEST_F(ImportQifTest, ClearedStatus) {
  struct Case {
    const char *line;
    bool reconciled, cleared;
  } cases[] = {{"CX", true, false}, {"CR", true, false}, {"C*", false, true},
               {"Cc", false, true}, {"C", false, false}, {"Cz", false, false}};
  std::string text = "!Type:Bank\n";
  // Each record first gets CX, then the line under test. The last C line replaces both flags, so
  // "C" and "Cz" must clear the reconciled flag that CX set, and "C*" must move the record from
  // reconciled to cleared.
  for (const Case &c : cases) text += std::string("D2024/01/02\nT1\nCX\n") + c.line + "\n^\n";
  read(text);
  ASSERT_EQ(run_.staged(), std::size(cases));
  for (const auto &t : run_.ctx.staged) {
    // The record number finds the case, so the check does not depend on the order in which records
    // are staged.
    const Case &c = cases[t->line];
    EXPECT_EQ(t->reconciled, c.reconciled) << c.line;
    EXPECT_EQ(t->cleared, c.cleared) << c.line;
  }
}

TEST_F(ImportQifTest, WithoutAccountBlockOneAccountNamedAfterTheFile) {
  Account *checking = add_account("checking");
  read("!Type:CCard\nD2024/01/02\nT-1\n^\nD2024/01/03\nT-2\n^\n", "checking-2024.qif");
  ASSERT_EQ(run_.ctx.accounts.size(), 1u);
  const ImportAccount *acc = run_.account(0);
  // With no name in the statement, the account gets the file name and a number, and is flagged as
  // unidentified. It is still matched to the wallet's "checking", although the two names differ.
  EXPECT_EQ(acc->name, "checking-2024.qif 1");
  EXPECT_TRUE(acc->unidentified);
  EXPECT_TRUE(acc->credit_card);
  EXPECT_EQ(acc->target, checking->key);
  EXPECT_EQ(run_.of(acc).size(), 2u);
}

TEST_F(ImportQifTest, AccountBlocksWithTheirSections) {
  Account *savings = add_account("Savings");
  // The first block is empty and must not create an account. The list between the AutoSwitch lines
  // declares both accounts; the later blocks with the same names only select the account for the
  // section that follows, so the total stays at two.
  read("!Option:AutoSwitch\n!Account\n^\n"
       "NMy Card\nTCCard\n^\nNSavings\nTBank\n^\n!Clear:AutoSwitch\n"
       "!Account\nNMy Card\nTCCard\n^\n!Type:CCard\nD2024/01/02\nT-10\n^\n"
       "!Account\nNSavings\nTBank\n^\n!Type:Bank\nD2024/01/03\nT20\n^\nD2024/01/04\nT30\n^\n");
  ASSERT_EQ(run_.ctx.accounts.size(), 2u);
  const ImportAccount *card = run_.account(0);
  const ImportAccount *sav = run_.account(1);
  EXPECT_EQ(card->name, "My Card");
  EXPECT_TRUE(card->credit_card);
  // The wallet has no "My Card", so the target says that the imported account itself is to be
  // used.
  EXPECT_EQ(card->target, IMPORT_TARGET_IMPORTED);
  EXPECT_EQ(sav->target, savings->key);
  EXPECT_FALSE(sav->credit_card);
  EXPECT_EQ(run_.of(card).size(), 1u);
  EXPECT_EQ(run_.of(sav).size(), 2u);
  EXPECT_EQ(run_.of(sav)[0]->account_name, "Savings");
}

TEST_F(ImportQifTest, AccountTypesFromTheBlocksAndSections) {
  // Main appears twice, the second time without a T line. The investment type has no counterpart
  // here and leaves ACC_TYPE_NONE.
  read("!Account\nNCash box\nTCash\n^\nNHouse\nTOth A\n^\nNLoan\nTOth L\n^\nNMain\nTBank\n^\n"
       "NBroker\nTInvst\n^\n!Account\nNMain\n^\n!Type:Bank\nD2024/01/02\nT-1\n^\n");
  const std::pair<const char *, uint16_t> types[] = {{"Cash box", ACC_TYPE_CASH},     {"House", ACC_TYPE_ASSET},
                                                     {"Loan", ACC_TYPE_LIABILITY},    {"Main", ACC_TYPE_BANK},
                                                     {"Broker", ACC_TYPE_NONE}};
  for (const auto &[name, type] : types) {
    const ImportAccount *acc = import_account_get_by_name(run_.ctx.accounts, name);
    ASSERT_NE(acc, nullptr) << name;
    EXPECT_EQ(acc->type, type) << name << ": a block without T keeps the type";
  }
  // Without any block the type comes from the section header. load() alone is enough for that, so
  // review() is not called.
  ImportRun plain;
  ASSERT_NE(plain.add("cash.qif", "!Type:Cash\nD2024/01/02\nT-1\n^\n"), nullptr);
  plain.load();
  EXPECT_EQ(plain.account(0)->type, ACC_TYPE_CASH);
}

TEST_F(ImportQifTest, ClassesAreTagsNotCategories) {
  // A slash ends the category and starts the class, except inside brackets, where it belongs to
  // the account name. A colon separates two classes, and a blank within one becomes a hyphen:
  // "Holiday 2024 : Kids" gives the tags "Holiday-2024 Kids". Classes of split lines are gathered
  // on the transaction, but "Dropped" has no amount line and is lost with its split. A second L
  // line replaces category and tags together.
  struct Case {
    const char *lines;
    const char *category, *tags;
  } cases[] = {
      {"LFood:Groceries/Family\n", "Food:Groceries", "Family"},
      {"L[Savings]/Trip\n", "[Savings]", "Trip"},
      {"L[Odd/Name]/Trip\n", "[Odd/Name]", "Trip"},
      {"L/Only\n", "", "Only"},
      {"LHome / Holiday 2024 : Kids \n", "Home", "Holiday-2024 Kids"},
      {"LFood\nSFood/Family\n$-1\nSGifts/Kids\n$-2\nSNone/Dropped\n", "Food", "Family Kids"},
      {"LA/First\nLB/Second\n", "B", "Second"},
  };
  for (const Case &c : cases) {
    // Each case needs its own run, since a context keeps the files and records already added to
    // it.
    ImportRun run;
    ASSERT_NE(run.add("a.qif", std::string("!Type:Bank\nD2024/01/02\nT-3\n") + c.lines + "^\n"), nullptr);
    run.load();
    ASSERT_EQ(run.staged(), 1u) << c.lines;
    EXPECT_EQ(run.txn(0).category, c.category) << c.lines;
    EXPECT_EQ(run.txn(0).tags, c.tags) << c.lines;
    for (const ImportSplit &sp : run.txn(0).splits) EXPECT_EQ(sp.category.find('/'), std::string::npos) << c.lines;
  }
}

TEST_F(ImportQifTest, SplitsAreCountedByTheirAmountLine) {
  // The $ line closes a split; S and E lines only prepare it. The third split therefore has a memo
  // but no category, and the dangling pair at the end adds none.
  std::string text = "!Type:Bank\nD2024/01/02\nT-60\nSFood\nEfirst\n$-10\nSHouse:Rent\n$-20\nEthird\n$-30\n"
                     "Sdangling\nEno amount\n^\n";
  // 63 splits: the last is dropped
  text += "D2024/01/03\nT-63\n";
  for (int i = 0; i < 63; i++) text += "SCat" + std::to_string(i) + "\n$-1\n";
  text += "^\n";
  read(text);
  ASSERT_EQ(run_.staged(), 2u);
  const ImportTxn &t = run_.txn(0);
  ASSERT_EQ(t.splits.size(), 3u);
  EXPECT_EQ(t.splits[0].category, "Food");
  EXPECT_EQ(t.splits[0].memo, "first");
  EXPECT_DOUBLE_EQ(t.splits[0].amount, -10);
  EXPECT_EQ(t.splits[1].category, "House:Rent");
  // The memo "first" must not carry over from the split before.
  EXPECT_EQ(t.splits[1].memo, "");
  EXPECT_EQ(t.splits[2].category, "");
  EXPECT_EQ(t.splits[2].memo, "third");
  EXPECT_EQ(run_.txn(1).splits.size(), TXN_MAX_SPLIT);
  // Categories count from Cat0, so the 62nd and last one kept is Cat61.
  EXPECT_EQ(run_.txn(1).splits.back().category, "Cat61");
}

TEST_F(ImportQifTest, HostileAmountsGiveTheirValueOrTheRecordIsRefused) {
  const auto &cases = hostile_amounts();
  std::string text = "!Type:Bank\n";
  for (const AmountCase &c : cases) text += std::string("D2024/01/02\nT") + c.text + "\nPShop\n^\n";
  read(text);
  const ImportFile *f = run_.ctx.files[0].get();
  int refused = 0;
  for (size_t i = 0; i < cases.size(); i++) {
    const AmountCase &c = cases[i];
    // Looked up by record number because refused records are absent from the staged list. They
    // still use up a number, so record i keeps the number i whatever was refused before it.
    const ImportTxn *t = run_.line((int)i);
    // record i has its amount on line 3 + 4 i
    const std::string message = "line " + std::to_string(3 + 4 * i) + ": invalid amount '" + c.text + "'\n";
    if (c.valid) {
      ASSERT_NE(t, nullptr) << c.text;
      EXPECT_DOUBLE_EQ(t->amount, c.value) << c.text;
    } else {
      EXPECT_EQ(t, nullptr) << c.text;
      EXPECT_NE(f->error_log.find(message), std::string::npos) << c.text << "\n" << f->error_log;
      refused++;
    }
  }
  EXPECT_EQ(f->invalid_lines, refused);
  const std::string said = import_file_message(f);
  EXPECT_NE(said.find(f->path), std::string::npos);
  EXPECT_NE(said.find("invalid amount '1e309'"), std::string::npos) << said;
}

TEST_F(ImportQifTest, CutAndRefusedRecordsAreSaid) {
  struct Case {
    const char *what;
    // A std::string rather than a plain pointer, because one text contains a NUL that would
    // otherwise end it early.
    std::string text;
    size_t staged;
    const char *log;
  } cases[] = {
      {"a bad split amount refuses its record",
       "!Type:Bank\nD2024/01/02\nT-3\nSa\n$-1\nSb\n$1e309\n^\n", 0, "line 7: invalid amount '1e309'\n"},
      {"an undated record with fields", "!Type:Bank\nT-5\nPShop\n^\n^\n", 0,
       "line 4: a record without a date was dropped\n"},
      {"an invalid byte and a NUL", bytes_of("!Type:Bank\nD2024/01/02\nT-1\nPCaf\xE9\0\n^\n"), 1,
       "line 4: NUL bytes were dropped\n"},
  };
  for (const Case &c : cases) {
    ImportRun run;
    ASSERT_NE(run.add("statement.qif", c.text), nullptr) << c.what;
    run.load();
    run.review();
    EXPECT_EQ(run.staged(), c.staged) << c.what;
    const ImportFile *f = run.ctx.files[0].get();
    // Comparing the whole log also proves what is not reported: the empty record after the undated
    // one, and the byte \xE9, which is converted without a message.
    EXPECT_EQ(f->error_log, c.log) << c.what;
    EXPECT_EQ(f->invalid_lines, 1) << c.what;
    EXPECT_NE(import_file_message(f).find(f->path), std::string::npos) << c.what;
  }
}

TEST_F(ImportQifTest, SplitsBeyondTheLastSlotAreCountedAndSaid) {
  std::string text = "!Type:Bank\nD2024/01/02\nT-100000\n";
  for (int i = 0; i < 100000; i++) text += "SCat\n$-1\n";
  text += "^\n";
  read(text);
  ASSERT_EQ(run_.staged(), 1u);
  // Too many splits do not refuse the record. It keeps the first 62, and the other 100000 - 62 =
  // 99938 share one message and count as one invalid line.
  EXPECT_EQ(run_.txn(0).splits.size(), TXN_MAX_SPLIT);
  const ImportFile *f = run_.ctx.files[0].get();
  // the 63rd amount line is line 3 + 2 * 63
  EXPECT_EQ(f->error_log, "line 129: 99938 splits after the first 62 were dropped\n");
  EXPECT_EQ(f->invalid_lines, 1);
}

TEST_F(ImportQifTest, NothingOfADroppedRecordReachesTheNext) {
  // The undated record sets every field that is checked below, so anything left in the working
  // record would show up in the next one, which has only a date and an amount.
  read("!Type:Bank\n"
       "T-99\nPLeaked payee\nMLeaked memo\nLLeaked:Cat\nN42\nCX\nSLeak\n$-99\n^\n"  // no date: dropped
       "D2024/01/02\nT-1\n^\n"
       "D2024/01/03\nT-2\nPKept\nSPending\n^\n"
       "D2024/01/04\nT-3\n^\n");
  ASSERT_EQ(run_.staged(), 3u);
  const ImportTxn &t = run_.txn(0);
  EXPECT_DOUBLE_EQ(t.amount, -1);
  EXPECT_EQ(t.payee, "");
  EXPECT_EQ(t.memo, "");
  EXPECT_EQ(t.category, "");
  EXPECT_EQ(t.info, "");
  EXPECT_FALSE(t.reconciled);
  EXPECT_TRUE(t.splits.empty());
  // A record dropped for its missing date takes no number, unlike one refused for its amount.
  EXPECT_EQ(t.line, 0);
  // a split category without its amount line stays in its own record
  EXPECT_EQ(run_.txn(1).payee, "Kept");
  EXPECT_TRUE(run_.txn(2).splits.empty());
  EXPECT_EQ(run_.txn(2).payee, "");
}

TEST_F(ImportQifTest, OtherSectionsProduceNothing) {
  // The memorized entry has a date, amount and payee just like a transaction, so only its section
  // keeps it from being staged. The bank section at the end shows that reading resumes.
  read("!Type:Cat\nNFood\nE\n^\n!Type:Memorized\nD2024/01/02\nT-5\nPMemo\n^\n"
       "!Type:Security\nNACME\nD2024/01/02\n^\n!Type:Bank\nD2024/01/05\nT-1\n^\n");
  ASSERT_EQ(run_.staged(), 1u);
  EXPECT_EQ(run_.txn(0).date, J(2024, 1, 5));
}

TEST_F(ImportQifTest, TransferCategoryAndCharset) {
  // The carriage returns must go before the values are stored, or the category would end in one.
  // \xE9 alone is not valid UTF-8 and is read as the Latin-1 letter, which takes the two bytes C3
  // A9 in UTF-8.
  read("!Type:Bank\r\nD2024/01/02\r\nT-100\r\nL[Savings]\r\nPCaf\xE9\r\n^\r\n");
  ASSERT_EQ(run_.staged(), 1u);
  EXPECT_EQ(run_.txn(0).category, "[Savings]");
  EXPECT_EQ(run_.txn(0).payee, "Caf\xC3\xA9");
}

TEST_F(ImportQifTest, DatesReadByTheRunsOrder) {
  run_.ctx.date_order = JV_DATE_DMY;
  // Day first, these are 3 February 2024, 29 December 2010 and 6 January 2000. The last has month
  // 30, so it gets date 0 but stays staged and is counted as a bad date.
  read("!Type:Bank\nD03/02/2024 \nT1\n^\nD29/12/10\nT1\n^\nD 6/ 1'00\nT1\n^\nD2/30/2024\nT1\n^\n");
  ASSERT_EQ(run_.staged(), 4u);
  // The text stays as written, minus the trailing blank, while `date` holds the parsed day.
  EXPECT_EQ(run_.line(0)->date_text, "03/02/2024");
  EXPECT_EQ(run_.account(0)->n_bad_dates, 1);
  // undated first, then by date
  EXPECT_EQ(run_.txn(0).date, 0u);
  EXPECT_EQ(run_.txn(1).date, J(2000, 1, 6));
  EXPECT_EQ(run_.txn(2).date, J(2010, 12, 29));
  EXPECT_EQ(run_.txn(3).date, J(2024, 2, 3));
}

}  // namespace
