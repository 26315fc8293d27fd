// CSV statement reader: the program's own eight-column transaction layout.
#include <cerrno>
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

// The cleaned amount text when it holds a digit and reads without a range
// error.
bool amount_text_valid(const char *text) {
  std::string clean = jv_amount_text_clean(text);
  if (clean.find_first_of("0123456789") == std::string::npos) return false;
  errno = 0;
  double v = g_ascii_strtod(clean.c_str(), nullptr);
  return errno != ERANGE && std::isfinite(v);
}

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
      case 5: ok = amount_text_valid(f); break;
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

double import_qif_amount_parse(const char *text) {
  std::string clean = jv_amount_text_clean(text);
  double v = g_ascii_strtod(clean.c_str(), nullptr);
  return std::isfinite(v) ? v : 0;
}

void import_csv_file_read(ImportContext *ctx, ImportFile *file) {
  g_return_if_fail(ctx != NULL && file != NULL);
  std::string bytes;
  if (!import_file_bytes_get(file, bytes)) return;
  ImportAccount *acc = import_account_get_or_create(ctx, IMPORT_FORMAT_CSV, nullptr, nullptr);
  file->encoding = import_charset_detect(bytes);
  const std::string text = import_text_decode(bytes, file->encoding);
  bytes.clear();
  bytes.shrink_to_fit();

  const char delimiter = import_csv_delimiter_get();
  file->invalid_lines = 0;
  GString *log = g_string_new(nullptr);
  import_lines_for_each(text, [&](std::string_view view, int number) {
    std::string line(view);
    std::vector<std::string> fields = jv_csv_row_get(line.c_str(), delimiter, kColumns);
    if (!row_validate(fields, number, log)) {
      file->invalid_lines++;
      return;
    }
    auto t = import_txn_new();
    t->line = number;
    t->date_text = std::move(fields[0]);
    t->paymode = paymode_of(fields[1]);
    t->raw_info = std::move(fields[2]);
    t->raw_payee = jv_string_trimmed(fields[3].c_str());
    t->raw_memo = std::move(fields[4]);
    t->amount = import_qif_amount_parse(fields[5].c_str());
    t->category = jv_string_trimmed(fields[6].c_str());
    t->tags = std::move(fields[7]);
    t->account_name = acc->name;
    import_txn_append(ctx, std::move(t));
  });
  std::string messages = take_string(log);
  if (file->invalid_lines > 0) file->error_log = std::move(messages);
}
