/*
 * Checks that currency details come from the override while one is set, and otherwise from the
 * locale.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include <glib.h>

#include "platform/locale-currency.h"

TEST(LocaleCurrency, CLocaleGivesNothing) {
  locale_currency_override_set(std::nullopt);
  // LC_ALL outranks LANG and the other LC_ variables, so the result does not depend on the
  // machine's settings.
  g_setenv("LC_ALL", "C", TRUE);
  LocaleCurrency lc = locale_currency_get();
  EXPECT_EQ(lc.int_symbol, "");
  EXPECT_EQ(lc.symbol, "");
  // Here -1 means unknown, since 0 is a real value.
  EXPECT_EQ(lc.frac, -1);
  EXPECT_EQ(lc.prefix, -1);
  g_unsetenv("LC_ALL");
}

TEST(LocaleCurrency, OverrideAnswersUntilCleared) {
  LocaleCurrency eur;
  eur.int_symbol = "EUR";
  eur.symbol = "€";
  eur.dchar = ",";
  eur.gchar = ".";
  eur.frac = 2;
  eur.prefix = 0;
  locale_currency_override_set(eur);
  LocaleCurrency got = locale_currency_get();
  EXPECT_EQ(got.int_symbol, "EUR");
  EXPECT_EQ(got.symbol, "€");
  EXPECT_EQ(got.frac, 2);
  EXPECT_EQ(got.prefix, 0);

  locale_currency_override_set(std::nullopt);
  g_setenv("LC_ALL", "C", TRUE);
  EXPECT_EQ(locale_currency_get().int_symbol, "");
  g_unsetenv("LC_ALL");
}
