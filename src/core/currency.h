// Currencies of the wallet: the currency table, the built-in ISO 4217 table
// and the currency of the user's locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/records.h"

// One row of the built-in ISO 4217 table.
struct IsoCurrency {
  const char *iso;
  int frac;
  const char *dchar;
  const char *gchar;
  int prefix;  // 1: the symbol stands before the number
  const char *symbol;
  const char *name;
};

// The ISO table in code order and its number of rows.
extern const IsoCurrency iso4217_table[];
extern const size_t iso4217_count;

std::unique_ptr<Currency> currency_new();
// Releases a currency (the table does so itself); NULL-safe.
void currency_free(std::unique_ptr<Currency> cur);

// Empties the table and adds the locale's currency (or USD) as key 1.
void currency_table_new();
void currency_table_destroy();

uint32_t currency_count();
// currency_get (key) is inline in core/records.h.
Currency *currency_get_by_iso(const char *iso);   // ASCII case-insensitive
Currency *currency_get_by_name(const char *name); // case-insensitive
void currency_remove(uint32_t key);

// Stores the currency under its own key (replacing any holder of the key)
// and rebuilds its formats; returns the stored record.
Currency *currency_insert(std::unique_ptr<Currency> cur);
// Refused (nullptr, cur left with the caller) when a currency of that name
// exists; otherwise the currency takes the largest key + 1, cur is moved into
// the table and the stored record is returned.
Currency *currency_append(std::unique_ptr<Currency> &cur);

bool currency_is_euro(uint32_t key);
bool currency_is_used(uint32_t key);

// The ISO row whose code equals the text exactly, or nullptr.
const IsoCurrency *currency_iso_row_get(const char *iso);
// A currency made from an ISO row (nullptr: "unknown", "XXX") and appended;
// when a currency of that name exists already, that one is returned.
Currency *currency_add_from_iso(const IsoCurrency *row);

// Rebuilds `format` and `monfmt` from the digits and the symbol.
void currency_formats_update(Currency *cur);

// Reads the locale's international currency code into PREFS->IntCurrSymbol.
void currency_locale_iso_init();
