// QIF statement reader: account blocks and the transaction sections of bank,
// cash, card, investment and other asset or liability accounts, with splits.
#include <cstring>
#include <string>
#include <vector>

#include <glib.h>
#include <glib/gi18n.h>

#include "core/gown.h"
#include "core/import-internal.h"
#include "core/import.h"
#include "core/jv-utils.h"
#include "core/records.h"

namespace {

enum : int { QIF_NONE = 0, QIF_ACCOUNT = 2, QIF_TRANSACTION = 6, QIF_SECURITY = 7, QIF_PRICES = 8 };

struct QifState {
  QifState(ImportContext *c, ImportFile *f) : ctx(c), file(f) {}
  ImportContext *ctx;
  ImportFile *file;
  int kind = QIF_NONE;
  bool card_section = false;  // the section header is !Type:CCard
  ImportTxn work;
  ImportSplit split;  // the slot that the next $ line closes
  // Classes of the record: its L line's, then each closed split slot's.
  std::string line_class, split_class;
  std::vector<std::string> split_classes;
  int records = 0;
  ImportAccount *account = nullptr;
  std::string block_name;
  bool block_card = false;
  uint16_t block_type = ACC_TYPE_NONE;
  uint16_t section_type = ACC_TYPE_NONE;  // of the !Type header
  int line = 0;             // number of the line being read
  bool fields = false;      // the working record has a field
  std::string fault;        // why the working record is refused
  int dropped_splits = 0;   // split amount lines past the last slot
  int dropped_line = 0;     // the first of them
  std::string log;          // the file's messages, one line each
};

void log_line(QifState &s, const std::string &message) {
  s.log += message;
  s.file->invalid_lines++;
}

// Reads an amount line; a text that is no amount refuses the record.
void amount_field(QifState &s, const char *value, double *amount) {
  if (import_qif_amount_parse(value, amount) || !s.fault.empty()) return;
  s.fault = take_string(g_strdup_printf(_("line %d: invalid amount '%s'\n"), s.line, value));
}

std::string trimmed(const char *text) { return jv_string_trimmed(text); }

// The wallet account type of a QIF type word ("Bank", "Cash", "CCard",
// "Oth A", "Oth L"); none for the others.
uint16_t account_type_of(const char *word) {
  static const struct {
    const char *word;
    uint16_t type;
  } kTypes[] = {{"bank", ACC_TYPE_BANK},         {"cash", ACC_TYPE_CASH},       {"ccard", ACC_TYPE_CREDITCARD},
                {"oth a", ACC_TYPE_ASSET},       {"oth l", ACC_TYPE_LIABILITY}};
  const std::string w = jv_string_casefold(trimmed(word));
  for (const auto &t : kTypes)
    if (w == t.word) return t.type;
  return ACC_TYPE_NONE;
}

// "category/class", "[account]/class": the class is a label of the record,
// no part of its category or account. Gives the category part and stores
// the class in `cls`.
std::string class_split(const std::string &value, std::string &cls) {
  size_t from = 0;
  if (!value.empty() && value[0] == '[') {
    size_t close = value.find(']');
    if (close != std::string::npos) from = close;
  }
  size_t slash = value.find('/', from);
  if (slash == std::string::npos) {
    cls.clear();
    return value;
  }
  cls = value.substr(slash + 1);
  return trimmed(value.substr(0, slash).c_str());
}

// The tags text of the classes: each part of "class:subclass" is one tag,
// its blanks made '-' as tag names have none.
void class_tags_append(std::string &tags, const std::string &cls) {
  g_auto(GStrv) parts = g_strsplit(cls.c_str(), ":", -1);
  for (gchar **p = parts; *p; ++p) {
    std::string name = trimmed(*p);
    if (name.empty()) continue;
    jv_string_replace_char(' ', '-', name);
    if (!tags.empty()) tags += ' ';
    tags += name;
  }
}

// "1/ 5'24" reads 1/05/24: the last apostrophe separates the year, the last
// blank pads the day or month.
std::string date_text_fix(const char *value) {
  std::string d = trimmed(value);
  size_t q = d.rfind('\'');
  if (q != std::string::npos) d[q] = '/';
  size_t b = d.rfind(' ');
  if (b != std::string::npos) d[b] = '0';
  return d;
}

void account_block_end(QifState &s) {
  // A block without a name names no account.
  if (!s.block_name.empty()) {
    ImportAccount *acc = import_account_get_or_create(s.ctx, IMPORT_FORMAT_QIF, s.block_name.c_str(), nullptr);
    acc->match_keys.emplace_back(s.block_name, std::string());
    acc->credit_card = s.block_card;
    // A block without a T line keeps the type an earlier block gave.
    if (s.block_type != ACC_TYPE_NONE) acc->type = s.block_type;
    s.account = acc;
  }
  s.block_name.clear();
  s.block_card = false;
  s.block_type = ACC_TYPE_NONE;
}

void record_end(QifState &s) {
  if (s.work.date_text.empty()) {
    if (s.fields)
      log_line(s, take_string(g_strdup_printf(_("line %d: a record without a date was dropped\n"), s.line)));
  } else if (!s.fault.empty()) {
    s.records++;
    log_line(s, s.fault);
  } else {
    if (s.dropped_splits > 0)
      log_line(s, take_string(g_strdup_printf(ngettext("line %d: %d split after the first %d was dropped\n",
                                                       "line %d: %d splits after the first %d were dropped\n",
                                                       s.dropped_splits),
                                              s.dropped_line, s.dropped_splits, (int)TXN_MAX_SPLIT)));
    s.work.line = s.records++;
    if (!s.account) {
      // A file without account blocks: one account named after the file,
      // matched by the file's name without extension.
      s.account = import_account_get_or_create(s.ctx, IMPORT_FORMAT_QIF, nullptr, nullptr);
      s.account->credit_card = s.card_section;
      s.account->type = s.section_type;
      std::string base = jv_filename_strip_extension(import_path_basename(s.file->path).c_str());
      s.account->match_keys.emplace_back(base, base);
    }
    s.ctx->current_account_id = s.account->id;
    s.work.account_name = s.account->name;
    class_tags_append(s.work.tags, s.line_class);
    for (const std::string &cls : s.split_classes) class_tags_append(s.work.tags, cls);
    auto t = import_txn_new();
    *t = std::move(s.work);
    import_txn_append(s.ctx, std::move(t));
  }
  // Nothing of this record reaches the next one.
  s.work = ImportTxn{};
  s.split = ImportSplit{};
  s.line_class.clear();
  s.split_class.clear();
  s.split_classes.clear();
  s.fields = false;
  s.fault.clear();
  s.dropped_splits = 0;
  s.dropped_line = 0;
}

void transaction_field(QifState &s, char code, const char *value) {
  ImportTxn &w = s.work;
  const bool splits_full = w.splits.size() >= TXN_MAX_SPLIT;
  if (code != '^') s.fields = true;
  switch (code) {
    case 'D': w.date_text = date_text_fix(value); break;
    case 'T': amount_field(s, value, &w.amount); break;
    case 'C':
      w.reconciled = value[0] == 'X' || value[0] == 'R';
      w.cleared = value[0] == '*' || value[0] == 'c';
      break;
    case 'N':
      if (*value) w.info = trimmed(value);
      break;
    case 'P':
      if (*value) w.raw_payee = trimmed(value);
      break;
    case 'M':
      if (*value) w.raw_memo = value;
      break;
    case 'L':
      if (*value) w.category = class_split(trimmed(value), s.line_class);
      break;
    case 'S':
      if (*value && !splits_full) s.split.category = class_split(trimmed(value), s.split_class);
      break;
    case 'E':
      if (*value && !splits_full) s.split.memo = value;
      break;
    case '$':
      if (!splits_full) {
        amount_field(s, value, &s.split.amount);
        w.splits.push_back(std::move(s.split));
        s.split_classes.push_back(std::move(s.split_class));
      } else if (s.dropped_splits++ == 0) {
        s.dropped_line = s.line;
      }
      s.split = ImportSplit{};
      s.split_class.clear();
      break;
    case '^': record_end(s); break;
    default: break;
  }
}

void account_field(QifState &s, char code, const char *value) {
  switch (code) {
    case 'N': s.block_name = trimmed(value); break;
    case 'T':
      s.block_card = g_ascii_strcasecmp(value, "CCard") == 0;
      s.block_type = account_type_of(value);
      break;
    case '^': account_block_end(s); break;
    default: break;
  }
}

}  // namespace

int import_qif_header_type_get(const char *line) {
  if (!line) return QIF_NONE;
  if (strncmp(line, "!Account", 8) == 0 || strncmp(line, "!account", 8) == 0) return QIF_ACCOUNT;
  const char *colon = strchr(line, ':');
  if (!colon) return QIF_NONE;
  std::string type = jv_string_casefold(colon + 1);
  static const char *const kTxnTypes[] = {"bank", "cash", "ccard", "invst", "oth a", "oth l"};
  for (const char *t : kTxnTypes)
    if (type.compare(0, strlen(t), t) == 0) return QIF_TRANSACTION;
  if (type.compare(0, 8, "security") == 0) return QIF_SECURITY;
  if (type.compare(0, 6, "prices") == 0) return QIF_PRICES;
  return QIF_NONE;
}

void import_qif_file_read(ImportContext *ctx, ImportFile *file) {
  g_return_if_fail(ctx != NULL && file != NULL);
  QifState s(ctx, file);
  std::string text;
  if (!import_file_text_read(file, text, s.log)) return;
  import_lines_for_each(text, [&](std::string_view view, int number) {
    if (!import_read_going_at(ctx, text, (size_t)(view.data() - text.data()), number)) return false;
    s.line = number;
    std::string line(view);
    if (line.empty()) return true;
    if (line[0] == '!') {
      s.kind = import_qif_header_type_get(line.c_str());
      if (s.kind == QIF_TRANSACTION) {
        const char *word = strchr(line.c_str(), ':') + 1;
        std::string type = jv_string_casefold(word);
        s.card_section = type.compare(0, 5, "ccard") == 0;
        s.section_type = account_type_of(word);
      }
      return true;
    }
    const char code = line[0];
    const char *value = line.c_str() + 1;
    if (s.kind == QIF_ACCOUNT)
      account_field(s, code, value);
    else if (s.kind == QIF_TRANSACTION)
      transaction_field(s, code, value);
    return true;
  });
  file->error_log = std::move(s.log);
}
