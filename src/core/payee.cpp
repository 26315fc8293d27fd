#include "core/payee.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

#include <glib.h>
#include <glib/gi18n.h>

#include "core/category.h"
#include "core/encoding.h"
#include "core/jv-utils.h"

namespace {

std::string trimmed(const char *text) {
  if (!text) return {};
  std::string s(text);
  size_t b = 0, e = s.size();
  while (b < e && g_ascii_isspace(s[b])) ++b;
  while (e > b && g_ascii_isspace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::string fold(const std::string &s) {
  bool ascii = std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii || !g_utf8_validate(s.c_str(), -1, nullptr)) {
    std::string out(s);
    for (char &c : out) c = g_ascii_tolower(c);
    return out;
  }
  gchar *f = g_utf8_casefold(s.c_str(), -1);
  std::string out(f);
  g_free(f);
  return out;
}

void name_fix(Payee *pay) {
  if (pay->key != 0 && pay->name.empty()) {
    gchar *n = g_strdup_printf("no name %d", static_cast<int>(pay->key));
    pay->name = n;
    g_free(n);
  }
}

std::string rec_fold(const std::unique_ptr<Payee> &rec) { return fold(rec->name); }

// Folded name to key, beside the payee_table. Other code may fill or clear the
// table directly (file reader, wallet set-up), so the index checks that it
// still describes the table: same table, same size, and the same records at
// its two ends (key and name); otherwise it is rebuilt. A hit is verified.
struct NameIndex {
  const void *table = nullptr;
  size_t count = 0;
  bool valid = false;
  uint32_t second_key = 0, last_key = 0;
  std::string second_name, last_name;
  std::unordered_map<std::string, uint32_t> map;
} g_index;

void index_edges_take() {
  auto &t = GLOBALS->payee_table;
  g_index.second_key = g_index.last_key = 0;
  g_index.second_name.clear();
  g_index.last_name.clear();
  if (t.size() > 1) {
    auto it = std::next(t.begin());
    g_index.second_key = it->first;
    g_index.second_name = rec_fold(it->second);
    g_index.last_key = t.rbegin()->first;
    g_index.last_name = rec_fold(t.rbegin()->second);
  }
}

void index_rebuild() {
  auto &t = GLOBALS->payee_table;
  g_index.map.clear();
  g_index.map.reserve(t.size());
  for (auto &[key, rec] : t) g_index.map.emplace(rec_fold(rec), key);
  g_index.table = &t;
  g_index.count = t.size();
  g_index.valid = true;
  index_edges_take();
}

bool index_current() {
  auto &t = GLOBALS->payee_table;
  if (!g_index.valid || g_index.table != &t || g_index.count != t.size()) return false;
  if (t.size() <= 1) return true;
  auto it = std::next(t.begin());
  return it->first == g_index.second_key && t.rbegin()->first == g_index.last_key &&
         rec_fold(it->second) == g_index.second_name && rec_fold(t.rbegin()->second) == g_index.last_name;
}

// After a record was added to the table by this module.
void index_added(uint32_t key) {
  auto &t = GLOBALS->payee_table;
  if (g_index.valid && g_index.table == &t && g_index.count + 1 == t.size()) {
    g_index.map.emplace(rec_fold(t.find(key)->second), key);
    g_index.count++;
    index_edges_take();
  } else {
    g_index.valid = false;
  }
}

void index_invalidate() { g_index.valid = false; }

Payee *index_find(const std::string &name) {
  std::string f = fold(name);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt || !index_current()) index_rebuild();
    auto it = g_index.map.find(f);
    if (it == g_index.map.end()) {
      if (attempt == 0) return nullptr;
      continue;
    }
    Payee *pay = payee_get(it->second);
    if (pay && fold(pay->name) == f) return pay;
  }
  return nullptr;
}

Payee *payee_create(const std::string &name) {
  auto pay = payee_new();
  pay->name = name;
  pay->key = jv_table_max_key(GLOBALS->payee_table) + 1;
  return payee_insert(std::move(pay));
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
  gchar *contents = nullptr;
  gsize length = 0;
  GError *err = nullptr;
  if (!path || !g_file_get_contents(path, &contents, &length, &err)) {
    if (error) {
      gchar *msg = g_strdup_printf(_("Cannot read the file '%s': %s"), path ? path : "(null)",
                                   err ? err->message : "");
      *error = msg;
      g_free(msg);
    }
    if (err) g_error_free(err);
    return false;
  }
  std::string text(contents, length);
  g_free(contents);
  const char *charset = encoding_file_detect(path);
  if (!charset) {
    if (error) {
      gchar *msg = g_strdup_printf(_("Cannot read the file '%s': unknown character set"), path);
      *error = msg;
      g_free(msg);
    }
    return false;
  }
  if (g_ascii_strcasecmp(charset, "UTF-8") != 0) {
    std::optional<std::string> utf8 = encoding_convert_from(text.data(), static_cast<gssize>(text.size()), charset);
    if (!utf8) {
      if (error) {
        gchar *msg = g_strdup_printf(_("Cannot read the file '%s': unknown character set"), path);
        *error = msg;
        g_free(msg);
      }
      return false;
    }
    text = std::move(*utf8);
  }
  jv_string_strip_bom(text);
  size_t start = 0;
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
  GError *err = nullptr;
  if (!path || !g_file_set_contents(path, text.data(), static_cast<gssize>(text.size()), &err)) {
    if (error) {
      gchar *msg = g_strdup_printf(_("Cannot write the file '%s': %s"), path ? path : "(null)",
                                   err ? err->message : "");
      *error = msg;
      g_free(msg);
    }
    if (err) g_error_free(err);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- payees

std::unique_ptr<Payee> payee_new() { return std::make_unique<Payee>(); }

void payee_free(std::unique_ptr<Payee> pay) { pay.reset(); }

void payee_table_new() {
  GLOBALS->payee_table.clear();
  GLOBALS->payee_table[0] = payee_new();
  index_invalidate();
}

void payee_table_destroy() {
  GLOBALS->payee_table.clear();
  index_invalidate();
}

uint32_t payee_count() { return static_cast<uint32_t>(GLOBALS->payee_table.size()); }

Payee *payee_insert(std::unique_ptr<Payee> pay) {
  if (!pay) return nullptr;
  name_fix(pay.get());
  Payee *p = pay.get();
  auto &slot = GLOBALS->payee_table[p->key];
  bool replaced = slot != nullptr;
  slot = std::move(pay);
  if (replaced)
    index_invalidate();
  else
    index_added(p->key);
  return p;
}

Payee *payee_append(std::unique_ptr<Payee> &pay) {
  if (!pay) return nullptr;
  std::string name = trimmed(pay->name.c_str());
  if (name.empty() || index_find(name)) return nullptr;
  pay->name = std::move(name);
  pay->key = jv_table_max_key(GLOBALS->payee_table) + 1;
  return payee_insert(std::move(pay));
}

std::string payee_get_name(const Payee *pay) {
  if (!pay) return {};
  if (pay->key == 0) return _("(no payee)");
  return pay->name;
}

Payee *payee_get_by_name(const char *name) {
  if (!name) return nullptr;
  std::string s = trimmed(name);
  if (s.empty()) return payee_get(0);
  return index_find(s);
}

Payee *payee_get_or_create(const char *name) {
  if (!name) return nullptr;
  if (Payee *p = payee_get_by_name(name)) return p;
  return payee_create(trimmed(name));
}

bool payee_rename(Payee *pay, const char *name) {
  if (!pay) return false;
  std::string s = trimmed(name);
  Payee *other = index_find(s);
  if (other && other != pay) return false;
  pay->name = std::move(s);
  name_fix(pay);
  index_invalidate();
  return true;
}

void payee_remove(uint32_t key) {
  if (key == 0) return;
  if (GLOBALS->payee_table.erase(key)) index_invalidate();
}

void payee_usage_compute() {
  auto &table = GLOBALS->payee_table;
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
  int removed = 0;
  for (auto it = GLOBALS->payee_table.begin(); it != GLOBALS->payee_table.end();) {
    if (it->first != 0 && it->second->nb_use_all == 0) {
      it = GLOBALS->payee_table.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  if (removed) index_invalidate();
  return removed;
}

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
}

std::vector<Payee *> payee_list_sorted_get(int order) {
  std::vector<Payee *> list;
  list.reserve(GLOBALS->payee_table.size());
  for (auto &[key, pay] : GLOBALS->payee_table) list.push_back(pay.get());
  if (order == 1)
    std::stable_sort(list.begin(), list.end(), [](const Payee *a, const Payee *b) {
      return jv_string_utf8_compare(a->name.c_str(), b->name.c_str()) < 0;
    });
  return list;
}

void payee_consistency_check(Payee *pay) {
  if (!pay) return;
  std::string s = trimmed(pay->name.c_str());
  if (s != pay->name) {
    pay->name = std::move(s);
    name_fix(pay);
    index_invalidate();
  }
  if (pay->paymode == PAYMODE_INTXFER) pay->paymode = PAYMODE_XFER;
}

int payee_file_import(const char *path, std::string *error, int *added) {
  if (added) *added = 0;
  std::vector<std::string> lines;
  if (!list_file_lines_read(path, lines, error)) return 0;
  int created = 0;
  for (const std::string &line : lines) {
    if (line.empty()) continue;
    gchar **fields = g_strsplit(line.c_str(), ";", -1);
    size_t n = g_strv_length(fields);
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
    g_strfreev(fields);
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
    text += list_field(pay->name);
    text += ';';
    text += list_field(catname);
    text += ";\"";
    text += list_field(pay->notes);
    text += "\"\n";
  }
  return list_file_write(path, text, error) ? 1 : 0;
}
