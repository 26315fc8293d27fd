// QIF export: account blocks and transaction records, one field per line.
#include "core/export-qif.h"

#include <glib.h>

#include "core/account.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/payee.h"
#include "core/prefs.h"
#include "core/tag.h"

namespace {

// A field value on one line: line breaks and tabs become blanks, so that no
// text can start a field or a record of its own.
std::string field(const std::string &text) {
  std::string out = text;
  for (char &c : out)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return out;
}

void line(std::string &out, char code, const std::string &value) {
  out += code;
  out += field(value);
  out += '\n';
}

const char *qif_type(const Account *acc) {
  switch (acc->type) {
    case ACC_TYPE_CASH: return "Cash";
    case ACC_TYPE_ASSET: return "Oth A";
    case ACC_TYPE_CREDITCARD: return "CCard";
    case ACC_TYPE_LIABILITY: return "Oth L";
    default: return "Bank";
  }
}

// The amount with the currency's fraction digits and a '.' separator.
std::string amount_text(double amount, int digits) {
  digits = CLAMP(digits, 0, 8);
  double r = jv_amount_round(amount, (unsigned)digits);
  if (r == 0) r = 0;  // no "-0.00"
  char format[8];
  g_snprintf(format, sizeof format, "%%.%df", digits);
  char buf[G_ASCII_DTOSTR_BUF_SIZE];
  return g_ascii_formatd(buf, sizeof buf, format, r);
}

std::string date_text(uint32_t julian) {
  if (!g_date_valid_julian(julian)) return {};
  GDate d;
  g_date_clear(&d, 1);
  g_date_set_julian(&d, julian);
  const int day = g_date_get_day(&d), month = g_date_get_month(&d), year = g_date_get_year(&d);
  switch (PREFS->ExDateFmt) {
    case 0: return take_string(g_strdup_printf("%02d/%02d/%04d", month, day, year));
    case 1: return take_string(g_strdup_printf("%02d/%02d/%04d", day, month, year));
    // The reader takes any other order as year first.
    default: return take_string(g_strdup_printf("%04d/%02d/%02d", year, month, day));
  }
}

std::string category_text(uint32_t key) {
  const Category *cat = category_get(key);
  return cat && cat->key != 0 ? cat->fullname : std::string();
}

void header_write(std::string &out, const Account *acc) {
  const char *type = qif_type(acc);
  out += "!Account\n";
  line(out, 'N', acc->name);
  line(out, 'T', type);
  out += "^\n";
  out += "!Type:";
  out += type;
  out += '\n';
}

// The tags as a QIF class: one class per tag, as "class:subclass" (the
// reader makes each part a tag again).
std::string class_text(const TagArray &tags) {
  std::string out;
  for (uint32_t key : tags)
    if (const Tag *tag = tag_get(key)) {
      if (tag->name.empty()) continue;
      if (!out.empty()) out += ':';
      out += tag->name;
    }
  return out;
}

// "category/class" or "[account]/class".
std::string with_class(std::string text, const std::string &cls) {
  if (!cls.empty()) text += "/" + cls;
  return text;
}

void txn_write(std::string &out, const Transaction *t, int digits) {
  std::string date = date_text(t->date);
  if (!date.empty()) line(out, 'D', date);
  line(out, 'T', amount_text(t->amount, digits));
  const char *status = t->st == TXN_STATUS_CLEARED ? "c" : t->st == TXN_STATUS_RECONCILED ? "R" : "";
  line(out, 'C', status);
  // The number or reference, of a cheque or not: the reader takes it back.
  if (t->paymode == PAYMODE_CHECK || !t->info.empty()) line(out, 'N', t->info);
  if (const Payee *p = payee_get(t->payee)) line(out, 'P', p->name);
  line(out, 'M', t->wording);
  const std::string cls = class_text(t->tags);
  if (t->flags & TXN_INTXFER) {
    if (const Account *dst = account_get(t->dst_account)) line(out, 'L', with_class("[" + dst->name + "]", cls));
  } else if (category_get(t->category)) {
    line(out, 'L', with_class(category_text(t->category), cls));
  }
  for (const Split &s : t->splits) {
    if (category_get(s.kcat)) line(out, 'S', category_text(s.kcat));
    line(out, 'E', s.memo);
    line(out, '$', amount_text(s.amount, digits));
  }
  out += "^\n";
}

bool text_write(const char *path, const std::string &text, std::string *error) {
  if (list_file_write(path, text, error)) return true;
  g_message("file error on: %s", path ? path : "(null)");
  return false;
}

}  // namespace

std::string export_qif_account_text(const Account *acc) {
  std::string out;
  if (!acc) return out;
  const Currency *cur = currency_get(acc->curr);
  const int digits = cur ? cur->frac : 2;
  header_write(out, acc);
  for (const auto &t : acc->txn_queue) txn_write(out, t.get(), digits);
  return out;
}

bool export_qif_account(const char *path, const Account *acc, std::string *error) {
  g_return_val_if_fail(acc != NULL, false);
  return text_write(path, export_qif_account_text(acc), error);
}

std::string export_qif_all_text() {
  std::string out;
  for (const auto &[key, acc] : GLOBALS->account_table) out += export_qif_account_text(acc.get());
  return out;
}

bool export_qif_all(const char *path, std::string *error) { return text_write(path, export_qif_all_text(), error); }
