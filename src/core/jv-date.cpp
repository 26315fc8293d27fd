// Dates typed or imported as text, and date texts of exports.
#include <cstring>
#include <string>

#include <glib.h>

#include "core/jv-date-split.h"
#include "core/jv-utils.h"
#include "core/prefs.h"

namespace {

// One number of a date text: digits only, surrounding blanks allowed.
bool parse_part(const char *s, size_t n, JvDatePart &part) {
  while (n && g_ascii_isspace(*s)) s++, n--;
  while (n && g_ascii_isspace(s[n - 1])) n--;
  // Nine digits are at most 999999999, which fits uint32_t, so the sum below cannot overflow.
  if (n == 0 || n > 9) return false;
  uint32_t v = 0;
  for (size_t i = 0; i < n; i++) {
    if (!g_ascii_isdigit(s[i])) return false;
    v = v * 10 + static_cast<uint32_t>(s[i] - '0');
  }
  part.value = v;
  part.width = static_cast<int>(n);
  return true;
}

bool split_at(const char *text, char sep, JvDatePart parts[3]) {
  const char *start = text;
  int n = 0;
  for (;;) {
    const char *end = strchr(start, sep);
    size_t len = end ? static_cast<size_t>(end - start) : strlen(start);
    // The n == 3 test comes first, so a fourth piece fails the split instead of being written past
    // the end of parts.
    if (n == 3 || !parse_part(start, len, parts[n])) return false;
    n++;
    if (!end) break;
    start = end + 1;
  }
  return n == 3;
}

}  // namespace

bool jv_date_text_split(const char *text, JvDatePart parts[3]) {
  if (!text) return false;
  // A failed attempt can leave some parts filled, so they mean something only when the result is
  // true.
  for (char sep : {'/', '.', '-'})
    if (strchr(text, sep) && split_at(text, sep, parts)) return true;
  return false;
}

uint32_t jv_date_text_to_julian(const char *text, int order) {
  if (!text) return 0;
  JvDatePart parts[3];
  if (!jv_date_text_split(text, parts)) {
    size_t len = strlen(text);
    // Without separators only the compact forms are read: six digits with a short year or eight
    // with a full one.
    if (len != 6 && len != 8) return 0;
    for (size_t i = 0; i < len; i++)
      if (!g_ascii_isdigit(text[i])) return 0;
    // len - 4 is the width of the year, 2 or 4. For 20240307 in year-first order the widths become
    // 4, 2, 2 and the parts 2024, 03, 07.
    size_t widths[3] = {2, 2, len - 4};
    if (order == JV_DATE_YMD) widths[0] = len - 4, widths[2] = 2;
    size_t pos = 0;
    for (int i = 0; i < 3; i++) {
      // The result can be ignored: the loop above proved that all characters are digits, and the
      // widths are 2 or 4.
      parse_part(text + pos, widths[i], parts[i]);
      pos += widths[i];
    }
  }
  const JvDatePart *d, *m, *y;
  switch (order) {
    case JV_DATE_MDY:
      m = &parts[0], d = &parts[1], y = &parts[2];
      break;
    case JV_DATE_DMY:
      d = &parts[0], m = &parts[1], y = &parts[2];
      break;
    default:
      y = &parts[0], m = &parts[1], d = &parts[2];
      break;
  }
  // The short-year pivot is 59: "59" becomes 2059 and "60" becomes 1960, while "0059" has width 4
  // and stays year 59.
  uint32_t year = y->value;
  // Only a year written with one or two digits is a short year.
  if (y->width <= 2) year += year <= 59 ? 2000 : 1900;
  // The ranges are checked before the casts because GLib's day and year types are narrow: a day of
  // 257 would wrap to 1 in eight bits.
  if (d->value < 1 || d->value > 31 || m->value < 1 || m->value > 12 || year < 1 || year > G_MAXUINT16) return 0;
  // Catches days that the month lacks, such as 31 April or 29 February 2023.
  if (!g_date_valid_dmy(static_cast<GDateDay>(d->value), static_cast<GDateMonth>(m->value),
                        static_cast<GDateYear>(year)))
    return 0;
  GDate date;
  g_date_clear(&date, 1);
  g_date_set_dmy(&date, static_cast<GDateDay>(d->value), static_cast<GDateMonth>(m->value),
                 static_cast<GDateYear>(year));
  return g_date_get_julian(&date);
}

uint32_t jv_date_month_align(uint32_t date, int end) {
  // An invalid day number such as 0 comes back unchanged.
  if (!g_date_valid_julian(date)) return date;
  GDate d;
  g_date_clear(&d, 1);
  g_date_set_julian(&d, date);
  GDateDay day = end ? g_date_get_days_in_month(g_date_get_month(&d), g_date_get_year(&d)) : 1;
  g_date_set_day(&d, day);
  return g_date_get_julian(&d);
}

void jv_date_exchange_text_get(char *buf, size_t size, uint32_t date) {
  if (!buf || !size) return;
  // The buffer is emptied first, so an invalid date leaves "" behind.
  buf[0] = '\0';
  if (!g_date_valid_julian(date)) return;
  GDate d;
  g_date_clear(&d, 1);
  g_date_set_julian(&d, date);
  int day = g_date_get_day(&d), month = g_date_get_month(&d), year = g_date_get_year(&d);
  // 7 March 2024 gives 03-07-2024 for 0, 07-03-2024 for 1 and 2024-03-07 for any other setting.
  switch (PREFS->ExDateFmt) {
    case 0:
      g_snprintf(buf, size, "%02d-%02d-%04d", month, day, year);
      break;
    case 1:
      g_snprintf(buf, size, "%02d-%02d-%04d", day, month, year);
      break;
    default:
      g_snprintf(buf, size, "%04d-%02d-%02d", year, month, day);
      break;
  }
}

GDate jv_date_of(uint32_t julian) {
  GDate d;
  g_date_clear(&d, 1);
  // GLib rejects day number 0, so it is replaced before the call and the result is a valid date
  // for 0 as well.
  g_date_set_julian(&d, julian ? julian : 1);
  return d;
}

// GLib takes unsigned counts, so the sign picks the function and 0 months changes nothing. 31
// January 2024 plus 1 gives 29 February 2024.
uint32_t jv_date_add_months(uint32_t julian, int months) {
  GDate d = jv_date_of(julian);
  if (months > 0)
    g_date_add_months(&d, static_cast<guint>(months));
  else if (months < 0)
    g_date_subtract_months(&d, static_cast<guint>(-months));
  return g_date_get_julian(&d);
}

// Works like the month version; 29 February 2024 plus 1 gives 28 February 2025.
uint32_t jv_date_add_years(uint32_t julian, int years) {
  GDate d = jv_date_of(julian);
  if (years > 0)
    g_date_add_years(&d, static_cast<guint>(years));
  else if (years < 0)
    g_date_subtract_years(&d, static_cast<guint>(-years));
  return g_date_get_julian(&d);
}

// Day number 0 counts as 1 January of year 1, a Monday, and so gives 1.
int jv_date_weekday(uint32_t julian) {
  GDate d = jv_date_of(julian);
  return static_cast<int>(g_date_get_weekday(&d));
}

int jv_date_day(uint32_t julian) {
  GDate d = jv_date_of(julian);
  return static_cast<int>(g_date_get_day(&d));
}
