/*
 * Turns category budgets into lines of text and reads such lines back into categories. Export
 * walks the sorted categories and writes a line for each non-zero key whose has-budget flag is
 * set, so that flag has to be current beforehand. Import splits each line, asks the caller's
 * finder for the category and applies the fields to it, which also works out the flag again.
 * CAT_CUSTOM decides in both directions whether one amount or twelve are used.
 */
#include "core/budget-file.h"

#include <glib/gi18n.h>

#include "core/category.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/payee.h"

namespace {

void append_amount(std::string &out, double amount) {
  // g_ascii_formatd writes a decimal point whatever the locale, so the file does not depend on who
  // wrote it.
  char buf[G_ASCII_DTOSTR_BUF_SIZE];
  out += g_ascii_formatd(buf, sizeof buf, "%.2f", amount);
}

// A number as g_strtod reads it (0 for a text that is no number); a decimal
// comma is read as a point.
double amount_read(const char *text) {
  std::string s = jv_string_trimmed(text);
  if (s.empty()) return 0;
  char *end = nullptr;
  double value = g_strtod(s.c_str(), &end);
  // Where the locale uses a point, "12,5" stops at the comma with 12; the second try reads "12.5".
  // A text without a comma keeps what the first try gave.
  if (end && *end != '\0' && s.find(',') != std::string::npos) {
    jv_string_replace_char(',', '.', s);
    value = g_ascii_strtod(s.c_str(), nullptr);
  }
  return value;
}

}  // namespace

std::string budget_amount_text(const Category *cat) {
  std::string out;
  if (!cat) return out;
  if (!(cat->flags & CAT_CUSTOM)) {
    if (cat->budget[0] != 0) append_amount(out, cat->budget[0]);
    return out;
  }
  for (int m = 1; m <= 12; ++m) {
    if (m > 1) out.push_back(';');
    append_amount(out, cat->budget[m]);
  }
  return out;
}

std::string budget_file_line(const Category *cat, char level) {
  std::string out;
  out.push_back(level);
  out.push_back(';');
  out.push_back(cat->flags & CAT_CUSTOM ? ' ' : '*');
  out.push_back(';');
  // A ';' or a line break in a name would shift or cut the fields.
  for (char c : cat->fullname) out.push_back(c == ';' || c == '\n' || c == '\r' ? ' ' : c);
  out.push_back(';');
  out += budget_amount_text(cat);
  out.push_back('\n');
  return out;
}

std::string budget_table_export_text() {
  std::string text;
  for (const Category *cat : category_list_sorted_get(0))
    if (cat->key != 0 && (cat->flags & CAT_BUDGET)) text += budget_file_line(cat, cat->parent ? '2' : '1');
  return text;
}

void budget_flag_update(Category *cat) {
  cat->flags &= static_cast<uint16_t>(~CAT_BUDGET);
  for (double b : cat->budget)
    if (b != 0) {
      cat->flags |= CAT_BUDGET;
      break;
    }
}

void budget_line_apply(Category *cat, const char *const *fields, int count) {
  cat->flags &= static_cast<uint16_t>(~CAT_CUSTOM);
  if (fields[1][0] == '*') {
    cat->budget[0] = amount_read(fields[3]);
  } else {
    cat->flags |= CAT_CUSTOM;
    for (int m = 1; m <= 12 && m + 2 < count; ++m) cat->budget[m] = amount_read(fields[m + 2]);
  }
  budget_flag_update(cat);
}

int budget_file_import(const char *path, const BudgetCategoryFind &find, int *changes, std::string *error) {
  std::vector<std::string> lines;
  if (!list_file_lines_read(path, lines, error)) return BUDGET_FILE_UNREADABLE;
  int line_no = 0;
  for (const std::string &line : lines) {
    ++line_no;
    // At most 15 pieces: level, mode and name, then the twelve months in fields 3 to 14, which is
    // why month m is read from field m + 2.
    g_auto(GStrv) fields = g_strsplit(line.c_str(), ";", 15);
    const int count = static_cast<int>(g_strv_length(fields));
    const bool valid = (count >= 4 && fields[1][0] == '*') || count == 15;
    if (!valid) {
      if (error)
        *error = take_string(g_strdup_printf(_("File '%s', line %d: %d fields, where 4 with the mode \"*\" or 15 are needed"), path, line_no, count));
      return BUDGET_FILE_FORMAT;
    }
    Category *cat = find(fields[0], fields[2]);
    if (!cat) continue;
    if (changes) ++*changes;
    budget_line_apply(cat, fields, count);
  }
  return BUDGET_FILE_OK;
}
