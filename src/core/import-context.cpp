// Import context and staging: the files of a run, their formats, the import
// accounts, loading and the options that make the final texts.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include <glib.h>
#include <glib/gi18n.h>
#include <glib/gstdio.h>

#include "core/account.h"
#include "core/encoding.h"
#include "core/gown.h"
#include "core/import-internal.h"
#include "core/import.h"
#include "core/jv-utils.h"
#include "core/transaction.h"

namespace {

// Lines looked at to recognise a file, and the bytes read for them.
constexpr int kSniffLines = 49;
constexpr size_t kSniffBytes = 1024 * 1024;

std::string canonical_path(const char *path) {
  if (!path) return {};
  if (char *real = realpath(path, nullptr)) {
    std::string out(real);
    free(real);
    return out;
  }
  return take_string(g_canonicalize_filename(path, nullptr));
}

bool has_c1_bytes(const std::string &bytes) {
  for (unsigned char c : bytes)
    if (c >= 0x80 && c <= 0x9F) return true;
  return false;
}

bool starts_with(const char *text, const char *prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

// Appends `add` to `text` with one blank between (a copy when text is empty).
void text_append(std::string &text, const std::string &add) {
  if (text.empty()) {
    text = add;
  } else {
    text += ' ';
    text += add;
  }
}

// First character in upper case, the rest in lower case; texts of one
// byte stay as they are.
void sentence_case(std::string &text) {
  if (text.size() < 2 || !g_utf8_validate(text.c_str(), (gssize)text.size(), nullptr)) return;
  const char *second = g_utf8_next_char(text.c_str());
  std::string head = take_string(g_utf8_strup(text.c_str(), second - text.c_str()));
  std::string tail = take_string(g_utf8_strdown(second, -1));
  text = head + tail;
}

std::string too_large_message(const char *path) {
  return take_string(g_strdup_printf(_("The file '%s' is larger than %d MB and was not imported."), path,
                                     (int)(IMPORT_FILE_MAX_BYTES / (1024 * 1024))));
}

bool date_in_range(uint32_t date) { return date >= txn_date_min() && date <= txn_date_max(); }

// By date, line and absolute amount; equal records keep their order.
void staged_sort(ImportContext *ctx) {
  std::stable_sort(ctx->staged.begin(), ctx->staged.end(), [](const auto &a, const auto &b) {
    if (a->date != b->date) return a->date < b->date;
    if (a->line != b->line) return a->line < b->line;
    return std::fabs(a->amount) < std::fabs(b->amount);
  });
}

}  // namespace

// ---------------------------------------------------------------- shared reading helpers

bool import_file_bytes_read(const char *path, std::string &out, ImportFile *file) {
  out.clear();
  auto fail = [&](int status, const char *detail) {
    if (file) {
      file->status = status;
      file->status_detail = detail ? detail : "";
    }
    out.clear();
    return false;
  };
  if (!path) return fail(IMPORT_FILE_UNREADABLE, nullptr);
  FILE *fp = g_fopen(path, "rb");
  if (!fp) return fail(IMPORT_FILE_UNREADABLE, g_strerror(errno));
  char buf[65536];
  bool ok = true;
  for (;;) {
    size_t n = fread(buf, 1, sizeof buf, fp);
    if (n > 0) {
      if (out.size() + n > IMPORT_FILE_MAX_BYTES) {
        fclose(fp);
        return fail(IMPORT_FILE_TOO_LARGE, nullptr);
      }
      out.append(buf, n);
    }
    if (n < sizeof buf) {
      ok = !ferror(fp);
      break;
    }
  }
  int err = errno;
  fclose(fp);
  if (!ok) return fail(IMPORT_FILE_UNREADABLE, g_strerror(err));
  return true;
}

bool import_file_bytes_get(ImportFile *file, std::string &out) {
  if (!file->bytes) return import_file_bytes_read(file->path.c_str(), out, file);
  if (file->bytes->size() > IMPORT_FILE_MAX_BYTES) {
    file->status = IMPORT_FILE_TOO_LARGE;
    out.clear();
    return false;
  }
  out = *file->bytes;
  return true;
}

std::string import_charset_detect(const std::string &bytes) {
  if (g_utf8_validate(bytes.data(), (gssize)bytes.size(), nullptr)) return "UTF-8";
  const char *charset = nullptr;
  if (!encoding_convert_guess_len(bytes.data(), bytes.size(), &charset) || !charset) return {};
  // Bytes 0x80-0x9F are control codes in ISO-8859-1 and never text; files
  // holding them are Windows texts (euro sign, typographic quotes).
  if (g_ascii_strcasecmp(charset, "ISO-8859-1") == 0 && has_c1_bytes(bytes) &&
      encoding_convert_from(bytes.data(), (gssize)bytes.size(), "WINDOWS-1252"))
    return "WINDOWS-1252";
  return charset;
}

std::string import_text_decode(const std::string &bytes, const std::string &charset) {
  std::string text;
  if (!charset.empty() && g_ascii_strcasecmp(charset.c_str(), "UTF-8") != 0) {
    auto converted = encoding_convert_from(bytes.data(), (gssize)bytes.size(), charset.c_str());
    text = converted ? std::move(*converted) : bytes;
  } else {
    text = bytes;
  }
  jv_string_strip_bom(text);
  return import_utf8_valid(std::move(text));
}

std::string import_utf8_valid(std::string text) {
  encoding_utf8_repair(text);
  return text;
}

std::string import_path_basename(const std::string &path) { return take_string(g_path_get_basename(path.c_str())); }

// ---------------------------------------------------------------- format sniffing

int import_line_format_sniff(const char *line) {
  if (!line) return IMPORT_FORMAT_UNKNOWN;
  static const char *const qif_heads[] = {"!Type", "!Account", "!Option", "!type", "!account", "!option"};
  if (line[0] == '!')
    for (const char *h : qif_heads)
      if (starts_with(line, h)) return IMPORT_FORMAT_QIF;
  if (import_csv_line_is_valid(line)) return IMPORT_FORMAT_CSV;
  if (strstr(line, "<OFX>") || strstr(line, "<ofx>")) return IMPORT_FORMAT_OFX;
  if (starts_with(line, "<jarvelle v=")) return IMPORT_FORMAT_DATAFILE;
  return IMPORT_FORMAT_UNKNOWN;
}

int import_file_format_sniff(const char *path) {
  if (!path) return IMPORT_FORMAT_UNKNOWN;
  FILE *fp = g_fopen(path, "rb");
  if (!fp) return IMPORT_FORMAT_UNKNOWN;
  // Only as much as the first lines need.
  std::string head;
  char buf[16384];
  size_t ends = 0;
  while (head.size() < kSniffBytes && ends <= (size_t)kSniffLines) {
    size_t n = fread(buf, 1, sizeof buf, fp);
    head.append(buf, n);
    ends += (size_t)std::count_if(buf, buf + n, [](char c) { return c == '\n' || c == '\r'; });
    if (n < sizeof buf) break;
  }
  fclose(fp);
  jv_string_strip_bom(head);
  int format = IMPORT_FORMAT_UNKNOWN;
  import_lines_for_each(head, [&](std::string_view view, int number) {
    if (format != IMPORT_FORMAT_UNKNOWN || number > kSniffLines) return;
    std::string line(view);
    format = import_line_format_sniff(line.c_str());
  });
  return format;
}

// ---------------------------------------------------------------- files

namespace {

// Appends a new file of that path and format (key = largest key + 1).
ImportFile *file_append(ImportFileList &files, const char *path, int format) {
  uint32_t key = 0;
  for (const auto &f : files) key = std::max(key, f->key);
  auto file = std::make_unique<ImportFile>();
  file->key = key + 1;
  file->path = path;
  file->format = format;
  if (format == IMPORT_FORMAT_UNKNOWN) file->status = IMPORT_FILE_UNRECOGNISED;
  files.push_back(std::move(file));
  return files.back().get();
}

}  // namespace

ImportFile *import_file_add(ImportFileList &files, const char *path, std::string *error) {
  if (!path || !*path) return nullptr;
  GStatBuf st;
  if (g_stat(path, &st) == 0 && (uint64_t)st.st_size > IMPORT_FILE_MAX_BYTES) {
    if (error) *error = too_large_message(path);
    return nullptr;
  }
  const int format = import_file_format_sniff(path);
  if (format == IMPORT_FORMAT_DATAFILE) return nullptr;
  std::string canonical = canonical_path(path);
  for (const auto &f : files)
    if (f->canonical == canonical) return nullptr;
  ImportFile *file = file_append(files, path, format);
  file->canonical = std::move(canonical);
  return file;
}

ImportFile *import_file_add_bytes(ImportFileList &files, const char *name, int format, std::string bytes) {
  if (!name || format == IMPORT_FORMAT_DATAFILE) return nullptr;
  ImportFile *file = file_append(files, name, format);
  file->bytes = std::move(bytes);
  return file;
}

void import_file_free(std::unique_ptr<ImportFile> file) { file.reset(); }

bool import_file_remove(ImportFileList &files, uint32_t key) {
  auto it = std::find_if(files.begin(), files.end(), [key](const auto &f) { return f->key == key; });
  if (it == files.end()) return false;
  files.erase(it);
  return true;
}

ImportFile *import_file_get_by_key(const ImportFileList &files, uint32_t key) {
  for (const auto &f : files)
    if (f->key == key) return f.get();
  return nullptr;
}

ImportFile *import_file_get_by_path(const ImportFileList &files, const char *path) {
  if (!path) return nullptr;
  std::string canonical = canonical_path(path);
  for (const auto &f : files)
    if (f->canonical == canonical) return f.get();
  return nullptr;
}

std::string import_file_message(const ImportFile *file) {
  if (!file) return {};
  const char *path = file->path.c_str();
  switch (file->status) {
    case IMPORT_FILE_UNRECOGNISED:
      return take_string(g_strdup_printf(_("The file '%s' is not a statement of a known format."), path));
    case IMPORT_FILE_UNREADABLE:
      return take_string(g_strdup_printf(_("Cannot read the file '%s': %s"), path, file->status_detail.c_str()));
    case IMPORT_FILE_TOO_LARGE:
      return too_large_message(path);
    case IMPORT_FILE_INCOMPLETE:
      return take_string(g_strdup_printf(_("The file '%s' could not be read completely."), path));
    default:
      break;
  }
  if (file->invalid_lines > 0)
    return take_string(g_strdup_printf(ngettext("The file '%s' has %d invalid line:\n%s",
                                                "The file '%s' has %d invalid lines:\n%s", file->invalid_lines),
                                       path, file->invalid_lines, file->error_log.c_str()));
  return {};
}

// ---------------------------------------------------------------- import accounts

ImportAccount *import_account_get_by_id(const ImportAccountList &accounts, int32_t id) {
  for (const auto &a : accounts)
    if (a->id == id) return a.get();
  return nullptr;
}

ImportAccount *import_account_get_by_name(const ImportAccountList &accounts, const char *name) {
  if (!name) return nullptr;
  for (const auto &a : accounts)
    if (g_ascii_strcasecmp(a->name.c_str(), name) == 0) return a.get();
  return nullptr;
}

ImportAccount *import_account_get_or_create(ImportContext *ctx, int format, const char *name, const char *number) {
  g_return_val_if_fail(ctx != NULL, nullptr);
  const bool named = name && *name;
  if (named) {
    if (ImportAccount *acc = import_account_get_by_name(ctx->accounts, name)) {
      acc->format = format;
      ctx->current_account_id = acc->id;
      return acc;
    }
  }
  auto acc = std::make_unique<ImportAccount>();
  acc->file_key = ctx->current_file_key;
  acc->format = format;
  acc->id = ctx->next_account_id++;
  acc->target = IMPORT_TARGET_IMPORTED;
  if (named) {
    acc->name = name;
  } else {
    const ImportFile *file = import_file_get_by_key(ctx->files, ctx->current_file_key);
    std::string base = file ? import_path_basename(file->path) : std::string();
    acc->name = take_string(g_strdup_printf("%s %d", base.c_str(), (int)acc->id));
    acc->unidentified = true;
  }
  if (number && *number) acc->number = number;
  ctx->current_account_id = acc->id;
  ctx->accounts.push_back(std::move(acc));
  return ctx->accounts.back().get();
}

Account *import_account_find_existing(const char *name, const char *number) {
  // Closed accounts too: the statement is theirs (the assistant offers only
  // open ones and takes the row it shows).
  if (number && *number)
    for (auto &[key, acc] : GLOBALS->account_table)
      if (!acc->number.empty() && strstr(number, acc->number.c_str())) return acc.get();
  if (name && *name)
    for (auto &[key, acc] : GLOBALS->account_table)
      if (!acc->name.empty() && strstr(name, acc->name.c_str())) return acc.get();
  return nullptr;
}

std::unique_ptr<ImportTxn> import_txn_new() { return std::make_unique<ImportTxn>(); }

ImportTxn *import_txn_append(ImportContext *ctx, std::unique_ptr<ImportTxn> txn) {
  g_return_val_if_fail(ctx != NULL, nullptr);
  if (!txn) return nullptr;
  txn->file_key = ctx->current_file_key;
  txn->account_id = ctx->current_account_id;
  txn->selected = true;
  ctx->staged.push_back(std::move(txn));
  return ctx->staged.back().get();
}

// ---------------------------------------------------------------- context

void import_context_reset(ImportContext *ctx) {
  g_return_if_fail(ctx != NULL);
  ctx->staged.clear();
  ctx->accounts.clear();
  ctx->current_account = nullptr;
  ctx->current_account_id = 0;
  ctx->current_unmatched = false;
  ctx->next_account_id = 1;
}

void import_context_free(ImportContext *ctx) {
  g_return_if_fail(ctx != NULL);
  import_context_reset(ctx);
  ctx->files.clear();
  ctx->current_file_key = 0;
}

const ImportTxnList &import_context_load(ImportContext *ctx) {
  static const ImportTxnList kEmpty;
  g_return_val_if_fail(ctx != NULL, kEmpty);
  import_context_reset(ctx);
  for (auto &file : ctx->files) {
    if (file->format == IMPORT_FORMAT_UNKNOWN || file->format == IMPORT_FORMAT_DATAFILE) continue;
    file->status = IMPORT_FILE_OK;
    file->status_detail.clear();
    file->invalid_lines = 0;
    file->error_log.clear();
    file->ofx_result = 0;
    file->encoding.clear();
    ctx->current_file_key = file->key;
    ctx->current_account = nullptr;
    ctx->current_account_id = 0;
    file->loaded = false;
    switch (file->format) {
      case IMPORT_FORMAT_OFX: import_ofx_file_read(ctx, file.get()); break;
      case IMPORT_FORMAT_QIF: import_qif_file_read(ctx, file.get()); break;
      case IMPORT_FORMAT_CSV: import_csv_file_read(ctx, file.get()); break;
      default: break;
    }
    file->loaded = true;
  }
  ctx->current_account = nullptr;
  staged_sort(ctx);
  return ctx->staged;
}

int import_account_txn_count(ImportContext *ctx, ImportAccount *acc) {
  g_return_val_if_fail(ctx != NULL && acc != NULL, 0);
  int staged = 0, selected = 0;
  for (const auto &t : ctx->staged) {
    if (t->account_id != acc->id) continue;
    staged++;
    if (t->selected) selected++;
  }
  acc->n_staged = staged;
  acc->n_selected = selected;
  return staged;
}

bool import_account_apply_options(ImportContext *ctx, ImportAccount *acc) {
  g_return_val_if_fail(ctx != NULL && acc != NULL, false);
  // The format of each record is that of its own file: an account name can
  // occur in files of different formats.
  std::map<uint32_t, int> formats;
  for (const auto &f : ctx->files) formats[f->key] = f->format;
  acc->n_bad_dates = 0;
  for (auto &ptr : ctx->staged) {
    ImportTxn *t = ptr.get();
    if (t->account_id != acc->id) continue;
    const int format = formats.count(t->file_key) ? formats[t->file_key] : acc->format;
    if (format == IMPORT_FORMAT_OFX) {
      // The reader set the date; an undated record is no bad date (it has
      // no date text to read otherwise) and is refused at the apply.
      t->info = t->raw_info;
      t->payee.clear();
      t->memo.clear();
      switch (ctx->ofx_name) {
        case 1: t->memo = t->raw_payee; break;
        case 2: t->payee = t->raw_payee; break;
        case 3: text_append(t->info, t->raw_payee); break;
        default: break;
      }
      if (!t->raw_memo.empty()) {
        switch (ctx->ofx_memo) {
          case 1: text_append(t->info, t->raw_memo); break;
          case 2: text_append(t->memo, t->raw_memo); break;
          case 3: text_append(t->payee, t->raw_memo); break;
          default: break;
        }
      }
    } else {
      // Dates outside the range the wallet stores are no dates.
      t->date = jv_date_text_to_julian(t->date_text.c_str(), ctx->date_order);
      if (!date_in_range(t->date)) t->date = 0;
      if (t->date == 0) acc->n_bad_dates++;
      if (format == IMPORT_FORMAT_QIF) {
        const std::string &payee = ctx->qif_swap ? t->raw_memo : t->raw_payee;
        const std::string &memo = ctx->qif_swap ? t->raw_payee : t->raw_memo;
        t->payee = payee;
        t->memo = ctx->qif_memo ? memo : std::string();
      } else {
        t->payee = t->raw_payee;
        t->memo = t->raw_memo;
        t->info = t->raw_info;
      }
    }
    if (ctx->sentence_case) {
      sentence_case(t->memo);
      sentence_case(t->payee);
    }
    t->toggle = ctx->toggle_amount;
  }
  // CSV and QIF records have their dates only now: the review needs the
  // staged list in date order.
  staged_sort(ctx);
  return acc->n_bad_dates == 0;
}
