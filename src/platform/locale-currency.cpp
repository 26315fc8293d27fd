/*
 * Reads the monetary conventions of the user's locale and returns them as UTF-8. A query opens a
 * separate locale object, converts each text and frees the object, so the locale of the process is
 * not touched. An override, once set, answers in place of the query. Nothing is cached, so each
 * call without an override queries again.
 */
#include "platform/locale-currency.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>

#include <glib.h>

namespace {

std::optional<LocaleCurrency> &override_slot() {
  static std::optional<LocaleCurrency> slot;
  return slot;
}

// Locale texts are in the locale's own character set; the rest of the program
// works in UTF-8. Unconvertible texts count as absent.
std::string to_utf8(const char *text, const char *codeset) {
  if (!text || !*text) return {};
  if (!codeset || !*codeset || g_ascii_strcasecmp(codeset, "UTF-8") == 0 ||
      g_ascii_strcasecmp(codeset, "UTF8") == 0) {
    return g_utf8_validate(text, -1, nullptr) ? std::string(text) : std::string();
  }
  gsize written = 0;
  g_autofree char *out = g_convert(text, -1, "UTF-8", codeset, nullptr, &written, nullptr);
  if (!out) return {};
  return std::string(out, written);
}

LocaleCurrency query_locale() {
  LocaleCurrency lc;
  // The empty name selects the locale from the environment variables. On failure the defaults,
  // which mean "none", are returned.
  locale_t loc = newlocale(LC_MONETARY_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0)) return lc;
#ifdef _NL_MONETARY_CODESET
  const char *codeset = nl_langinfo_l(_NL_MONETARY_CODESET, loc);
#else
  const char *codeset = nl_langinfo_l(CODESET, loc);
#endif
  // The international symbol normally carries a trailing separator: "EUR " becomes "EUR".
  std::string code = to_utf8(nl_langinfo_l(INT_CURR_SYMBOL, loc), codeset);
  g_autofree char *trimmed = g_strstrip(g_strdup(code.c_str()));
  lc.int_symbol = trimmed;
  lc.symbol = to_utf8(nl_langinfo_l(CURRENCY_SYMBOL, loc), codeset);
  lc.dchar = to_utf8(nl_langinfo_l(MON_DECIMAL_POINT, loc), codeset);
  lc.gchar = to_utf8(nl_langinfo_l(MON_THOUSANDS_SEP, loc), codeset);
  const char *frac = nl_langinfo_l(FRAC_DIGITS, loc);
  // The item is a single byte holding a number, not a digit character; CHAR_MAX fails the test and
  // leaves -1.
  if (frac && frac[0] >= 0 && frac[0] <= 9) lc.frac = frac[0];
  const char *prec = nl_langinfo_l(P_CS_PRECEDES, loc);
  // 0 or 1; anything else (CHAR_MAX, or -1 as the C locale gives) is "not set"
  if (prec && (prec[0] == 0 || prec[0] == 1)) lc.prefix = prec[0];
  // The texts belong to the locale object, so they must be copied before this.
  freelocale(loc);
  return lc;
}

}  // namespace

LocaleCurrency locale_currency_get() {
  if (override_slot()) return *override_slot();
  return query_locale();
}

void locale_currency_override_set(std::optional<LocaleCurrency> values) { override_slot() = std::move(values); }
