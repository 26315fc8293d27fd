/*
 * Seeds the wallet's currency table, looks currencies up and derives their printf formats. An ISO
 * row becomes a currency in currency_add_from_iso, which lays the locale's values over the row and
 * hands the record to currency_append. Appending and inserting both rebuild the formats before
 * storing, so a later change of digits or symbol needs currency_formats_update again. The table is
 * shared through GLOBALS, and PREFS->IntCurrSymbol must be set before the table is seeded to have
 * an effect there.
 */
#include "core/currency.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <glib.h>

#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "platform/locale-currency.h"

std::unique_ptr<Currency> currency_new() { return std::make_unique<Currency>(); }

void currency_free(std::unique_ptr<Currency> cur) { cur.reset(); }

void currency_table_new() {
  GLOBALS->currency_table.clear();
  const IsoCurrency *row = nullptr;
  if (PREFS && !PREFS->IntCurrSymbol.empty()) row = currency_iso_row_get(PREFS->IntCurrSymbol.c_str());
  // Reached without PREFS, with an empty code and with a code that has no ISO row.
  if (!row) row = currency_iso_row_get("USD");
  currency_add_from_iso(row);
}

void currency_table_destroy() { GLOBALS->currency_table.clear(); }

uint32_t currency_count() { return GLOBALS->currency_table.count(); }

Currency *currency_get_by_iso(const char *iso) {
  if (!iso) return nullptr;
  for (auto &[key, cur] : GLOBALS->currency_table)
    if (g_ascii_strcasecmp(cur->iso.c_str(), iso) == 0) return cur.get();
  return nullptr;
}

Currency *currency_get_by_name(const char *name) {
  if (!name) return nullptr;
  for (auto &[key, cur] : GLOBALS->currency_table)
    if (jv_string_casecmp(cur->name.c_str(), name) == 0) return cur.get();
  return nullptr;
}

void currency_remove(uint32_t key) { GLOBALS->currency_table.remove(key); }

Currency *currency_insert(std::unique_ptr<Currency> cur) {
  if (!cur) return nullptr;
  currency_formats_update(cur.get());
  return GLOBALS->currency_table.put(std::move(cur));
}

Currency *currency_append(std::unique_ptr<Currency> &cur) {
  // Names must stay unique regardless of case: "euro" is refused while "Euro" exists.
  if (!cur || currency_get_by_name(cur->name.c_str())) return nullptr;
  currency_formats_update(cur.get());
  return GLOBALS->currency_table.add(cur);
}

bool currency_is_euro(uint32_t key) {
  Currency *cur = currency_get(key);
  return cur && g_ascii_strcasecmp(cur->iso.c_str(), "EUR") == 0;
}

bool currency_is_used(uint32_t key) {
  // The currency in GLOBALS->curr counts as used even when no account has it.
  if (key == GLOBALS->curr) return true;
  for (auto &[k, acc] : GLOBALS->account_table)
    if (acc->curr == key) return true;
  return false;
}

const IsoCurrency *currency_iso_row_get(const char *iso) {
  if (!iso) return nullptr;
  // the table is sorted by code
  const IsoCurrency *end = iso4217_table + iso4217_count;
  // The binary search compares with strcmp, so a row added to the table out of byte order can make
  // codes unfindable.
  const IsoCurrency *it = std::lower_bound(iso4217_table, end, iso, [](const IsoCurrency &row, const char *code) {
    return strcmp(row.iso, code) < 0;
  });
  return (it != end && strcmp(it->iso, iso) == 0) ? it : nullptr;
}

Currency *currency_add_from_iso(const IsoCurrency *row) {
  const char *name = row ? row->name : "unknown";
  // Callers need a currency that is in the table: reuse one of that name.
  if (Currency *existing = currency_get_by_name(name)) return existing;

  auto cur = currency_new();
  cur->name = name;
  if (row) {
    cur->iso = row->iso;
    const char *locale_iso = PREFS ? PREFS->IntCurrSymbol.c_str() : "";
    cur->frac = static_cast<int16_t>(row->frac);
    cur->symb = row->symbol ? row->symbol : "";
    cur->syprf = row->prefix;
    cur->dchar = row->dchar ? row->dchar : "";
    cur->gchar = row->gchar ? row->gchar : "";
    if (strcmp(row->iso, locale_iso) == 0) {
      // the user's own currency is written the way the locale writes it;
      // values the locale does not give keep the row's
      LocaleCurrency lc = locale_currency_get();
      if (lc.frac >= 0) cur->frac = static_cast<int16_t>(lc.frac);
      if (!lc.symbol.empty()) cur->symb = lc.symbol;
      if (lc.prefix >= 0) cur->syprf = lc.prefix;
      if (!lc.dchar.empty()) cur->dchar = lc.dchar;
      // The separators are taken as a pair: a locale with a decimal character but no grouping
      // character clears the row's grouping instead of mixing the two.
      if (!lc.dchar.empty() || !lc.gchar.empty()) cur->gchar = lc.gchar;
    }
  } else {
    cur->iso = "XXX";
    cur->frac = 2;
    cur->syprf = 0;
  }
  if (cur->symb.empty()) cur->symb = std::string("XXX");
  if (cur->dchar.empty()) cur->dchar.push_back('.');
  // The name was found to be free above, so the append is not refused for a duplicate.
  Currency *stored = currency_append(cur);
  return stored;
}

void currency_formats_update(Currency *cur) {
  if (!cur) return;
  // The clamp keeps the format short and valid: 2 digits give "%.2f", -1 gives "%.0f" and 12 gives
  // "%.9f".
  int frac = std::clamp<int>(cur->frac, 0, 9);
  snprintf(cur->format, sizeof cur->format, "%%.%df", frac);

  // The money format is a printf format: a '%' in the symbol is escaped, and
  // a symbol too long for the buffer is cut at a character boundary.
  const size_t room = sizeof cur->monfmt - 1 - 3;  // " %s" or "%s "
  std::string sym;
  const char *p = cur->symb.c_str();
  while (*p) {
    // If the rest of the symbol is not valid UTF-8, it advances a single byte, so broken text
    // cannot carry the pointer past the terminator.
    const char *next = g_utf8_validate(p, -1, nullptr) ? g_utf8_next_char(p) : p + 1;
    std::string piece(p, next);
    if (piece == "%") piece = "%%";
    // The escaped piece is measured whole, so "%%" is never cut in half, which would leave a stray
    // conversion in the format.
    if (sym.size() + piece.size() > room) break;
    sym += piece;
    p = next;
  }
  std::string f = cur->syprf ? sym + " %s" : "%s " + sym;
  snprintf(cur->monfmt, sizeof cur->monfmt, "%s", f.c_str());
}

void currency_locale_iso_init() {
  if (!PREFS) return;
  LocaleCurrency lc = locale_currency_get();
  // Blanks around the code are removed because currency_iso_row_get needs an exact match.
  PREFS->IntCurrSymbol = take_string(g_strstrip(g_strdup(lc.int_symbol.c_str())));
}
