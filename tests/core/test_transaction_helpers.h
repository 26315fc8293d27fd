// Small builders shared by the transaction, transfer and schedule tests.
#pragma once

#include <glib.h>

#include <memory>
#include <string>

#include "core/account.h"
#include "core/records.h"

inline uint32_t J(int y, int m, int d) {
  GDate g;
  g_date_clear(&g, 1);
  g_date_set_dmy(&g, (GDateDay)d, (GDateMonth)m, (GDateYear)y);
  return g_date_get_julian(&g);
}

// An account put straight into the table (key = largest + 1).
inline Account *make_account(const char *name, uint32_t curr = 1, uint16_t flags = 0) {
  auto acc = std::make_unique<Account>();
  acc->key = jv_table_max_key(GLOBALS->account_table) + 1;
  acc->name = name;
  acc->curr = curr;
  acc->flags = flags;
  acc->pos = acc->key;
  Account *raw = acc.get();
  GLOBALS->account_table[raw->key] = std::move(acc);
  return raw;
}

inline Currency *make_currency(uint32_t key, const char *iso, double rate) {
  auto c = std::make_unique<Currency>();
  c->key = key;
  c->iso = iso;
  c->frac = 2;
  c->rate = rate;
  Currency *raw = c.get();
  GLOBALS->currency_table[key] = std::move(c);
  return raw;
}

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
