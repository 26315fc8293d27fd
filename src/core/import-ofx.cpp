// OFX/QFX statement reader: libofx's callbacks into import accounts and
// staged transactions.
#include <cmath>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include <glib.h>
#include <glib/gi18n.h>
#include <glib/gstdio.h>
#include <libofx/libofx.h>

#include "core/encoding.h"
#include "core/gown.h"
#include "core/import-internal.h"
#include "core/import.h"
#include "core/jv-utils.h"
#include "core/transaction.h"

namespace {

// True when the text holds a well-formed UTF-8 sequence of two or more bytes.
bool has_utf8_multibyte(const std::string &t) {
  for (size_t i = 0; i < t.size(); i++) {
    if ((unsigned char)t[i] < 0xC2) continue;
    gunichar c = g_utf8_get_char_validated(t.data() + i, (gssize)(t.size() - i));
    if (c != (gunichar)-1 && c != (gunichar)-2 && c >= 0x80) return true;
  }
  return false;
}

// What one file's read keeps between the callbacks.
struct OfxRead {
  OfxRead(ImportContext *c, ImportFile *f, const OfxScreen *s) : ctx(c), file(f), screen(s) {}
  ImportContext *ctx;
  ImportFile *file;
  const OfxScreen *screen;                        // the amounts of the document
  std::string log;                                // the file's messages
  int counter = 0;                                // transactions reported so far
  std::map<std::string, ImportAccount *> by_id;   // statement account id -> import account
};

template <size_t N>
std::string ofx_text(const char (&field)[N]) {
  return import_ofx_text(field, N);
}

// The local calendar day of a libofx time, 0 when out of the stored range.
uint32_t ofx_date(time_t t) {
  struct tm tm;
  if (!localtime_r(&t, &tm)) return 0;
  const long y = tm.tm_year + 1900L;
  if (y < 1 || y > G_MAXUINT16 || !g_date_valid_dmy((GDateDay)tm.tm_mday, (GDateMonth)(tm.tm_mon + 1), (GDateYear)y))
    return 0;
  GDate date;
  g_date_clear(&date, 1);
  g_date_set_dmy(&date, (GDateDay)tm.tm_mday, (GDateMonth)(tm.tm_mon + 1), (GDateYear)y);
  uint32_t j = g_date_get_julian(&date);
  return j >= txn_date_min() && j <= txn_date_max() ? j : 0;
}

void log_line(OfxRead *r, std::string message) {
  r->log += message;
  r->file->invalid_lines++;
}

// The amount of a libofx record: read from the document by the screen, or,
// for one the library made itself (`made`: of an investment transaction),
// its value when it is one a ledger holds. False, with the reason logged,
// for a record to refuse; `what` names it ("transaction %d").
bool amount_of(OfxRead *r, double reported, bool made, double *amount, const std::string &what) {
  if (const OfxScreen::Amount *a = import_ofx_screen_amount(*r->screen, reported)) {
    if (a->valid) {
      *amount = a->value;
      return true;
    }
    log_line(r, a->missing ? take_string(g_strdup_printf(_("line %d: a transaction without amount\n"), a->line))
                           : take_string(g_strdup_printf(_("line %d: invalid amount '%s'\n"), a->line, a->text.c_str())));
    return false;
  }
  if (made && std::isfinite(reported) && std::fabs(reported) < IMPORT_AMOUNT_MAX) {
    *amount = reported;
    return true;
  }
  log_line(r, take_string(g_strdup_printf(_("%s: invalid amount\n"), what.c_str())));
  return false;
}

ImportAccount *account_of(OfxRead *r, int id_valid, const char *id, size_t size) {
  if (id_valid) {
    auto it = r->by_id.find(jv_string_trimmed(import_ofx_text(id, size).c_str()));
    if (it != r->by_id.end()) return it->second;
  }
  return r->ctx->current_account;
}

int account_cb(const struct OfxAccountData data, void *user) {
  auto *r = static_cast<OfxRead *>(user);
  ImportContext *ctx = r->ctx;
  // The name whether or not marked valid (libofx marks only the identifier).
  std::string name = ofx_text(data.account_name);
  std::string id = data.account_id_valid ? jv_string_trimmed(ofx_text(data.account_id).c_str()) : std::string();

  ImportAccount *acc = nullptr;
  // An account without a name is known by its identifier within the file.
  if (name.empty() && !id.empty()) {
    auto it = r->by_id.find(id);
    if (it != r->by_id.end()) acc = it->second;
  }
  if (!acc) acc = import_account_get_or_create(ctx, IMPORT_FORMAT_OFX, name.c_str(), id.c_str());
  acc->format = IMPORT_FORMAT_OFX;
  ctx->current_account_id = acc->id;
  if (acc->number.empty()) acc->number = id;

  // matched with the wallet's accounts once the load is done
  acc->match_keys.emplace_back(name, id);
  if (data.account_type_valid && data.account_type == OfxAccountData::OFX_CREDITCARD) acc->credit_card = true;
  ctx->current_account = acc;
  if (!id.empty()) r->by_id[id] = acc;
  return 0;
}

int statement_cb(const struct OfxStatementData data, void *user) {
  auto *r = static_cast<OfxRead *>(user);
  ImportAccount *acc = account_of(r, data.account_id_valid, data.account_id, sizeof data.account_id);
  double balance = 0;
  if (acc && data.ledger_balance_valid &&
      amount_of(r, data.ledger_balance, false, &balance,
                take_string(g_strdup_printf(_("balance of '%s'"), acc->name.c_str())))) {
    acc->ofx_ledger_valid = true;
    acc->ofx_ledger = balance;
  }
  return 0;
}

void type_apply(ImportTxn *t, TransactionType type, bool card) {
  switch (type) {
    case OFX_CREDIT: t->amount = std::fabs(t->amount); break;
    case OFX_DEBIT: t->amount = -std::fabs(t->amount); break;
    case OFX_INT:
    case OFX_DIV:
    case OFX_SRVCHG:
    case OFX_XFER: t->paymode = PAYMODE_XFER; break;
    case OFX_FEE: t->paymode = PAYMODE_FEE; break;
    case OFX_DEP:
    case OFX_DIRECTDEP: t->paymode = PAYMODE_DEPOSIT; break;
    case OFX_ATM:
    case OFX_CASH: t->paymode = PAYMODE_CASH; break;
    case OFX_POS: t->paymode = card ? PAYMODE_CCARD : PAYMODE_DCARD; break;
    case OFX_CHECK: t->paymode = PAYMODE_CHECK; break;
    case OFX_PAYMENT: t->paymode = PAYMODE_EPAYMENT; break;
    case OFX_DIRECTDEBIT: t->paymode = PAYMODE_DIRECTDEBIT; break;
    case OFX_REPEATPMT: t->paymode = PAYMODE_REPEATPMT; break;
    default: break;
  }
}

int transaction_cb(const struct OfxTransactionData data, void *user) {
  auto *r = static_cast<OfxRead *>(user);
  ImportAccount *acc = account_of(r, data.account_id_valid, data.account_id, sizeof data.account_id);
  // Transactions before any account record have nowhere to go.
  if (!acc) return 0;

  const int number = ++r->counter;
  const std::string what = take_string(g_strdup_printf(_("transaction %d"), number));
  auto t = import_txn_new();
  if (!data.amount_valid) {
    log_line(r, take_string(g_strdup_printf(_("%s: no amount\n"), what.c_str())));
    return 0;
  }
  if (!amount_of(r, data.amount, data.invtransactiontype_valid, &t->amount, what)) return 0;
  if (data.date_posted_valid && data.date_posted != 0)
    t->date = ofx_date(data.date_posted);
  else if (data.date_initiated_valid && data.date_initiated != 0)
    t->date = ofx_date(data.date_initiated);
  if (data.fi_id_valid) t->fitid = ofx_text(data.fi_id);
  if (data.check_number_valid) t->raw_info = ofx_text(data.check_number);
  if (data.name_valid) t->raw_payee = ofx_text(data.name);
  if (data.memo_valid) t->raw_memo = ofx_text(data.memo);
  if (data.transactiontype_valid) {
    type_apply(t.get(), data.transactiontype, acc->credit_card);
    t->ofx_pos = data.transactiontype == OFX_POS;
  }

  t->line = number - 1;
  t->account_name = acc->name;
  acc->ofx_amount_sum += t->amount;
  r->ctx->current_account_id = acc->id;
  import_txn_append(r->ctx, std::move(t));
  return 0;
}

int status_cb(const struct OfxStatusData, void *) { return 0; }

// One run of libofx over a file with the reader's callbacks; its result.
int ofx_proc(OfxRead &read, const char *local_path) {
  LibofxContextPtr lib = libofx_get_new_context();
  ofx_set_status_cb(lib, status_cb, &read);
  ofx_set_statement_cb(lib, statement_cb, &read);
  ofx_set_account_cb(lib, account_cb, &read);
  ofx_set_transaction_cb(lib, transaction_cb, &read);
  int rc = libofx_proc_file(lib, local_path, AUTODETECT);
  libofx_free_context(lib);
  return rc;
}

// libofx's time grows with the square of the transactions of a file: a long
// list is read in parts of this many.
constexpr size_t kOfxPart = 2000;

// The documents libofx reads one after the other instead of the file: a
// statement with a single transaction list of many transactions becomes
// copies with the same text around the list, each holding a part of the
// list. Empty (the file is read as it is) for anything else, and when
// markup could hide tag text inside the list.
std::vector<std::string> ofx_parts(const std::string &doc) {
  std::vector<std::string> parts;
  const size_t npos = std::string::npos;
  const size_t list = doc.find("<BANKTRANLIST>");
  if (list == npos || doc.find("<BANKTRANLIST>", list + 1) != npos) return parts;
  const size_t end = doc.find("</BANKTRANLIST>", list);
  if (end == npos || doc.find("<![CDATA[") != npos || doc.find("<!--") != npos) return parts;
  std::vector<size_t> starts;
  for (size_t p = doc.find("<STMTTRN>", list); p != npos && p < end; p = doc.find("<STMTTRN>", p + 1))
    starts.push_back(p);
  if (starts.size() <= kOfxPart + kOfxPart / 2) return parts;
  const std::string head = doc.substr(0, starts[0]);
  const std::string tail = doc.substr(end);
  for (size_t i = 0; i < starts.size(); i += kOfxPart) {
    const size_t from = starts[i], to = i + kOfxPart < starts.size() ? starts[i + kOfxPart] : end;
    parts.push_back(head + doc.substr(from, to - from) + tail);
  }
  return parts;
}

// Reads one part through a private temporary file; libofx's result, -1 when
// the file cannot be written.
int ofx_part_proc(OfxRead &read, const std::string &part) {
  gchar *name = nullptr;
  int fd = g_file_open_tmp("jv-ofx-XXXXXX.ofx", &name, nullptr);
  if (fd < 0) return -1;
  g_autofree gchar *path = name;
  bool written = true;
  for (size_t off = 0; off < part.size();) {
    ssize_t n = write(fd, part.data() + off, part.size() - off);
    if (n <= 0) {
      written = false;
      break;
    }
    off += (size_t)n;
  }
  written = close(fd) == 0 && written;
  int rc = written ? ofx_proc(read, path) : -1;
  g_unlink(path);
  return rc;
}

}  // namespace

// A text field of a libofx record: copied up to its buffer's size and made
// valid UTF-8. Text that is UTF-8 apart from some bytes (cut by libofx, or
// broken in the file) keeps its characters and gets U+FFFD for the broken
// bytes; text without any UTF-8 sequence is taken as an 8-bit charset.
std::string import_ofx_text(const char *field, size_t size) {
  std::string t(field, strnlen(field, size));
  if (g_utf8_validate(t.data(), (gssize)t.size(), nullptr)) return t;
  if (!has_utf8_multibyte(t)) t = encoding_to_utf8(std::move(t));
  return import_utf8_valid(std::move(t));
}

void import_ofx_file_read(ImportContext *ctx, ImportFile *file) {
  g_return_if_fail(ctx != NULL && file != NULL);
  // libofx reads a screened copy of the file: this read bounds its size,
  // finds the charset shown for the file, refuses shapes no statement has,
  // reads the amounts and lets a long list be read in parts.
  OfxScreen screen;
  {
    std::string bytes;
    if (!import_file_bytes_get(file, bytes)) return;
    file->encoding = import_charset_detect(bytes);
    screen = import_ofx_screen(bytes);
  }
  if (!screen.refusal.empty()) {
    file->status = IMPORT_FILE_REFUSED;
    file->status_detail = screen.refusal;
    return;
  }
  std::vector<std::string> parts = ofx_parts(screen.doc);
  if (parts.empty()) parts.push_back(std::move(screen.doc));
  std::string().swap(screen.doc);

  OfxRead read(ctx, file, &screen);
  for (size_t i = 0; i < parts.size() && import_read_going(ctx, (double)i / (double)parts.size()); i++) {
    int rc = ofx_part_proc(read, parts[i]);
    if (file->ofx_result == 0) file->ofx_result = rc;
    std::string().swap(parts[i]);
  }
  file->error_log = std::move(read.log);
  if (file->ofx_result != 0) file->status = IMPORT_FILE_INCOMPLETE;
  ctx->current_account = nullptr;
}
