/*
 * Checks the built-in ISO 4217 table and the wallet's currencies made from it: the base currency
 * of a new wallet, adding, looking up and removing others, and the printf formats derived from
 * symbol, position and digits. The base currency gets key 1 when the wallet is built, so the
 * locale values must be in place before that. The tests set them through an override and do not
 * depend on the locale of the machine.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "core/currency.h"
#include "core/fixture.h"
#include "platform/locale-currency.h"

namespace {

const std::string NBSP = "\xc2\xa0";

// Builds a wallet as if the process ran in a locale with these values.
struct LocaleWallet {
  std::unique_ptr<WalletEnv> env;
  // The override must come first, because the WalletEnv constructor picks the base currency from
  // it.
  explicit LocaleWallet(std::optional<LocaleCurrency> lc) {
    locale_currency_override_set(std::move(lc));
    env = std::make_unique<WalletEnv>();
  }
  // The wallet goes before the override changes. What remains is an override without a currency,
  // so the machine's real locale does not reach the tests that follow.
  ~LocaleWallet() {
    env.reset();
    locale_currency_override_set(LocaleCurrency{});
  }
};

LocaleCurrency no_locale_currency() { return LocaleCurrency{}; }

class CurrencyTest : public ::testing::Test {
 protected:
  // a process locale that gives no currency at all
  LocaleWallet w_{no_locale_currency()};
};

}  // namespace

TEST(IsoTable, RowsInCodeOrderWithTheirDigits) {
  ASSERT_EQ(iso4217_count, 183u);
  std::map<int, int> digits;
  for (size_t i = 0; i < iso4217_count; i++) {
    const IsoCurrency &r = iso4217_table[i];
    EXPECT_EQ(strlen(r.iso), 3u) << i;
    // Strictly ascending order also rules out a code that appears twice.
    if (i > 0) {
      EXPECT_LT(strcmp(iso4217_table[i - 1].iso, r.iso), 0) << r.iso;
    }
    ASSERT_TRUE(r.name && *r.name) << r.iso;
    ASSERT_TRUE(r.symbol && *r.symbol) << r.iso;
    ASSERT_TRUE(r.dchar && *r.dchar) << r.iso;
    // The grouping character may be empty, as for CLF, but not null.
    ASSERT_NE(r.gchar, nullptr) << r.iso;
    EXPECT_TRUE(g_utf8_validate(r.symbol, -1, nullptr)) << r.iso;
    digits[r.frac]++;
  }
  // The four counts add up to the 183 rows (152 + 23 + 7 + 1), so no row has another number of
  // digits.
  EXPECT_EQ(digits[2], 152);
  EXPECT_EQ(digits[0], 23);
  EXPECT_EQ(digits[3], 7);
  EXPECT_EQ(digits[4], 1);
  EXPECT_EQ(digits.size(), 4u);
}

TEST(IsoTable, SampleRows) {
  struct Row {
    const char *iso;
    int frac;
    std::string dchar, gchar;
    int prefix;
    std::string symbol, name;
  } rows[] = {
      {"EUR", 2, ",", NBSP, 1, "€", "Euro"},
      {"USD", 2, ",", NBSP, 1, "$", "US Dollar"},
      {"GBP", 2, ".", ",", 1, "£", "Pound Sterling"},
      {"JPY", 0, ".", ",", 1, "¥", "Yen"},
      {"CHF", 2, ",", "'", 1, "CHF", "Swiss Franc"},
      {"SEK", 2, ",", ".", 0, "kr", "Swedish Krona"},
      {"BHD", 3, ".", ",", 1, "د.ب.", "Bahraini Dinar"},
      {"CLF", 4, ".", "", 0, "CLF", "Unidades de fomento"},
      {"XXX", 2, ".", "", 0, "XXX", "No currency"},
  };
  for (const Row &r : rows) {
    const IsoCurrency *row = currency_iso_row_get(r.iso);
    ASSERT_NE(row, nullptr) << r.iso;
    EXPECT_EQ(row->frac, r.frac) << r.iso;
    EXPECT_EQ(row->dchar, r.dchar) << r.iso;
    EXPECT_EQ(row->gchar, r.gchar) << r.iso;
    EXPECT_EQ(row->prefix, r.prefix) << r.iso;
    EXPECT_EQ(row->symbol, r.symbol) << r.iso;
    EXPECT_EQ(row->name, r.name) << r.iso;
  }
  // These seven are all the rows with three digits that the count in the test above allows.
  for (const char *three : {"BHD", "IQD", "JOD", "KWD", "LYD", "OMR", "TND"})
    EXPECT_EQ(currency_iso_row_get(three)->frac, 3) << three;
}

TEST(IsoTable, RowLookupIsExact) {
  EXPECT_NE(currency_iso_row_get("EUR"), nullptr);
  // The table lookup minds case, unlike currency_get_by_iso, which finds a wallet currency by
  // "eur" as well.
  EXPECT_EQ(currency_iso_row_get("eur"), nullptr);
  EXPECT_EQ(currency_iso_row_get("EU"), nullptr);
  EXPECT_EQ(currency_iso_row_get("EURO"), nullptr);
  EXPECT_EQ(currency_iso_row_get(""), nullptr);
  EXPECT_EQ(currency_iso_row_get(nullptr), nullptr);
  EXPECT_STREQ(currency_iso_row_get("AED")->iso, "AED");
  EXPECT_STREQ(currency_iso_row_get("ZWD")->iso, "ZWD");
}

TEST_F(CurrencyTest, NoLocaleCurrencyGivesTheUsdRow) {
  EXPECT_EQ(PREFS->IntCurrSymbol, "");
  ASSERT_EQ(currency_count(), 1u);
  Currency *c = currency_get(1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->name, "US Dollar");
  EXPECT_EQ(c->iso, "USD");
  EXPECT_EQ(c->symb, "$");
  EXPECT_EQ(c->dchar, ",");
  EXPECT_EQ(c->gchar, NBSP);
  EXPECT_EQ(c->syprf, 1);
  EXPECT_EQ(c->frac, 2);
  EXPECT_STREQ(c->format, "%.2f");
  // The %s stands for the number already written with format; the symbol goes before it because
  // syprf is 1.
  EXPECT_STREQ(c->monfmt, "$ %s");
}

// Each value differs from the SEK row, which has "kr" after the number, a comma, a dot for
// grouping and 2 digits. A field taken from the row instead of the locale would show.
TEST(CurrencyLocale, LocaleCurrencyIsWrittenTheLocaleWay) {
  LocaleCurrency lc;
  lc.int_symbol = "SEK";
  lc.symbol = "Skr";
  lc.dchar = ".";
  lc.gchar = " ";
  lc.frac = 3;
  lc.prefix = 1;
  LocaleWallet w(lc);
  EXPECT_EQ(PREFS->IntCurrSymbol, "SEK");
  ASSERT_EQ(currency_count(), 1u);
  Currency *c = currency_get(1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->name, "Swedish Krona");
  EXPECT_EQ(c->iso, "SEK");
  EXPECT_EQ(c->symb, "Skr");
  EXPECT_EQ(c->dchar, ".");
  EXPECT_EQ(c->gchar, " ");
  EXPECT_EQ(c->frac, 3);
  EXPECT_EQ(c->syprf, 1);
  EXPECT_STREQ(c->format, "%.3f");
  EXPECT_STREQ(c->monfmt, "Skr %s");

  // another currency of the table keeps the row's format
  Currency *eur = currency_add_from_iso(currency_iso_row_get("EUR"));
  ASSERT_NE(eur, nullptr);
  EXPECT_EQ(eur->key, 2u);
  EXPECT_EQ(eur->symb, "€");
  EXPECT_EQ(eur->dchar, ",");
  EXPECT_EQ(eur->frac, 2);
}

TEST(CurrencyLocale, EuroLocaleWithPartialValuesKeepsTheRowForTheRest) {
  LocaleCurrency lc;
  lc.int_symbol = "EUR";
  lc.symbol = "EUR";
  // 0 is a given value here, not a missing one: it overrides the euro row's prefix of 1, whereas
  // the fields left out come from the row.
  lc.prefix = 0;  // digits and separators not given
  LocaleWallet w(lc);
  Currency *c = currency_get(1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->name, "Euro");
  EXPECT_EQ(c->symb, "EUR");
  EXPECT_EQ(c->syprf, 0);
  EXPECT_EQ(c->frac, 2);
  EXPECT_EQ(c->dchar, ",");
  EXPECT_EQ(c->gchar, NBSP);
  EXPECT_STREQ(c->monfmt, "%s EUR");
}

// When the code is not in the table, the other locale values are dropped with it. Neither the
// symbol "q" nor the 5 digits end up in the USD currency.
TEST(CurrencyLocale, UnknownLocaleCodeGivesUsd) {
  LocaleCurrency lc;
  lc.int_symbol = "QQQ";
  lc.symbol = "q";
  lc.frac = 5;
  LocaleWallet w(lc);
  Currency *c = currency_get(1);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->iso, "USD");
  EXPECT_EQ(c->symb, "$");
  EXPECT_EQ(c->frac, 2);
}

TEST_F(CurrencyTest, AddFromIsoWithExistingNameReturnsTheStoredOne) {
  Currency *usd = currency_get(1);
  Currency *again = currency_add_from_iso(currency_iso_row_get("USD"));
  EXPECT_EQ(again, usd);
  EXPECT_EQ(again->key, 1u);
  EXPECT_EQ(currency_count(), 1u);

  // A null row adds a currency named "unknown" with the code XXX. The name check applies to it
  // too, so a second null call returns the same object.
  Currency *unknown = currency_add_from_iso(nullptr);
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->key, 2u);
  EXPECT_EQ(unknown->name, "unknown");
  EXPECT_EQ(unknown->iso, "XXX");
  EXPECT_EQ(unknown->symb, "XXX");
  EXPECT_EQ(unknown->dchar, ".");
  EXPECT_EQ(unknown->gchar, "");
  EXPECT_EQ(unknown->frac, 2);
  EXPECT_EQ(unknown->syprf, 0);
  EXPECT_EQ(currency_add_from_iso(nullptr), unknown);
  EXPECT_EQ(currency_get(unknown->key), unknown);
}

TEST_F(CurrencyTest, AppendRefusesAnExistingNameIgnoringCase) {
  auto c = currency_new();
  c->name = "us dollar";
  // The pointer is passed by reference: a refusal leaves it with the caller, a success moves it
  // into the wallet and leaves c null.
  EXPECT_EQ(currency_append(c), nullptr);
  ASSERT_NE(c, nullptr);  // still the caller's
  c->name = "Custom";
  c->frac = 1;
  Currency *stored = currency_append(c);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(stored->key, 2u);
  EXPECT_STREQ(stored->format, "%.1f");
  EXPECT_EQ(currency_get_by_name("CUSTOM"), stored);
}

TEST_F(CurrencyTest, LookupsAndUse) {
  Currency *eur = currency_add_from_iso(currency_iso_row_get("EUR"));
  EXPECT_EQ(currency_get_by_iso("eur"), eur);
  EXPECT_EQ(currency_get_by_iso("EUR"), eur);
  EXPECT_EQ(currency_get_by_iso("GBP"), nullptr);
  EXPECT_EQ(currency_get_by_iso(nullptr), nullptr);
  EXPECT_EQ(currency_get_by_name(nullptr), nullptr);
  EXPECT_TRUE(currency_is_euro(eur->key));
  EXPECT_FALSE(currency_is_euro(1));
  EXPECT_FALSE(currency_is_euro(99));

  EXPECT_TRUE(currency_is_used(1));  // base
  EXPECT_FALSE(currency_is_used(eur->key));
  // The currency counts as used once an account refers to it; the base currency is used even
  // without any account.
  auto acc = std::make_unique<Account>();
  acc->key = 1;
  acc->curr = eur->key;
  GLOBALS->account_table[1] = std::move(acc);
  EXPECT_TRUE(currency_is_used(eur->key));

  // Removal does not ask whether the currency is in use: account 1 still refers to it here.
  // Testing with currency_is_used first is up to the caller.
  currency_remove(eur->key);
  EXPECT_EQ(currency_get(2), nullptr);
  EXPECT_EQ(currency_count(), 1u);
}

// Insert keeps the key it is given, here 7, where append hands out the next one. Both fill in the
// format strings.
TEST_F(CurrencyTest, InsertKeepsTheKeyAndBuildsFormats) {
  auto c = currency_new();
  c->key = 7;
  c->name = "Seven";
  c->symb = "S";
  c->frac = 0;
  Currency *stored = currency_insert(std::move(c));
  EXPECT_EQ(currency_get(7), stored);
  EXPECT_STREQ(stored->format, "%.0f");
  EXPECT_STREQ(stored->monfmt, "%s S");
}

TEST(CurrencyFormats, MoneyFormatIsASafePrintfFormat) {
  // The symbol becomes part of a printf format, so each '%' in it must be doubled: "a%sb" turns
  // into "a%%sb". The digits are held between 0 and 9, which makes -3 a 0 and 40 a 9.
  struct Case {
    std::string symb;
    int prefix;
    int frac;
    const char *format;
    const char *monfmt;
  } cases[] = {
      {"$", 1, 0, "%.0f", "$ %s"},
      {"kr", 0, 2, "%.2f", "%s kr"},
      {"%", 0, 2, "%.2f", "%s %%"},
      {"a%sb", 1, 2, "%.2f", "a%%sb %s"},
      {"", 1, -3, "%.0f", " %s"},
      {"", 0, 40, "%.9f", "%s "},
  };
  for (const Case &c : cases) {
    Currency cur;
    cur.symb = c.symb;
    cur.syprf = c.prefix;
    cur.frac = static_cast<int16_t>(c.frac);
    currency_formats_update(&cur);
    EXPECT_STREQ(cur.format, c.format) << c.symb;
    EXPECT_STREQ(cur.monfmt, c.monfmt) << c.symb;
  }
  // an overlong symbol is cut at a character boundary and stays valid UTF-8
  Currency cur;
  // The euro sign takes three bytes in UTF-8, so a cut at any byte could split one. The symbol
  // gives way, not the " %s", without which the amount would be lost.
  cur.symb = "€€€€€€€€€€€€€€€€€€€€";
  cur.syprf = 1;
  currency_formats_update(&cur);
  EXPECT_LT(strlen(cur.monfmt), sizeof cur.monfmt);
  EXPECT_TRUE(g_utf8_validate(cur.monfmt, -1, nullptr));
  EXPECT_TRUE(g_str_has_suffix(cur.monfmt, " %s"));
  Currency pct;
  pct.symb = "%%%%%%%%%%%%%%%%%%%%%%%%%%";
  currency_formats_update(&pct);
  // every '%' of the symbol is doubled, none left half-escaped
  std::string f = pct.monfmt;
  ASSERT_TRUE(g_str_has_prefix(f.c_str(), "%s "));
  // Behind "%s " only the doubled symbol is left. An even length shows that the cut did not fall
  // inside a "%%" pair, which would leave a lone '%' at the end of the format.
  std::string tail = f.substr(3);
  EXPECT_EQ(tail.size() % 2, 0u);
}
