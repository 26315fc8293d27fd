// Text collation, in-place editing, search tokens and typed amounts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/jv-utils.h"
#include "core/wallet_builders.h"

namespace {

// Comparison results are fixed only in their sign, so they are reduced to -1, 0 or 1 before being
// compared: 5 gives 1 - 0 = 1 and -3 gives 0 - 1 = -1.
int sign(int v) { return (v > 0) - (v < 0); }

TEST(JvString, Utf8CompareCollation) {
  struct Case {
    const char *a, *b;
    // Null sorts before the empty text and equals only null.
    int expected;
  } cases[] = {
      {nullptr, nullptr, 0},
      {nullptr, "", -1},
      {"", nullptr, 1},
      {"apple", "Apple", 0},
      {"apple", "banana", -1},
      // The decomposed form sorts an accented letter beside its base letter.
      {"\xC3\xA9t\xC3\xA9", "f", -1},            // été before f
      {"\xC3\xA9t\xC3\xA9", "d", 1},             // été after d
      {"e\xCC\x81", "\xC3\xA9", 0},              // composed and decomposed are one text
      {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", 0},  // base letters fold, accents match
  };
  for (const auto &c : cases)
    EXPECT_EQ(sign(jv_string_utf8_compare(c.a, c.b)), c.expected) << (c.a ? c.a : "NULL") << " / " << (c.b ? c.b : "NULL");
}

TEST(JvString, CaseComparisons) {
  EXPECT_EQ(jv_string_casecmp(nullptr, nullptr), 0);
  EXPECT_LT(jv_string_casecmp(nullptr, "a"), 0);
  EXPECT_EQ(jv_string_casecmp("\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"), 0);
  // Plain byte order would put the capitals first and reverse this result.
  EXPECT_LT(jv_string_casecmp("abc", "ABD"), 0);
  // Here null counts as the empty text, unlike in jv_string_utf8_compare.
  EXPECT_EQ(jv_string_ascii_casecmp(nullptr, ""), 0);
  EXPECT_EQ(jv_string_ascii_casecmp("ABC", "abc"), 0);
  EXPECT_LT(jv_string_ascii_casecmp(nullptr, "a"), 0);
}

TEST(JvString, Contains) {
  EXPECT_TRUE(jv_string_contains("Super Market", "market", false));
  EXPECT_FALSE(jv_string_contains("Super Market", "market", true));
  EXPECT_TRUE(jv_string_contains("Super Market", "Market", true));
  // Ignoring case must cover accented letters too, so folding ASCII letters alone would not be
  // enough.
  EXPECT_TRUE(jv_string_contains("CAF\xC3\x89", "caf\xC3\xA9", false));
  EXPECT_FALSE(jv_string_contains(nullptr, "a", false));
  EXPECT_FALSE(jv_string_contains("a", nullptr, true));
}

TEST(JvString, InPlaceEditing) {
  // The pointer forms edit the caller's memory, so the tests pass arrays and not string literals,
  // which must not be written to.
  char bom[] = "\xEF\xBB\xBFhello";
  jv_string_strip_bom(bom);
  EXPECT_STREQ(bom, "hello");
  char only_bom[] = "\xEF\xBB\xBF";
  jv_string_strip_bom(only_bom);
  // With no text after it, the mark is left in the buffer.
  EXPECT_STREQ(only_bom, "\xEF\xBB\xBF");
  std::string sbom = "\xEF\xBB\xBFx";
  jv_string_strip_bom(sbom);
  EXPECT_EQ(sbom, "x");

  char line[] = "a;b\r\nc";
  jv_string_strip_crlf(line);
  // The text is cut at the first CR or LF, so whatever follows the line end is lost as well.
  EXPECT_STREQ(line, "a;b");
  std::string sline = "row\nnext";
  jv_string_strip_crlf(sline);
  EXPECT_EQ(sline, "row");

  EXPECT_TRUE(jv_string_has_leading_trailing(" a"));
  EXPECT_TRUE(jv_string_has_leading_trailing("a "));
  EXPECT_FALSE(jv_string_has_leading_trailing("a b"));
  EXPECT_FALSE(jv_string_has_leading_trailing(""));

  char r[] = "a,b,c";
  jv_string_replace_char(',', '.', r);
  EXPECT_STREQ(r, "a.b.c");
  jv_string_remove_char('.', r);
  EXPECT_STREQ(r, "abc");
  // These two accept null silently, whereas jv_string_strip_crlf logs a warning for it.
  jv_string_replace_char('a', 'b', static_cast<char *>(nullptr));
  jv_string_remove_char('a', static_cast<char *>(nullptr));

  char blanks[] = " 1 2\t3\r\n4 ";
  jv_string_remove_blanks(blanks);
  // Blanks go everywhere, inner ones included, and tabs and line ends count as blanks.
  EXPECT_STREQ(blanks, "1234");

  EXPECT_EQ(jv_string_strip_brackets("[Savings] account"), "Savings account");
  EXPECT_EQ(jv_string_strip_brackets(nullptr), "");
}

TEST(JvString, NullTextsGivePreconditionWarnings) {
  std::vector<std::string> logged;
  GLogFunc old = g_log_set_default_handler(LogCapture::collect, &logged);
  jv_string_strip_crlf(static_cast<char *>(nullptr));
  EXPECT_FALSE(jv_string_has_leading_trailing(nullptr));
  // Put back before the ASSERT below can return, because the handler writes into the local vector.
  g_log_set_default_handler(old, nullptr);
  ASSERT_EQ(logged.size(), 2u);
  for (const auto &m : logged) EXPECT_NE(m.find("str != NULL"), std::string::npos) << m;
}

// A token runs up to the comma with braces and quotes left out, so the first pair becomes EUR:0.9.
// The returned pointer is where the next call goes on, and null says that this token was the last.
TEST(JvString, RatesTokens) {
  const char *text = "{\"EUR\":0.9,\"GBP\":0.8}";
  char token[32];
  const char *p = jv_string_rates_token_next(token, sizeof token, text);
  EXPECT_STREQ(token, "EUR:0.9");
  ASSERT_NE(p, nullptr);
  p = jv_string_rates_token_next(token, sizeof token, p);
  EXPECT_STREQ(token, "GBP:0.8");
  EXPECT_EQ(p, nullptr);
  // Four bytes hold three characters and the closing zero; longer tokens are cut.
  char tiny[4];
  jv_string_rates_token_next(tiny, sizeof tiny, "abcdef");
  EXPECT_STREQ(tiny, "abc");
}

// Blanks and quotes split the text, and digit groups are joined into one number with a dot for
// decimals: 1 234,50 gives 1234.50. In 12.345.678,9 the repeated dot groups and the comma is the
// decimal mark. In 1 2345 the groups cannot join, and the lone 1 is then dropped as a single
// character.
TEST(JvString, SearchTokenizer) {
  using V = std::vector<std::string>;
  struct Case {
    const char *text;
    V tokens;
  } cases[] = {
      {"rent \"car park\" 1 234,50 x", {"rent", "car park", "1234.50"}},
      {"12.345.678,9", {"12345678.9"}},
      {"1,234.5 shop", {"1234.5", "shop"}},
      {"25 7", {"257"}},  // a blank and one or two digits end a number
      {"25 x", {"25"}},
      {"1 2345", {"2345"}},  // a group must have exactly three digits
      {"abc\"de f\"gh", {"abc", "de f", "gh"}},
      {"\"open quote", {"open quote"}},
      {"  ", {}},
      {"\xC3\xA9 \xC3\xA9t\xC3\xA9", {"\xC3\xA9t\xC3\xA9"}},  // one character, even of two bytes, is dropped
  };
  for (const auto &c : cases) EXPECT_EQ(jv_string_search_tokenize(c.text), c.tokens) << c.text;
  EXPECT_TRUE(jv_string_search_tokenize(nullptr).empty());
}

TEST(JvString, AmountTextClean) {
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"1.234,56", "1234.56"}, {"1,234.56", "1234.56"}, {"1,234", "1234"},   {"+12,5", "12.5"},
      {"-12,50", "-12.50"},    {"$ 1 000.5", "1000.5"}, {"1.234.567", "1234567"}, {"12.-345", "12-345"},
      {"", ""},
  };
  // A single comma before exactly three digits groups thousands, so 1,234 becomes 1234, while
  // +12,5 becomes 12.5 and loses its plus. When both marks occur, the later one is the decimal
  // mark.
  for (const auto &c : cases) EXPECT_EQ(jv_amount_text_clean(c.in), c.out) << c.in;
  EXPECT_EQ(jv_amount_text_clean(nullptr), "");
}

TEST(JvString, AmountTextNormalize) {
  struct Case {
    const char *in;
    // With 0 digits there is no decimal part, so the comma of 12,3 is dropped and 123 remains.
    int digits;
    const char *out;
  } cases[] = {
      {"1.234,5", 2, "1234.5"}, {"1,5", 2, "1.5"},       {"1.234.567", 2, "1234567"}, {"1,234", 2, "1234"}, {"1.234", 2, "1.234"},
      {"-1 234,56 €", 2, "-1234.56"}, {"+5", 2, "+5"},  {"1,234,567.891", 3, "1234567.891"}, {"12,3", 0, "123"},
  };
  // Unlike jv_amount_text_clean, this keeps a leading plus. A single dot stays a decimal mark even
  // before three digits: 1.234 is unchanged, but 1,234 becomes 1234.
  for (const auto &c : cases) EXPECT_EQ(jv_amount_text_normalize(c.in, c.digits), c.out) << c.in;
}

}  // namespace
