// CSV statement reader: the eight columns, their checks and messages,
// quoting, delimiters and charsets.
#include "core/import.h"
#include "core/prefs.h"
#include "test_import_util.h"

namespace {

// One run and one file per test: `read` stores the added file in `file_`, and the tests then take
// transactions from `run_` and the counters, log and encoding from `file_`. The Charsets test is
// the exception and makes its own runs.
class ImportCsvTest : public WalletTest {
 protected:
  // Loads one CSV file of these bytes and applies the options.
  ImportFile *read(const std::string &bytes) {
    // `read` gives nullptr when the file can't be added, before anything is loaded. Tests wrap the
    // call in ASSERT_NE so that they stop there and don't go on to dereference `file_`.
    file_ = run_.add("statement.csv", bytes);
    if (!file_) return nullptr;
    run_.load();
    run_.review();
    return file_;
  }
  ImportRun run_;
  ImportFile *file_ = nullptr;
};

// The payee and category are written with spaces around them and come back trimmed, while the
// space inside "home urgent" stays.
TEST_F(ImportCsvTest, ColumnsGoToTheirFields) {
  ASSERT_NE(read("2024-03-01;5;CHQ 12; Corner Shop ;weekly;-12,50; Food:Groceries ;home urgent\n"), nullptr);
  ASSERT_EQ(run_.staged(), 1u);
  const ImportTxn &t = run_.txn(0);
  EXPECT_EQ(t.date_text, "2024-03-01");
  EXPECT_EQ(t.date, J(2024, 3, 1));
  EXPECT_EQ(t.paymode, PAYMODE_XFER);  // 5 becomes 4
  EXPECT_EQ(t.info, "CHQ 12");
  EXPECT_EQ(t.payee, "Corner Shop");
  EXPECT_EQ(t.memo, "weekly");
  EXPECT_DOUBLE_EQ(t.amount, -12.5);
  EXPECT_EQ(t.category, "Food:Groceries");
  EXPECT_EQ(t.tags, "home urgent");
  EXPECT_EQ(t.line, 1);
  EXPECT_EQ(t.account_name, "statement.csv 1");
  EXPECT_TRUE(t.selected);
  EXPECT_EQ(file_->invalid_lines, 0);
  EXPECT_TRUE(file_->error_log.empty());
  EXPECT_EQ(file_->encoding, "UTF-8");
}

// A single comma is read by what follows it: three digits make it a thousands separator, so 1,234
// is 1234, and two make it the decimal mark, so -12,50 is -12.5. With both marks present, as in
// 1.234,56, the last one is the decimal mark.
TEST_F(ImportCsvTest, AmountForms) {
  struct Case {
    const char *field;
    double amount;
  } cases[] = {
      {"1.234,56", 1234.56}, {"-12,50", -12.5}, {"1,234", 1234}, {"+7.25", 7.25},
      {"\"-1 000,10\"", -1000.1}, {"0", 0}, {"-0,01", -0.01},
  };
  std::string text;
  for (const Case &c : cases) text += std::string("2024-01-02;0;;;") + c.field + ";" + c.field + ";;\n";
  ASSERT_NE(read(text), nullptr);
  // This count has to come first: the loop below walks the staged transactions only, so a refused
  // line would otherwise go unnoticed.
  ASSERT_EQ(run_.staged(), std::size(cases));
  for (const auto &t : run_.ctx.staged) {
    const Case &c = cases[t->line - 1];
    EXPECT_DOUBLE_EQ(t->amount, c.amount) << c.field;
  }
}

TEST_F(ImportCsvTest, HostileAmountsGiveTheirValueOrTheLineIsRefused) {
  const auto &cases = hostile_amounts();
  std::string text;
  // The text goes in unquoted, one case per line. A case holding a semicolon or a line break would
  // shift the columns or the line numbers that the loop below counts on.
  for (const AmountCase &c : cases) text += std::string("2024-01-02;0;;;memo;") + c.text + ";;\n";
  ASSERT_NE(read(text), nullptr);
  int refused = 0;
  for (size_t i = 0; i < cases.size(); i++) {
    const AmountCase &c = cases[i];
    const int line = (int)i + 1;
    const ImportTxn *t = run_.line(line);
    const std::string message = "line " + std::to_string(line) + ": invalid data in column 6\n";
    if (c.valid) {
      ASSERT_NE(t, nullptr) << c.text;
      EXPECT_DOUBLE_EQ(t->amount, c.value) << c.text;
      EXPECT_EQ(file_->error_log.find(message), std::string::npos) << c.text;
    } else {
      EXPECT_EQ(t, nullptr) << c.text;
      EXPECT_NE(file_->error_log.find(message), std::string::npos) << c.text;
      refused++;
    }
  }
  // Equality also catches a line counted twice, or a valid amount counted as refused, which the
  // searches in the loop would miss.
  EXPECT_EQ(file_->invalid_lines, refused);
  EXPECT_NE(import_file_message(file_).find(file_->path), std::string::npos);
}

TEST_F(ImportCsvTest, NulBytesAreDroppedAndSaid) {
  // The literal holds a NUL, at which a string built from a plain `const char *` would end, hence
  // `bytes_of`.
  ASSERT_NE(read(bytes_of("2024-01-02;0;;Caf\xE9;a\0b;-1;;\n2024-01-03;0;;;;-2;;\n")), nullptr);
  ASSERT_EQ(run_.staged(), 2u);
  EXPECT_EQ(run_.txn(0).payee, "Caf\xC3\xA9");
  EXPECT_EQ(run_.txn(0).memo, "ab");
  // This line is counted as invalid and still staged, so `invalid_lines` is not the number of
  // lines lost: here two lines give two transactions and a count of 1.
  EXPECT_EQ(file_->invalid_lines, 1);
  EXPECT_EQ(file_->error_log, "line 1: NUL bytes were dropped\n");
}

TEST_F(ImportCsvTest, InvalidLinesAreCountedWithTheirMessages) {
  // Entry i becomes line i + 1 of the file, so inserting a case changes the numbers in the
  // expected log below.
  const char *lines[] = {
      "date;paymode;info;payee;memo;amount;category;tags",  // header: column 1
      "",                                                    // empty: 8 missing
      "2024-01-02;0;;;;1;;",                                 // good
      "2024-01-02;0;;;;1;",                                  // seven fields
      "2024-01-02;x;;;;1;;",                                 // payment mode
      "2024-01-02;0;;;;abc;;",                               // amount without a digit
      "2024-01-02;0;;;;-;;",                                 // amount without a digit
      "2024-01-02;0;;;;1;;bad\x01tag",                       // tags
      "2024-01-02;0;;;;2;;;ninth field",                     // nine fields: the first eight
  };
  std::string text;
  for (const char *l : lines) text += std::string(l) + "\n";
  ASSERT_NE(read(text), nullptr);
  EXPECT_EQ(run_.staged(), 2u);
  // Nine lines less the good ones, 3 and 9. A refused line gets one message, for its first bad
  // column: the header is reported for column 1 only, though its amount column has no digit
  // either.
  EXPECT_EQ(file_->invalid_lines, 7);
  EXPECT_EQ(file_->error_log,
            "line 1: invalid data in column 1\n"
            "line 2: 8 column(s) are missing\n"
            "line 4: 1 column(s) are missing\n"
            "line 5: invalid data in column 2\n"
            "line 6: invalid data in column 6\n"
            "line 7: invalid data in column 6\n"
            "line 8: invalid data in column 8\n");
  std::string message = import_file_message(file_);
  EXPECT_NE(message.find(file_->path), std::string::npos);
  EXPECT_NE(message.find("line 6: invalid data in column 6"), std::string::npos);
  // no 0.00 transaction from the amounts without digits
  for (const auto &t : run_.ctx.staged) EXPECT_NE(t->amount, 0);
  EXPECT_EQ(run_.txn(1).line, 9);
}

TEST_F(ImportCsvTest, QuotedFieldsHoldDelimitersAndQuotes) {
  ASSERT_NE(read("2024-01-02;0;;\"Smith; Jones\";\"say \"\"hi\"\"\";1;;\n"), nullptr);
  ASSERT_EQ(run_.staged(), 1u);
  EXPECT_EQ(run_.txn(0).payee, "Smith; Jones");
  EXPECT_EQ(run_.txn(0).memo, "say \"hi\"");
}

TEST_F(ImportCsvTest, ByteOrderMarkAndLineEndings) {
  // The literal is split after the byte order mark because a hex escape takes in every hex digit
  // that follows, and would swallow the 2024. The three records end in CR LF, in a lone CR and in
  // nothing.
  ASSERT_NE(read("\xEF\xBB\xBF" "2024-01-02;0;;;a;1;;\r\n2024-01-03;0;;;b;2;;\r2024-01-04;0;;;c;3;;"), nullptr);
  ASSERT_EQ(run_.staged(), 3u);
  EXPECT_EQ(file_->invalid_lines, 0);
  EXPECT_EQ(run_.txn(0).date, J(2024, 1, 2));
  EXPECT_EQ(run_.txn(2).memo, "c");
  EXPECT_EQ(run_.txn(2).line, 3);
}

// Too large a value stops at the limit of its type and doesn't wrap: 99999 is staged as 65535, not
// 34463, and 300 converts to 255, not 44.
TEST_F(ImportCsvTest, PaymentModesKeepTheirIntegerValue) {
  const struct {
    const char *field;
    uint16_t staged;
    uint8_t converted;
  } cases[] = {
      {"", PAYMODE_NONE, PAYMODE_NONE}, {"2", PAYMODE_CHECK, PAYMODE_CHECK}, {"5", PAYMODE_XFER, PAYMODE_XFER},
      {"12", PAYMODE_MOBILEPHONE, PAYMODE_MOBILEPHONE}, {"13", 13, 13}, {"0004", 4, 4}, {"300", 300, 255},
      {"99999", 65535, 255},
  };
  std::string text;
  for (const auto &c : cases) text += std::string("2024-01-02;") + c.field + ";;;" + c.field + ";1;;\n";
  ASSERT_NE(read(text), nullptr);
  ASSERT_EQ(run_.staged(), std::size(cases));
  ImportAccount into;
  for (const auto &c : cases) {
    const ImportTxn *t = nullptr;
    // The memo holds the field as written, which tells "0004" from other spellings of 4 and finds
    // the transaction whatever the staged order.
    for (const auto &s : run_.ctx.staged)
      if (s->memo == c.field) t = s.get();
    ASSERT_NE(t, nullptr) << c.field;
    EXPECT_EQ(t->paymode, c.staged) << c.field;
    EXPECT_EQ(import_txn_to_transaction(&into, t)->paymode, c.converted) << c.field;
  }
}

TEST_F(ImportCsvTest, TabDelimiterPreference) {
  // The preference must be set before the file is added, since `add` already settles the format:
  // it is checked below without a load.
  PREFS->CsvSep = 0;
  // the semicolon file is not even recognised
  ImportFile *semi = run_.add("semi.csv", "2024-01-02;0;;;;1;;\n");
  ASSERT_NE(semi, nullptr);
  EXPECT_EQ(semi->format, IMPORT_FORMAT_UNKNOWN);
  // This second file joins the same run, so the single staged transaction also shows that the
  // semicolon file gave none.
  ASSERT_NE(read("2024-01-02\t0\t\tShop; Ltd\tm\t1\t\t\n"), nullptr);
  ASSERT_EQ(run_.staged(), 1u);
  EXPECT_EQ(run_.txn(0).payee, "Shop; Ltd");
}

TEST_F(ImportCsvTest, Charsets) {
  struct Case {
    // The bytes choose the charset: 0x80, 0x93 and 0x94 are control codes in ISO-8859-1 but
    // printable in Windows-1252, a lone 0xFC is the same letter in both and is reported as
    // ISO-8859-1, and valid multibyte sequences give UTF-8.
    const char *payee, *memo;  // as in the file
    const char *charset;
    const char *want_payee, *want_memo;
  } cases[] = {
      // Windows-1252 euro sign and typographic quotes
      {"caf\xE9", "\x80 \x93quoted\x94", "WINDOWS-1252", "caf\xC3\xA9", "\xE2\x82\xAC \xE2\x80\x9Cquoted\xE2\x80\x9D"},
      {"Z\xFCrich", "", "ISO-8859-1", "Z\xC3\xBCrich", ""},
      {"Z\xC3\xBCrich", "\xE2\x82\xAC", "UTF-8", "Z\xC3\xBCrich", "\xE2\x82\xAC"},
  };
  for (const Case &c : cases) {
    // A fresh run for each case, so that files[0] and txn(0) belong to it.
    ImportRun run;
    ASSERT_NE(run.add("c.csv", std::string("2024-01-02;0;;") + c.payee + ";" + c.memo + ";1;;\n"), nullptr);
    run.load();
    run.review();
    ASSERT_EQ(run.staged(), 1u) << c.charset;
    EXPECT_EQ(run.ctx.files[0]->encoding, c.charset);
    EXPECT_EQ(run.txn(0).payee, c.want_payee) << c.charset;
    EXPECT_EQ(run.txn(0).memo, c.want_memo) << c.charset;
  }
}

}  // namespace
