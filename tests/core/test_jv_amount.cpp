// Amount rounding, conversion and display texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/jv-utils.h"
#include "core/records.h"
#include "core/fixture.h"

namespace {

class AmountTest : public WalletTest {
 protected:
  // These refer to the environment's own objects, so a change made here is what the amount
  // functions see. They are bound during construction, so the base class must have set env_ by
  // then.
  AppGlobals &globals = env_->globals;
  Preferences &prefs = env_->prefs;

  void SetUp() override {
    // Key 1 becomes the base currency; the rates of all others are units per one unit of it.
    globals.curr = 1;
    add_currency(1, "USD", 2, "$", true, ".", ",", 1.0);
  }

  // The table owns the currency, and the returned pointer is valid only while its entry stays.
  // Adding a key again destroys the former currency.
  Currency *add_currency(uint32_t key, const char *iso, int frac, const char *symb, bool prefix, const char *dchar,
                         const char *gchar, double rate) {
    auto cur = std::make_unique<Currency>();
    cur->key = key;
    cur->iso = iso;
    cur->frac = static_cast<int16_t>(frac);
    cur->symb = symb;
    cur->syprf = prefix ? 1 : 0;
    cur->dchar = dchar;
    cur->gchar = gchar;
    cur->rate = rate;
    // The doubled percent sign leaves one for the later formatting: frac 2 gives "%.2f". It has to
    // agree with `frac`.
    g_snprintf(cur->format, sizeof cur->format, "%%.%df", frac);
    Currency *raw = cur.get();
    globals.currency_table[key] = std::move(cur);
    return raw;
  }

  std::string format(double amount, uint32_t kcur, bool euro = false) {
    char buf[JV_AMOUNT_BUFSIZE];
    jv_amount_format(buf, sizeof buf, amount, kcur, euro);
    return buf;
  }
};

TEST_F(AmountTest, RoundHalfAwayFromZeroInExtendedPrecision) {
  // Values such as 0.125 and 2.5 are exact in binary and so are true halves, which move away from
  // zero on either side.
  struct Case {
    double amount;
    unsigned digits;
    double expected;
  } cases[] = {
      {0.125, 2, 0.13},
      {-0.125, 2, -0.13},
      {2.5, 0, 3},
      {-2.5, 0, -3},
      {1.234, 2, 1.23},
      {-1.236, 2, -1.24},
      // The binary value lies just below the half: a double product would
      // round the scaled value up to x.5 and give the wrong neighbour.
      {0.015, 2, 0.01},
      {0.045, 2, 0.04},
      {-0.015, 2, -0.01},
      {0.49999999999999994, 0, 0},
      {-0.49999999999999994, 0, 0},
      {1.123456789123, 12, 1.12345679},  // digits above 8 count as 8
      {1.123456789123, 8, 1.12345679},
      {123456789.125, 2, 123456789.13},
      {0, 2, 0},
  };
  for (const auto &c : cases)
    EXPECT_DOUBLE_EQ(jv_amount_round(c.amount, c.digits), c.expected) << c.amount << " digits " << c.digits;
  // No negative zero from a small negative amount.
  EXPECT_FALSE(std::signbit(jv_amount_round(-0.001, 2)));
  // Values beyond 64-bit integers come back unchanged instead of overflowing.
  EXPECT_DOUBLE_EQ(jv_amount_round(1e300, 2), 1e300);
  // NaN equals nothing, itself included, so it cannot go in the table above.
  EXPECT_TRUE(std::isnan(jv_amount_round(NAN, 2)));
}

TEST_F(AmountTest, CompareAtCentLevel) {
  // Each side is rounded to cents before the comparison: 0.125 becomes 0.13 and equals 0.13.
  // Rounding the difference of -0.005 instead would give -0.01 and call them unequal.
  struct Case {
    double a, b;
    int expected;
  } cases[] = {
      {1.004, 1.0, 0}, {1.006, 1.0, 1}, {1.0, 1.006, -1}, {-1.0, 1.0, -1}, {0.125, 0.13, 0}, {-0.005, 0, -1},
  };
  for (const auto &c : cases) EXPECT_EQ(jv_amount_compare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST_F(AmountTest, ConversionsBetweenCurrencies) {
  add_currency(2, "EUR", 2, "E", false, ",", ".", 0.5);  // 0.5 EUR per base unit
  add_currency(3, "JPY", 0, "Y", false, ".", "", 0);     // no rate

  EXPECT_DOUBLE_EQ(jv_amount_to_base(10.0, 1), 10.0);
  // Converting to the base divides by the rate: 10 / 0.5 = 20. Going the other way multiplies, so
  // 10 base units give 5.
  EXPECT_DOUBLE_EQ(jv_amount_to_base(10.0, 2), 20.0);
  // A rate of 0 means no conversion is possible, and the result is 0 instead of a division by
  // zero.
  EXPECT_DOUBLE_EQ(jv_amount_to_base(1.0, 3), 0);   // rate 0
  EXPECT_DOUBLE_EQ(jv_amount_to_base(1.0, 99), 0);  // missing currency

  EXPECT_DOUBLE_EQ(jv_amount_convert(7.0, 2, 2), 7.0);
  EXPECT_DOUBLE_EQ(jv_amount_convert(10.0, 2, 1), 20.0);
  EXPECT_DOUBLE_EQ(jv_amount_convert(10.0, 1, 2), 5.0);
  // Two foreign currencies are not converted by way of the base, even when both are in the table.
  EXPECT_DOUBLE_EQ(jv_amount_convert(10.0, 2, 3), 0);  // neither is the base
  EXPECT_DOUBLE_EQ(jv_amount_convert(10.0, 1, 3), 0);  // rate 0
  EXPECT_DOUBLE_EQ(jv_amount_convert(10.0, 99, 1), 0);

  prefs.EuroValue = 2.0;
  prefs.EuroFormat.frac = 2;
  // The amount is not cut to cents before it is multiplied: 1.005 would round to 1.00 and give
  // 2.00.
  EXPECT_DOUBLE_EQ(jv_amount_to_euro(1.005), 2.01);
  // A member country converts every amount; otherwise EUR amounts stay.
  prefs.euro_member = 0;
  EXPECT_DOUBLE_EQ(jv_amount_euro_display_get(10.0, 2), 10.0);
  EXPECT_DOUBLE_EQ(jv_amount_euro_display_get(10.0, 1), 20.0);
  prefs.euro_member = 1;
  // Goes through the base currency: 10 / 0.5 = 20, then times the EuroValue of 2 is 40.
  EXPECT_DOUBLE_EQ(jv_amount_euro_display_get(10.0, 2), 40.0);
}

TEST_F(AmountTest, PredicatesAndSmallHelpers) {
  // Type 0 accepts amounts up to zero and type 1 accepts amounts from zero up, so zero fits both.
  // The unknown type 7 does not reject the amount.
  EXPECT_TRUE(jv_amount_type_match(-1, 0));
  EXPECT_TRUE(jv_amount_type_match(0, 0));
  EXPECT_FALSE(jv_amount_type_match(1, 0));
  EXPECT_TRUE(jv_amount_type_match(0, 1));
  EXPECT_FALSE(jv_amount_type_match(-1, 1));
  EXPECT_TRUE(jv_amount_type_match(-1, 7));

  EXPECT_TRUE(jv_amount_in_range(5, 1, 10));
  EXPECT_FALSE(jv_amount_in_range(11, 1, 10));
  // A negative range is given by size, with the bound nearer to zero first. Under that order a
  // range from -1 to 10 does not even contain 0.
  EXPECT_TRUE(jv_amount_in_range(-5, -1, -10));
  EXPECT_FALSE(jv_amount_in_range(-0.5, -1, -10));
  EXPECT_FALSE(jv_amount_in_range(0, -1, 10));

  // The sign is dropped, and a total of 0 gives 0 instead of a division by zero.
  EXPECT_DOUBLE_EQ(jv_amount_percent(-25, 200), 12.5);
  EXPECT_DOUBLE_EQ(jv_amount_percent(25, 0), 0);

  EXPECT_EQ(jv_string_sign_get("+3"), 2);
  EXPECT_EQ(jv_string_sign_get("-3"), 1);
  EXPECT_EQ(jv_string_sign_get("3"), 0);
  EXPECT_EQ(jv_string_sign_get(nullptr), 0);

  char buf[32];
  // Trailing zeros go, together with a point left bare, but the zeros of a whole number such as
  // 100 stay.
  struct {
    double rate;
    const char *text;
  } rates[] = {{1.5, "1.5"}, {2.0, "2"}, {0.123456789, "0.123457"}, {100, "100"}, {0, "0"}};
  for (const auto &r : rates) {
    jv_rate_format(buf, sizeof buf, r.rate);
    EXPECT_STREQ(buf, r.text);
  }
}

TEST_F(AmountTest, DisplayTextsWithGroupingAndSymbols) {
  // The three currencies cover a symbol behind the amount, one in front without decimals, and none
  // at all.
  add_currency(2, "EUR", 2, "S", false, ",", ".", 1);
  add_currency(3, "JPY", 0, "Y", true, ".", " ", 1);
  add_currency(4, "XXX", 3, "", false, ".", "", 1);
  struct Case {
    double amount;
    uint32_t kcur;
    const char *text;
  } cases[] = {
      {1234.5, 2, "1.234,50 S"},
      {-999.99, 2, "-999,99 S"},
      {-1234567.891, 2, "-1.234.567,89 S"},
      {1234.5, 1, "$ 1,234.50"},
      {-0.001, 1, "$ 0.00"},
      {1234567, 3, "Y 1 234 567"},
      {123456, 3, "Y 123 456"},
      {1.2346, 4, "1.235"},  // no symbol, no blank
      {1, 99, "nan"},
  };
  // Rounding comes before the sign is written, so -0.001 shows as "$ 0.00" without a minus. An
  // unknown currency gives "nan".
  for (const auto &c : cases) EXPECT_EQ(format(c.amount, c.kcur), c.text) << c.amount;

  char buf[JV_AMOUNT_BUFSIZE];
  // The raw form rounds to the currency's decimals but uses a plain point, with no grouping and no
  // symbol.
  jv_amount_format_raw(buf, sizeof buf, 1234.567, 2, false);
  EXPECT_STREQ(buf, "1234.57");
  jv_amount_format_raw(buf, sizeof buf, 1, 99, false);
  EXPECT_STREQ(buf, "nan");
  jv_amount_format_nodecimal(buf, sizeof buf, 1234.4, 2, false);
  EXPECT_STREQ(buf, "1.234 S");
  jv_amount_format_base(buf, sizeof buf, -9876.5);
  EXPECT_STREQ(buf, "-9,876.50");
  // A base currency that is not in the table also gives "nan". The key must be set back, as the
  // appended texts below use the base format.
  globals.curr = 42;
  jv_amount_format_base(buf, sizeof buf, 1);
  EXPECT_STREQ(buf, "nan");
  globals.curr = 1;

  // A small buffer is cut, never overrun.
  char small[6];
  // Of "1.234,50 S" five characters fit, plus the terminating NUL.
  jv_amount_format(small, sizeof small, 1234.5, 2, false);
  EXPECT_STREQ(small, "1.234");

  GString *str = g_string_new("x");
  jv_amount_gstring_append(str, 2, 1234.5);
  jv_amount_gstring_append(str, 0, 0.125);
  EXPECT_STREQ(str->str, "x1,234.500.13");
  g_string_free(str, TRUE);
}

TEST_F(AmountTest, EuroDisplayUsesItsOwnFormat) {
  add_currency(2, "FRF", 2, "F", false, ",", " ", 6.55957);
  prefs.EuroValue = 1.0;
  prefs.euro_member = 1;
  // A reference into the preferences, filled by hand because this format is not in the currency
  // table and add_currency() does not set it up.
  Currency &e = prefs.EuroFormat;
  e.frac = 2;
  e.symb = "€";
  e.syprf = 0;
  e.dchar = ",";
  e.gchar = ".";
  g_strlcpy(e.format, "%.2f", sizeof e.format);
  // 6559.57 FRF is 1000 in the base currency.
  EXPECT_EQ(format(6559.57, 2, true), "1.000,00 €");
  // Without the euro flag the same amount keeps its own currency, with blanks for grouping.
  EXPECT_EQ(format(6559.57, 2, false), "6 559,57 F");
}

TEST_F(AmountTest, LifeEnergyAddsHoursOfWork) {
  globals.earnbyh = 20;
  char buf[JV_AMOUNT_BUFSIZE];
  // Only an expense gets the addition: 50 / 20 = 2.5 hours, shown as 2h30m.
  jv_amount_format_lifeenergy(buf, sizeof buf, -50, 1, false);
  EXPECT_STREQ(buf, "$ -50.00 (2h30m)");
  jv_amount_format_lifeenergy(buf, sizeof buf, 50, 1, false);
  EXPECT_STREQ(buf, "$ 50.00");
  // A short buffer gets the amount alone instead of a cut-off hour part. The full text would take
  // 17 bytes, so the function asks for more room than this text fills.
  char small[20];
  jv_amount_format_lifeenergy(small, sizeof small, -50, 1, false);
  EXPECT_STREQ(small, "$ -50.00");
  globals.earnbyh = 0.001;  // 0 at cent level
  jv_amount_format_lifeenergy(buf, sizeof buf, -50, 1, false);
  EXPECT_STREQ(buf, "$ -50.00");
}

TEST_F(AmountTest, Colours) {
  prefs.CustomColors = true;
  prefs.ColorExp = "#ff0000";
  prefs.ColorInc = "#00ff00";
  prefs.ColorWarn = "#ffaa00";
  EXPECT_STREQ(jv_amount_color_get(-1), "#ff0000");
  EXPECT_STREQ(jv_amount_color_get(1), "#00ff00");
  // 0.004 is zero at cent level and so has no colour.
  EXPECT_EQ(jv_amount_color_get(0.004), nullptr);
  // The second argument is a minimum: 5 is below 10 and gets the warning colour, 15 is above it
  // and gets the income colour.
  EXPECT_STREQ(jv_amount_color_warn_get(5, 10), "#ffaa00");
  EXPECT_STREQ(jv_amount_color_warn_get(15, 10), "#00ff00");
  EXPECT_EQ(jv_amount_color_warn_get(0, 10), nullptr);
  // The switch overrides the colours, which are still set at this point.
  prefs.CustomColors = false;
  EXPECT_EQ(jv_amount_color_get(-1), nullptr);
  EXPECT_EQ(jv_amount_color_warn_get(5, 10), nullptr);
}

}  // namespace
