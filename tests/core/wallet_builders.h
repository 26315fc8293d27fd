// Builders shared by the core tests: records added through the wallet's own
// functions or put straight into its tables, a temporary folder and a catcher
// of GLib log messages.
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
#include "core/records.h"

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

// ---------------------------------------------------------------- records with fixed keys
// Payees, categories and tags go in through their modules, which keep the
// name index and full paths.

inline Account *put_account(uint32_t key, uint32_t curr = 0) {
  auto a = std::make_unique<Account>();
  a->key = key;
  a->curr = curr;
  Account *raw = a.get();
  GLOBALS->account_table[key] = std::move(a);
  return raw;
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

// ---------------------------------------------------------------- temporary folder

// A fresh folder under the temporary directory, removed with its files.
struct TempDir {
  std::string path;
  explicit TempDir(const char *tmpl = "jv-test-XXXXXX") {
    gchar *d = g_dir_make_tmp(tmpl, nullptr);
    if (!d) ADD_FAILURE() << "no temporary folder for " << tmpl;
    path = d ? d : "";
    g_free(d);
  }
  ~TempDir() {
    if (path.empty()) return;
    g_chmod(path.c_str(), 0700);  // a test may have made it read-only
    if (GDir *d = g_dir_open(path.c_str(), 0, nullptr)) {
      while (const gchar *n = g_dir_read_name(d)) g_remove(file(n).c_str());
      g_dir_close(d);
    }
    g_rmdir(path.c_str());
  }
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;

  std::string file(const std::string &name) const { return path + "/" + name; }
  // The number of entries in the folder; -1 when it cannot be read.
  int count() const {
    GDir *d = g_dir_open(path.c_str(), 0, nullptr);
    if (!d) return -1;
    int c = 0;
    while (g_dir_read_name(d)) c++;
    g_dir_close(d);
    return c;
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
    gchar *raw = nullptr;
    if (!g_file_get_contents(p.c_str(), &raw, nullptr, nullptr)) return {};
    std::string s(raw);
    g_free(raw);
    return s;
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
