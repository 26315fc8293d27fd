/*
 * Keeps the payee table in GLOBALS together with its name index, and carries changes of a payee
 * key into transactions, templates, rules and saved filters. New payees pass through payee_insert,
 * which stores the record and indexes its name; renames and removals update the index themselves.
 * Key 0 is the "(no payee)" record that payee_table_new puts in. The list file helpers read a text
 * file into lines and write text back, and import and export build on them.
 */
#include "core/payee.h"

#include <algorithm>

#include <glib.h>
#include <glib/gi18n.h>

#include "core/category.h"
#include "core/encoding.h"
#include "core/filter.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/name-index.h"

namespace {

const std::string &payee_name_of(const Payee &pay) { return pay.name; }

Payee *index_find(const std::string &name) {
  return GLOBALS->payee_names.lookup(GLOBALS->payee_table, name, payee_name_of);
}

// Under a new key; nullptr (pay left with the caller) when none is free.
Payee *payee_add(std::unique_ptr<Payee> &pay) {
  uint32_t key = GLOBALS->payee_table.next_key();
  // Both tests come before any change, so a failed call leaves the caller's record as it was. The
  // key must be set before payee_insert, which files the record under it.
  if (!pay || key == 0) return nullptr;
  pay->key = key;
  return payee_insert(std::move(pay));
}

Payee *payee_create(const std::string &name) {
  auto pay = payee_new();
  pay->name = name;
  return payee_add(pay);
}

// A field of the list file: ';' and line breaks would cut the line.
std::string list_field(const std::string &text) {
  std::string out(text);
  for (char &c : out)
    if (c == ';' || c == '\n' || c == '\r') c = ' ';
  return out;
}

}  // namespace

// ---------------------------------------------------------------- list files

bool list_file_lines_read(const char *path, std::vector<std::string> &lines, std::string *error) {
  lines.clear();
  g_autofree gchar *contents = nullptr;
  gsize length = 0;
  g_autoptr(GError) err = nullptr;
  if (!path || !g_file_get_contents(path, &contents, &length, &err)) {
    if (error)
      *error = take_string(g_strdup_printf(_("Cannot read the file '%s': %s"), path ? path : "(null)",
                                           err ? err->message : ""));
    return false;
  }
  std::string text(contents, length);
  auto unknown_charset = [&] {
    if (error) *error = take_string(g_strdup_printf(_("Cannot read the file '%s': unknown character set"), path));
    return false;
  };
  const char *charset = encoding_file_detect(path);
  if (!charset) return unknown_charset();
  if (g_ascii_strcasecmp(charset, "UTF-8") != 0) {
    std::optional<std::string> utf8 = encoding_convert_from(text.data(), static_cast<gssize>(text.size()), charset);
    if (!utf8) return unknown_charset();
    text = std::move(*utf8);
  }
  // Left in place, the mark would become part of the first line's first field.
  jv_string_strip_bom(text);
  size_t start = 0;
  // A text of "a" and "b", each closed by a line break, gives two lines: after the second break
  // start equals the size, so no empty line is added at the end. Empty lines in between are kept.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    jv_string_strip_crlf(line);
    lines.push_back(std::move(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

bool list_file_write(const char *path, const std::string &text, std::string *error) {
  g_autoptr(GError) err = nullptr;
  if (!path || !g_file_set_contents(path, text.data(), static_cast<gssize>(text.size()), &err)) {
    if (error)
      *error = take_string(g_strdup_printf(_("Cannot write the file '%s': %s"), path ? path : "(null)",
                                           err ? err->message : ""));
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- payees

std::unique_ptr<Payee> payee_new() { return std::make_unique<Payee>(); }

void payee_free(std::unique_ptr<Payee> pay) { pay.reset(); }

void payee_table_new() {
  payee_table_destroy();
  GLOBALS->payee_table.reset(true);
  // The blank record went in without payee_insert, so it is indexed here; otherwise the counts
  // would differ and the next lookup would rebuild the index.
  GLOBALS->payee_names.add(0, {});
}

void payee_table_destroy() {
  GLOBALS->payee_table.clear();
  GLOBALS->payee_names.clear();
}

uint32_t payee_count() { return GLOBALS->payee_table.count(); }

Payee *payee_insert(std::unique_ptr<Payee> pay) {
  if (!pay) return nullptr;
  // Done before the name is indexed, so that key 7 with an empty name is stored and found as "no
  // name 7".
  record_name_fix(*pay);
  // put destroys any other record that held this key, so pointers to that one become invalid.
  Payee *p = GLOBALS->payee_table.put(std::move(pay));
  GLOBALS->payee_names.add(p->key, p->name);
  return p;
}

Payee *payee_append(std::unique_ptr<Payee> &pay) {
  if (!pay) return nullptr;
  std::string name = jv_string_trimmed(pay->name.c_str());
  if (name.empty() || index_find(name)) return nullptr;
  pay->name = std::move(name);
  return payee_add(pay);
}

std::string payee_get_name(const Payee *pay) {
  if (!pay) return {};
  if (pay->key == 0) return _("(no payee)");
  return pay->name;
}

Payee *payee_get_by_name(const char *name) {
  if (!name) return nullptr;
  std::string s = jv_string_trimmed(name);
  if (s.empty()) return payee_get(0);
  return index_find(s);
}

Payee *payee_get_or_create(const char *name) {
  if (!name) return nullptr;
  if (Payee *p = payee_get_by_name(name)) return p;
  return payee_create(jv_string_trimmed(name));
}

bool payee_rename(Payee *pay, const char *name) {
  if (!pay) return false;
  std::string s = jv_string_trimmed(name);
  Payee *other = index_find(s);
  // A match with pay itself is let through, so a change of letter case alone works. While the
  // key-0 record has its empty name, a blank name finds that record and the rename of another
  // payee fails.
  if (other && other != pay) return false;
  pay->name = std::move(s);
  record_name_fix(*pay);
  GLOBALS->payee_names.rename(pay->key, pay->name);
  return true;
}

void payee_remove(uint32_t key) {
  if (key == 0 || !GLOBALS->payee_table.remove(key)) return;
  GLOBALS->payee_names.remove(key);
  // Saved filters that named the payee now name key 0. Transactions, templates and rules keep
  // their key here; payee_move is what changes it.
  filter_saved_key_move(FLT_GRP_PAYEE, key, 0);
}

void payee_usage_compute() {
  auto &table = GLOBALS->payee_table;
  // Cleared first because the loops below only add. A payee used by two transactions and one rule
  // ends with nb_use_txn 2 and nb_use_all 3.
  for (auto &[key, pay] : table) pay->nb_use_txn = pay->nb_use_all = 0;
  for (auto &[key, acc] : GLOBALS->account_table)
    for (auto &txn : acc->txn_queue)
      if (Payee *pay = jv_table_get(table, txn->payee)) {
        pay->nb_use_txn++;
        pay->nb_use_all++;
      }
  for (auto &tpl : GLOBALS->templates)
    if (Payee *pay = jv_table_get(table, tpl->payee)) pay->nb_use_all++;
  for (auto &[key, rule] : GLOBALS->rule_table)
    if (Payee *pay = jv_table_get(table, rule->payee)) pay->nb_use_all++;
}

int payee_delete_unused() {
  payee_usage_compute();
  // The counts must be fresh, hence the call above. remove_where spares key 0 and returns the keys
  // ascending, which binary_search below relies on.
  auto removed = GLOBALS->payee_table.remove_where([](const Payee &pay) { return pay.nb_use_all == 0; });
  for (uint32_t key : removed) GLOBALS->payee_names.remove(key);
  filter_saved_keys_move(
      FLT_GRP_PAYEE, [&removed](uint32_t k) { return std::binary_search(removed.begin(), removed.end(), k); }, 0);
  return static_cast<int>(removed.size());
}

// Neither removes kold nor checks knew; only references change, so the name index stays as it is.
void payee_move(uint32_t kold, uint32_t knew) {
  for (auto &[key, acc] : GLOBALS->account_table)
    for (auto &txn : acc->txn_queue)
      if (txn->payee == kold) {
        txn->payee = knew;
        txn->dspflags |= TXN_DSP_CHANGED;
      }
  for (auto &tpl : GLOBALS->templates)
    if (tpl->payee == kold) tpl->payee = knew;
  for (auto &[key, rule] : GLOBALS->rule_table)
    if (rule->payee == kold) rule->payee = knew;
  filter_saved_key_move(FLT_GRP_PAYEE, kold, knew);
}

std::vector<Payee *> payee_list_sorted_get(int order) {
  return jv_table_list_sorted(GLOBALS->payee_table, order == 1);
}

void payee_consistency_check(Payee *pay) {
  if (!pay) return;
  // A name of blanks only becomes "no name 12" for key 12. The index is updated only when trimming
  // changed the name.
  std::string s = jv_string_trimmed(pay->name.c_str());
  if (s != pay->name) {
    pay->name = std::move(s);
    record_name_fix(*pay);
    GLOBALS->payee_names.rename(pay->key, pay->name);
  }
  if (pay->paymode == PAYMODE_INTXFER) pay->paymode = PAYMODE_XFER;
}

int payee_file_import(const char *path, std::string *error, int *added) {
  if (added) *added = 0;
  std::vector<std::string> lines;
  if (!list_file_lines_read(path, lines, error)) return 0;
  int created = 0;
  for (const std::string &line : lines) {
    // g_strsplit gives no field at all for an empty string, so without this fields[0] would be
    // NULL.
    if (line.empty()) continue;
    g_auto(GStrv) fields = g_strsplit(line.c_str(), ";", -1);
    size_t n = g_strv_length(fields);
    // payee_get_or_create does not tell found from created, so the table size does.
    size_t before = GLOBALS->payee_table.size();
    Payee *pay = payee_get_or_create(fields[0]);
    if (GLOBALS->payee_table.size() > before) ++created;
    GLOBALS->changes_count++;
    if (pay && n > 1 && fields[1][0]) {
      if (Category *cat = category_get_or_create(fields[1])) {
        pay->category = cat->key;
        GLOBALS->changes_count++;
      }
    }
  }
  if (added) *added = created;
  return 1;
}

int payee_file_export(const char *path, std::string *error) {
  std::string text;
  for (Payee *pay : payee_list_sorted_get(1)) {
    if (pay->key == 0) continue;
    std::string catname;
    if (Category *cat = category_get(pay->category); cat && pay->category != 0) catname = cat->fullname;
    // A payee "A;B" in category Food with the note x is written as A B;Food;"x", so each line
    // keeps exactly two semicolons.
    text += list_field(pay->name);
    text += ';';
    text += list_field(catname);
    text += ";\"";
    text += list_field(pay->notes);
    text += "\"\n";
  }
  return list_file_write(path, text, error) ? 1 : 0;
}
