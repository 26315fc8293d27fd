// Builders shared by the tests: day numbers, records added through the
// wallet's own functions or put straight into its tables, transactions,
// templates, a temporary folder and a catcher of GLib log messages.
#pragma once

#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/account.h"
#include "core/category.h"
#include "core/group.h"
#include "core/payee.h"
#include "core/tag.h"
#include "core/template.h"
#include "core/records.h"

// ---------------------------------------------------------------- dates

// The day number of a calendar date.
inline uint32_t J(int y, int m, int d) {
  GDate g;
  g_date_clear(&g, 1);
  g_date_set_dmy(&g, (GDateDay)d, (GDateMonth)m, (GDateYear)y);
  return g_date_get_julian(&g);
}

// ---------------------------------------------------------------- records through the wallet

inline Account *add_account(const char *name, uint16_t flags = 0, uint32_t grp = 0) {
  auto a = account_new();
  a->name = name;
  a->flags = flags;
  a->grp = grp;
  return account_append(a);
}

inline Payee *add_payee(const char *name) {
  auto p = payee_new();
  p->name = name;
  return payee_append(p);
}

inline Group *add_group(const char *name) {
  auto g = group_new();
  g->name = name;
  return group_append(g);
}

// A blank transaction of the account, pushed at the end of its queue.
inline Transaction *push_txn(Account *acc) {
  auto t = std::make_unique<Transaction>();
  t->account = acc->key;
  acc->txn_queue.push_back(std::move(t));
  return acc->txn_queue.back().get();
}

// A transaction of the account in its currency, pushed at the end of its
// queue; a positive amount is an income.
inline Transaction *push_txn_with(Account *acc, uint32_t date, double amount, uint32_t cat, uint32_t payee,
                                  TagArray tags = {}) {
  Transaction *t = push_txn(acc);
  t->date = date;
  t->amount = amount;
  t->category = cat;
  t->payee = payee;
  t->tags = std::move(tags);
  t->kcur = acc->curr;
  if (amount > 0) t->flags |= TXN_INCOME;
  return t;
}

// ---------------------------------------------------------------- records with fixed keys
// Payees, categories and tags go in through their modules, which keep the
// name index and full paths.

inline Account *put_account(uint32_t key, uint32_t curr = 0) {
  auto a = std::make_unique<Account>();
  a->key = key;
  a->curr = curr;
  return GLOBALS->account_table.put(std::move(a));
}

// An account put straight into the table under the next key, at the
// position of its key.
inline Account *make_account(const char *name, uint32_t curr = 1, uint16_t flags = 0) {
  Account *acc = put_account(GLOBALS->account_table.next_key(), curr);
  acc->name = name;
  acc->flags = flags;
  acc->pos = acc->key;
  return acc;
}

inline Currency *make_currency(uint32_t key, const char *iso, double rate) {
  auto c = std::make_unique<Currency>();
  c->key = key;
  c->iso = iso;
  c->frac = 2;
  c->rate = rate;
  return GLOBALS->currency_table.put(std::move(c));
}

inline Payee *put_payee(uint32_t key, const char *name) {
  auto p = std::make_unique<Payee>();
  p->key = key;
  p->name = name;
  return payee_insert(std::move(p));
}

// A top category, or a subcategory when a parent is given.
inline Category *put_category(uint32_t key, const char *name, uint32_t parent = 0) {
  auto c = std::make_unique<Category>();
  c->key = key;
  c->parent = parent;
  c->flags = parent ? CAT_SUB : 0;
  c->name = name;
  return category_insert(std::move(c));
}

inline Tag *put_tag(uint32_t key, const char *name) {
  auto t = std::make_unique<Tag>();
  t->key = key;
  t->name = name;
  return tag_insert(std::move(t));
}

// ---------------------------------------------------------------- transactions

// A transaction to hand to txn_add; income flagged by its sign.
inline Transaction make_txn(uint32_t account, uint32_t date, double amount, const char *memo = "") {
  Transaction t;
  t.account = account;
  t.date = date;
  t.amount = amount;
  t.wording = memo;
  if (amount > 0) t.flags |= TXN_INCOME;
  return t;
}

inline Transaction make_xfer(uint32_t from, uint32_t to, uint32_t date, double amount) {
  Transaction t = make_txn(from, date, amount);
  t.flags |= TXN_INTXFER;
  t.paymode = PAYMODE_XFER;
  t.dst_account = to;
  return t;
}

// ---------------------------------------------------------------- templates

// A template made field by field, then stored in the wallet's list:
// `append` gives it the next key (template_append), `put` keeps the key it
// has (0 unless set); `take` hands it over. Fields without a setter go
// through `with`.
//   Template *rent = TemplateBuilder().memo("Rent").account(acc->key).amount(-500).append();
class TemplateBuilder {
 public:
  TemplateBuilder &key(uint32_t k) { return with([&](Template &t) { t.key = k; }); }
  TemplateBuilder &memo(std::string m) { return with([&](Template &t) { t.wording = std::move(m); }); }
  TemplateBuilder &account(uint32_t k) { return with([&](Template &t) { t.account = k; }); }
  TemplateBuilder &amount(double a) { return with([&](Template &t) { t.amount = a; }); }
  TemplateBuilder &category(uint32_t k) { return with([&](Template &t) { t.category = k; }); }
  TemplateBuilder &payee(uint32_t k) { return with([&](Template &t) { t.payee = k; }); }
  TemplateBuilder &paymode(int mode) { return with([&](Template &t) { t.paymode = static_cast<uint8_t>(mode); }); }
  TemplateBuilder &income(bool on = true) {
    return with([&](Template &t) { t.flags = on ? (t.flags | TXN_INCOME) : (t.flags & ~TXN_INCOME); });
  }
  // An internal transfer to the account `dst`.
  TemplateBuilder &xfer_to(uint32_t dst) {
    return with([&](Template &t) {
      t.flags |= TXN_INTXFER;
      t.dst_account = dst;
    });
  }
  // Scheduled every `every` units, next on `next`.
  TemplateBuilder &scheduled(uint32_t next, uint8_t unit = TPL_UNIT_MONTH, uint8_t every = 1) {
    return with([&](Template &t) {
      t.recflg |= TPL_SCHEDULED;
      t.nextdate = next;
      t.unit = unit;
      t.every = every;
    });
  }
  template <class F>
  TemplateBuilder &with(F f) {
    f(*t_);
    return *this;
  }

  std::unique_ptr<Template> take() { return std::move(t_); }
  Template *append() { return template_append(std::move(t_)); }
  Template *put() {
    GLOBALS->templates.push_back(std::move(t_));
    return GLOBALS->templates.back().get();
  }

 private:
  std::unique_ptr<Template> t_ = std::make_unique<Template>();
};

// ---------------------------------------------------------------- temporary folder

// A fresh folder under the temporary directory, removed with its files.
struct TempDir {
  std::string path;
  explicit TempDir(const char *tmpl = "jv-test-XXXXXX") {
    g_autofree gchar *d = g_dir_make_tmp(tmpl, nullptr);
    if (!d) ADD_FAILURE() << "no temporary folder for " << tmpl;
    path = d ? d : "";
  }
  ~TempDir() {
    if (path.empty()) return;
    g_chmod(path.c_str(), 0700);  // a test may have made it read-only
    for (const std::string &n : names()) g_remove(file(n).c_str());
    g_rmdir(path.c_str());
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  std::string file(const std::string &name) const { return path + "/" + name; }
  // The names of the folder's entries, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    g_autoptr(GDir) d = g_dir_open(path.c_str(), 0, nullptr);
    while (const gchar *n = d ? g_dir_read_name(d) : nullptr) out.emplace_back(n);
    std::sort(out.begin(), out.end());
    return out;
  }
  // The number of entries in the folder; -1 when it cannot be read.
  int count() const {
    if (!g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) return -1;
    return static_cast<int>(names().size());
  }
  // Writes the bytes to a file of the folder; gives its path.
  std::string write(const std::string &name, const std::string &bytes) const {
    std::string p = file(name);
    if (!g_file_set_contents(p.c_str(), bytes.data(), static_cast<gssize>(bytes.size()), nullptr))
      ADD_FAILURE() << "cannot write " << p;
    return p;
  }
  // The file's text up to its first NUL; empty when unreadable.
  static std::string read(const std::string &p) {
    g_autofree gchar *raw = nullptr;
    if (!g_file_get_contents(p.c_str(), &raw, nullptr, nullptr)) return {};
    return raw;
  }
};

// ---------------------------------------------------------------- log messages

// Collects the messages of the default GLib log handler while alive.
struct LogCapture {
  std::vector<std::string> messages;
  GLogFunc old;
  LogCapture() { old = g_log_set_default_handler(collect, &messages); }
  ~LogCapture() { g_log_set_default_handler(old, nullptr); }
  LogCapture(const LogCapture &) = delete;
  LogCapture &operator=(const LogCapture &) = delete;

  bool has(const std::string &m) const { return std::find(messages.begin(), messages.end(), m) != messages.end(); }

  // A default log handler appending each message to the std::vector<std::string> it is given.
  static void collect(const gchar *, GLogLevelFlags, const gchar *message, gpointer data) {
    static_cast<std::vector<std::string> *>(data)->push_back(message ? message : "");
  }
};
