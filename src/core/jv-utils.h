// Small free helpers for amounts, texts, dates and file names.
//
// They keep no state; they read the open wallet's currencies (GLOBALS) and
// the settings (PREFS). Texts that may be NULL are `const char *`; in-place
// editors take `char *` (NULL-safe as noted) or a std::string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glib.h>

#include "core/records.h"

// Size of the amount text buffers the callers use.
constexpr size_t JV_AMOUNT_BUFSIZE = 38;

// ---------------------------------------------------------------- amounts

// Rounded to `digits` decimals, half away from zero; digits above 8 count as 8.
double jv_amount_round(double amount, unsigned digits);
// Both rounded to 2 decimals: -1 when b is greater, 1 when a is, 0 when equal.
int jv_amount_compare(double a, double b);
// Amount of currency `kcur` in the base currency (0 when missing or rate 0).
double jv_amount_to_base(double amount, uint32_t kcur);
// Amount converted between two currencies, one of which is the base.
double jv_amount_convert(double amount, uint32_t kfrom, uint32_t kto);
// Amount times the euro change rate, rounded to the euro display's digits.
double jv_amount_to_euro(double amount);
// The value shown by the euro display for an amount of currency `kcur`.
double jv_amount_euro_display_get(double amount, uint32_t kcur);
// type 0 expense: amount <= 0; type 1 income: amount >= 0; others: true.
bool jv_amount_type_match(double amount, int type);
// Bounds carry the amount's sign, larger magnitude last; 0 is never in range.
bool jv_amount_in_range(double amount, double min, double max);
// |a| * 100 / b, 0 when b is 0.
double jv_amount_percent(double a, double b);
// 2 for a leading '+', 1 for a leading '-', else 0 (NULL gives 0).
int jv_string_sign_get(const char *text);
// "%.6f" without trailing zeros and without a trailing '.' or ','.
void jv_rate_format(char *buf, size_t size, double rate);

// ---------------------------------------------------------------- amount texts

// The currency of key `kcur`; when missing, writes "nan" to buf and gives nullptr.
Currency *jv_currency_get_or_nan(char *buf, size_t size, uint32_t kcur);
// Turns a plain number text ("-1234.50") into the currency's display form:
// its decimal text, grouping text and (with with_symbol) its symbol.
void jv_amount_text_localize(char *out, size_t size, const char *plain, const Currency *cur, bool with_symbol);
// Display text with symbol; with `euro` the euro display value and format.
void jv_amount_format(char *buf, size_t size, double amount, uint32_t kcur, bool euro);
// As jv_amount_format, without decimals (the euro display keeps its own format).
void jv_amount_format_nodecimal(char *buf, size_t size, double amount, uint32_t kcur, bool euro);
// "%.2f" in the C locale: no grouping, no symbol; "nan" for a missing currency.
void jv_amount_format_raw(char *buf, size_t size, double amount, uint32_t kcur, bool euro);
// Base-currency display form without symbol; "nan" when the base is missing.
void jv_amount_format_base(char *buf, size_t size, double amount);
// mode 2: the base-currency form without symbol; else "%.2f".
void jv_amount_gstring_append(GString *str, int mode, double amount);
// jv_amount_format plus " (%dh%02dm)" hours of work for an expense.
void jv_amount_format_lifeenergy(char *buf, size_t size, double amount, uint32_t kcur, bool euro);
// Colour text from the settings, or NULL for none. Points into PREFS.
const char *jv_amount_color_get(double amount);
const char *jv_amount_color_warn_get(double amount, double threshold);

// ---------------------------------------------------------------- texts

// The collation of sorted name lists; NULL sorts first.
int jv_string_utf8_compare(const char *a, const char *b);

// The records of a table ordered by name with jv_string_utf8_compare (ties in
// key order), or by key when by_name is false.
template <class T>
std::vector<T *> jv_table_list_sorted(const KeyedTable<T> &table, bool by_name) {
  if (!by_name) return table.list();
  return table.list([](const T *a, const T *b) { return jv_string_utf8_compare(a->name.c_str(), b->name.c_str()) < 0; });
}
// NULL sorts first; then case-insensitive without normalization.
int jv_string_casecmp(const char *a, const char *b);
// ASCII case-insensitive; NULL taken as "".
int jv_string_ascii_casecmp(const char *a, const char *b);
// Substring test; without `exact` both are case-folded first. NULL gives false.
bool jv_string_contains(const char *text, const char *part, bool exact);
// Removes a leading UTF-8 byte-order mark in place.
void jv_string_strip_bom(char *text);
void jv_string_strip_bom(std::string &text);
// Cuts at the first '\n' or '\r' in place.
void jv_string_strip_crlf(char *text);
void jv_string_strip_crlf(std::string &text);
// A copy without leading and trailing ASCII blanks; "" for NULL.
std::string jv_string_trimmed(const char *text);
// The case-folded form under which names are equal ignoring case: lower-case
// ASCII for ASCII or invalid UTF-8 text, else g_utf8_casefold. "" for NULL.
std::string jv_string_casefold(const char *text);
std::string jv_string_casefold(const std::string &text);
// True when the first or the last character is a blank.
bool jv_string_has_leading_trailing(const char *text);
// In place; NULL-safe.
void jv_string_replace_char(char from, char to, char *text);
void jv_string_replace_char(char from, char to, std::string &text);
void jv_string_remove_char(char c, char *text);
void jv_string_remove_char(char c, std::string &text);
// Removes ' ', '\t', '\r' and '\n' in place.
void jv_string_remove_blanks(char *text);
void jv_string_remove_blanks(std::string &text);
// A copy without '[' and ']'.
std::string jv_string_strip_brackets(const char *text);
// Copies from `pos` up to the next ',' or '}' into token (size bytes, '{' and
// '"' dropped); gives the position after the ',' or nullptr at '}' or the end.
const char *jv_string_rates_token_next(char *token, size_t size, const char *pos);
// Quick-search tokens of a search text.
std::vector<std::string> jv_string_search_tokenize(const char *text);

// ---------------------------------------------------------------- typed amounts

// Tolerant amount text: one '.' decimal point, digits and '-'.
std::string jv_amount_text_clean(const char *text);
// Amount-entry text for `digits` fraction digits.
std::string jv_amount_text_normalize(const char *text, int digits);

// ---------------------------------------------------------------- dates

// Date orders of typed and imported dates.
enum : int { JV_DATE_MDY = 0, JV_DATE_DMY = 1, JV_DATE_YMD = 2 };

// Day number of a date text in `order`, 0 when it is no valid date.
uint32_t jv_date_text_to_julian(const char *text, int order);
// end 0: first day of the date's month; 1: its last day.
uint32_t jv_date_month_align(uint32_t date, int end);
// The date as text by the Exchange date format (PREFS->ExDateFmt).
void jv_date_exchange_text_get(char *buf, size_t size, uint32_t date);
// A GDate of a day number; day 0 is taken as day 1 (GLib's first valid day).
GDate jv_date_of(uint32_t julian);
// The date moved by whole months / years (negative counts go back); a day
// past the new month's end becomes its last day.
uint32_t jv_date_add_months(uint32_t julian, int months);
uint32_t jv_date_add_years(uint32_t julian, int years);
// Day of the week, 1 Monday .. 7 Sunday, and day of the month.
int jv_date_weekday(uint32_t julian);
int jv_date_day(uint32_t julian);

// ---------------------------------------------------------------- file names

// 4 csv/tsv, 3 qif, 2 ofx/qfx, 1 xjv, else 0.
int jv_filename_type_get_by_extension(const char *path);
// A copy without the file name's extension.
std::string jv_filename_strip_extension(const char *path);
// The path without its extension, then "." and `ext`.
std::string jv_filename_new_with_extension(const char *path, const char *ext);
// BackupPath / "<base name>-YYYYMMDD.bak" for today.
std::string jv_filename_backup_today_get(const char *path);
// Names of the dated backups of `path` in BackupPath, newest first.
std::vector<std::string> jv_filename_backup_list_get(const char *path);
// File-chooser pattern of the backups of `path`.
std::string jv_filename_backup_pattern_get(const char *path);

// ---------------------------------------------------------------- import columns

// True when the text splits into three date parts at '/', '.' or '-'.
bool jv_csv_check_date(const char *text);
// True when every character is an ASCII digit (an empty text passes).
bool jv_csv_check_digits(const char *text);
// False only for valid UTF-8 holding a character that is not printable.
bool jv_csv_check_text(const char *text);
// Quote-aware split of a line into at most `max_fields` unquoted fields.
// A NULL text or a delimiter of 0 gives a precondition warning and no field.
std::vector<std::string> jv_csv_row_get(const char *text, char delimiter, int max_fields);
