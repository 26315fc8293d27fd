// Column checks and the quote-aware row splitter of the CSV reader.
#include <cstring>

#include <glib.h>

#include "core/jv-date-split.h"
#include "core/jv-utils.h"

// Validates the texts of single columns and cuts a row into fields. The column checks are
// independent of each other; the date check only asks the shared date splitter for three numbers,
// so 99/99/2024 passes. The row splitter lets next_delimiter find where a field ends and hands
// that stretch to unquote.
bool jv_csv_check_date(const char *text) {
  JvDatePart parts[3];
  return jv_date_text_split(text, parts);
}

bool jv_csv_check_digits(const char *text) {
  if (!text) return true;
  for (; *text; text++)
    if (!g_ascii_isdigit(*text)) return false;
  return true;
}

bool jv_csv_check_text(const char *text) {
  if (!text || !g_utf8_validate(text, -1, nullptr)) return true;
  for (const char *p = text; *p; p = g_utf8_next_char(p))
    if (!g_unichar_isprint(g_utf8_get_char(p))) return false;
  return true;
}

namespace {

// Next delimiter outside double quotes, or nullptr.
const char *next_delimiter(const char *p, char delimiter) {
  bool quoted = false;
  for (; *p; p++) {
    // A doubled quote flips the state twice, so the text after it is still quoted.
    if (*p == '"')
      quoted = !quoted;
    else if (*p == delimiter && !quoted)
      return p;
  }
  return nullptr;
}

std::string unquote(const char *start, const char *end) {
  size_t len = static_cast<size_t>(end - start);
  // A lone quote must not serve as both opening and closing one; len - 2 would wrap.
  if (len > 1 && start[0] == '"' && end[-1] == '"') {
    std::string out;
    out.reserve(len - 2);
    for (const char *p = start + 1; p < end - 1; p++) {
      out += *p;
      // Skips the second quote of a pair: "a""b" gives a"b.
      if (*p == '"' && p + 1 < end - 1 && p[1] == '"') p++;
    }
    return out;
  }
  return std::string(start, end);
}

}  // namespace

std::vector<std::string> jv_csv_row_get(const char *string, char delimiter, int max_fields) {
  std::vector<std::string> fields;
  g_return_val_if_fail(string != NULL, fields);
  g_return_val_if_fail(delimiter != '\0', fields);
  if (max_fields < 1) max_fields = G_MAXINT;
  const char *p = string;
  const char *d;
  while (static_cast<int>(fields.size()) < max_fields - 1 && (d = next_delimiter(p, delimiter)) != nullptr) {
    fields.push_back(unquote(p, d));
    p = d + 1;
  }
  // Tests the whole line, not p, so "a," still yields a last empty field while an empty line
  // yields none.
  if (*string) {
    const char *end = next_delimiter(p, delimiter);
    if (!end) end = p + strlen(p);
    fields.push_back(unquote(p, end));
  }
  return fields;
}
