// Constant tables the preferences dialog shows (euro countries, language
// names) and the unit texts of the vehicle report.
#pragma once

#include <cstddef>
#include <cstdint>

struct EuroCountry {
  uint16_t id;
  bool mceii;          // the country uses the euro
  const char *iso;     // national currency code, "" for none
  const char *name;    // a trailing '*' marks a country outside the euro
  double rate;         // units of the national currency per euro, 0 none
  const char *symbol;
  bool prefix;
  const char *dchar;
  const char *gchar;
  uint16_t frac;
};

struct LanguageName {
  const char *locale;
  const char *name;
};

extern const EuroCountry euro_country_table[];
extern const size_t euro_country_count;
extern const LanguageName language_name_table[];
extern const size_t language_name_count;

// Rebuilds the five unit texts of PREFS from UnitIsMile and UnitIsGal.
void prefs_units_update();

const EuroCountry *prefs_euro_country_get(uint32_t id);
bool prefs_euro_country_is_member(uint32_t id);
// True when the euro ChangeRate was updated from the wallet's EUR rate.
bool prefs_euro_rate_sync(uint32_t id);

// English name of a language code (ASCII case-insensitive), or nullptr.
const char *prefs_language_name_get(const char *code);
