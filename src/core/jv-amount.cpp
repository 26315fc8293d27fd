// Amount arithmetic and amount display texts.
#include <cmath>
#include <cstdint>
#include <cstring>

#include <glib.h>

#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/records.h"

namespace {

// Indexed by a digit count that jv_amount_round caps at 8, the last entry.
constexpr double kPow10[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// A negative count becomes 0, as the bare cast would wrap it to a huge unsigned number.
unsigned frac_digits(int frac) { return frac < 0 ? 0u : static_cast<unsigned>(frac); }

// Bounded writer into a caller's character buffer; always NUL-terminated.
struct BufWriter {
  char *buf;
  size_t size;
  size_t len = 0;
  BufWriter(char *b, size_t s) : buf(b), size(s) {
    if (size) buf[0] = '\0';
  }
  void put(char c) {
    // One byte stays reserved for the terminator. What no longer fits is dropped, and a size of 0
    // writes nothing.
    if (len + 1 < size) {
      buf[len++] = c;
      buf[len] = '\0';
    }
  }
  void put(const char *s, size_t n) {
    for (size_t i = 0; i < n; i++) put(s[i]);
  }
  void put(const std::string &s) { put(s.data(), s.size()); }
};

void write_nan(char *buf, size_t size) {
  if (size) g_strlcpy(buf, "nan", size);
}

// The currency's own number format, or "%.<frac>f" when it was not prepared.
void print_number(char *out, size_t size, double value, const Currency *cur, bool nodecimal) {
  char fmt[16];
  if (nodecimal) {
    g_strlcpy(fmt, "%.0f", sizeof fmt);
  } else if (cur->format[0] == '%') {
    g_strlcpy(fmt, cur->format, sizeof fmt);
  } else {
    // A frac of 2 builds "%.2f". The cap of 8 matches the most digits jv_amount_round keeps.
    g_snprintf(fmt, sizeof fmt, "%%.%uf", frac_digits(cur->frac) > 8 ? 8u : frac_digits(cur->frac));
  }
  // Prints '.' as the decimal point in every locale; jv_amount_text_localize looks for exactly
  // that character to find the fraction.
  g_ascii_formatd(out, static_cast<int>(size), fmt, value);
}

void format_common(char *buf, size_t size, double amount, uint32_t kcur, bool euro, bool nodecimal) {
  if (!buf || !size) return;
  char plain[G_ASCII_DTOSTR_BUF_SIZE + 32];
  if (euro) {
    const Currency *cur = &PREFS->EuroFormat;
    double value = jv_amount_euro_display_get(amount, kcur);
    print_number(plain, sizeof plain, value, cur, false);
    jv_amount_text_localize(buf, size, plain, cur, true);
    return;
  }
  // For an unknown currency the buffer already holds "nan", so returning is enough.
  Currency *cur = jv_currency_get_or_nan(buf, size, kcur);
  if (!cur) return;
  double value = jv_amount_round(amount, frac_digits(cur->frac));
  print_number(plain, sizeof plain, value, cur, nodecimal);
  jv_amount_text_localize(buf, size, plain, cur, true);
}

}  // namespace

// Rounds half away from zero by adding 0.5 with the amount's sign and truncating: 0.125 at 2
// digits gives 12.5, then 13, then 0.13, and -0.125 gives -0.13. Infinities and NaN come back
// unchanged.
double jv_amount_round(double amount, unsigned digits) {
  if (!std::isfinite(amount)) return amount;
  if (digits > 8) digits = 8;
  long double p = kPow10[digits];
  long double scaled = static_cast<long double>(amount) * p;
  scaled = amount < 0 ? scaled - 0.5L : scaled + 0.5L;
  // Beyond 64-bit integers every double is already whole at this scale.
  if (std::fabs(scaled) >= 9.2e18L) return amount;
  // The cast truncates toward zero. It needs the magnitude test above, because converting a value
  // outside int64_t is undefined.
  auto whole = static_cast<int64_t>(scaled);
  return static_cast<double>(whole) / kPow10[digits];
}

// Orders amounts by their value in cents, so 1.001 and 1.004 compare equal. The result is -1, 0 or
// 1, as for a sort.
int jv_amount_compare(double a, double b) {
  double ra = jv_amount_round(a, 2);
  double rb = jv_amount_round(b, 2);
  if (ra == rb) return 0;
  return rb > ra ? -1 : 1;
}

double jv_amount_to_base(double amount, uint32_t kcur) {
  if (kcur == GLOBALS->curr) return amount;
  const Currency *cur = currency_get(kcur);
  if (!cur || cur->rate == 0) return 0;
  return jv_amount_round(amount / cur->rate, frac_digits(cur->frac));
}

double jv_amount_convert(double amount, uint32_t kfrom, uint32_t kto) {
  if (kfrom == kto) return amount;
  uint32_t base = GLOBALS->curr;
  if (kto == base) {
    const Currency *cur = currency_get(kfrom);
    if (!cur || cur->rate == 0) return 0;
    return jv_amount_round(amount / cur->rate, frac_digits(cur->frac));
  }
  if (kfrom == base) {
    const Currency *cur = currency_get(kto);
    if (!cur || cur->rate == 0) return 0;
    // The inverse of the division above: 10 in base currency at a rate of 1.25 is 12.5.
    return jv_amount_round(amount * cur->rate, frac_digits(cur->frac));
  }
  // Two different currencies, neither of them the base, are not converted through it; the result
  // is 0.
  return 0;
}

double jv_amount_to_euro(double amount) {
  return jv_amount_round(amount * PREFS->EuroValue, frac_digits(PREFS->EuroFormat.frac));
}

double jv_amount_euro_display_get(double amount, uint32_t kcur) {
  const Currency *cur = currency_get(kcur);
  bool is_eur = cur && cur->iso == "EUR";
  // EuroValue applies to base currency amounts, so the amount is brought to base first. Only an
  // amount already in EUR, with euro_member off, is shown as it is.
  if (PREFS->euro_member || !is_eur) return jv_amount_to_euro(jv_amount_to_base(amount, kcur));
  return amount;
}

// Type 0 takes amounts up to zero and type 1 those from zero, so zero matches both; other types
// accept everything.
bool jv_amount_type_match(double amount, int type) {
  switch (type) {
    case 0:
      return amount <= 0;
    case 1:
      return amount >= 0;
    default:
      return true;
  }
}

bool jv_amount_in_range(double amount, double min, double max) {
  if (amount > 0) return min <= amount && amount <= max;
  // For negative amounts the bounds are negative too and min is the one nearer zero: -50 lies
  // between min -10 and max -100. Zero is in no range.
  if (amount < 0) return max <= amount && amount <= min;
  return false;
}

double jv_amount_percent(double a, double b) {
  if (b == 0) return 0;
  // The sign of a is ignored but that of b is kept: -25 of 200 is 12.5, 25 of -200 is -12.5.
  return std::fabs(a) * 100 / b;
}

int jv_string_sign_get(const char *text) {
  if (!text) return 0;
  if (text[0] == '+') return 2;
  if (text[0] == '-') return 1;
  return 0;
}

void jv_rate_format(char *buf, size_t size, double rate) {
  if (!buf || !size) return;
  g_snprintf(buf, size, "%.6f", rate);
  // g_snprintf follows the locale, so the separator may be either. Without one, the zeros belong
  // to the whole number and must stay. Otherwise 1.250000 becomes "1.25" and 2.000000 becomes "2".
  if (!strchr(buf, '.') && !strchr(buf, ',')) return;
  size_t len = strlen(buf);
  while (len > 0 && buf[len - 1] == '0') buf[--len] = '\0';
  if (len > 0 && (buf[len - 1] == '.' || buf[len - 1] == ',')) buf[--len] = '\0';
}

Currency *jv_currency_get_or_nan(char *buf, size_t size, uint32_t kcur) {
  Currency *cur = currency_get(kcur);
  if (!cur) write_nan(buf, size);
  return cur;
}

void jv_amount_text_localize(char *out, size_t size, const char *plain, const Currency *cur, bool with_symbol) {
  if (!out || !size) return;
  // Built before the null checks, so that out is an empty string when they return.
  BufWriter w(out, size);
  if (!plain || !cur) return;

  const char *p = plain;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    p++;
  }
  const char *int_start = p;
  while (g_ascii_isdigit(*p)) p++;
  size_t int_len = static_cast<size_t>(p - int_start);
  const char *frac_start = nullptr;
  size_t frac_len = 0;
  if (*p == '.') {
    frac_start = ++p;
    while (g_ascii_isdigit(*p)) p++;
    frac_len = static_cast<size_t>(p - frac_start);
  }
  if (int_len == 0 && frac_len == 0) {
    // Not a number (inf, nan): keep the printed text.
    w.put(plain, strlen(plain));
    return;
  }
  // A value that prints as zero shows no sign.
  bool all_zero = true;
  for (size_t i = 0; i < int_len && all_zero; i++) all_zero = int_start[i] == '0';
  for (size_t i = 0; i < frac_len && all_zero; i++) all_zero = frac_start[i] == '0';
  if (all_zero) negative = false;

  bool symbol = with_symbol && !cur->symb.empty();
  // A leading symbol goes before the minus sign, as in "$ -5.00".
  if (symbol && cur->syprf) {
    w.put(cur->symb);
    w.put(' ');
  }
  if (negative) w.put('-');
  for (size_t i = 0; i < int_len; i++) {
    // A separator goes before a digit when the digits left, itself included, are a multiple of
    // three: 1234567 is split at i = 1 and 4. The i > 0 test avoids a leading one for 123456.
    if (i > 0 && !cur->gchar.empty() && (int_len - i) % 3 == 0) w.put(cur->gchar);
    w.put(int_start[i]);
  }
  if (frac_len > 0) {
    w.put(cur->dchar.empty() ? std::string(".") : cur->dchar);
    w.put(frac_start, frac_len);
  }
  if (symbol && !cur->syprf) {
    w.put(' ');
    w.put(cur->symb);
  }
}

void jv_amount_format(char *buf, size_t size, double amount, uint32_t kcur, bool euro) {
  format_common(buf, size, amount, kcur, euro, false);
}

void jv_amount_format_nodecimal(char *buf, size_t size, double amount, uint32_t kcur, bool euro) {
  format_common(buf, size, amount, kcur, euro, true);
}

void jv_amount_format_raw(char *buf, size_t size, double amount, uint32_t kcur, bool euro) {
  if (!buf || !size) return;
  Currency *cur = jv_currency_get_or_nan(buf, size, kcur);
  if (!cur) return;
  double value = euro ? jv_amount_euro_display_get(amount, kcur) : jv_amount_round(amount, frac_digits(cur->frac));
  // Two decimals with '.', no symbol and no grouping, whatever the currency's own format.
  g_ascii_formatd(buf, static_cast<int>(size), "%.2f", jv_amount_round(value, 2));
}

void jv_amount_format_base(char *buf, size_t size, double amount) {
  if (!buf || !size) return;
  Currency *cur = jv_currency_get_or_nan(buf, size, GLOBALS->curr);
  if (!cur) return;
  char plain[G_ASCII_DTOSTR_BUF_SIZE + 32];
  print_number(plain, sizeof plain, jv_amount_round(amount, frac_digits(cur->frac)), cur, false);
  // The number takes the base currency's separators, but its symbol is left out.
  jv_amount_text_localize(buf, size, plain, cur, false);
}

void jv_amount_gstring_append(GString *str, int mode, double amount) {
  g_return_if_fail(str != NULL);
  char buf[G_ASCII_DTOSTR_BUF_SIZE + 32];
  if (mode == 2)
    jv_amount_format_base(buf, sizeof buf, amount);
  else
    g_ascii_formatd(buf, sizeof buf, "%.2f", jv_amount_round(amount, 2));
  g_string_append(str, buf);
}

void jv_amount_format_lifeenergy(char *buf, size_t size, double amount, uint32_t kcur, bool euro) {
  // Done first, so that each early return below leaves the plain amount text in place.
  jv_amount_format(buf, size, amount, kcur, euro);
  if (!buf || size <= 20) return;
  double earn = GLOBALS->earnbyh;
  // Only expenses get a work time, and an hourly earning that rounds to 0.00 would be no usable
  // divisor.
  if (!(amount < 0) || jv_amount_compare(earn, 0) == 0) return;
  double hours = std::fabs(jv_amount_to_base(amount, kcur)) / earn;
  // The limit keeps the hours within the range of int for the cast below.
  if (!std::isfinite(hours) || std::fabs(hours) > 1e9) return;
  int h = static_cast<int>(hours);
  // Minutes are truncated: 100 spent at 16 an hour is 6.25 hours, appended as " (6h15m)".
  int m = static_cast<int>((hours - h) * 60);
  size_t len = strlen(buf);
  g_snprintf(buf + len, size - len, " (%dh%02dm)", h, m);
}

// Null means no colour: for an amount that rounds to zero such as -0.004, with custom colours off,
// or with an empty colour. The text is borrowed from PREFS and must not be freed.
const char *jv_amount_color_get(double amount) {
  double r = jv_amount_round(amount, 2);
  if (r == 0 || !PREFS->CustomColors) return nullptr;
  const std::string &color = r < 0 ? PREFS->ColorExp : PREFS->ColorInc;
  return color.empty() ? nullptr : color.c_str();
}

const char *jv_amount_color_warn_get(double amount, double threshold) {
  double r = jv_amount_round(amount, 2);
  if (r == 0 || !PREFS->CustomColors) return nullptr;
  // The warning takes precedence over the sign colour, and an empty ColorWarn gives null without
  // falling back to it. An amount equal to the threshold does not warn.
  if (r < threshold) return PREFS->ColorWarn.empty() ? nullptr : PREFS->ColorWarn.c_str();
  return jv_amount_color_get(amount);
}
