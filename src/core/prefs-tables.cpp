/*
 * Holds two constant tables, euro countries and language names, with lookups that walk them from
 * the top and return pointers into static data or nullptr. It also derives display texts and the
 * euro rate in PREFS from other settings. The country id ties the parts together: the preferences
 * file stores it, the lookup turns it into a row, and the membership test and the rate update work
 * from that row. The unit texts are derived copies, so they have to be rebuilt after either unit
 * flag changes.
 */
#include "core/prefs-tables.h"

#include <glib.h>
#include <glib/gi18n.h>

#include "core/currency.h"
#include "core/prefs.h"

// Rows are sorted by country name, not by id: the fourth row, Bulgaria, has id 20. An id is
// therefore never an index into the table and has to go through prefs_euro_country_get. The
// preferences file stores the id as the euro group's "Country", so renumbering a row would make
// existing files point at another country. A new row needs an unused id; 0 to 27 are taken, each
// once.
const EuroCountry euro_country_table[] = {
    {0, true, "", "--------", 0, "", false, ",", ".", 2},
    {1, true, "ATS", "Austria", 13.7603, "S", true, ",", ".", 2},
    {2, true, "BEF", "Belgium", 40.3399, "BF", true, ",", ".", 2},
    {20, false, "BGN", "Bulgaria*", 1.95583, "лв.", true, ",", " ", 2},
    {24, true, "HRK", "Croatia", 7.5345, "kn", false, "", ".", 0},
    {14, true, "CYP", "Cyprus", 0.585274, "£", true, ",", "", 2},
    {23, false, "CZK", "Czech Republic*", 0, "Kč", false, ",", " ", 2},
    {26, false, "DKK", "Denmark*", 7.4603, "kr.", true, ".", ",", 2},
    {17, true, "EEK", "Estonia", 15.6466, "kr", false, ",", " ", 2},
    {3, true, "FIM", "Finland", 5.94573, "mk", false, ",", " ", 2},
    {4, true, "FRF", "France", 6.55957, "F", false, ",", " ", 2},
    {5, true, "DEM", "Germany", 1.95583, "DM", false, ",", ".", 2},
    {6, true, "GRD", "Greece", 340.75, "d", true, ".", ",", 2},
    {21, false, "HUF", "Hungary*", 0, "Ft", true, ",", " ", 2},
    {7, true, "IEP", "Ireland", 0.787564, "£", true, ".", ",", 2},
    {8, true, "ITL", "Italy", 1936.27, "L", true, "", ".", 0},
    {18, true, "LVL", "Latvia", 0.702804, "lat.", false, ",", "", 2},
    {19, true, "LTL", "Lithuania", 3.4528, "Lt", false, ",", "", 2},
    {9, true, "LUF", "Luxembourg", 40.3399, "LU", true, ",", ".", 2},
    {15, true, "MTL", "Malta", 0.4293, "Lm", true, ",", "", 2},
    {10, true, "NLG", "Netherlands", 2.20371, "F", true, ",", ".", 2},
    {25, false, "PLN", "Poland*", 0, "zł", false, ",", "", 2},
    {11, true, "PTE", "Portugal", 200.482, "Esc.", false, "$", ".", 2},
    {22, false, "RON", "Romania*", 0, "Leu", false, ",", ".", 2},
    {16, true, "SKK", "Slovak Republic", 30.126, "Sk", false, ",", " ", 2},
    {13, true, "SIT", "Slovenia", 239.64, "tol", true, ",", ".", 2},
    {12, true, "ESP", "Spain", 166.386, "Pts", true, "", ".", 0},
    {27, false, "SEK", "Sweden*", 0, "kr", false, ",", " ", 2},
};
// Counted here because the header declares the array without a size, so sizeof cannot work for
// other sources. The header's extern declarations also give these const objects external linkage;
// without them they would be local to this source.
const size_t euro_country_count = sizeof euro_country_table / sizeof euro_country_table[0];

// Codes have two letters, or three as in "ast", "ckb" and "nds". The names are plain English and
// do not pass through gettext. The lookup scans from the top, so the sorting by code only helps
// the reader, but a code entered twice would hide its second row.
const LanguageName language_name_table[] = {
    {"aa", "Afar"}, {"ab", "Abkhazian"}, {"ae", "Avestan"}, {"af", "Afrikaans"}, {"ak", "Akan"},
    {"am", "Amharic"}, {"an", "Aragonese"}, {"ar", "Arabic"}, {"as", "Assamese"}, {"ast", "Asturian"},
    {"av", "Avaric"}, {"ay", "Aymara"}, {"az", "Azerbaijani"}, {"ba", "Bashkir"}, {"be", "Belarusian"},
    {"bg", "Bulgarian"}, {"bh", "Bihari"}, {"bi", "Bislama"}, {"bm", "Bambara"}, {"bn", "Bengali"},
    {"bo", "Tibetan"}, {"br", "Breton"}, {"bs", "Bosnian"}, {"ca", "Catalan"}, {"ce", "Chechen"},
    {"ch", "Chamorro"}, {"ckb", "Central Kurdish"}, {"co", "Corsican"}, {"cr", "Cree"}, {"cs", "Czech"},
    {"cu", "Church Slavic"}, {"cv", "Chuvash"}, {"cy", "Welsh"}, {"da", "Danish"}, {"de", "German"},
    {"dv", "Divehi"}, {"dz", "Dzongkha"}, {"ee", "Ewe"}, {"el", "Greek"}, {"en", "English"},
    {"eo", "Esperanto"}, {"es", "Spanish"}, {"et", "Estonian"}, {"eu", "Basque"}, {"fa", "Persian"},
    {"ff", "Fulah"}, {"fi", "Finnish"}, {"fj", "Fijian"}, {"fo", "Faroese"}, {"fr", "French"},
    {"fy", "Western Frisian"}, {"ga", "Irish"}, {"gd", "Scottish Gaelic"}, {"gl", "Galician"}, {"gn", "Guarani"},
    {"gu", "Gujarati"}, {"gv", "Manx"}, {"ha", "Hausa"}, {"he", "Hebrew"}, {"hi", "Hindi"},
    {"ho", "Hiri Motu"}, {"hr", "Croatian"}, {"ht", "Haitian"}, {"hu", "Hungarian"}, {"hy", "Armenian"},
    {"hz", "Herero"}, {"ia", "Interlingua"}, {"id", "Indonesian"}, {"ie", "Interlingue"}, {"ig", "Igbo"},
    {"ii", "Sichuan Yi"}, {"ik", "Inupiaq"}, {"io", "Ido"}, {"is", "Icelandic"}, {"it", "Italian"},
    {"iu", "Inuktitut"}, {"ja", "Japanese"}, {"jv", "Javanese"}, {"ka", "Georgian"}, {"kg", "Kongo"},
    {"ki", "Kikuyu"}, {"kj", "Kuanyama"}, {"kk", "Kazakh"}, {"kl", "Kalaallisut"}, {"km", "Khmer"},
    {"kn", "Kannada"}, {"ko", "Korean"}, {"kr", "Kanuri"}, {"ks", "Kashmiri"}, {"ku", "Kurdish"},
    {"kv", "Komi"}, {"kw", "Cornish"}, {"ky", "Kirghiz"}, {"la", "Latin"}, {"lb", "Luxembourgish"},
    {"lg", "Ganda"}, {"li", "Limburgish"}, {"ln", "Lingala"}, {"lo", "Lao"}, {"lt", "Lithuanian"},
    {"lu", "Luba-Katanga"}, {"lv", "Latvian"}, {"mg", "Malagasy"}, {"mh", "Marshallese"}, {"mi", "Maori"},
    {"mk", "Macedonian"}, {"ml", "Malayalam"}, {"mn", "Mongolian"}, {"mo", "Moldavian"}, {"mr", "Marathi"},
    {"ms", "Malay"}, {"mt", "Maltese"}, {"my", "Burmese"}, {"na", "Nauru"}, {"nb", "Norwegian Bokmal"},
    {"nd", "North Ndebele"}, {"nds", "Low German"}, {"ne", "Nepali"}, {"ng", "Ndonga"}, {"nl", "Dutch"},
    {"nn", "Norwegian Nynorsk"}, {"no", "Norwegian"}, {"nr", "South Ndebele"}, {"nv", "Navajo"}, {"ny", "Chichewa"},
    {"oc", "Occitan"}, {"oj", "Ojibwa"}, {"om", "Oromo"}, {"or", "Oriya"}, {"os", "Ossetian"},
    {"pa", "Panjabi"}, {"pi", "Pali"}, {"pl", "Polish"}, {"ps", "Pashto"}, {"pt", "Portuguese"},
    {"qu", "Quechua"}, {"rm", "Romansh"}, {"rn", "Rundi"}, {"ro", "Romanian"}, {"ru", "Russian"},
    {"rw", "Kinyarwanda"}, {"sa", "Sanskrit"}, {"sc", "Sardinian"}, {"sd", "Sindhi"}, {"se", "Northern Sami"},
    {"sg", "Sango"}, {"si", "Sinhala"}, {"sk", "Slovak"}, {"sl", "Slovenian"}, {"sm", "Samoan"},
    {"sn", "Shona"}, {"so", "Somali"}, {"sq", "Albanian"}, {"sr", "Serbian"}, {"ss", "Swati"},
    {"st", "Southern Sotho"}, {"su", "Sundanese"}, {"sv", "Swedish"}, {"sw", "Swahili"}, {"ta", "Tamil"},
    {"te", "Telugu"}, {"tg", "Tajik"}, {"th", "Thai"}, {"ti", "Tigrinya"}, {"tk", "Turkmen"},
    {"tl", "Tagalog"}, {"tn", "Tswana"}, {"to", "Tonga"}, {"tr", "Turkish"}, {"ts", "Tsonga"},
    {"tt", "Tatar"}, {"tw", "Twi"}, {"ty", "Tahitian"}, {"ug", "Uighur"}, {"uk", "Ukrainian"},
    {"ur", "Urdu"}, {"uz", "Uzbek"}, {"ve", "Venda"}, {"vi", "Vietnamese"}, {"vo", "Volapuk"},
    {"wa", "Walloon"}, {"wo", "Wolof"}, {"xh", "Xhosa"}, {"yi", "Yiddish"}, {"yo", "Yoruba"},
    {"za", "Zhuang"}, {"zh", "Chinese"}, {"zu", "Zulu"},
};
const size_t language_name_count = sizeof language_name_table / sizeof language_name_table[0];

// Does nothing while PREFS is unset. The two flags are independent, and the consumption text needs
// both, which is why all five texts are rebuilt together.
void prefs_units_update() {
  Preferences *p = PREFS;
  if (!p) return;
  if (p->UnitIsMile) {
    // The texts with a "%" are printf formats: the first takes an int, the second a double with
    // one decimal. A changed text has to keep the same conversion, or callers would pass the wrong
    // argument type.
    p->distance_fmt_int = "%d mi.";
    p->distance_fmt_dec = "%.1f mi.";
    p->distance_base = "100 mi.";
  } else {
    p->distance_fmt_int = "%d km";
    p->distance_fmt_dec = "%.1f km";
    p->distance_base = "100 km";
  }
  // The volume flag picks the branch and the distance flag the first half of the unit: UnitIsGal
  // set and UnitIsMile clear gives "km/gal.". The litre texts go through gettext, so a translation
  // of the volume format must keep its "%.2f".
  if (p->UnitIsGal) {
    p->volume_fmt = "%.2f gal.";
    p->consumption_unit = p->UnitIsMile ? "mi./gal." : "km/gal.";
  } else {
    p->volume_fmt = _("%.2f l");
    p->consumption_unit = p->UnitIsMile ? _("mi./l") : _("km/l");
  }
}

// The result points into the static table, so it stays valid for the whole run and must not be
// freed. An unknown id gives nullptr, which the preferences reader uses to refuse a country
// number.
const EuroCountry *prefs_euro_country_get(uint32_t id) {
  for (size_t i = 0; i < euro_country_count; i++)
    if (euro_country_table[i].id == id) return &euro_country_table[i];
  return nullptr;
}

// An unknown id counts as not a member, the same answer as for a listed country outside the euro.
bool prefs_euro_country_is_member(uint32_t id) {
  const EuroCountry *row = prefs_euro_country_get(id);
  return row && row->mceii;
}

// Changes nothing and returns false unless every condition holds. The member test uses the flag
// kept in PREFS, not the row of id, so that flag must be up to date before the call.
bool prefs_euro_rate_sync(uint32_t id) {
  if (!PREFS || !GLOBALS || PREFS->euro_member) return false;
  Currency *base = currency_get(GLOBALS->curr);
  const EuroCountry *row = prefs_euro_country_get(id);
  // The wallet's base currency has to be the national currency of the chosen country. With Sweden
  // (id 27), for example, the base must be SEK. A row without a currency code is turned away
  // before the comparison.
  if (!base || !row || !*row->iso || base->iso != row->iso) return false;
  Currency *eur = currency_get_by_iso("EUR");
  if (!eur) return false;
  PREFS->EuroValue = eur->rate;
  return true;
}

// The whole code has to match, with no fallback from a regional form: "PT" finds "Portuguese", but
// "pt_BR" finds nothing and gives nullptr, as does a null code.
const char *prefs_language_name_get(const char *code) {
  if (!code) return nullptr;
  for (size_t i = 0; i < language_name_count; i++)
    if (g_ascii_strcasecmp(language_name_table[i].locale, code) == 0) return language_name_table[i].name;
  return nullptr;
}
