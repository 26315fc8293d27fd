// Import context: recognising files, the file list, import accounts,
// loading order and the options that make the final texts.
#include <fcntl.h>

#include <algorithm>
#include <unistd.h>

#include <glib/gstdio.h>

#include "core/import.h"
#include "core/prefs.h"
#include "test_import_util.h"

namespace {

class ImportContextTest : public WalletTest {};

// A CSV line needs exactly seven separators outside quotes, which makes eight fields; six or eight
// separators are not recognised. In the table, CsvSep 2 goes with the semicolon and 0 with the
// tab. The QIF and OFX marks are matched in any case, and OFX also after leading blanks.
TEST_F(ImportContextTest, LineFormatSniff) {
  struct Case {
    const char *line;
    int sep;  // CsvSep preference
    int format;
  } cases[] = {
      {"!Type:Bank", 2, IMPORT_FORMAT_QIF},
      {"!account", 2, IMPORT_FORMAT_QIF},
      {"!Option:AutoSwitch", 2, IMPORT_FORMAT_QIF},
      {"!Clear:AutoSwitch", 2, IMPORT_FORMAT_UNKNOWN},
      {"2024-01-02;0;;Shop;Memo;-1,50;Food;", 2, IMPORT_FORMAT_CSV},
      {"2024-01-02;0;;Shop;Memo;-1,50;Food;", 0, IMPORT_FORMAT_UNKNOWN},
      {"2024-01-02\t0\t\tShop\tMemo\t-1,50\tFood\t", 0, IMPORT_FORMAT_CSV},
      {"a;\"b;c\";d;e;f;g;h", 2, IMPORT_FORMAT_UNKNOWN},   // a quoted delimiter is text
      {"a;\"b\";c;d;e;f;g;\"h", 2, IMPORT_FORMAT_UNKNOWN}, // odd number of quotes
      {"a;b;c;d;e;f;g;h;i", 2, IMPORT_FORMAT_UNKNOWN},
      {"<OFX>", 2, IMPORT_FORMAT_OFX},
      {"  <ofx><SIGNONMSGSRSV1>", 2, IMPORT_FORMAT_OFX},
      {"<jarvelle v=\"1.6\" d=\"51004\">", 2, IMPORT_FORMAT_DATAFILE},
      {"OFXHEADER:100", 2, IMPORT_FORMAT_UNKNOWN},
      {"", 2, IMPORT_FORMAT_UNKNOWN},
  };
  for (const Case &c : cases) {
    // The sniff reads the separator from the global preferences, so it has to be set before each
    // call.
    PREFS->CsvSep = c.sep;
    EXPECT_EQ(import_line_format_sniff(c.line), c.format) << c.line << " sep " << c.sep;
  }
}

TEST_F(ImportContextTest, FileSniffLooksAtFortyNineLinesAndSkipsABom) {
  TempDir dir;
  std::string blank(48, '\n');
  EXPECT_EQ(import_file_format_sniff(dir.write("49.qif", blank + "!Type:Bank\n").c_str()), IMPORT_FORMAT_QIF);
  EXPECT_EQ(import_file_format_sniff(dir.write("50.qif", blank + "\n!Type:Bank\n").c_str()), IMPORT_FORMAT_UNKNOWN);
  EXPECT_EQ(import_file_format_sniff(dir.write("bom.qif", "\xEF\xBB\xBF!Type:Bank\r\nD1/2/24\r\n").c_str()),
            IMPORT_FORMAT_QIF);
  // A lone carriage return ends a line too; otherwise the header would not stand at the start of
  // one.
  EXPECT_EQ(import_file_format_sniff(dir.write("cr.qif", "\r\r!Type:Cash\rD1/2/24\r").c_str()), IMPORT_FORMAT_QIF);
  EXPECT_EQ(import_file_format_sniff(dir.file("missing.qif").c_str()), IMPORT_FORMAT_UNKNOWN);
}

TEST_F(ImportContextTest, AddRefusesTheDataFileAndRepeatsButKeepsUnknownFiles) {
  ImportRun run;
  EXPECT_EQ(run.add("wallet.xjv", "<?xml version=\"1.0\"?>\n<jarvelle v=\"1.6\" d=\"51004\">\n</jarvelle>\n"), nullptr);
  ImportFile *q = run.add("a.qif", "!Type:Bank\n");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->key, 1u);
  EXPECT_EQ(q->format, IMPORT_FORMAT_QIF);
  // The same file under another spelling of its path.
  EXPECT_EQ(run.add_path(run.dir.path + "/./a.qif"), nullptr);
  ImportFile *unknown = run.add("notes.txt", "just some text\n");
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->format, IMPORT_FORMAT_UNKNOWN);
  EXPECT_EQ(unknown->status, IMPORT_FILE_UNRECOGNISED);
  EXPECT_NE(import_file_message(unknown).find(unknown->path), std::string::npos);
  EXPECT_EQ(run.ctx.files.size(), 2u);
  EXPECT_EQ(import_file_get_by_path(run.ctx.files, (run.dir.path + "/a.qif").c_str()), q);
  // Key 2 goes to the third file that was tried, so the refused data file and the repeated path
  // used up no key.
  EXPECT_EQ(import_file_get_by_key(run.ctx.files, 2), unknown);
}

TEST_F(ImportContextTest, PathsDifferingInCaseAreTwoFiles) {
  ImportRun run;
  ASSERT_NE(run.add("Stmt.qif", "!Type:Bank\nD2024/01/02\nT-1\n^\n"), nullptr);
  ASSERT_NE(run.add("stmt.qif", "!Type:Bank\nD2024/01/03\nT-2\n^\n"), nullptr);
  run.load();
  EXPECT_EQ(run.staged(), 2u);
}

TEST_F(ImportContextTest, KeysStayUniqueAfterARemoval) {
  ImportRun run;
  ImportFile *a = run.add("a.qif", "!Type:Bank\n");
  ImportFile *b = run.add("b.qif", "!Type:Bank\n");
  ASSERT_TRUE(a && b);
  // One file is left after this. A key taken from the size of the list would be 2 for the next
  // file, which b already has, and lookups by key would become ambiguous.
  EXPECT_TRUE(import_file_remove(run.ctx.files, a->key));
  EXPECT_FALSE(import_file_remove(run.ctx.files, 99));
  ImportFile *c = run.add("c.qif", "!Type:Bank\n");
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c->key, b->key);
  EXPECT_EQ(import_file_get_by_key(run.ctx.files, b->key), b);
}

TEST_F(ImportContextTest, FileAtTheLimitIsRefusedNamingIt) {
  TempDir dir;
  // The limit itself is already too large: one byte less is the biggest file that is accepted.
  struct Case {
    off_t size;
    bool added;
  } cases[] = {{(off_t)IMPORT_FILE_MAX_BYTES + 1, false}, {(off_t)IMPORT_FILE_MAX_BYTES, false},
               {(off_t)IMPORT_FILE_MAX_BYTES - 1, true}};
  for (const Case &c : cases) {
    std::string path = dir.file("huge" + std::to_string(c.size) + ".qif");
    int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "!Type:Bank\n", 11), 11);
    // Extending the file this way leaves a hole, so the test needs neither the disk space nor the
    // time to write it. The header written first makes it a QIF file by content.
    ASSERT_EQ(ftruncate(fd, c.size), 0);
    close(fd);
    ImportFileList files;
    std::string error;
    EXPECT_EQ(import_file_add(files, path.c_str(), &error) != nullptr, c.added) << c.size;
    EXPECT_EQ(files.size(), c.added ? 1u : 0u);
    if (!c.added) {
      EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    // Removed within the loop, so the large files do not pile up.
    g_unlink(path.c_str());
  }

  // A file that grows past the limit after it was added is not read.
  std::string small = dir.write("grows.qif", "!Type:Bank\nD2024/01/02\nT1\n^\n");
  ImportContext ctx;
  ImportFile *f = import_file_add(ctx.files, small.c_str());
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(truncate(small.c_str(), (off_t)IMPORT_FILE_MAX_BYTES), 0);
  // The size is checked again on loading, since the file may have changed after it was added. The
  // file is reported and nothing of it is staged.
  import_context_load(&ctx);
  EXPECT_EQ(f->status, IMPORT_FILE_TOO_LARGE);
  EXPECT_TRUE(ctx.staged.empty());
  EXPECT_NE(import_file_message(f).find(small), std::string::npos);
  import_context_free(&ctx);
}

TEST_F(ImportContextTest, FileGoneBeforeTheLoadIsReportedUnreadable) {
  ImportRun run;
  ImportFile *f = run.add("gone.qif", "!Type:Bank\nD2024/01/02\nT1\n^\n");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(unlink(f->path.c_str()), 0);
  run.load();
  EXPECT_TRUE(run.ctx.accounts.empty());
  EXPECT_EQ(f->status, IMPORT_FILE_UNREADABLE);
  // Loaded means that the file was tried, not that it succeeded; the status tells the outcome.
  EXPECT_TRUE(f->loaded);
  EXPECT_NE(import_file_message(f).find("gone.qif"), std::string::npos);
}

TEST_F(ImportContextTest, AccountsByNameAcrossFilesAndUnnamedPerFile) {
  ImportRun run;
  run.add("one.qif", "!Account\nNChecking\nTBank\n^\n!Type:Bank\nD2024/01/02\nT-1\n^\n");
  run.add("two.qif", "!Account\nNCHECKING\nTBank\n^\n!Type:Bank\nD2024/01/03\nT-2\n^\n");
  run.add("a.csv", "2024-01-04;0;;;;1;;\n");
  run.add("b.csv", "2024-01-05;0;;;;1;;\n");
  run.load();
  // The two spellings of Checking become one account, which keeps the first spelling and holds the
  // records of both files. Each CSV file gets its own, named after the file and the account id,
  // which gives "a.csv 2" and "b.csv 3".
  ASSERT_EQ(run.ctx.accounts.size(), 3u);
  EXPECT_EQ(run.account(0)->name, "Checking");
  EXPECT_EQ(run.of(run.account(0)).size(), 2u);
  EXPECT_EQ(run.account(1)->name, "a.csv 2");
  EXPECT_TRUE(run.account(1)->unidentified);
  EXPECT_EQ(run.account(2)->name, "b.csv 3");
  EXPECT_EQ(run.account(2)->file_key, 4u);
  EXPECT_EQ(import_account_get_by_name(run.ctx.accounts, "checking"), run.account(0));
  EXPECT_EQ(import_account_get_by_id(run.ctx.accounts, 3), run.account(2));

  // A second load starts the ids again.
  run.load();
  EXPECT_EQ(run.ctx.accounts.size(), 3u);
  EXPECT_EQ(run.account(0)->id, 1);
}

TEST_F(ImportContextTest, ReadingInStepsReportsProgressAndStopsWhenAsked) {
  Account *savings = add_account("Savings");
  std::string csv;
  for (int i = 0; i < 5000; i++) csv += "2024-01-02;0;;Shop;;-" + std::to_string(i % 9 + 1) + ";;\n";
  // read whole: the fractions grow to 1, the account is matched at the end
  {
    ImportRun run;
    run.add("a.csv", csv);
    run.add("b.qif", "!Account\nNSavings\nTBank\n^\n!Type:Bank\nD2024/01/03\nT-1\n^\n");
    std::vector<double> seen;
    run.ctx.progress = [&](double f) {
      seen.push_back(f);
      return true;
    };
    // The load in its three steps. The middle one leaves the wallet alone, so the named account
    // keeps its default target until the last step looks it up in the wallet.
    import_context_load_begin(&run.ctx);
    import_context_read(&run.ctx);
    EXPECT_EQ(run.ctx.accounts[1]->target, IMPORT_TARGET_IMPORTED) << "the read looks at no wallet";
    import_context_load_end(&run.ctx);
    EXPECT_EQ(run.ctx.accounts[1]->target, savings->key);
    EXPECT_EQ(run.staged(), 5001u);
    EXPECT_FALSE(run.ctx.read_stopped);
    ASSERT_GT(seen.size(), 4u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_DOUBLE_EQ(seen.back(), 1);

    // the results move to the context over the same files
    ImportContext other;
    // The entries are copied in the same order, because the results are handed over to a list of
    // the same files.
    for (const auto &f : run.ctx.files) other.files.push_back(std::make_unique<ImportFile>(*f));
    // Accounts and records move across and leave the source empty, while the state of each file,
    // such as its encoding, is written to the entries of the receiving context.
    import_context_load_take(&other, &run.ctx);
    EXPECT_EQ(other.staged.size(), 5001u);
    EXPECT_EQ(other.accounts.size(), 2u);
    EXPECT_TRUE(run.ctx.staged.empty());
    EXPECT_TRUE(other.files[0]->loaded);
    EXPECT_EQ(other.files[0]->encoding, "UTF-8");
    // The lookup by name works on the moved accounts too, so it finds the existing one and creates
    // no second.
    EXPECT_EQ(import_account_get_or_create(&other, IMPORT_FORMAT_QIF, "savings", nullptr), other.accounts[1].get());
    import_context_free(&other);
  }
  // stopped at the first report: nothing more is read
  {
    ImportRun run;
    run.add("a.csv", csv);
    run.add("b.csv", csv);
    // Returning false asks the read to stop. Fewer than 5000 records means it ended inside the
    // first file, and not just between the two.
    run.ctx.progress = [](double) { return false; };
    run.load();
    EXPECT_TRUE(run.ctx.read_stopped);
    EXPECT_LT(run.staged(), 5000u);
  }
}

// The wallet's number or name is searched for inside the given text: "999" is found in "x999x" and
// "Card" in "My Card account". The number is tried first, so "Savings" with "999" gives the closed
// account. A null field is passed over.
TEST_F(ImportContextTest, FindExistingByNumberThenByName) {
  Account *savings = add_account("Savings");
  savings->number = "12345678";
  Account *card = add_account("Card");
  Account *closed = add_account("Old", ACC_CLOSED);
  closed->number = "999";
  const struct {
    const char *name, *number;
    const Account *found;
  } cases[] = {
      {"Bank account 1", "NPBS  12345678", savings},
      {"My Card account", "000", card},
      {nullptr, "x999x", closed},  // closed accounts are searched too
      {"Old", nullptr, closed},
      {"Savings", "999", closed},  // the number first
      {"card", nullptr, nullptr},  // names are compared exactly
  };
  for (const auto &c : cases)
    EXPECT_EQ(import_account_find_existing(c.name, c.number), c.found)
        << (c.name ? c.name : "-") << " / " << (c.number ? c.number : "-");
}

TEST_F(ImportContextTest, LoadSortsByDateLineAndAbsoluteAmount) {
  ImportRun run;
  run.add("a.csv", "2024-01-05;0;;;first;-3;;\n2024-01-05;0;;;second;1;;\n2024-01-04;0;;;earlier;9;;\n");
  run.add("b.csv", "2024-01-05;0;;;other;-2;;\n");
  run.load();
  run.review();
  ASSERT_EQ(run.staged(), 4u);
  EXPECT_EQ(run.txn(0).memo, "earlier");
  // line 1 of both files: a.csv's -3 and b.csv's -2 by absolute amount
  EXPECT_EQ(run.txn(1).memo, "other");
  EXPECT_EQ(run.txn(2).memo, "first");
  EXPECT_EQ(run.txn(3).memo, "second");
}

// A staged OFX record in a context that knows its file's format.
ImportTxn *stage_ofx(ImportContext &ctx, const char *name, const char *memo, const char *check) {
  // The first call sets up one file and one account by hand. The file key and current_file_key
  // have to agree, because the options applied to a record depend on the format of its file.
  if (ctx.files.empty()) {
    auto f = std::make_unique<ImportFile>();
    f->key = 1;
    f->format = IMPORT_FORMAT_OFX;
    f->path = "/tmp/x.ofx";
    ctx.files.push_back(std::move(f));
    ctx.current_file_key = 1;
    import_account_get_or_create(&ctx, IMPORT_FORMAT_OFX, "Bank", "1");
  }
  auto t = import_txn_new();
  t->raw_payee = name;
  t->raw_memo = memo;
  t->raw_info = check;
  t->date = J(2024, 1, 2);
  // The context takes the record over; the returned pointer is only borrowed and ends with the
  // context.
  return import_txn_append(&ctx, std::move(t));
}

TEST_F(ImportContextTest, OfxNameAndMemoRouting) {
  // The two options number their goals differently. For the name, 1 is the memo, 2 the payee and 3
  // the info; for the memo, 1 is the info, 2 the memo and 3 the payee. With 0 the text is dropped.
  // Texts that meet in one field are joined by a blank, the name before the memo, so 1/2 gives
  // "SHOP note".
  struct Case {
    int name_to, memo_to;
    const char *payee, *memo, *info;
  } cases[] = {
      {0, 0, "", "", "12"},
      {1, 2, "", "SHOP note", "12"},
      {2, 1, "SHOP", "", "12 note"},
      {3, 3, "note", "", "12 SHOP"},
      {2, 3, "SHOP note", "", "12"},
  };
  ImportContext ctx;
  ImportTxn *t = stage_ofx(ctx, "SHOP", "note", "12");
  ImportTxn *no_memo = stage_ofx(ctx, "SHOP", "", "");
  for (const Case &c : cases) {
    // The same record run again with other options keeps only the last result.
    ctx.ofx_name = c.name_to;
    ctx.ofx_memo = c.memo_to;
    EXPECT_TRUE(import_account_apply_options(&ctx, ctx.accounts[0].get()));
    EXPECT_EQ(t->payee, c.payee) << c.name_to << "/" << c.memo_to;
    EXPECT_EQ(t->memo, c.memo) << c.name_to << "/" << c.memo_to;
    EXPECT_EQ(t->info, c.info) << c.name_to << "/" << c.memo_to;
  }
  ctx.ofx_name = 3;
  import_account_apply_options(&ctx, ctx.accounts[0].get());
  // With no check number before it, the name goes in without a leading blank.
  EXPECT_EQ(no_memo->info, "SHOP");
  import_context_free(&ctx);
}

TEST_F(ImportContextTest, QifSwapMemoOptionAndSentenceCase) {
  ImportRun run;
  run.add("a.qif", "!Type:Bank\nD2024/01/02\nT-1\nPgrocery STORE\nMweekly SHOP\nN77\n^\n"
                   "D2024/01/03\nT-1\nPx\nM\xC3\xA9\x43OLE\n^\n");
  run.load();
  ImportAccount *acc = run.account(0);
  ASSERT_NE(acc, nullptr);
  struct Case {
    bool swap, memo, upper;
    const char *payee, *memo_text;
  } cases[] = {
      {false, true, false, "grocery STORE", "weekly SHOP"},
      {true, true, false, "weekly SHOP", "grocery STORE"},
      {false, false, false, "grocery STORE", ""},
      {true, false, false, "weekly SHOP", ""},
      {false, true, true, "Grocery store", "Weekly shop"},
  };
  // The swap comes first, then the memo is dropped if the option is off, and the sentence case
  // last. With the swap on and the memo off, the payee is "weekly SHOP" and the store name is
  // lost. The check number is left alone throughout.
  for (const Case &c : cases) {
    run.ctx.qif_swap = c.swap;
    run.ctx.qif_memo = c.memo;
    run.ctx.sentence_case = c.upper;
    import_account_apply_options(&run.ctx, acc);
    EXPECT_EQ(run.txn(0).payee, c.payee);
    EXPECT_EQ(run.txn(0).memo, c.memo_text);
    EXPECT_EQ(run.txn(0).info, "77");
  }
  // one character stays; UTF-8 case mapping
  EXPECT_EQ(run.txn(1).payee, "x");
  // The c is written as \x63, because a hex escape takes in each hex digit that follows and would
  // swallow a plain c.
  EXPECT_EQ(run.txn(1).memo, "\xC3\x89\x63ole");
}

TEST_F(ImportContextTest, SentenceCaseChangesTextsOfMoreThanOneByte) {
  const struct {
    const char *text, *sentence;
  } cases[] = {
      {"x", "x"},                                   // one byte stays
      {"\xC3\xA9", "\xC3\x89"},                     // one character of two bytes
      {"grocery STORE", "Grocery store"},
      {"\xC3\xA9\x43OLE", "\xC3\x89\x63ole"},
      {"7 ELEVEN", "7 eleven"},
  };
  // The length that counts is in bytes: "x" stays as it is, while the single two-byte character is
  // changed. The rest of a text is lowered even when its first character has no capital, as in "7
  // ELEVEN".
  for (const auto &c : cases) {
    ImportRun run;
    run.add("a.csv", std::string("2024-01-02;0;;") + c.text + ";" + c.text + ";-1;;\n");
    run.load();
    ASSERT_EQ(run.staged(), 1u) << c.text;
    run.ctx.sentence_case = true;
    import_account_apply_options(&run.ctx, run.account(0));
    EXPECT_EQ(run.txn(0).payee, c.sentence) << c.text;
    EXPECT_EQ(run.txn(0).memo, c.sentence) << c.text;
  }
}

TEST_F(ImportContextTest, BadDatesAreCountedAndOutOfRangeDatesAreNoDates) {
  ImportRun run;
  // February 30 does not exist and 1800 is out of range, while February 29 is valid because 2024
  // is a leap year. That leaves two bad dates.
  run.add("a.csv", "2024-02-30;0;;;;1;;\n1800-01-01;0;;;;1;;\n2024-02-29;0;;;;1;;\n");
  run.load();
  ImportAccount *acc = run.account(0);
  EXPECT_FALSE(import_account_apply_options(&run.ctx, acc));
  EXPECT_EQ(acc->n_bad_dates, 2);
  EXPECT_EQ(import_account_txn_count(&run.ctx, acc), 3);
  // A bad date does not take away the selection here; refusing such lines is left to the apply.
  EXPECT_EQ(acc->n_selected, 3);
  // day-first reading of the same file
  run.ctx.date_order = JV_DATE_DMY;
  EXPECT_FALSE(import_account_apply_options(&run.ctx, acc));
  EXPECT_EQ(acc->n_bad_dates, 3);
}

TEST_F(ImportContextTest, ToggleIsCopiedFromTheContext) {
  ImportRun run;
  run.add("a.csv", "2024-01-02;0;;;;-5;;\n");
  run.load();
  run.ctx.toggle_amount = true;
  import_account_apply_options(&run.ctx, run.account(0));
  EXPECT_TRUE(run.txn(0).toggle);
  // Only the flag is set and the staged amount keeps its sign, so applying the options repeatedly
  // cannot turn it back and forth.
  EXPECT_DOUBLE_EQ(run.txn(0).amount, -5);
}

}  // namespace
