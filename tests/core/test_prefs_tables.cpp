/*
 * Checks lookup tables and values derived from preferences. The country and language tests read
 * constant tables and pin their size, their order and what a failed lookup gives. The unit and
 * euro rate tests work through the shared PREFS: they set its input fields, call the update or
 * sync function, then read the result back from PREFS.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "core/currency.h"
#include "core/prefs-tables.h"
#include "core/fixture.h"

TEST(PrefsTables, EuroCountries) {
  EXPECT_EQ(euro_country_count, 28u);
  std::set<int> ids;
  for (size_t i = 0; i < euro_country_count; i++) {
    const EuroCountry &c = euro_country_table[i];
    EXPECT_TRUE(ids.insert(c.id).second) << c.id;
    // A trailing star in the name and a zero mceii have to go together, so changing one without
    // the other fails here.
    bool starred = g_str_has_suffix(c.name, "*");
    EXPECT_EQ(starred, c.mceii == 0) << c.name;
  }
  // Ids run from 0 to 27, so 28 is the first one past the end and gives null.
  EXPECT_EQ(prefs_euro_country_get(28), nullptr);
  const EuroCountry *se = prefs_euro_country_get(27);
  ASSERT_NE(se, nullptr);
  EXPECT_STREQ(se->name, "Sweden*");
  EXPECT_STREQ(se->iso, "SEK");
  const EuroCountry *de = prefs_euro_country_get(5);
  ASSERT_NE(de, nullptr);
  EXPECT_STREQ(de->iso, "DEM");
  EXPECT_DOUBLE_EQ(de->rate, 1.95583);
  EXPECT_EQ(prefs_euro_country_is_member(5), 1);
  EXPECT_EQ(prefs_euro_country_is_member(20), 0);
  EXPECT_EQ(prefs_euro_country_is_member(999), 0);
  EXPECT_EQ(prefs_euro_country_get(0), &euro_country_table[0]);
}

TEST(PrefsTables, LanguageNames) {
  EXPECT_EQ(language_name_count, 188u);
  for (size_t i = 1; i < language_name_count; i++) {
    // Strictly ascending by strcmp, which also rules out a locale listed twice.
    EXPECT_LT(strcmp(language_name_table[i - 1].locale, language_name_table[i].locale), 0)
        << language_name_table[i].locale;
  }
  EXPECT_STREQ(prefs_language_name_get("FR"), "French");
  EXPECT_STREQ(prefs_language_name_get("fr"), "French");
  EXPECT_STREQ(prefs_language_name_get("nds"), "Low German");
  EXPECT_STREQ(prefs_language_name_get("zu"), "Zulu");
  // The whole code has to match: neither the longer "fra" nor the shorter "f" finds "fr", though
  // case is ignored.
  EXPECT_EQ(prefs_language_name_get("fra"), nullptr);
  EXPECT_EQ(prefs_language_name_get("f"), nullptr);
  EXPECT_EQ(prefs_language_name_get(nullptr), nullptr);
}

class PrefsUnitsTest : public WalletTest {};

TEST_F(PrefsUnitsTest, UnitTexts) {
  struct Case {
    bool mile, gal;
    const char *dint, *ddec, *base, *vol, *cons;
  } cases[] = {
      {false, false, "%d km", "%.1f km", "100 km", "%.2f l", "km/l"},
      {true, false, "%d mi.", "%.1f mi.", "100 mi.", "%.2f l", "mi./l"},
      {false, true, "%d km", "%.1f km", "100 km", "%.2f gal.", "km/gal."},
      {true, true, "%d mi.", "%.1f mi.", "100 mi.", "%.2f gal.", "mi./gal."},
  };
  for (const Case &c : cases) {
    PREFS->UnitIsMile = c.mile;
    PREFS->UnitIsGal = c.gal;
    // The texts are stored in PREFS, so they follow the two flags after this call. Distances
    // depend on the mile flag, volume on the gallon flag, and consumption on both.
    prefs_units_update();
    EXPECT_EQ(PREFS->distance_fmt_int, c.dint);
    EXPECT_EQ(PREFS->distance_fmt_dec, c.ddec);
    EXPECT_EQ(PREFS->distance_base, c.base);
    EXPECT_EQ(PREFS->volume_fmt, c.vol);
    EXPECT_EQ(PREFS->consumption_unit, c.cons);
  }
}

class EuroRateSyncTest : public WalletTest {
 protected:
  void SetUp() override {
    // base BGN, plus a EUR currency with a rate
    wallet_base_currency_replace(currency_iso_row_get("BGN"));
    Currency *eur = currency_add_from_iso(currency_iso_row_get("EUR"));
    eur->rate = 0.511;
  }
};

TEST_F(EuroRateSyncTest, NonMemberCountryTakesTheWalletRate) {
  PREFS->EuroCountry = 20;
  PREFS->euro_member = prefs_euro_country_is_member(20);
  // A return of 1 means EuroValue was taken from the wallet's EUR currency, here 0.511.
  EXPECT_EQ(prefs_euro_rate_sync(20), 1);
  EXPECT_DOUBLE_EQ(PREFS->EuroValue, 0.511);
}

TEST_F(EuroRateSyncTest, NothingChangesOtherwise) {
  // a member country
  PREFS->EuroValue = 1.0;
  PREFS->euro_member = prefs_euro_country_is_member(5);
  EXPECT_EQ(prefs_euro_rate_sync(5), 0);
  // a non-member country whose currency is not the base
  PREFS->euro_member = 0;
  EXPECT_EQ(prefs_euro_rate_sync(27), 0);
  EXPECT_EQ(prefs_euro_rate_sync(999), 0);
  EXPECT_EQ(prefs_euro_rate_sync(0), 0);
  // no EUR currency
  currency_remove(currency_get_by_iso("EUR")->key);
  // Country 20 took the rate in the test above; without a EUR currency it gives 0. The 1.0 set at
  // the start must have survived all the calls.
  EXPECT_EQ(prefs_euro_rate_sync(20), 0);
  EXPECT_DOUBLE_EQ(PREFS->EuroValue, 1.0);
}
