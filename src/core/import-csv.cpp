// CSV statement reader: the program's own eight-column transaction layout.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <glib.h>
#include <glib/gi18n.h>

#include "core/gown.h"
#include "core/import-internal.h"
#include "core/import.h"
#include "core/jv-utils.h"
#include "core/prefs.h"

namespace {

constexpr int kColumns = 8;

// Checks the eight columns; appends the message of the first fault.
bool row_validate(const std::vector<std::string> &fields, int line, GString *log) {
  const int n = (int)fields.size();
  if (n != kColumns) {
    g_string_append_printf(log, _("line %d: %d column(s) are missing\n"), line, kColumns - n);
    return false;
  }
  for (int col = 0; col < kColumns; col++) {
    const char *f = fields[(size_t)col].c_str();
    bool ok;
    switch (col) {
      case 0: ok = jv_csv_check_date(f); break;
      case 1: ok = jv_csv_check_digits(f); break;
      case 5: {
        double amount = 0;
        ok = import_qif_amount_parse(f, &amount);
        break;
      }
      default: ok = jv_csv_check_text(f); break;
    }
    if (!ok) {
      g_string_append_printf(log, _("line %d: invalid data in column %d\n"), line, col + 1);
      return false;
    }
  }
  return true;
}

// The integer value of the digits (the places that show or match payment
// modes check it against the table); the old transfer mode 5 is 4. A value
// beyond the 16-bit field is its largest value.
uint16_t paymode_of(const std::string &digits) {
  uint32_t v = 0;
  for (char c : digits) {
    v = v * 10 + (uint32_t)(c - '0');
    if (v > UINT16_MAX) return UINT16_MAX;
  }
  return v == PAYMODE_INTXFER ? (uint16_t)PAYMODE_XFER : (uint16_t)v;
}

}  // namespace

char import_csv_delimiter_get() {
  static const char kDelimiters[] = {'\t', ',', ';', ' '};
  const int i = PREFS ? PREFS->CsvSep : 2;
  return i >= 0 && i < 4 ? kDelimiters[i] : ';';
}

bool import_csv_line_is_valid(const char *line) {
  if (!line) return false;
  const char delimiter = import_csv_delimiter_get();
  int delimiters = 0, quotes = 0;
  bool quoted = false;
  for (const char *p = line; *p; p++) {
    if (*p == '"') {
      quotes++;
      quoted = !quoted;
    } else if (*p == delimiter && !quoted) {
      delimiters++;
    }
  }
  return delimiters == kColumns - 1 && quotes % 2 == 0;
}

namespace {

bool is_digit(gunichar c) { return c >= '0' && c <= '9'; }
bool is_sign(gunichar c) { return c == '+' || c == '-'; }
bool is_separator(gunichar c) { return c == '.' || c == ','; }
// Blanks that stand between digit groups, or around the number.
bool is_blank(gunichar c) { return c == ' ' || c == '\t' || c == 0xA0 || c == 0x2009 || c == 0x202F; }
bool is_group_mark(gunichar c) { return is_blank(c) || c == '\''; }
// Letters and brackets change what a number means: they are never passed over.
bool is_meaningful(gunichar c) { return g_unichar_isalpha(c) || c == '(' || c == ')'; }

// Exactly three digits from i, then no further digit.
bool three_digits_at(const std::u32string &s, size_t i) {
  return i + 3 <= s.size() && is_digit(s[i]) && is_digit(s[i + 1]) && is_digit(s[i + 2]) &&
         (i + 3 == s.size() || !is_digit(s[i + 3]));
}

// The number of the digits, separators and group marks of `body` in the C
// form ("1234.56"); empty when they are no number a reader would read one
// way.
std::string body_number(const std::u32string &body, bool grouping) {
  // The decimal separator: the leftmost '.' or ',' not followed by exactly
  // three digits; without grouping, any '.' or ','.
  gunichar dec = 0;
  size_t dec_at = std::u32string::npos;
  for (size_t i = 0; i < body.size(); i++)
    if (is_separator(body[i]) && (!grouping || !three_digits_at(body, i + 1))) {
      dec = body[i];
      dec_at = i;
      break;
    }
  std::string out;
  gunichar group = 0;  // the '.' or ',' that groups, when one does
  size_t group_len = 0;
  bool grouped = false;
  int digits = 0;
  for (size_t i = 0; i < body.size(); i++) {
    const gunichar c = body[i];
    if (is_digit(c)) {
      out += (char)c;
      digits++;
      group_len++;
      continue;
    }
    if (i == dec_at) {
      out += '.';
      continue;
    }
    // Anything else is a group mark of the integer part: between digits,
    // after a first group of one to three digits or a group of three.
    if (!grouping || dec_at < i || c == dec) return {};
    if (is_separator(c)) {
      if (group && group != c) return {};
      group = c;
    }
    if (group_len == 0 || group_len > 3 || (grouped && group_len != 3) || !three_digits_at(body, i + 1)) return {};
    grouped = true;
    group_len = 0;
  }
  if (grouped && group_len != 3 && dec_at == std::u32string::npos) return {};
  return digits > 0 ? out : std::string();
}

bool amount_read(const char *text, bool grouping, double *amount) {
  if (!text || !g_utf8_validate(text, -1, nullptr)) return false;
  std::u32string s;
  for (const char *p = text; *p; p = g_utf8_next_char(p)) s += g_utf8_get_char(p);
  const size_t n = s.size();

  // Before the number: blanks, symbols and at most one sign.
  char sign = 0;
  size_t i = 0;
  for (; i < n; i++) {
    const gunichar c = s[i];
    if (is_digit(c) || (is_separator(c) && i + 1 < n && is_digit(s[i + 1]))) break;
    if (is_meaningful(c)) return false;
    if (is_sign(c)) {
      if (sign) return false;
      sign = (char)c;
    }
  }
  // The number: digits, separators and marks between digits.
  size_t j = i;
  while (j < n && (is_digit(s[j]) || is_separator(s[j]) || (is_group_mark(s[j]) && j + 1 < n && is_digit(s[j + 1]))))
    j++;
  const std::string number = body_number(s.substr(i, j - i), grouping);
  if (number.empty()) return false;
  // An exponent right after it.
  std::string exponent;
  if (j < n && (s[j] == 'e' || s[j] == 'E')) {
    size_t k = j + 1;
    exponent += 'e';
    if (k < n && is_sign(s[k])) exponent += (char)s[k++];
    const size_t first = k;
    while (k < n && is_digit(s[k])) exponent += (char)s[k++];
    if (k == first) return false;
    j = k;
  }
  // After it: blanks and symbols only.
  for (; j < n; j++)
    if (is_digit(s[j]) || is_sign(s[j]) || is_separator(s[j]) || is_meaningful(s[j])) return false;

  std::string c_form = (sign == '-' ? "-" : "") + number + exponent;
  char *end = nullptr;
  double v = g_ascii_strtod(c_form.c_str(), &end);
  if (!end || *end != '\0' || !std::isfinite(v) || std::fabs(v) >= IMPORT_AMOUNT_MAX) return false;
  *amount = v == 0 ? 0 : v;  // no negative zero
  return true;
}

}  // namespace

bool import_qif_amount_parse(const char *text, double *amount) { return amount_read(text, true, amount); }

bool import_ofx_amount_parse(const char *text, double *amount) { return amount_read(text, false, amount); }

void import_csv_file_read(ImportContext *ctx, ImportFile *file) {
  g_return_if_fail(ctx != NULL && file != NULL);
  std::string text, messages;
  file->invalid_lines = 0;
  if (!import_file_text_read(file, text, messages)) return;
  ImportAccount *acc = import_account_get_or_create(ctx, IMPORT_FORMAT_CSV, nullptr, nullptr);

  const char delimiter = ctx->csv_delimiter ? ctx->csv_delimiter : import_csv_delimiter_get();
  GString *log = g_string_new(messages.c_str());
  import_lines_for_each(text, [&](std::string_view view, int number) {
    if (!import_read_going_at(ctx, text, (size_t)(view.data() - text.data()), number)) return false;
    std::string line(view);
    std::vector<std::string> fields = jv_csv_row_get(line.c_str(), delimiter, kColumns);
    if (!row_validate(fields, number, log)) {
      file->invalid_lines++;
      return true;
    }
    auto t = import_txn_new();
    t->line = number;
    t->date_text = std::move(fields[0]);
    t->paymode = paymode_of(fields[1]);
    t->raw_info = std::move(fields[2]);
    t->raw_payee = jv_string_trimmed(fields[3].c_str());
    t->raw_memo = std::move(fields[4]);
    import_qif_amount_parse(fields[5].c_str(), &t->amount);
    t->category = jv_string_trimmed(fields[6].c_str());
    t->tags = std::move(fields[7]);
    t->account_name = acc->name;
    import_txn_append(ctx, std::move(t));
    return true;
  });
  messages = take_string(log);
  if (file->invalid_lines > 0) file->error_log = std::move(messages);
}
