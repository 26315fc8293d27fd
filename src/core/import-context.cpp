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
// The size is tested before another block is read, so the text gathered can pass this limit by
// part of one block. It bounds the work on a file with few line ends.
constexpr size_t kSniffBytes = 1024 * 1024;

// realpath resolves symbolic links but fails for a path that does not exist. The fallback then
// makes the path absolute from its text alone, so a missing file still gets a key that can be
// compared. Null gives an empty string.
std::string canonical_path(const char *path) {
  if (!path) return {};
  if (char *real = realpath(path, nullptr)) {
    std::string out(real);
    free(real);
    return out;
  }
  return take_string(g_canonicalize_filename(path, nullptr));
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
  // The head is cut after the first character, not the first byte, so a leading letter of several
  // bytes is raised whole: "éCOLE" becomes "École". Text that is not valid UTF-8 has already been
  // left unchanged above.
  std::string head = take_string(g_utf8_strup(text.c_str(), second - text.c_str()));
  std::string tail = take_string(g_utf8_strdown(second, -1));
  text = head + tail;
}

std::string too_large_message(const char *path) {
  return take_string(g_strdup_printf(_("The file '%s' is %d MB or larger and was not imported."), path,
                                     (int)(IMPORT_FILE_MAX_BYTES / (1024 * 1024))));
}

bool date_in_range(uint32_t date) { return date >= txn_date_min() && date <= txn_date_max(); }

// By date, line and absolute amount; equal records keep their order.
void staged_sort(ImportContext *ctx) {
  // The lists per account are built in the order of the staged list, so a new order makes them
  // stale even though no record is added or freed.
  ctx->staged_index_valid = false;
  // Sorting is by magnitude, so on the same date and line an amount of 3 comes before -5. A record
  // with date 0 has no valid date and sorts before the dated ones.
  std::stable_sort(ctx->staged.begin(), ctx->staged.end(), [](const auto &a, const auto &b) {
    if (a->date != b->date) return a->date < b->date;
    if (a->line != b->line) return a->line < b->line;
    return std::fabs(a->amount) < std::fabs(b->amount);
  });
}

// Folds ASCII letters only. Storing and looking up an account must both go through this key, or
// names differing in case would get separate accounts.
std::string name_key(const char *name) { return take_string(g_ascii_strdown(name, -1)); }

// CSV and QIF dates by the run's date order; those outside the range the
// wallet stores are no dates. True when one changed.
// `fallback` is the format of a record whose file is no longer listed.
bool text_dates_read(ImportContext *ctx, const std::vector<ImportTxn *> &txns, const std::map<uint32_t, int> &formats,
                     int fallback, int *bad) {
  bool changed = false;
  for (ImportTxn *t : txns) {
    auto f = formats.find(t->file_key);
    // OFX records are skipped because their reader sets the date itself; reading their date text
    // here would overwrite it.
    if ((f == formats.end() ? fallback : f->second) == IMPORT_FORMAT_OFX) continue;
    uint32_t date = jv_date_text_to_julian(t->date_text.c_str(), ctx->date_order);
    // A date that reads well but lies outside the range becomes 0, the same as text that is no
    // date, so later code has one value to test. The comparison with the old date comes after this
    // step, so a bad date that was already 0 is not reported as a change.
    if (!date_in_range(date)) date = 0;
    if (date == 0 && bad) (*bad)++;
    if (date != t->date) changed = true;
    t->date = date;
  }
  return changed;
}

std::map<uint32_t, int> file_formats(const ImportContext *ctx) {
  std::map<uint32_t, int> formats;
  for (const auto &f : ctx->files) formats[f->key] = f->format;
  return formats;
}

}  // namespace

// ---------------------------------------------------------------- shared reading helpers

bool import_file_bytes_read(const char *path, std::string &out, ImportFile *file) {
  out.clear();
  // Gives the failure paths one ending: the status is recorded when a file was passed, the partial
  // bytes are dropped and false is returned. A caller therefore does not see half a file.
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
      // The limit is tested before the block is appended, so the result stays below it and a file
      // of exactly the limit is refused. Testing during the read also covers a file that grew
      // after its size was first looked at.
      if (out.size() + n >= IMPORT_FILE_MAX_BYTES) {
        fclose(fp);
        return fail(IMPORT_FILE_TOO_LARGE, nullptr);
      }
      out.append(buf, n);
    }
    // A short block means either the end of the file or an error, and only ferror tells them
    // apart. A file whose size is an exact multiple of the buffer ends with one more read of 0
    // bytes.
    if (n < sizeof buf) {
      ok = !ferror(fp);
      break;
    }
  }
  // Saved before fclose, which may itself change errno and so spoil the message about the read
  // error.
  int err = errno;
  fclose(fp);
  if (!ok) return fail(IMPORT_FILE_UNREADABLE, g_strerror(err));
  return true;
}

// Gives one entry for both kinds of file: those held in memory and those read from their path. The
// size limit for bytes in memory is enforced here, as adding them does not check it.
bool import_file_bytes_get(ImportFile *file, std::string &out) {
  if (!file->bytes) return import_file_bytes_read(file->path.c_str(), out, file);
  if (file->bytes->size() >= IMPORT_FILE_MAX_BYTES) {
    file->status = IMPORT_FILE_TOO_LARGE;
    out.clear();
    return false;
  }
  // Copied rather than moved, so the file keeps its bytes and can be loaded again with other
  // options.
  out = *file->bytes;
  return true;
}

bool import_file_text_read(ImportFile *file, std::string &text, std::string &log) {
  std::string bytes;
  text.clear();
  if (!import_file_bytes_get(file, bytes)) return false;
  // A NUL has no place in a text: it would end a line early and keep the
  // charset from being found.
  const size_t nul = bytes.find('\0');
  if (nul != std::string::npos) {
    const int line = 1 + (int)std::count(bytes.begin(), bytes.begin() + (std::ptrdiff_t)nul, '\n');
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\0'), bytes.end());
    log += take_string(g_strdup_printf(_("line %d: NUL bytes were dropped\n"), line));
    // Counts once for the whole file, however many NULs were dropped, to match the single message
    // in the log.
    file->invalid_lines++;
  }
  file->encoding = import_charset_detect(bytes);
  text = import_text_decode(bytes, file->encoding);
  return true;
}

// UTF-8 is tested first because it can be verified, while other charsets are guessed; plain ASCII
// passes this test too. An empty result means that no charset was found, and import_text_decode
// then takes the bytes as they are.
std::string import_charset_detect(const std::string &bytes) {
  if (g_utf8_validate(bytes.data(), (gssize)bytes.size(), nullptr)) return "UTF-8";
  const char *charset = nullptr;
  if (!encoding_convert_guess_len(bytes.data(), bytes.size(), &charset) || !charset) return {};
  return charset;
}

std::string import_text_decode(const std::string &bytes, const std::string &charset) {
  std::string text;
  if (!charset.empty() && g_ascii_strcasecmp(charset.c_str(), "UTF-8") != 0) {
    auto converted = encoding_convert_from(bytes.data(), (gssize)bytes.size(), charset.c_str());
    // A failed conversion falls back to the raw bytes instead of losing the file; the UTF-8 repair
    // at the end then deals with what does not decode.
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
  // The CSV test depends on the delimiter set in the preferences: a line counts when it has seven
  // delimiters outside quotes and an even number of quotes. It comes before the OFX test, so a
  // line that meets both is taken as CSV.
  if (import_csv_line_is_valid(line)) return IMPORT_FORMAT_CSV;
  if (strstr(line, "<OFX>") || strstr(line, "<ofx>")) return IMPORT_FORMAT_OFX;
  if (starts_with(line, "<jarvelle v=")) return IMPORT_FORMAT_DATAFILE;
  return IMPORT_FORMAT_UNKNOWN;
}

namespace {

// The format of a file by its first lines; `first` (when given) gets the
// first line that is not empty and its number.
int format_sniff(const char *path, std::string *first, int *first_number) {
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
    if (format != IMPORT_FORMAT_UNKNOWN || number > kSniffLines) return false;
    std::string line(view);
    // Blank lines are passed over, and the line is kept with its number so that the message for an
    // unrecognised file can quote it.
    if (first && first->empty() && !jv_string_trimmed(line.c_str()).empty()) {
      *first = line;
      *first_number = number;
    }
    format = import_line_format_sniff(line.c_str());
    return true;
  });
  return format;
}

// Names a delimiter for the user.
std::string delimiter_name(char c) {
  switch (c) {
    case '\t': return _("tabs");
    case ' ': return _("blanks");
    default: return std::string("'") + c + "'";
  }
}

// Why a file is not a statement: for a CSV file, the layout it is to have
// and its first line, which does not have it.
std::string unrecognised_message(const ImportFile *file) {
  const char *path = file->path.c_str();
  std::string message = take_string(g_strdup_printf(_("The file '%s' is not a statement of a known format."), path));
  if (jv_filename_type_get_by_extension(path) != IMPORT_FORMAT_CSV || file->status_detail.empty()) return message;
  const char delimiter = import_csv_delimiter_get();
  // Counted with the delimiter now set, so a semicolon file read with a comma setting shows the
  // user a wrong column count, which points to the setting.
  const int columns = (int)jv_csv_row_get(file->status_detail.c_str(), delimiter, 0).size();
  std::string line = import_utf8_valid(encoding_to_utf8(file->status_detail));
  // The limit is 120 characters, not bytes. The cut position comes from the character offset, so a
  // character of several bytes is not split.
  if (g_utf8_strlen(line.c_str(), -1) > 120) {
    line.resize((size_t)(g_utf8_offset_to_pointer(line.c_str(), 120) - line.c_str()));
    line += "...";
  }
  message += "\n";
  message += take_string(g_strdup_printf(
      _("A CSV statement has 8 columns separated by %s: date, payment mode, info, payee, memo, amount, category and "
        "tags. Its line %d has %d: %s"),
      delimiter_name(delimiter).c_str(), file->status_line, columns, line.c_str()));
  return message;
}

}  // namespace

int import_file_format_sniff(const char *path) { return format_sniff(path, nullptr, nullptr); }

// ---------------------------------------------------------------- files

namespace {

// Appends a new file of that path and format (key = largest key + 1).
ImportFile *file_append(ImportFileList &files, const char *path, int format) {
  // Keys start at 1, which leaves 0 free for "no current file". With keys 1 and 3 in the list the
  // next one is 4; gaps are not filled.
  uint32_t key = 0;
  for (const auto &f : files) key = std::max(key, f->key);
  auto file = std::make_unique<ImportFile>();
  file->key = key + 1;
  file->path = path;
  file->format = format;
  if (format == IMPORT_FORMAT_UNKNOWN) file->status = IMPORT_FILE_UNRECOGNISED;
  files.push_back(std::move(file));
  // The list holds owning pointers, so the object stays at its address when the vector grows. The
  // returned pointer is good until the file is removed or the list is cleared.
  return files.back().get();
}

}  // namespace

// A null result has several causes: an empty path, a file that is too large, the program's own
// data file, or a file already listed. Only the size case sets the error text. A file of unknown
// format is still added, with a status that explains it, and the reading loop later skips it.
ImportFile *import_file_add(ImportFileList &files, const char *path, std::string *error) {
  if (!path || !*path) return nullptr;
  GStatBuf st;
  if (g_stat(path, &st) == 0 && (uint64_t)st.st_size >= IMPORT_FILE_MAX_BYTES) {
    if (error) *error = too_large_message(path);
    return nullptr;
  }
  std::string first;
  int first_number = 0;
  const int format = format_sniff(path, &first, &first_number);
  if (format == IMPORT_FORMAT_DATAFILE) return nullptr;
  std::string canonical = canonical_path(path);
  // Comparing canonical paths catches the same file reached by a relative path or a symbolic link,
  // which a comparison of the given paths would miss.
  for (const auto &f : files)
    if (f->canonical == canonical) return nullptr;
  ImportFile *file = file_append(files, path, format);
  file->canonical = std::move(canonical);
  if (format == IMPORT_FORMAT_UNKNOWN) {
    file->status_detail = std::move(first);
    file->status_line = first_number;
  }
  return file;
}

// The name serves for messages and for naming accounts and is not opened as a path. The canonical
// path stays empty, so two entries of the same name can stand side by side.
ImportFile *import_file_add_bytes(ImportFileList &files, const char *name, int format, std::string bytes) {
  if (!name || format == IMPORT_FORMAT_DATAFILE) return nullptr;
  ImportFile *file = file_append(files, name, format);
  file->bytes = std::move(bytes);
  return file;
}

void import_file_free(std::unique_ptr<ImportFile> file) { file.reset(); }

// Destroys the file, so pointers to it end here. Staged records refer to it by key and stay as
// they are; reading their dates and texts then falls back to the format of their account.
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
  std::string status;
  switch (file->status) {
    case IMPORT_FILE_UNRECOGNISED:
      status = unrecognised_message(file);
      break;
    case IMPORT_FILE_UNREADABLE:
      status = take_string(g_strdup_printf(_("Cannot read the file '%s': %s"), path, file->status_detail.c_str()));
      break;
    case IMPORT_FILE_TOO_LARGE:
      status = too_large_message(path);
      break;
    case IMPORT_FILE_INCOMPLETE:
      status = take_string(g_strdup_printf(_("The file '%s' could not be read completely."), path));
      break;
    case IMPORT_FILE_REFUSED:
      status = take_string(g_strdup_printf(_("The file '%s' was not read: %s."), path, file->status_detail.c_str()));
      break;
    default:
      break;
  }
  std::string lines;
  if (file->invalid_lines > 0)
    lines = take_string(g_strdup_printf(ngettext("The file '%s' has %d invalid line:\n%s",
                                                 "The file '%s' has %d invalid lines:\n%s", file->invalid_lines),
                                        path, file->invalid_lines, file->error_log.c_str()));
  // When one part is empty the sum is simply the other part. The line break is added only if a
  // file has both a failure status and invalid lines.
  if (status.empty() || lines.empty()) return status + lines;
  return status + "\n" + lines;
}

// ---------------------------------------------------------------- import accounts

ImportAccount *import_account_get_by_id(const ImportAccountList &accounts, int32_t id) {
  // ids are given from 1 in the order of the list
  if (id >= 1 && (size_t)id <= accounts.size() && accounts[(size_t)id - 1]->id == id) return accounts[(size_t)id - 1].get();
  // Reached when the position does not hold the id asked for; the search then finds the account
  // wherever it stands.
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

// Gives the account the next records belong to: it sets current_account_id, which
// import_txn_append copies into them. A name already seen in this load, in whatever file, returns
// the existing account with its format set to the newest one. A call without a name makes a new
// account.
ImportAccount *import_account_get_or_create(ImportContext *ctx, int format, const char *name, const char *number) {
  g_return_val_if_fail(ctx != NULL, nullptr);
  const bool named = name && *name;
  if (named) {
    auto it = ctx->accounts_by_name.find(name_key(name));
    if (it != ctx->accounts_by_name.end()) {
      ImportAccount *acc = it->second;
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
    // An account without a name is called after its file and its id: if it is the third account of
    // the load and comes from bank.csv, it becomes "bank.csv 3". The id keeps two such accounts of
    // one file apart.
    acc->name = take_string(g_strdup_printf("%s %d", base.c_str(), (int)acc->id));
    acc->unidentified = true;
  }
  if (number && *number) acc->number = number;
  ctx->current_account_id = acc->id;
  // Must come before the move into the list, which leaves acc null. The map holds a plain pointer;
  // it stays valid because the move hands over ownership without moving the object.
  if (named) ctx->accounts_by_name.emplace(name_key(name), acc.get());
  ctx->accounts.push_back(std::move(acc));
  return ctx->accounts.back().get();
}

// The number is tried on the whole table before the name. The test is whether the wallet's text
// occurs inside the statement's: a wallet number "12345" matches "30002-12345-99", but not the
// other way round. Empty wallet texts are skipped, since strstr finds an empty string in anything.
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
  // The file and account come from the context, not from the caller, so a reader has to select its
  // account before it appends records.
  txn->file_key = ctx->current_file_key;
  txn->account_id = ctx->current_account_id;
  txn->selected = true;
  ctx->staged.push_back(std::move(txn));
  ctx->staged_index_valid = false;
  return ctx->staged.back().get();
}

// ---------------------------------------------------------------- context

void import_context_reset(ImportContext *ctx) {
  g_return_if_fail(ctx != NULL);
  // Records, accounts and both lookups go together, because the lookups hold plain pointers into
  // the two lists. The files and the options stay, so the same run can be loaded again.
  ctx->staged.clear();
  ctx->accounts.clear();
  ctx->accounts_by_name.clear();
  ctx->staged_by_account.clear();
  ctx->staged_index_valid = false;
  ctx->current_account = nullptr;
  ctx->current_account_id = 0;
  ctx->current_unmatched = false;
  ctx->next_account_id = 1;
}

// Empties the context and its file list but does not free the context object itself, which stays
// with the caller.
void import_context_free(ImportContext *ctx) {
  g_return_if_fail(ctx != NULL);
  import_context_reset(ctx);
  ctx->files.clear();
  ctx->current_file_key = 0;
}

void import_context_load_begin(ImportContext *ctx) {
  g_return_if_fail(ctx != NULL);
  import_context_reset(ctx);
  // Fixed once for the load, so the files are split by the same delimiter even if the preference
  // changes during the reading.
  ctx->csv_delimiter = import_csv_delimiter_get();
  ctx->read_stopped = false;
}

// Reports progress and asks whether to go on. With 4 files, one done and the second half read, it
// reports (1 + 0.5) / 4 = 0.375. Once the callback has declined, the answer stays false until the
// next load begins; without a callback there is nothing to stop the read.
bool import_read_going(ImportContext *ctx, double within_file) {
  if (ctx->read_stopped) return false;
  if (!ctx->progress) return true;
  const double files = ctx->reading_files ? (double)ctx->reading_files : 1;
  const double done = ((double)ctx->reading_file + std::clamp(within_file, 0.0, 1.0)) / files;
  // The cap is needed for the last report, made when all files are already counted as done: with 2
  // files it would be (2 + 1) / 2 = 1.5.
  if (!ctx->progress(std::min(done, 1.0))) ctx->read_stopped = true;
  return !ctx->read_stopped;
}

void import_context_read(ImportContext *ctx) {
  g_return_if_fail(ctx != NULL);
  // Counts only the files the loop below will read; otherwise skipped files would keep the
  // progress from reaching its end smoothly.
  ctx->reading_files = 0;
  for (const auto &file : ctx->files)
    if (file->format != IMPORT_FORMAT_UNKNOWN && file->format != IMPORT_FORMAT_DATAFILE) ctx->reading_files++;
  ctx->reading_file = 0;
  for (auto &file : ctx->files) {
    if (file->format == IMPORT_FORMAT_UNKNOWN || file->format == IMPORT_FORMAT_DATAFILE) continue;
    if (!import_read_going(ctx, 0)) break;
    // Results of an earlier load are cleared first, or invalid lines and messages would add up
    // with each load of the same file.
    file->status = IMPORT_FILE_OK;
    file->status_detail.clear();
    file->invalid_lines = 0;
    file->error_log.clear();
    file->ofx_result = 0;
    file->encoding.clear();
    // Set before the reader runs, since new accounts and records take their file key from here.
    // The account is cleared so that records do not fall to the last account of the previous file.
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
    // Says that the reader has run, not that it succeeded; the status and the invalid line count
    // tell that.
    file->loaded = true;
    ctx->reading_file++;
  }
  ctx->current_account = nullptr;
  // CSV and QIF dates now, so that the staged list is in its order from the
  // start and reading the options again sorts it only when a date changed.
  std::vector<ImportTxn *> all;
  all.reserve(ctx->staged.size());
  for (auto &t : ctx->staged) all.push_back(t.get());
  // The OFX fallback makes records without a listed file be left alone. Bad dates are not counted
  // here; import_account_apply_options does that per account.
  text_dates_read(ctx, all, file_formats(ctx), IMPORT_FORMAT_OFX, nullptr);
  staged_sort(ctx);
  import_read_going(ctx, 1);
}

void import_context_load_end(ImportContext *ctx) {
  g_return_if_fail(ctx != NULL);
  // Has to run after the whole read, as it needs the complete records and sums. The match keys are
  // tried in turn without stopping, so the last one that finds a wallet account decides the
  // target.
  for (auto &acc : ctx->accounts) {
    for (const auto &[name, number] : acc->match_keys)
      if (Account *existing = import_account_find_existing(name.c_str(), number.c_str())) {
        acc->target = existing->key;
        if (acc->format == IMPORT_FORMAT_OFX && existing->type == ACC_TYPE_CREDITCARD) acc->credit_card = true;
      }
    // What follows is for OFX alone. For the opening balance, a ledger of 100.00 with movements of
    // -20.00 gives 100.00 - (-20.00) = 120.00; without a valid ledger it is 0.
    if (acc->format != IMPORT_FORMAT_OFX) continue;
    if (acc->credit_card)
      for (ImportTxn *t : import_account_staged(ctx, acc.get()))
        if (t->ofx_pos) t->paymode = PAYMODE_CCARD;
    // Opening balance of an account that matched none of the wallet: the
    // ledger balance less what the statements of this load moved, whatever
    // order the callbacks came in.
    if (acc->target >= IMPORT_TARGET_IMPORTED)
      acc->initial = acc->ofx_ledger_valid ? jv_amount_round(acc->ofx_ledger - acc->ofx_amount_sum, 8) : 0;
  }
}

const ImportTxnList &import_context_load(ImportContext *ctx) {
  // Static because the function returns a reference, which must outlive the call even when there
  // is no context.
  static const ImportTxnList kEmpty;
  g_return_val_if_fail(ctx != NULL, kEmpty);
  import_context_load_begin(ctx);
  import_context_read(ctx);
  import_context_load_end(ctx);
  return ctx->staged;
}

void import_context_load_take(ImportContext *ctx, ImportContext *from) {
  g_return_if_fail(ctx != NULL && from != NULL);
  import_context_reset(ctx);
  // Moving the lists leaves the accounts and records at their addresses, so the pointers in
  // accounts_by_name stay right. The index per account is not taken over; the reset above marked
  // it invalid and it is rebuilt on demand.
  ctx->accounts = std::move(from->accounts);
  ctx->staged = std::move(from->staged);
  ctx->accounts_by_name = std::move(from->accounts_by_name);
  ctx->next_account_id = from->next_account_id;
  ctx->read_stopped = from->read_stopped;
  for (const auto &f : from->files) {
    // Results are matched by key, not position, so a file no longer listed here is passed over and
    // one added since keeps its own state.
    ImportFile *mine = import_file_get_by_key(ctx->files, f->key);
    if (!mine) continue;
    mine->encoding = f->encoding;
    mine->loaded = f->loaded;
    mine->invalid_lines = f->invalid_lines;
    mine->error_log = f->error_log;
    mine->status = f->status;
    mine->status_detail = f->status_detail;
    mine->ofx_result = f->ofx_result;
  }
  import_context_reset(from);
}

const std::vector<ImportTxn *> &import_account_staged(ImportContext *ctx, const ImportAccount *acc) {
  static const std::vector<ImportTxn *> kNone;
  if (!ctx || !acc) return kNone;
  // The index is built on first use after a change, so appending many records costs one rebuild.
  // The returned reference holds until the next rebuild or reset, which clears these lists.
  if (!ctx->staged_index_valid) {
    ctx->staged_by_account.clear();
    for (auto &t : ctx->staged) ctx->staged_by_account[t->account_id].push_back(t.get());
    ctx->staged_index_valid = true;
  }
  // find is used because operator[] would insert an empty entry for an account without records.
  auto it = ctx->staged_by_account.find(acc->id);
  return it == ctx->staged_by_account.end() ? kNone : it->second;
}

int import_account_txn_count(ImportContext *ctx, ImportAccount *acc) {
  g_return_val_if_fail(ctx != NULL && acc != NULL, 0);
  int staged = 0, selected = 0;
  for (const ImportTxn *t : import_account_staged(ctx, acc)) {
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
  const std::map<uint32_t, int> formats = file_formats(ctx);
  // A copy of the pointers, so the loop does not hang on the index, which the next rebuild clears.
  const std::vector<ImportTxn *> txns = import_account_staged(ctx, acc);
  // Must be zeroed here, because text_dates_read only adds to it and this function may run again
  // with another date order.
  acc->n_bad_dates = 0;
  const bool dates_changed = text_dates_read(ctx, txns, formats, acc->format, &acc->n_bad_dates);
  for (ImportTxn *t : txns) {
    auto f = formats.find(t->file_key);
    const int format = f != formats.end() ? f->second : acc->format;
    if (format == IMPORT_FORMAT_OFX) {
      // The reader set the date; an undated record is no bad date (it has
      // no date text to read otherwise) and is refused at the apply.
      t->info = t->raw_info;
      // The texts are rebuilt from the raw fields on each run, so changing an option and applying
      // again does not pile up earlier results.
      t->payee.clear();
      t->memo.clear();
      switch (ctx->ofx_name) {
        case 1: t->memo = t->raw_payee; break;
        case 2: t->payee = t->raw_payee; break;
        case 3: text_append(t->info, t->raw_payee); break;
        default: break;
      }
      if (!t->raw_memo.empty()) {
        // Runs after the name is placed, since it appends: with ofx_name 1 and ofx_memo 2, a raw
        // payee "SHOP" and raw memo "CARD 12" give the memo "SHOP CARD 12".
        switch (ctx->ofx_memo) {
          case 1: text_append(t->info, t->raw_memo); break;
          case 2: text_append(t->memo, t->raw_memo); break;
          case 3: text_append(t->payee, t->raw_memo); break;
          default: break;
        }
      }
    } else if (format == IMPORT_FORMAT_QIF) {
      // The swap is made before qif_memo is looked at. With both off, the raw payee is kept and
      // the memo is empty; with the swap on and qif_memo off, the raw memo becomes the payee and
      // the raw payee is dropped.
      const std::string &payee = ctx->qif_swap ? t->raw_memo : t->raw_payee;
      const std::string &memo = ctx->qif_swap ? t->raw_payee : t->raw_memo;
      t->payee = payee;
      t->memo = ctx->qif_memo ? memo : std::string();
    } else {
      t->payee = t->raw_payee;
      t->memo = t->raw_memo;
      t->info = t->raw_info;
    }
    // Applies to memo and payee but not to info. As it works on the rebuilt texts, turning the
    // option off brings the raw spelling back.
    if (ctx->sentence_case) {
      sentence_case(t->memo);
      sentence_case(t->payee);
    }
    // Only marks the record; the amount itself stays as read, so applying the options twice cannot
    // flip the sign back.
    t->toggle = ctx->toggle_amount;
  }
  // The review needs the staged list in date order.
  if (dates_changed) staged_sort(ctx);
  return acc->n_bad_dates == 0;
}
