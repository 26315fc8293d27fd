// Reading the data file: header test, result codes, every field of every
// record, charsets, damage and the bounded readers.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <glib.h>
#include <glib/gstdio.h>

#include "core/account.h"
#include "core/category.h"
#include "core/fixture.h"
#include "core/payee.h"
#include "core/split.h"
#include "core/tag.h"
#include "core/test_xml_sample.h"
#include "core/xml-fields.h"
#include "core/xml-file-internal.h"
#include "core/xml-file.h"
#include "core/xml-utf8.h"
#include "jv-paths.h"
#include "wallet_builders.h"

namespace {

// Wrapping JV_TEST_DATA in std::string turns the + operators into string concatenation. Callers
// take c_str() of the returned temporary, which lives until the end of the full expression and so
// outlasts the load call.
std::string data_file(const char *name) { return std::string(JV_TEST_DATA) + "/xml/" + name; }

// Feeds a document held in memory to the loader with its explicit size, so a zero byte inside the
// text would not shorten it.
int load_text(const std::string &s) { return xml_buffer_load(s.data(), s.size(), "test"); }

// The root element is left open on purpose: each test appends its records and, unless it is
// testing a cut file, the closing tag. 1.6000000000000001 is the 17-digit form of the double 1.6.
const std::string kHead = "<?xml version=\"1.0\"?>\n<jarvelle v=\"1.6000000000000001\" d=\"051004\">\n";

// Adds nothing to WalletTest but a suite name of its own. Tests that need two wallets alive at
// once use plain TEST and create WalletEnv objects themselves.
class XmlReaderTest : public WalletTest {};

// The date is read as a decimal number, so "051004" gives 51004 and not an octal value, and a
// missing date gives 0. A version of 0 or one that is no number becomes 0.1. The two padded cases
// mark the edge of the 50-byte window: the test text takes 12 bytes, so 38 blanks end it at byte
// 50 and 39 push it one byte out.
TEST(XmlHeader, Windows) {
  struct Case {
    std::string bytes;
    bool ok;
    double v;
    int d;
  } cases[] = {
      {kHead, true, 1.6, 51004},
      {"<jarvelle v=\"0.8\">", true, 0.8, 0},
      {"<jarvelle v=\"5\" d=\"050106\">", true, 1.0, 50106},
      {"<jarvelle v=\"abc\" d=\"1\">", true, 0.1, 1},
      {"<jarvelle v=", true, 0.1, 0},                // ends right after the test text
      {"<jarvelle v=\"1.2", true, 1.2, 0},           // ends inside the number
      {"<jarvelle v=\"1.5\" d=", true, 1.5, 0},      // ends right after d=
      {"<jarvelle v=\"1.5\" d=\"99999999999999\">", true, 1.5, INT32_MAX},
      {"<jarvelle", false, 0, 0},
      {"", false, 0, 0},
      {std::string(39, ' ') + "<jarvelle v=\"1\">", false, 0, 0},  // not entirely within 50 bytes
      {std::string(38, ' ') + "<jarvelle v=\"1\">", true, 1.0, 0},
      {"<homebank v=\"1\">", false, 0, 0},
      {"<jarvelle v=\"0\" d=\"7\">", true, 0.1, 7},
      {"<jarvelle v=\"-1\">", true, -1, 0},  // kept: every step runs, as for 0.1
      {"<jarvelle v=\"nan\">", true, 0.1, 0},
  };
  for (const auto &c : cases) {
    // No case expects -1 for d, so a parser that accepted a header and left d unwritten would fail
    // the comparison below.
    double v = -1;
    int d = -1;
    // copy to an exact-size heap block so that any over-read is caught
    std::unique_ptr<char[]> buf(new char[c.bytes.size() ? c.bytes.size() : 1]);
    // No terminating zero is copied, so the parser has to stop by the length it is given. The
    // empty case still allocates one byte but passes size 0.
    memcpy(buf.get(), c.bytes.data(), c.bytes.size());
    EXPECT_EQ(xml_header_parse(buf.get(), c.bytes.size(), &v, &d), c.ok) << c.bytes;
    // For refused headers the zeros in the table are only fillers; the outputs are not compared.
    if (c.ok) {
      EXPECT_DOUBLE_EQ(v, c.v) << c.bytes;
      EXPECT_EQ(d, c.d) << c.bytes;
    }
  }
}

// Leading ASCII white space and one sign are taken, then digits up to the first other byte;
// without digits the result is 0. Values beyond 32 bits stop at the nearest limit and never wrap:
// 4294967296 would wrap to 0 but must give INT32_MAX. Digit count alone does not decide this, as
// leading zeros may stand before a number in range.
TEST(XmlAtoi, Bounded) {
  struct Case {
    const char *in;
    int32_t out;
  } cases[] = {{"12", 12},         {"  -7x", -7},          {"+3", 3},          {"abc", 0},
               {"", 0},            {"2147483647", INT32_MAX}, {"2147483648", INT32_MAX},
               {"-2147483648", INT32_MIN}, {"-99999999999999999999999", INT32_MIN},
               {"99999999999999999999999999999999", INT32_MAX}, {"\t\n 5", 5},
               {"730001", 730001},  {"-0", 0},              {"-", 0},           {"+", 0},
               {"1 2", 1},          {"\v\f\r9", 9},         {"\xC2\xA0" "9", 0},  {"\xD9\xA3", 0},
               {"0000000000000000000000042", 42},           {"-00000000002147483648", INT32_MIN},
               {"2147483646", 2147483646}, {"-2147483647", -2147483647}, {"-2147483649", INT32_MIN},
               {"4294967295", INT32_MAX},  {"4294967296", INT32_MAX},    {"9999999999", INT32_MAX},
               {"12345678901", INT32_MAX}, {"-12345678901", INT32_MIN},  {"21474836470", INT32_MAX},
               {"214748364", 214748364},   {"1x2", 1},                   {"--1", 0}};
  for (const auto &c : cases) EXPECT_EQ(xml_atoi(c.in), c.out) << c.in;
}

// The longest leading part that forms a number counts and the rest is dropped, so "1e+" falls back
// to 1. Hexadecimal works too: "-0X1p3" is -(1 * 2^3) = -8. Infinities, NaN and numbers too large
// for a double become 0 instead of reaching the amounts, while the smallest subnormal is still
// kept.
TEST(XmlAmountRead, Forms) {
  struct Case {
    const char *in;
    double out;
  } cases[] = {
      {"0", 0},
      {"1375.4200000000001", 1375.4200000000001},
      {"-434.76999999999998", -434.76999999999998},
      {"0.92000000000000004", 0.92000000000000004},
      {"111.52", 111.52},
      {"-1000", -1000},
      {"1e3", 1000},
      {"-1.5E-2", -0.015},
      {"2.5e+2", 250},
      {"00012.50", 12.5},
      {"1.", 1},
      {".5", 0.5},
      {"-.5", -0.5},
      {"12abc", 12},
      {"1e", 1},
      {"1e+", 1},
      {"7,5", 7},  // the C locale: a comma ends the number
      {" 12.5", 12.5},
      {"\t-3", -3},
      {"+7", 7},
      {"0x10", 16},
      {"-0X1p3", -8},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"+", 0},
      {"inf", 0},
      {"-Infinity", 0},
      {"nan", 0},
      {"-nan(1)", 0},
      {"1e400", 0},
      {"-1e400", 0},
      {"1.8e308", 0},
      {"1e-400", 0},
      {"1.7976931348623157e308", DBL_MAX},
      {"-1.7976931348623157e308", -DBL_MAX},
      {"2.2250738585072014e-308", DBL_MIN},
      {"4.9406564584124654e-324", 4.9406564584124654e-324},
      {"123456789012345678901234567890", 123456789012345678901234567890.0},
      {"0.1000000000000000055511151231257827", 0.1},
      {"9007199254740993", 9007199254740992.0},  // halfway: to even
      {"0.30000000000000004", 0.30000000000000004},
  };
  // The comparison is exact, without tolerance, because each text must give the nearest double.
  for (const auto &c : cases) EXPECT_EQ(xml_amount_read(c.in), c.out) << c.in;
  // -0 and 0 compare equal, so the sign of zero needs a check of its own.
  EXPECT_TRUE(std::signbit(xml_amount_read("-0")));
  EXPECT_FALSE(std::signbit(xml_amount_read("0.0")));
}

// Every value the writer gives and shorter forms read back as the C
// library's own conversion reads them.
TEST(XmlAmountRead, AsTheCLibraryReadsIt) {
  // The fixed seed lets a failing value come up again on the next run.
  std::mt19937_64 rng(29);
  std::uniform_real_distribution<double> money(-1e7, 1e7);
  std::uniform_int_distribution<int> exp10(-320, 308);
  const char *forms[] = {"%.17g", "%.15g", "%.6g", "%.2f", "%.17e", "%.0f"};
  for (int i = 0; i < 20000; i++) {
    // Three of four values stay within ten million either way, like ordinary amounts. Each fourth
    // one is scaled by a power of ten from -320 to 308, which reaches subnormals and zero at one
    // end and infinity at the other.
    const double v = i % 4 == 3 ? money(rng) * std::pow(10.0, exp10(rng)) : money(rng);
    for (const char *form : forms) {
      // The longest text comes from "%.2f" near the largest double: a sign, 309 digits, the point
      // and two decimals, 313 characters before the final zero.
      char buf[400];
      snprintf(buf, sizeof buf, form, v);
      // g_ascii_strtod takes the point as decimal sign in every locale, so the reference does not
      // depend on the user's settings.
      const double want = g_ascii_strtod(buf, nullptr);
      const double got = xml_amount_read(buf);
      // Finite results are compared byte by byte, which also tells "-0.00" from "0.00". An
      // infinite value is printed as "inf", which the C library reads as infinity and
      // xml_amount_read must turn into 0.
      if (std::isfinite(want))
        ASSERT_EQ(memcmp(&got, &want, sizeof got), 0) << buf;
      else
        ASSERT_EQ(got, 0) << buf;
    }
  }
}

// The refused cases turn on the second byte as much as the first: after ED it may go up to 9F
// only, so ED A0 80, which would be the surrogate U+D800, fails, and after F4 up to 8F only, so F4
// 90 80 80, which would be U+110000, fails. The case with a zero byte needs the explicit length 3,
// or the string would end after "a".
TEST(XmlUtf8Valid, Sequences) {
  struct Case {
    std::string bytes;
    bool ok;
  } cases[] = {
      {"", true},
      {"plain ascii", true},
      {std::string(41, 'a'), true},
      {"caf\xC3\xA9", true},
      {"\xE2\x82\xAC", true},             // euro sign
      {"\xF0\x9F\x98\x80", true},         // four bytes
      {"\xF4\x8F\xBF\xBF", true},         // U+10FFFF
      {"\xEF\xBB\xBF", true},             // byte-order mark
      {"\xED\x9F\xBF", true},             // U+D7FF
      {"\xEE\x80\x80", true},             // U+E000
      {"\xEF\xBF\xBF", true},             // noncharacters pass, as in GLib
      {"\xEF\xB7\x90", true},
      {"\xF4\x8F\xBF\xBE", true},
      {"\xED\xBF\xBF", false},            // last surrogate
      {std::string("a\0b", 3), false},    // NUL
      {"\x80", false},                    // lone continuation
      {"\xC0\x80", false},                // overlong NUL
      {"\xC1\xBF", false},                // overlong
      {"\xE0\x80\x80", false},            // overlong
      {"\xF0\x80\x80\x80", false},        // overlong
      {"\xED\xA0\x80", false},            // surrogate
      {"\xF4\x90\x80\x80", false},        // beyond U+10FFFF
      {"\xF5\x80\x80\x80", false},
      {"\xFF", false},
      {"\xE2\x82", false},                // cut short
      {"\xC3", false},
      {"\xC3\x28", false},                // not a continuation
      {"\xE9t\xE9", false},               // Latin-1
  };
  // each case alone and at every offset of an ASCII run, across word and
  // 32-byte block boundaries
  for (const auto &c : cases) {
    EXPECT_EQ(xml_utf8_valid(c.bytes.data(), c.bytes.size()), c.ok) << c.bytes;
    // Offsets 0 to 70 carry each sequence across the boundaries at bytes 32 and 64. The 23 letters
    // behind it make sure that a bad sequence is found in the middle and not only at the end.
    for (size_t at = 0; at <= 70; at++) {
      std::string s = std::string(at, 'x') + c.bytes + std::string(23, 'y');
      EXPECT_EQ(xml_utf8_valid(s.data(), s.size()), c.ok) << at << " " << c.bytes;
      // With nothing behind it, a sequence that is cut short must be refused because the length
      // ends, not because a wrong byte follows.
      s = std::string(at, 'x') + c.bytes;
      EXPECT_EQ(xml_utf8_valid(s.data(), s.size()), c.ok) << at << " " << c.bytes << " at the end";
    }
  }
  // the length bounds what is read: bytes beyond it do not count
  const char tail[] = "abcdefghijklmnop\xFF";
  // The sixteen letters fill bytes 0 to 15 and the bad byte is number 16, so 17 is the first
  // length that includes it.
  EXPECT_TRUE(xml_utf8_valid(tail, 16));
  EXPECT_FALSE(xml_utf8_valid(tail, 17));
}

// g_utf8_validate_len serves as the reference because it, too, refuses a zero byte within the
// given length.
TEST(XmlUtf8Valid, AsGLibSeesRandomBytes) {
  std::mt19937 rng(32);
  // Bytes from the edges of the UTF-8 ranges, such as 7F and 80 or F4 and F5, and the second bytes
  // 8F, 90, 9F and A0 that decide about overlong forms, surrogates and the upper limit. Evenly
  // random bytes would seldom form a nearly valid sequence.
  const unsigned char pool[] = {'a', ' ', 0x00, 0x7F, 0x80, 0xBF, 0xC2, 0xC3, 0xDF, 0xE0,
                                0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xA0, 0x9F, 0x8F, 0x90};
  // ascii draws 0 to 3 and only 0 replaces a character, so about a quarter of each string comes
  // from the pool.
  std::uniform_int_distribution<size_t> pick(0, sizeof pool - 1), len(0, 40), ascii(0, 3);
  for (int i = 0; i < 100000; i++) {
    std::string s(len(rng), 'q');
    for (char &ch : s)
      if (ascii(rng) == 0) ch = (char)pool[pick(rng)];
    ASSERT_EQ(xml_utf8_valid(s.data(), s.size()), (bool)g_utf8_validate_len(s.data(), s.size(), nullptr)) << s;
  }
  // long ASCII runs with one or two other bytes anywhere in them
  std::uniform_int_distribution<size_t> run(0, 140);
  for (int i = 0; i < 20000; i++) {
    std::string s(run(rng), 'r');
    // Empty strings are skipped because the modulo would divide by zero. Both rounds may hit the
    // same place, which leaves a single foreign byte.
    for (int k = 0; k < 2 && !s.empty(); k++) s[run(rng) % s.size()] = (char)pool[pick(rng)];
    ASSERT_EQ(xml_utf8_valid(s.data(), s.size()), (bool)g_utf8_validate_len(s.data(), s.size(), nullptr)) << s;
  }
}

// Version 1.6 in kHead loads while 1.7 is refused as newer, and the refusal has to come before any
// record is taken: payee 5 stands in that document and must not appear in the wallet.
TEST_F(XmlReaderTest, ResultCodes) {
  EXPECT_EQ(xml_file_load(data_file("does-not-exist.xjv").c_str()), XML_LOAD_UNREADABLE);
  EXPECT_EQ(load_text("<?xml version=\"1.0\"?>\n<other/>\n"), XML_LOAD_NOT_DATAFILE);
  EXPECT_EQ(load_text("<?xml version=\"1.0\"?>\n<jarvelle v=\"1.7\" d=\"060000\">\n<pay key=\"5\" name=\"x\"/>"
                      "\n</jarvelle>\n"),
            XML_LOAD_NEWER);
  EXPECT_EQ(payee_get(5), nullptr);  // nothing loaded
  // an infinite version is above every known one
  EXPECT_EQ(load_text("<?xml version=\"1.0\"?>\n<jarvelle v=\"inf\">\n</jarvelle>\n"), XML_LOAD_NEWER);
  EXPECT_EQ(load_text(kHead + "</jarvelle>\n"), XML_LOAD_OK);
}

// The order of creation matters: the sample is filled in while want_env is the current wallet, and
// the file goes into load_env, created after it. golden.xjv and xml_sample_wallet_fill describe
// the same wallet, so a change to one needs the same change in the other.
TEST(XmlReaderGolden, GoldenFileGivesBackEveryField) {
  auto want_env = std::make_unique<WalletEnv>();
  xml_sample_wallet_fill();
  auto load_env = std::make_unique<WalletEnv>();
  ASSERT_EQ(xml_file_load(data_file("golden.xjv").c_str()), XML_LOAD_OK);
  // An undamaged file without repairs must not look modified right after loading.
  EXPECT_EQ(GLOBALS->changes_count, 0);
  AppGlobals *loaded = &load_env->globals;
  AppGlobals *want = &want_env->globals;

  EXPECT_EQ(loaded->title, want->title);
  EXPECT_EQ(loaded->car_category, want->car_category);
  EXPECT_EQ(loaded->auto_smode, want->auto_smode);
  EXPECT_EQ(loaded->auto_weekday, want->auto_weekday);
  EXPECT_EQ(loaded->auto_nbmonths, 1);  // 0 is not written: the default stays
  EXPECT_EQ(loaded->auto_nbdays, want->auto_nbdays);
  EXPECT_EQ(loaded->earnbyh, want->earnbyh);

  // at() throws when the key is missing, so a lost record ends the test with a failure instead of
  // a null dereference.
  const Currency *eur = loaded->currency_table.at(2).get();
  EXPECT_EQ(eur->iso, "EUR");
  EXPECT_EQ(eur->symb, "\xE2\x82\xAC");
  EXPECT_EQ(eur->gchar, " ");
  EXPECT_EQ(eur->rate, 0.1);
  EXPECT_EQ(eur->mdate, 738000u);
  EXPECT_EQ(eur->flags, CF_CUSTOM);
  EXPECT_STREQ(eur->format, "%.2f");

  const Account *a1 = loaded->account_table.at(1).get();
  const Account *w1 = want->account_table.at(1).get();
  EXPECT_EQ(a1->name, w1->name);
  EXPECT_EQ(a1->notes, w1->notes);
  EXPECT_EQ(a1->website, w1->website);
  EXPECT_EQ(a1->bankname, w1->bankname);
  EXPECT_EQ(a1->number, w1->number);
  EXPECT_EQ(a1->initial, w1->initial);
  EXPECT_EQ(a1->minimum, w1->minimum);
  EXPECT_EQ(a1->flags, w1->flags);
  EXPECT_EQ(a1->cheque1, w1->cheque1);
  EXPECT_EQ(a1->cheque2, w1->cheque2);
  EXPECT_EQ(a1->tpl, w1->tpl);
  EXPECT_EQ(a1->grp, w1->grp);
  EXPECT_EQ(a1->ccday, w1->ccday);
  EXPECT_EQ(a1->rdate, w1->rdate);
  EXPECT_EQ(a1->curr, 1u);
  EXPECT_EQ(loaded->account_table.at(2)->curr, 2u);

  EXPECT_EQ(loaded->payee_table.at(1)->name, "Grocer \xC3\xA9picerie");
  EXPECT_EQ(loaded->payee_table.at(1)->notes, "note\n2");
  EXPECT_EQ(loaded->payee_table.at(2)->flags, PAY_HIDDEN);

  const Category *sub = loaded->category_table.at(4).get();
  EXPECT_EQ(sub->parent, 2u);
  EXPECT_EQ(sub->budget[1], -20.5);
  EXPECT_EQ(sub->budget[12], -99);
  EXPECT_EQ(sub->flags, CAT_SUB | CAT_BUDGET);

  const Assignment *r = loaded->rule_table.at(1).get();
  // The tags come back in the order of the record, 2 before 1, and are not sorted by key.
  EXPECT_EQ(r->tags, (TagArray{2, 1}));
  EXPECT_EQ(r->flags, ASGF_DOPAY | ASGF_DOCAT | ASGF_DOTAG);
  EXPECT_EQ(r->paymode, PAYMODE_CASH);

  ASSERT_EQ(loaded->templates.size(), 2u);
  // reverse document order: the document holds Allowance first
  const Template *t1 = loaded->templates[0].get();
  // Everything below relies on which template comes first, so a wrong order stops the test here.
  ASSERT_EQ(t1->wording, "Zoo rent");
  EXPECT_EQ(t1->recflg, TPL_SCHEDULED | TPL_LIMIT);
  EXPECT_EQ(t1->limit, 12);
  EXPECT_EQ(t1->ordn, 0);  // not written for a non-ordinal template
  EXPECT_EQ(t1->gap, 3);
  EXPECT_EQ(t1->weekend, TPL_WEEKEND_AFTER);
  ASSERT_EQ(t1->splits.size(), 2u);
  EXPECT_EQ(t1->splits[1].kcat, 3u);
  EXPECT_EQ(t1->splits[1].amount, -20);
  const Template *t2 = loaded->templates[1].get();
  EXPECT_EQ(t2->damt, 9.5);
  EXPECT_EQ(t2->ordn, 1);
  EXPECT_EQ(t2->wkdy, 5);
  EXPECT_EQ(t2->every, 2);
  EXPECT_EQ(t2->limit, 0);

  const auto &q1 = loaded->account_table.at(1)->txn_queue;
  ASSERT_EQ(q1.size(), 3u);
  EXPECT_EQ(q1[0]->wording, "Pay\nslip");
  EXPECT_EQ(q1[0]->st, TXN_STATUS_RECONCILED);
  // The literal is split after \x01 because the c of "char" is a hexadecimal digit and would
  // become part of the escape. The text checks that a control character, U+0085 and DEL all
  // survive.
  EXPECT_EQ(q1[1]->info, "ctl\x01" "char \xC2\x85 \x7F");
  EXPECT_EQ(q1[1]->tags, (TagArray{1, 2}));
  EXPECT_EQ(q1[1]->grpflg, 3);
  ASSERT_EQ(q1[1]->splits.size(), 2u);
  EXPECT_EQ(q1[1]->splits[0].memo, "veg | fruit");
  EXPECT_EQ(q1[1]->splits[1].amount, -2.5);
  EXPECT_EQ(q1[2]->amount, 0.1);
  EXPECT_EQ(q1[2]->kxfer, 1u);
  EXPECT_EQ(q1[2]->paymode, PAYMODE_INTXFER);
  const auto &q2 = loaded->account_table.at(2)->txn_queue;
  ASSERT_EQ(q2.size(), 1u);
  EXPECT_EQ(q2[0]->damt, 1e-20);
  EXPECT_EQ(q2[0]->kcur, 2u);
  EXPECT_EQ(q2[0]->st, TXN_STATUS_VOID);

  const Filter *f1 = loaded->filter_table.at(1).get();
  const Filter *wf = want->filter_table.at(1).get();
  EXPECT_EQ(f1->option, wf->option);
  EXPECT_EQ(f1->range, 1);
  EXPECT_EQ(f1->mindate, wf->mindate);
  EXPECT_EQ(f1->maxdate, wf->maxdate);
  EXPECT_EQ(f1->cat_sel, wf->cat_sel);
  EXPECT_EQ(f1->pay_sel, wf->pay_sel);
  EXPECT_EQ(f1->acc_sel, wf->acc_sel);
  EXPECT_EQ(f1->tag_sel, wf->tag_sel);
  EXPECT_EQ(f1->memo_text, "rent");
  EXPECT_EQ(f1->info_text, "chk");
  EXPECT_EQ(f1->text_exact, 1);
  EXPECT_EQ(f1->minamount, -100.5);
  EXPECT_EQ(f1->paymode_sel, wf->paymode_sel);
  EXPECT_EQ(f1->sta_rec, 1);
  EXPECT_EQ(f1->sta_clr, 0);
  EXPECT_EQ(f1->typ_xinc, 1);
  EXPECT_EQ(f1->name, "Everything set");
  const Filter *f2 = loaded->filter_table.at(2).get();
  EXPECT_EQ(f2->range, 5);
  // The mode of a group is kept even when its list of keys is empty.
  EXPECT_EQ(f2->option[FLT_GRP_CATEGORY], FLT_EXCLUDE);
  EXPECT_TRUE(f2->cat_sel.empty());
  EXPECT_EQ(loaded->account_table.at(2)->name, "no name 2");

  // a document written from a loaded file reads back to the same bytes
  std::string doc = xml_document_build();
  {
    // doc was built while the loaded wallet was current. This new environment then becomes the
    // current one, so both the load and the second build below work on it alone.
    WalletEnv again;
    ASSERT_EQ(load_text(doc), XML_LOAD_OK);
    EXPECT_EQ(xml_document_build(), doc);
  }
  // Each wallet is made current again before its environment goes: load_env is reset here,
  // want_env is destroyed when the test returns. The pointer loaded leads into load_env and must
  // not be used after the reset.
  GLOBALS = loaded;
  PREFS = &load_env->prefs;
  load_env.reset();
  GLOBALS = &want_env->globals;
  PREFS = &want_env->prefs;
}

// Transactions of every form the writer gives (amounts of every size, texts
// with markup, line breaks and non-ASCII letters, tags, splits, transfers)
// read back from the document with every field as it was.
TEST(XmlReaderRoundTrip, TransactionsReadBackFieldByField) {
  auto want_env = std::make_unique<WalletEnv>();
  Account *acc[3] = {add_account("A"), add_account("B"), add_account("C")};
  for (int i = 0; i < 12; i++) add_payee(("payee " + std::to_string(i)).c_str());
  std::mt19937 rng(7);
  // The standard fixes the raw output of mt19937 for a given seed but not the algorithms of the
  // distributions, so taking the remainder keeps the drawn numbers independent of the library.
  const auto pick = [&rng](size_t n) { return (size_t)(rng() % n); };
  // Tab, line feed and carriage return would become blanks if they stood raw in an XML attribute,
  // so they test the writer's escapes. The bars resemble the separators of split lists.
  const char *texts[] = {"", "Memo 12", "caf\xC3\xA9 & <b> \"q\" 'x'", "line\nbreak\ttab\rcr", "x||y", "|", " lead"};
  const char *tags[] = {"", "t1", "t1 t2", "T3 t4 t1"};
  // Includes negative zero and the smallest subnormal, two values that a careless conversion would
  // turn into plain zero.
  const double amounts[] = {0, -0.0, 0.1, -434.76999999999998, 1375.4200000000001, 1e15 + 0.5, -1e-300, 4.9e-324,
                            123456789.125, -0.01};
  // The accounts take turns and get 1000 transactions each. Dates rise with i, so order by date
  // and order of insertion agree and the queues can be compared index by index.
  for (int i = 0; i < 3000; i++) {
    Transaction *t = push_txn(acc[i % 3]);
    t->date = 700000 + (uint32_t)i;
    // One third are amounts in cents from -10000.00 to 10000.00. The subtraction is unsigned and
    // wraps for small draws; the cast to int, made before the division, turns the result into the
    // negative number meant.
    t->amount = pick(3) ? amounts[pick(std::size(amounts))] : (double)(int)(rng() % 2000001 - 1000000) / 100;
    t->paymode = (uint8_t)pick(12);
    t->st = (uint16_t)pick(5);
    t->grpflg = (uint8_t)pick(4);
    t->flags = (uint16_t)((pick(2) ? TXN_INCOME : 0) | (pick(5) == 0 ? TXN_CHEQ2 : 0) | (pick(7) == 0 ? TXN_REMIND : 0));
    // Keys run from 0 to 12: the twelve payees added above, and 0 for no payee.
    t->payee = (uint32_t)pick(13);
    // This test adds no categories, so the keys must come back as plain numbers whether or not a
    // category stands behind them.
    t->category = (uint32_t)pick(30);
    t->wording = texts[pick(std::size(texts))];
    t->info = texts[pick(std::size(texts))];
    t->tags = tag_array_from_string(tags[pick(std::size(tags))]);
    // About one in six becomes a transfer to the next account in turn. kxfer is i + 1, so it is
    // never 0 and no two transactions share it.
    if (pick(6) == 0) {
      t->dst_account = acc[(i + 1) % 3]->key;
      t->kxfer = (uint32_t)i + 1;
      t->flags |= TXN_ADVXFER;
      t->damt = amounts[pick(std::size(amounts))];
    }
    if (pick(8) == 0) {
      const size_t n = 1 + pick(4);
      // Memos come from entries 1 to 3 of texts, none of which holds the "||" that separates list
      // entries in the document. The second memo is empty, to show that an empty entry keeps its
      // place in the list.
      for (size_t k = 0; k < n; k++)
        split_array_add(&t->splits, split_new((uint32_t)pick(30), amounts[pick(std::size(amounts))],
                                              k == 1 ? "" : texts[1 + pick(3)]));
      t->flags |= TXN_SPLIT;
    }
  }
  const std::string doc = xml_document_build();
  // Created only after the document was built, because from here on the new, empty wallet is the
  // current one.
  auto got_env = std::make_unique<WalletEnv>();
  ASSERT_EQ(load_text(doc), XML_LOAD_OK);
  const AppGlobals &got = got_env->globals, &want = want_env->globals;
  ASSERT_EQ(got.account_table.size(), want.account_table.size());
  // Equal table sizes together with at(), which throws for a missing key, make sure that both
  // wallets hold the same account keys.
  for (const auto &[key, wacc] : want.account_table) {
    const auto &wq = wacc->txn_queue;
    const auto &gq = got.account_table.at(key)->txn_queue;
    ASSERT_EQ(gq.size(), wq.size()) << key;
    for (size_t i = 0; i < wq.size(); i++) {
      const Transaction &w = *wq[i], &g = *gq[i];
      SCOPED_TRACE("account " + std::to_string(key) + " transaction " + std::to_string(i));
      // Comparing the bytes tells -0.0 from 0, which == would accept as equal.
      EXPECT_EQ(std::memcmp(&g.amount, &w.amount, sizeof(double)), 0) << g.amount << " " << w.amount;
      EXPECT_EQ(std::memcmp(&g.damt, &w.damt, sizeof(double)), 0) << g.damt << " " << w.damt;
      EXPECT_EQ(g.date, w.date);
      EXPECT_EQ(g.account, w.account);
      EXPECT_EQ(g.dst_account, w.dst_account);
      EXPECT_EQ(g.kxfer, w.kxfer);
      EXPECT_EQ(g.paymode, w.paymode);
      EXPECT_EQ(g.st, w.st);
      EXPECT_EQ(g.grpflg, w.grpflg);
      EXPECT_EQ(g.flags, w.flags);
      EXPECT_EQ(g.payee, w.payee);
      EXPECT_EQ(g.category, w.category);
      EXPECT_EQ(g.wording, w.wording);
      EXPECT_EQ(g.info, w.info);
      EXPECT_EQ(g.tags, w.tags);
      // The test never sets kcur on its transactions, so the loaded value is checked against the
      // currency of the account.
      EXPECT_EQ(g.kcur, wacc->curr);
      // Must be an ASSERT: the loop below indexes both lists by the size of the wanted one.
      ASSERT_EQ(g.splits.size(), w.splits.size());
      for (size_t k = 0; k < w.splits.size(); k++) {
        EXPECT_EQ(g.splits[k].kcat, w.splits[k].kcat) << k;
        EXPECT_EQ(std::memcmp(&g.splits[k].amount, &w.splits[k].amount, sizeof(double)), 0) << k;
        EXPECT_EQ(g.splits[k].memo, w.splits[k].memo) << k;
      }
    }
  }
  // got_env goes while it is still the current wallet; then the globals are pointed back at
  // want_env, which is destroyed at the end of the test.
  got_env.reset();
  GLOBALS = &want_env->globals;
  PREFS = &want_env->prefs;
}

// One document gathers an odd case per element, and all of it must load as XML_LOAD_OK: unknown
// elements and attributes are passed over, and bad values are replaced or limited without making
// the file count as damaged.
TEST_F(XmlReaderTest, ElementRules) {
  ASSERT_EQ(load_text(kHead +
                      "<account key=\"3\" name=\"(null)\" notes=\"(null)\" initial=\"1e400\"/>\n"
                      "<account key=\"4\" name=\"A\" minimum=\"abc\" ccday=\"70000\"/>\n"
                      "<pay key=\"2\" name=\"P\" name=\"Q\"/>\n"
                      "<cat key=\"9\" name=\"B\" b3=\"5\" b13=\"7\" bx=\"1\" b10=\"2\" b01=\"4\" b012=\"6\"/>\n"
                      "<fav key=\"1\" every=\"0\" wording=\"w\"/>\n"
                      "<fav key=\"2\" every=\"300\" tags=\"New new other\"/>\n"
                      "<flt key=\"4\" name=\"f\" cat=\"1|\" pay=\"garbage\" mod=\"1|0,1,2,3,4,5,6,7,8,9,10,11,12,1\"/>\n"
                      "<flt key=\"5\" mod=\"1|-3,99\" amt=\"1|1\" sta=\"1|1,1\"/>\n"
                      "<unknown a=\"b\"/>\n"
                      "</jarvelle>\n"),
            XML_LOAD_OK);
  const Account *a3 = account_get(3);
  ASSERT_NE(a3, nullptr);
  // A name of "(null)" counts as missing and is replaced by one built from the key, while notes of
  // "(null)" simply become empty.
  EXPECT_EQ(a3->name, "no name 3");
  EXPECT_TRUE(a3->notes.empty());
  EXPECT_EQ(a3->initial, 0);  // out of range number
  EXPECT_EQ(account_get(4)->minimum, 0);
  // 70000 stops at the 16-bit maximum; plain truncation would give 70000 - 65536 = 4464.
  EXPECT_EQ(account_get(4)->ccday, 65535);
  EXPECT_EQ(payee_get(2)->name, "Q");  // a repeated attribute overwrites
  const Category *c9 = category_get(9);
  // Attribute b followed by n fills budget[n], for n from 1 to 12. b13 and bx in the same element
  // have no slot and are ignored.
  EXPECT_EQ(c9->budget[3], 5);
  EXPECT_EQ(c9->budget[10], 2);
  EXPECT_EQ(c9->budget[1], 0);  // "b01" and "b012" are no budget attributes
  EXPECT_EQ(c9->budget[12], 0);
  EXPECT_TRUE(c9->flags & CAT_BUDGET);
  ASSERT_EQ(GLOBALS->templates.size(), 2u);
  // Templates stand in reverse document order, so index 1 is the element with key 1 and index 0
  // the one with key 2, whose period of 300 is limited to 255.
  EXPECT_EQ(GLOBALS->templates[1]->every, 1);  // zero period repaired
  EXPECT_EQ(GLOBALS->templates[0]->every, 255);
  EXPECT_EQ(GLOBALS->templates[0]->tags.size(), 2u);  // "New" and "new" are one tag
  const Filter *f4 = filter_saved_get(4);
  // "1|" has a mode but no keys and still switches the group on, while "garbage" has no readable
  // mode and leaves the group off.
  EXPECT_EQ(f4->option[FLT_GRP_CATEGORY], FLT_INCLUDE);
  EXPECT_EQ(f4->option[FLT_GRP_PAYEE], FLT_OFF);
  // A list that is too long is dropped on its own; the mode in front of the bar still counts.
  EXPECT_EQ(f4->option[FLT_GRP_PAYMODE], FLT_INCLUDE);
  for (int m : f4->paymode_sel) EXPECT_EQ(m, 0);  // 14 entries: ignored
  // The element sets nothing about dates, so these are the values of a filter left at its
  // defaults.
  EXPECT_EQ(f4->option[FLT_GRP_DATE], FLT_INCLUDE);
  EXPECT_EQ(f4->range, 2);
  const Filter *f5 = filter_saved_get(5);
  // Entries of the list out of range move to the nearest slot: -3 to 0 and 99 to 12.
  EXPECT_EQ(f5->paymode_sel[0], 1);
  EXPECT_EQ(f5->paymode_sel[12], 1);
  // Lists with too few values are not taken in part, so the single 1 given in amt does not reach
  // minamount.
  EXPECT_EQ(f5->minamount, 0);
  EXPECT_EQ(f5->sta_non, 0);
}

TEST_F(XmlReaderTest, HugeKeysAndNumbers) {
  ASSERT_EQ(load_text(kHead +
                      "<account key=\"99999999999999999999\" name=\"big\"/>\n"
                      "<tag key=\"4294967295\" name=\"t\"/>\n"
                      "<ope date=\"-5\" account=\"2147483647\" amount=\"nan\" splits=\"\" "
                      "scat=\"1||2\" samt=\"1\" smem=\"\"/>\n"
                      "</jarvelle>\n"),
            XML_LOAD_OK);
  // The twenty-digit key is limited to 2147483647, so the transaction naming that number finds
  // this account.
  EXPECT_NE(account_get(2147483647u), nullptr);
  const auto &q = account_get(2147483647u)->txn_queue;
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0]->amount, 0);
  // scat holds two entries but samt only one. Without matching entries no split is made, and the
  // flag must be cleared along with the list.
  EXPECT_TRUE(q[0]->splits.empty());  // mismatched split lists
  EXPECT_EQ(q[0]->flags & TXN_SPLIT, 0);
}

// Keys outside 1..2147483647 (absent, 0, negative) get free keys and what
// refers to them in the same file follows; nothing replaces a record in use.
TEST_F(XmlReaderTest, KeysOutOfRangeGetFreeKeysAndReferencesFollow) {
  // The transaction without an account attribute belongs to the account without a key, the one
  // with account -1 to the account keyed -1, and 77 matches no account at all. The subcategory's
  // parent of -1 must follow category C to its new key.
  const std::string doc =
      "<?xml version=\"1.0\"?>\n<jarvelle v=\"1.0\" d=\"051004\">\n"
      "<pay key=\"-1\" name=\"P\"/>\n"
      "<pay name=\"NoKey\"/>\n"
      "<cat key=\"-1\" name=\"C\"/>\n"
      "<cat key=\"4\" parent=\"-1\" name=\"sub\"/>\n"
      "<tag key=\"-1\" name=\"t\"/>\n"
      "<account name=\"Zero\"/>\n"
      "<account key=\"-1\" name=\"Max\"/>\n"
      "<ope date=\"738000\" amount=\"-5\" wording=\"of zero\"/>\n"
      "<ope date=\"738001\" amount=\"-6\" account=\"-1\" payee=\"-1\" category=\"4\" tags=\"t\" "
      "wording=\"of max\"/>\n"
      "<ope date=\"738002\" amount=\"-7\" account=\"77\" wording=\"lost\"/>\n"
      "</jarvelle>\n";
  ASSERT_EQ(load_text(doc), XML_LOAD_OK);

  std::map<std::string, Account *> by_name;
  // The key inside a record and its key in the table have to agree after the record is given a new
  // one.
  for (auto &[k, a] : GLOBALS->account_table) {
    EXPECT_GE(k, 1u);
    EXPECT_LE(k, 0x7FFFFFFFu);
    EXPECT_EQ(a->key, k);
    by_name[a->name] = a.get();
  }
  ASSERT_EQ(by_name.size(), 3u);
  // The lookups below use operator[], which would insert a null pointer for a missing name, so all
  // three names are required first.
  ASSERT_TRUE(by_name.count("Zero") && by_name.count("Max") && by_name.count("orphaned transactions"));
  auto memos = [](const Account *a) {
    std::vector<std::string> m;
    for (auto &t : a->txn_queue) m.push_back(t->wording);
    return m;
  };
  EXPECT_EQ(memos(by_name["Zero"]), std::vector<std::string>{"of zero"});
  EXPECT_EQ(memos(by_name["Max"]), std::vector<std::string>{"of max"});
  EXPECT_EQ(memos(by_name["orphaned transactions"]), std::vector<std::string>{"lost"});

  const Transaction *t = by_name["Max"]->txn_queue[0].get();
  // The new keys are the loader's choice, so the test follows the reference to a name instead of
  // expecting a certain number.
  ASSERT_NE(payee_get(t->payee), nullptr);
  EXPECT_EQ(payee_get(t->payee)->name, "P");
  ASSERT_NE(category_get(4), nullptr);
  // The full name carries the parent's name, which shows that parent -1 was translated to the key
  // C received.
  EXPECT_EQ(category_get_fullname(category_get(4)), "C:sub");
  EXPECT_EQ(t->category, 4u);
  ASSERT_EQ(t->tags.size(), 1u);
  ASSERT_NE(tag_get(t->tags[0]), nullptr);
  EXPECT_EQ(tag_get(t->tags[0])->name, "t");
  EXPECT_EQ(tag_count(), 2u);  // "t" once, and key 0
  EXPECT_EQ(payee_get(0)->name, "");  // a payee without key does not replace "no payee"
  EXPECT_NE(payee_get_by_name("NoKey"), nullptr);

  // what the program writes loads back to the same document
  std::string first = xml_document_build();
  // The wallet is emptied and set up again so that the second document can come only from the
  // reloaded records.
  wallet_cleanup(true);
  wallet_setup(1);
  ASSERT_EQ(load_text(first), XML_LOAD_OK);
  EXPECT_EQ(xml_document_build(), first);
}

// Files of version 0.1 count accounts from 0; the upgrade raises every key.
TEST_F(XmlReaderTest, AccountKeyZeroOfTheOldestFilesIsKept) {
  ASSERT_EQ(load_text("<?xml version=\"1.0\"?>\n<jarvelle v=\"0.1\">\n<account key=\"0\" name=\"A\"/>\n"
                      "<account key=\"-1\" name=\"B\"/>\n<ope date=\"738000\" amount=\"-1\" account=\"-1\"/>\n"
                      "</jarvelle>\n"),
            XML_LOAD_OK);
  ASSERT_NE(account_get(1), nullptr);
  EXPECT_EQ(account_get(1)->name, "A");
  Account *b = account_get_by_name("B");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->txn_queue.size(), 1u);
  // Two accounts and no third: the transaction with account -1 found B, so no account for orphans
  // was made.
  EXPECT_EQ(account_count(), 2u);
}

TEST_F(XmlReaderTest, LeadingByteOrderMarkIsSkipped) {
  std::string doc = "\xEF\xBB\xBF" + kHead + "<pay key=\"1\" name=\"first\"/>\n</jarvelle>\n";
  EXPECT_EQ(load_text(doc), XML_LOAD_OK);
  ASSERT_NE(payee_get(1), nullptr);
  EXPECT_EQ(payee_get(1)->name, "first");
  // A damaged load raises this flag, so its being clear shows that the mark bytes did no harm.
  EXPECT_FALSE(GLOBALS->is_backup);
}

TEST_F(XmlReaderTest, OrphanTransactionIsKept) {
  ASSERT_EQ(load_text(kHead +
                      "<account key=\"1\" name=\"A\"/>\n"
                      "<ope date=\"738000\" amount=\"-5\" account=\"1\"/>\n"
                      "<ope date=\"738001\" amount=\"-7\" account=\"9\" wording=\"lost\"/>\n"
                      "<account key=\"3\" name=\"late\"/>\n"
                      "<ope date=\"738002\" amount=\"-8\" account=\"3\"/>\n"
                      "</jarvelle>\n"),
            XML_LOAD_OK);
  EXPECT_EQ(account_get(1)->txn_queue.size(), 1u);
  // Account 3 appears in the file only after the lost transaction, so the account made for orphans
  // must not have taken its key.
  EXPECT_EQ(account_get(3)->txn_queue.size(), 1u);
  Account *orphan = nullptr;
  for (auto &[k, a] : GLOBALS->account_table)
    if (a->name == "orphaned transactions") orphan = a.get();
  ASSERT_NE(orphan, nullptr);
  ASSERT_EQ(orphan->txn_queue.size(), 1u);
  EXPECT_EQ(orphan->txn_queue[0]->wording, "lost");
  // The transaction is rewritten to the key of its new account; the 9 from the file is gone.
  EXPECT_EQ(orphan->txn_queue[0]->account, orphan->key);
  // The repair counts as a change to the wallet, unlike a plain load, which leaves the counter at
  // 0.
  EXPECT_EQ(GLOBALS->changes_count, 1);
}

TEST_F(XmlReaderTest, DamagedFileKeepsWhatWasReadAndIsNotSavedOver) {
  // The text ends inside the name of the second payee, so the first is complete and must survive.
  std::string doc = kHead + "<pay key=\"1\" name=\"first\"/>\n<pay key=\"2\" name=\"sec";
  testing::internal::CaptureStdout();
  EXPECT_EQ(load_text(doc), XML_LOAD_DAMAGED);
  std::string out = testing::internal::GetCapturedStdout();
  // rfind with position 0 can match only at the very start, so this tests the prefix of the
  // message.
  EXPECT_EQ(out.rfind("failed: ", 0), 0u) << out;
  EXPECT_EQ(out.back(), '\n');
  ASSERT_NE(payee_get(1), nullptr);
  EXPECT_EQ(payee_get(1)->name, "first");
  EXPECT_TRUE(GLOBALS->is_backup);
}

// A bare & is not allowed in XML. The record before it is kept, and the one that holds it is not
// added even in part.
TEST_F(XmlReaderTest, BrokenMarkupIsDamaged) {
  EXPECT_EQ(load_text(kHead + "<pay key=\"1\" name=\"a\"/>\n<pay key=\"2\" name=\"b & c\"/>\n</jarvelle>\n"),
            XML_LOAD_DAMAGED);
  EXPECT_NE(payee_get(1), nullptr);
  EXPECT_EQ(payee_get(2), nullptr);
}

// Single Latin-1 bytes must arrive as two-byte UTF-8: E9 becomes C3 A9 and C9 becomes C3 89.
TEST_F(XmlReaderTest, Latin1File) {
  ASSERT_EQ(xml_file_load(data_file("latin1.xjv").c_str()), XML_LOAD_OK);
  ASSERT_NE(payee_get(1), nullptr);
  EXPECT_EQ(payee_get(1)->name, "Caf\xC3\xA9 cr\xC3\xA8me");
  EXPECT_EQ(account_get(1)->name, "\xC3\x89pargne");
}

TEST_F(XmlReaderTest, StrayBytesInUtf8FileAreRepaired) {
  // Only the stray E9 is replaced, by U+FFFD, whose bytes are EF BF BD. Reading the whole text as
  // Latin-1 would turn the sound C3 A9 of the first payee into C3 83 C2 A9.
  std::string doc = kHead + "<pay key=\"1\" name=\"Caf\xC3\xA9\"/>\n<pay key=\"2\" name=\"bad\xE9\"/>\n</jarvelle>\n";
  EXPECT_EQ(load_text(doc), XML_LOAD_OK);
  EXPECT_EQ(payee_get(1)->name, "Caf\xC3\xA9");  // not re-read as Latin-1
  EXPECT_EQ(payee_get(2)->name, "bad\xEF\xBF\xBD");
}

TEST_F(XmlReaderTest, ControlCharacterReferencesRoundTrip) {
  auto p = std::make_unique<Payee>();
  p->key = 3;
  // The literal is split because e is a hexadecimal digit and would extend the \x01 escape. XML
  // 1.0 forbids the characters 01 and 1F even as references, so the program's own writer and
  // reader have to agree on them.
  p->name = "a\tb\nc\rd\x01" "e\x1f";
  GLOBALS->payee_table[3] = std::move(p);
  std::string doc = xml_document_build();
  // The payee must be gone before the load, or the checks below could find the old record instead
  // of the one read back.
  wallet_cleanup(true);
  wallet_setup(1);
  ASSERT_EQ(load_text(doc), XML_LOAD_OK);
  ASSERT_NE(payee_get(3), nullptr);
  EXPECT_EQ(payee_get(3)->name, "a\tb\nc\rd\x01" "e\x1f");
}

}  // namespace
