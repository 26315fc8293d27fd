// OFX/QFX statement reader through libofx: accounts and their matching,
// types to signs and payment modes, balances, texts and broken files.
#include "core/import-internal.h"
#include "core/import.h"
#include "test_import_util.h"

// libofx keeps some of its own allocations to the end of the process.
extern "C" const char *__lsan_default_suppressions() { return "leak:libofx.so\nleak:libosp.so\n"; }

namespace {

const char *kHeader =
    "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
    "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n<OFX>\n"
    "<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20240110120000"
    "<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>\n";

// Holds borrowed pointers, so the strings behind them must live until the statement text is built.
// The type, date and amount must not be null; the other fields are left out of the statement when
// null. An empty string is different: it writes the element without a value.
struct OfxTxn {
  const char *type;
  const char *date;
  const char *amount;
  const char *fitid;
  const char *name;
  const char *memo = nullptr;
  const char *check = nullptr;
};

std::string txn_list(const std::vector<OfxTxn> &txns) {
  std::string s = "<BANKTRANLIST><DTSTART>20240101<DTEND>20240110\n";
  // Each transaction takes exactly one line, provided its texts hold no line break, so its
  // position in the list gives its line in the file. Values have no closing tags, as the SGML form
  // of OFX allows.
  for (const OfxTxn &t : txns) {
    s += std::string("<STMTTRN><TRNTYPE>") + t.type + "<DTPOSTED>" + t.date + "<TRNAMT>" + t.amount;
    if (t.fitid) s += std::string("<FITID>") + t.fitid;
    if (t.check) s += std::string("<CHECKNUM>") + t.check;
    if (t.name) s += std::string("<NAME>") + t.name;
    if (t.memo) s += std::string("<MEMO>") + t.memo;
    s += "</STMTTRN>\n";
  }
  return s + "</BANKTRANLIST>\n";
}

// Null leaves the whole balance element out, which is not the same as a balance of "0.00".
std::string ledger(const char *balance) {
  return balance ? std::string("<LEDGERBAL><BALAMT>") + balance + "<DTASOF>20240110</LEDGERBAL>\n" : std::string();
}

// A bank statement of one checking account.
std::string bank_ofx(const char *acctid, const std::vector<OfxTxn> &txns, const char *balance = "0.00") {
  // The bank id is fixed, so two statements with the same acctid describe the same account.
  return std::string(kHeader) + "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\n" +
         "<STMTRS><CURDEF>EUR<BANKACCTFROM><BANKID>BANK<ACCTID>" + acctid +
         "<ACCTTYPE>CHECKING</BANKACCTFROM>\n" + txn_list(txns) + ledger(balance) +
         "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
}

// A credit card statement.
std::string card_ofx(const char *acctid, const std::vector<OfxTxn> &txns, const char *balance = "0.00") {
  return std::string(kHeader) + "<CREDITCARDMSGSRSV1><CCSTMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\n" +
         "<CCSTMTRS><CURDEF>EUR<CCACCTFROM><ACCTID>" + acctid + "</CCACCTFROM>\n" + txn_list(txns) +
         ledger(balance) + "</CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>\n";
}

class ImportOfxTest : public WalletTest {
 protected:
  // libofx hands dates over as time_t, so the calendar day read back depends on the time zone of
  // the process.
  void SetUp() override { import_tz_utc(); }
  // Stops after the review, so tests can look at staged records before anything reaches the
  // wallet. A failed ASSERT in here leaves this helper but not the calling test.
  void read(const std::string &bytes, const char *name = "statement.ofx") {
    ImportFile *f = run_.add(name, bytes);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->format, IMPORT_FORMAT_OFX);
    run_.load();
    run_.review();
  }
  ImportRun run_;
};

TEST_F(ImportOfxTest, TypesGiveSignsAndPaymentModes) {
  Account *checking = add_account("Checking");
  checking->number = "12345678";
  // DEBIT and CREDIT are given with the wrong sign on purpose: the type decides, so 12.50 becomes
  // -12.5 and -3.00 becomes 3. The names are unique because the records are looked up by them
  // below.
  read(bank_ofx("12345678", {
                                {"DEBIT", "20240102", "12.50", "F1", "DEBIT POSITIVE"},
                                {"CREDIT", "20240102", "-3.00", "F2", "CREDIT NEGATIVE"},
                                {"ATM", "20240103", "-40.00", "F3", "ATM"},
                                {"POS", "20240103", "-5.00", "F4", "POS"},
                                {"CHECK", "20240104", "-25.00", "F5", "CHECK", nullptr, "319"},
                                {"FEE", "20240104", "-1.00", "F6", "FEE"},
                                {"DEP", "20240105", "100.00", "F7", "DEP"},
                                {"XFER", "20240105", "-9.00", "F8", "XFER"},
                                {"PAYMENT", "20240106", "-8.00", "F9", "PAYMENT"},
                                {"DIRECTDEBIT", "20240106", "-7.00", "F10", "DIRECTDEBIT"},
                                {"REPEATPMT", "20240107", "-6.00", "F11", "REPEATPMT"},
                                {"OTHER", "20240107", "-2.00", "F12", "OTHER"},
                            }));
  ASSERT_EQ(run_.ctx.accounts.size(), 1u);
  const ImportAccount *acc = run_.account(0);
  EXPECT_EQ(acc->target, checking->key);
  // The number read from the file carries the bank id in front, yet it must still match the wallet
  // account, whose number is the bare 12345678.
  EXPECT_EQ(acc->number, "BANK  12345678");
  EXPECT_FALSE(acc->credit_card);
  struct Want {
    double amount;
    int paymode;
  };
  // A paymode of 0 means that the type says nothing about how the payment was made, as with DEBIT,
  // CREDIT and OTHER.
  std::map<std::string, Want> want = {
      {"DEBIT POSITIVE", {-12.5, 0}}, {"CREDIT NEGATIVE", {3, 0}}, {"ATM", {-40, PAYMODE_CASH}},
      {"POS", {-5, PAYMODE_DCARD}},   {"CHECK", {-25, PAYMODE_CHECK}}, {"FEE", {-1, PAYMODE_FEE}},
      {"DEP", {100, PAYMODE_DEPOSIT}}, {"XFER", {-9, PAYMODE_XFER}}, {"PAYMENT", {-8, PAYMODE_EPAYMENT}},
      {"DIRECTDEBIT", {-7, PAYMODE_DIRECTDEBIT}}, {"REPEATPMT", {-6, PAYMODE_REPEATPMT}}, {"OTHER", {-2, 0}},
  };
  ASSERT_EQ(run_.staged(), want.size());
  for (const auto &t : run_.ctx.staged) {
    // This must come before the lookups below: operator[] on a map would insert an empty entry for
    // an unknown name and compare against zeros.
    ASSERT_TRUE(want.count(t->raw_payee)) << t->raw_payee;
    EXPECT_DOUBLE_EQ(t->amount, want[t->raw_payee].amount) << t->raw_payee;
    EXPECT_EQ(t->paymode, want[t->raw_payee].paymode) << t->raw_payee;
    EXPECT_EQ(t->account_name, acc->name);
  }
  const ImportTxn *check = nullptr;
  for (const auto &t : run_.ctx.staged)
    if (t->raw_payee == "CHECK") check = t.get();
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->raw_info, "319");
  EXPECT_EQ(check->fitid, "F5");
  EXPECT_EQ(check->date, J(2024, 1, 4));
  // Lines of OFX records count transactions from zero, so the fifth in the list is 4. This is not
  // the text line that the error log names.
  EXPECT_EQ(check->line, 4);
  EXPECT_EQ(check->memo, "CHECK");  // name to memo by default
  // An account matched in the wallet gets no opening balance.
  EXPECT_DOUBLE_EQ(acc->initial, 0);
}

TEST_F(ImportOfxTest, CardStatementsMakePosACardPayment) {
  read(card_ofx("4444555566667777", {{"POS", "20240102", "-5.00", "C1", "SHOP"}}));
  ASSERT_EQ(run_.staged(), 1u);
  EXPECT_TRUE(run_.account(0)->credit_card);
  // The same POS type gives PAYMODE_DCARD on a bank account, so the kind of statement must be
  // known when the payment mode is chosen.
  EXPECT_EQ(run_.txn(0).paymode, PAYMODE_CCARD);
}

TEST_F(ImportOfxTest, MatchingAnExistingCardAccountByName) {
  // No number is set on this account, so the match cannot come from one.
  Account *card = add_account("Credit card");
  card->type = ACC_TYPE_CREDITCARD;
  read(card_ofx("4444", {{"POS", "20240102", "-5.00", "C1", "SHOP"}}));
  ASSERT_EQ(run_.ctx.accounts.size(), 1u);
  EXPECT_EQ(run_.account(0)->target, card->key);
  EXPECT_TRUE(run_.account(0)->credit_card);
}

TEST_F(ImportOfxTest, OpeningBalanceOfAnUnmatchedAccount) {
  read(bank_ofx("999", {{"DEBIT", "20240102", "-20.00", "A", "X"}, {"CREDIT", "20240103", "5.25", "B", "Y"}},
                "100.00"));
  const ImportAccount *acc = run_.account(0);
  EXPECT_EQ(acc->target, IMPORT_TARGET_IMPORTED);
  // The opening balance is the ledger balance less what the statement moved: the records sum to
  // -20 + 5.25 = -14.75, and 100 + 14.75 = 114.75.
  EXPECT_DOUBLE_EQ(acc->initial, 114.75);
}

TEST_F(ImportOfxTest, NoLedgerBalanceNoOpeningBalance) {
  // (libofx reports a statement without its balance as incomplete)
  read(bank_ofx("999", {{"DEBIT", "20240102", "-20.00", "A", "X"}}, nullptr));
  // Without a ledger balance nothing can be worked backwards. Treating it as zero would give an
  // opening balance of 20 here.
  EXPECT_DOUBLE_EQ(run_.account(0)->initial, 0);
}

TEST_F(ImportOfxTest, TwoFilesOfOneAccountShareItAndNumberFromZero) {
  ASSERT_NE(run_.add("jan.ofx", bank_ofx("777", {{"DEBIT", "20240102", "-1", "J1", "A"},
                                                  {"DEBIT", "20240103", "-2", "J2", "B"}}, "50")),
            nullptr);
  ASSERT_NE(run_.add("feb.ofx", bank_ofx("777", {{"DEBIT", "20240202", "-3", "F1", "C"}}, "47")), nullptr);
  run_.load();
  run_.review();
  ASSERT_EQ(run_.ctx.accounts.size(), 1u);
  ASSERT_EQ(run_.staged(), 3u);
  // Numbering restarts with each file, so a line identifies a record only together with its
  // file_key.
  EXPECT_EQ(run_.txn(0).line, 0);
  EXPECT_EQ(run_.txn(1).line, 1);
  EXPECT_EQ(run_.txn(2).line, 0);
  EXPECT_EQ(run_.txn(2).file_key, 2u);
  // the last ledger balance less everything both statements moved
  EXPECT_DOUBLE_EQ(run_.account(0)->initial, 53);
}

TEST_F(ImportOfxTest, TextsAreLatinConvertedAndMemoRouted) {
  // The name mixes a single Latin-1 byte with an é written as in this source file, so the text as
  // a whole is not valid UTF-8.
  read(bank_ofx("1", {{"DEBIT", "20240102", "-1", "T1", "Caf\xE9 Olé", "note"}}));
  ASSERT_EQ(run_.staged(), 1u);
  const ImportTxn &t = run_.txn(0);
  EXPECT_TRUE(g_utf8_validate(t.raw_payee.c_str(), -1, nullptr));
  // Five bytes, not four characters: the converted é takes two bytes.
  EXPECT_EQ(t.raw_payee.substr(0, 5), "Caf\xC3\xA9");
  // With both a name and a memo in the file, the memo becomes the name, a space and the file's
  // memo.
  EXPECT_EQ(t.memo, t.raw_payee + " note");
}

TEST_F(ImportOfxTest, LibraryTextIsBoundedAndMadeValid) {
  // a buffer without terminator is read up to its size
  const char full[4] = {'A', 'B', 'C', 'D'};
  // The array has no terminating zero, so reading on until one is found would run past its end.
  EXPECT_EQ(import_ofx_text(full, sizeof full), "ABCD");
  // UTF-8 cut inside a character, and a broken byte among UTF-8
  const char cut[] = "R\xC3\xA9sum\xC3";
  // The size includes the terminator, where the text ends. The lone lead byte at the end becomes
  // the replacement character EF BF BD, while the complete é before it is kept.
  EXPECT_EQ(import_ofx_text(cut, sizeof cut), "R\xC3\xA9sum\xEF\xBF\xBD");
  std::string name40 = std::string(36, 'N') + "\xC3\xA9\xFF" + "x";
  // 36 letters, a two-byte é, a broken byte and an x make 40 bytes. One bad byte must not switch
  // the whole text to Latin-1, which would turn the good é into two characters; it alone is
  // replaced, and the x after it survives.
  EXPECT_EQ(import_ofx_text(name40.c_str(), name40.size() + 1), std::string(36, 'N') + "\xC3\xA9\xEF\xBF\xBDx");
  // plain 8-bit text is taken as Latin-1, or as Windows-1252 where it holds
  // bytes 0x80-0x9F
  EXPECT_EQ(import_ofx_text("Caf\xE9", 5), "Caf\xC3\xA9");
  // The literals are split because a hex escape takes in all hex digits that follow it: "\x93Caf"
  // would read C, a and f as part of the number.
  EXPECT_EQ(import_ofx_text("\x93" "Caf\xE9\x94 \x80", 9), "\xE2\x80\x9C" "Caf\xC3\xA9\xE2\x80\x9D \xE2\x82\xAC");
}

TEST_F(ImportOfxTest, BrokenStatementIsMarkedIncomplete) {
  std::string doc = bank_ofx("1", {{"DEBIT", "20240102", "-1", "T1", "A"}});
  // Cuts the document inside the closing tag of its transaction, leaving "</S" at the end, so the
  // list, the statement and the OFX element stay open too.
  doc.resize(doc.find("</STMTTRN>") + 3);
  ImportFile *f = run_.add("broken.ofx", doc);
  ASSERT_NE(f, nullptr);
  run_.load();
  EXPECT_NE(f->ofx_result, 0);
  EXPECT_EQ(f->status, IMPORT_FILE_INCOMPLETE);
  std::string message = import_file_message(f);
  EXPECT_NE(message.find("could not be read completely"), std::string::npos) << message;
  EXPECT_NE(message.find(f->path), std::string::npos);

  ImportFile *good = run_.add("good.ofx", bank_ofx("1", {{"DEBIT", "20240102", "-1", "T1", "A"}}));
  // A second load in the same run reads the file added since. The result and status belong to each
  // file, so the broken one must not colour the good one.
  run_.load();
  EXPECT_EQ(good->ofx_result, 0);
  EXPECT_EQ(good->status, IMPORT_FILE_OK);
  EXPECT_TRUE(import_file_message(good).empty());
}

TEST_F(ImportOfxTest, ALongListReadsAsTheWholeStatement) {
  // long lists go to libofx in parts: nothing may be lost, doubled or renumbered
  std::vector<OfxTxn> txns;
  std::vector<std::string> fitids, amounts;
  const int n = 4321;
  for (int i = 0; i < n; i++) {
    fitids.push_back("L" + std::to_string(i));
    // The part before the point runs from -1 to -97. The extra -1 keeps it from being zero, whose
    // minus sign std::to_string would drop. A fraction of .25 is exact in binary, so the sum
    // gathers no rounding error.
    amounts.push_back(std::to_string(-(i % 97) - 1) + ".25");
  }
  // A second loop, because OfxTxn keeps pointers into these strings. Taken while the vectors were
  // still growing, they could dangle: a reallocation moves the strings, and short ones hold their
  // characters inside the object.
  for (int i = 0; i < n; i++)
    txns.push_back({"OTHER", i % 2 ? "20240103" : "20240102", amounts[(size_t)i].c_str(), fitids[(size_t)i].c_str(), "N"});
  read(bank_ofx("55", txns, "1000.00"));
  ASSERT_EQ(run_.ctx.accounts.size(), 1u);
  ASSERT_EQ(run_.staged(), (size_t)n);
  EXPECT_EQ(run_.ctx.files[0]->status, IMPORT_FILE_OK);
  double sum = 0;
  // With n records staged, lines within 0 to n - 1 and none seen twice, each line occurs exactly
  // once. The records may be staged in any order, as the fitid is checked through the line.
  std::vector<bool> seen((size_t)n, false);
  for (const auto &t : run_.ctx.staged) {
    ASSERT_GE(t->line, 0);
    ASSERT_LT(t->line, n);
    EXPECT_FALSE(seen[(size_t)t->line]);
    seen[(size_t)t->line] = true;
    EXPECT_EQ(t->fitid, fitids[(size_t)t->line]);
    sum += t->amount;
  }
  EXPECT_NEAR(run_.account(0)->initial, 1000 - sum, 1e-6);
  // Records such as 0 and 194 share date, amount and name and differ just in their fitid, and
  // still they do not count as similar.
  EXPECT_EQ(run_.account(0)->n_similar, 0);
}

TEST_F(ImportOfxTest, UndatedTransactionsStayUndated) {
  // The empty date writes a DTPOSTED element without a value; the record is staged all the same,
  // with date 0.
  read(bank_ofx("1", {{"DEBIT", "", "-1", "T1", "A"}, {"DEBIT", "20240105", "-2", "T2", "B"}}));
  ASSERT_EQ(run_.staged(), 2u);
  EXPECT_EQ(run_.txn(0).date, 0u);
  // Bad dates are those of date texts (CSV, QIF): the page can go on, and
  // the apply refuses the undated record.
  EXPECT_TRUE(import_account_apply_options(&run_.ctx, run_.account(0)));
  EXPECT_EQ(run_.account(0)->n_bad_dates, 0);
  run_.targets(IMPORT_TARGET_NEW);
  // The preview must announce the same refusal that the apply then makes, since the user confirms
  // on the strength of it.
  EXPECT_EQ(import_context_apply_preview(&run_.ctx).refused, 1);
  ImportApplyResult r = import_context_apply(&run_.ctx);
  EXPECT_EQ(r.added, 1);
  EXPECT_EQ(r.refused, 1);
}

// An amount that cannot be read drops its record while the file is read, before staging, unlike a
// bad date, which is refused at the apply. The rest of the statement stays. The largest amount
// accepted here is 999999999999.99; 1000000000000 and 1e308 are refused although a double can hold
// them.
TEST_F(ImportOfxTest, HostileAmountsGiveTheirValueOrTheTransactionIsRefused) {
  struct Case {
    const char *text;
    bool valid;
    double value;
  } cases[] = {
      {"NaN", false, 0},       {"inf", false, 0},      {"-inf", false, 0},       {"1e309", false, 0},
      {"1e308", false, 0},     {"--5", false, 0},      {"", false, 0},           {".", false, 0},
      {"12abc", false, 0},     {"0x10", false, 0},     {"5-", false, 0},         {"1 000,5", false, 0},
      // no grouping in OFX: "1,234.56" is no number, "1,234" is 1.234
      {"1,234.56", false, 0},  {"1.234,56", false, 0}, {"1,234", true, 1.234},   {"1,5", true, 1.5},
      {"-12.50", true, -12.5}, {"+00000000000115.8331", true, 115.8331},        {"-0", true, 0},
      {"999999999999.99", true, 999999999999.99},      {"1000000000000", false, 0},
      {"1.5E+03", true, 1500},   {"1 < 2", false, 0},
  };
  std::vector<OfxTxn> txns;
  std::vector<std::string> fitids;
  for (size_t i = 0; i < std::size(cases); i++) fitids.push_back("A" + std::to_string(i));
  // The ids are complete before their pointers are taken, as growth of the vector would invalidate
  // them.
  for (size_t i = 0; i < std::size(cases); i++)
    txns.push_back({"OTHER", "20240102", cases[i].text, fitids[i].c_str(), "N"});
  read(bank_ofx("1", txns, "12.34"));
  const ImportFile *f = run_.ctx.files[0].get();
  int refused = 0;
  for (size_t i = 0; i < std::size(cases); i++) {
    const Case &c = cases[i];
    const ImportTxn *t = nullptr;
    // Found by fitid and not by position: refused amounts leave no staged record, so the ones
    // after them move up.
    for (const auto &s : run_.ctx.staged)
      if (s->fitid == fitids[i]) t = s.get();
    if (c.valid) {
      ASSERT_NE(t, nullptr) << c.text;
      EXPECT_DOUBLE_EQ(t->amount, c.value) << c.text;
    } else {
      EXPECT_EQ(t, nullptr) << c.text;
      // the transactions are on lines 16 on
      const std::string said = "line " + std::to_string(16 + i) + ": invalid amount '" + c.text + "'\n";
      EXPECT_NE(f->error_log.find(said), std::string::npos) << said << f->error_log;
      refused++;
    }
  }
  // The counter and the log must agree: one invalid line for each refused amount.
  EXPECT_EQ(f->invalid_lines, refused);
  EXPECT_NE(import_file_message(f).find(f->path), std::string::npos);
  // the balance read by the same rule: what the staged records leave of it
  double sum = 0;
  for (const auto &t : run_.ctx.staged) sum += t->amount;
  // The tolerance is wide because one amount is close to 1e12, where neighbouring doubles lie
  // about 0.0001 apart.
  EXPECT_NEAR(run_.account(0)->initial, 12.34 - sum, 1e-3);
}

// A date outside the calendar must not roll over into a neighbouring month, and a bad time, such
// as hour 25 with minute 60, spoils the date as well. The value with a zone is noon at -5, 17:00
// UTC, and so still the same day.
TEST_F(ImportOfxTest, ImpossibleDatesAreNoDates) {
  struct Case {
    const char *text;
    uint32_t date;  // 0: no date, which the apply refuses
  } cases[] = {
      {"20241301", 0},  // month 13, not next January
      {"20240230", 0},  // 30 February, not 1 March
      {"junk", 0},      // not today
      {"2024", 0},
      {"20240100", 0},
      {"20240102256000", 0},
      {"20240229", J(2024, 2, 29)},
      {"20240102", J(2024, 1, 2)},
      {"20240102120000.000[-5:EST]", J(2024, 1, 2)},
      {"202401021200", J(2024, 1, 2)},
  };
  std::vector<OfxTxn> txns;
  std::vector<std::string> fitids;
  for (size_t i = 0; i < std::size(cases); i++) fitids.push_back("D" + std::to_string(i));
  for (size_t i = 0; i < std::size(cases); i++) txns.push_back({"OTHER", cases[i].text, "-1", fitids[i].c_str(), "N"});
  read(bank_ofx("1", txns));
  // Records with impossible dates are staged like the others, with date 0; six of the ten are then
  // refused, as the preview shows.
  ASSERT_EQ(run_.staged(), std::size(cases));
  int undated = 0;
  for (size_t i = 0; i < std::size(cases); i++)
    for (const auto &t : run_.ctx.staged) {
      if (t->fitid == fitids[i]) {
        EXPECT_EQ(t->date, cases[i].date) << cases[i].text;
      }
    }
  for (const Case &c : cases) undated += c.date == 0;
  run_.targets(IMPORT_TARGET_NEW);
  EXPECT_EQ(import_context_apply_preview(&run_.ctx).refused, undated);
}

TEST_F(ImportOfxTest, AmountsInCdataSectionsAndXmlFormAreRead) {
  std::string doc = bank_ofx("1", {{"DEBIT", "20240102", "-1", "T1", "A"}, {"DEBIT", "20240103", "-2", "T2", "B"}});
  // Gives the first amount in a CDATA section with spaces around it, which have to be trimmed, and
  // the next line gives the second one a closing tag and a decimal comma.
  doc.replace(doc.find("<TRNAMT>-1"), strlen("<TRNAMT>-1"), "<TRNAMT><![CDATA[ -7.25 ]]></TRNAMT>");
  doc.replace(doc.find("<TRNAMT>-2"), strlen("<TRNAMT>-2"), "<TRNAMT>-8,5</TRNAMT>");
  read(doc);
  ASSERT_EQ(run_.staged(), 2u);
  EXPECT_DOUBLE_EQ(run_.txn(0).amount, -7.25);
  EXPECT_DOUBLE_EQ(run_.txn(1).amount, -8.5);
  EXPECT_EQ(run_.ctx.files[0]->invalid_lines, 0);
}

TEST_F(ImportOfxTest, TransactionWithoutAmountIsRefused) {
  std::string doc = bank_ofx("1", {{"DEBIT", "20240102", "-1", "T1", "A"}, {"DEBIT", "20240103", "-2", "T2", "B"}});
  // Removes the element altogether, which is reported differently from an amount that is present
  // but empty.
  doc.erase(doc.find("<TRNAMT>-1"), strlen("<TRNAMT>-1"));
  read(doc);
  ASSERT_EQ(run_.staged(), 1u);
  EXPECT_EQ(run_.txn(0).fitid, "T2");
  // Compares the whole log, so a second message about the same transaction would fail too.
  EXPECT_EQ(run_.ctx.files[0]->error_log, "line 16: a transaction without amount\n");
}

// Shapes the library would take minutes over, refused before it sees them
// with the reason in the file's message; their neighbours in size pass.
TEST_F(ImportOfxTest, ShapesNoStatementHasAreRefused) {
  // Leaves five aggregates open, from OFX down to the transaction list, and these count towards
  // the nesting. With nest(20) inside, the document stays below the limit of 32.
  const std::string head = std::string(kHeader) + "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STMTRS><CURDEF>EUR"
                           "<BANKACCTFROM><BANKID>B<ACCTID>1<ACCTTYPE>CHECKING</BANKACCTFROM>\n<BANKTRANLIST>\n";
  const std::string tail = "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
  // Left without its closing tag so that a case can append fields; the case then closes the
  // transaction itself.
  const std::string txn = "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240102<TRNAMT>-1<FITID>1";
  auto repeat = [](const std::string &s, int n) {
    std::string out;
    for (int i = 0; i < n; i++) out += s;
    return out;
  };
  // n aggregates of distinct names, one in the other
  auto nest = [](int n) {
    std::string open, close;
    // Closing tags are put in front of the earlier ones, so they come in reverse order: nest(2)
    // gives <A0><A1></A1></A0>.
    for (int i = 0; i < n; i++) {
      open += "<A" + std::to_string(i) + ">";
      close = "</A" + std::to_string(i) + ">" + close;
    }
    return open + close;
  };
  // The accepted cases lie just inside the limits that the refused ones break: 4,000 bytes against
  // 4096, and one misplaced memo in each of 50 transactions, where 200 in one transaction are too
  // many.
  struct Case {
    const char *what;
    std::string doc;
    const char *reason;  // nullptr: read
  } cases[] = {
      {"100,000 nested elements", std::string(kHeader) + repeat("<OFX>", 100000), "nested more than 32 deep"},
      {"nesting of 40", head + nest(40) + tail, "nested more than 32 deep"},
      // unclosed, they nest
      {"1,000 unclosed transactions", head + repeat("<STMTTRN>", 1000) + tail, "nested more than 32 deep"},
      {"a transaction of texts", head + repeat("<STMTTRN>x", 200) + tail, "unclosed or misplaced"},
      {"one memo repeated", head + txn + repeat("<MEMO>x", 200) + "</STMTTRN>" + tail, "unclosed or misplaced"},
      {"unclosed aggregates", head + repeat(txn + "<PAYEE><NAME>x</STMTTRN>\n", 200) + tail,
       "unclosed or misplaced"},
      {"a field of 5,000 bytes", head + txn + "<NAME>" + std::string(5000, 'A') + "</STMTTRN>" + tail,
       "a text of more than 4096 bytes"},
      {"a field of 40 lines", head + txn + "<NAME>" + repeat("A\n", 40) + "</STMTTRN>" + tail,
       "a text of more than 16 lines"},
      {"a field of 4,000 bytes", head + txn + "<NAME>" + std::string(4000, 'A') + "</STMTTRN>" + tail, nullptr},
      {"nesting of 20", head + nest(20) + txn + "</STMTTRN>" + tail, nullptr},
      {"a few misplaced elements", head + repeat(txn + "<MEMO>x<MEMO>y</STMTTRN>\n", 50) + tail, nullptr},
  };
  for (const Case &c : cases) {
    // A run of its own for each case, so the staged count and the message come from this document
    // alone.
    ImportRun run;
    ImportFile *f = run.add("hostile.ofx", c.doc);
    ASSERT_NE(f, nullptr) << c.what;
    ASSERT_EQ(f->format, IMPORT_FORMAT_OFX) << c.what;
    run.load();
    const std::string said = import_file_message(f);
    if (c.reason) {
      EXPECT_EQ(f->status, IMPORT_FILE_REFUSED) << c.what;
      // Refusal is for the whole file: even the well-formed part of a statement leaves no record
      // behind.
      EXPECT_EQ(run.staged(), 0u) << c.what;
      EXPECT_NE(said.find(f->path), std::string::npos) << said;
      EXPECT_NE(said.find(c.reason), std::string::npos) << c.what << ": " << said;
    } else {
      // Asks just that the file was not refused and gave records. A document with small faults may
      // still be marked otherwise than IMPORT_FILE_OK.
      EXPECT_NE(f->status, IMPORT_FILE_REFUSED) << c.what << ": " << said;
      EXPECT_GT(run.staged(), 0u) << c.what;
    }
  }
}

}  // namespace
