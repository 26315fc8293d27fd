// The currency of the user's locale (LC_MONETARY), as UTF-8 texts.
#pragma once

#include <optional>
#include <string>

struct LocaleCurrency {
  std::string int_symbol;  // international code, trimmed ("EUR"); empty when none
  std::string symbol;      // local symbol; empty when none
  std::string dchar;       // monetary decimal separator; empty when none
  std::string gchar;       // monetary grouping separator; empty when none
  int frac = -1;           // fraction digits; -1 when the locale gives none
  int prefix = -1;         // 1 symbol first, 0 after, -1 unknown
};

// The locale's currency values (the override when one is set).
LocaleCurrency locale_currency_get();

// Test seam: answer with the given values instead of the process locale;
// std::nullopt returns to the real locale.
void locale_currency_override_set(std::optional<LocaleCurrency> values);
