// The upgrade chain: the steps that bring a document of an older file or data
// version up to date, run after the element readers.
#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <vector>

#include <glib.h>

#include "core/account.h"
#include "core/callouts.h"
#include "core/category.h"
#include "core/split.h"
#include "core/template.h"
#include "core/transaction.h"
#include "core/wallet.h"
#include "core/xfer.h"
#include "core/xml-file-internal.h"

namespace {

// Flags and states of older documents, as the upgrade steps find them.
constexpr uint16_t OLD_ACC_BUDGET = 0x01;      // accounts up to 0.6: in the budget
constexpr uint16_t OLD_TXN_RECONCILED = 0x01;  // status flags up to 0.6
constexpr uint16_t OLD_TXN_VOID = 0x20;
constexpr uint16_t OLD_TPL_AUTO = 0x04;   // template flags up to data 50899: scheduled
constexpr uint16_t OLD_TPL_LIMIT = 0x80;  // ... a limited number of times
constexpr uint16_t OLD_TPL_DROPPED = 0x200 | 0x400;       // template flags no longer kept
constexpr uint16_t OLD_TXN_DROPPED = 0x04 | 0x20 | 0x80;  // transaction flags no longer kept
constexpr uint16_t OLD_ST_REMIND = 3;  // states up to data 50899
constexpr uint16_t OLD_ST_VOID = 4;

// txn_consistency_check on every transaction; a repair may move one into
// another queue, so each queue is walked through a copy.
void txns_consistency_check() {
  std::vector<uint32_t> keys;
  keys.reserve(GLOBALS->account_table.size());
  for (auto &[k, a] : GLOBALS->account_table) keys.push_back(k);
  std::vector<Transaction *> txns;
  for (uint32_t k : keys) {
    Account *a = account_get(k);
    if (!a) continue;
    txns.clear();
    for (auto &t : a->txn_queue) txns.push_back(t.get());
    for (Transaction *t : txns) txn_consistency_check(t);
  }
}

void templates_consistency_check() {
  for (auto &t : GLOBALS->templates) template_consistency_check(t.get());
}

// v <= 0.2, and the first half of v <= 0.5
void xml_upgrade_v02() {
  txns_consistency_check();
  templates_consistency_check();
}

void xml_upgrade_v01(XmlLoadCtx &c) {
  KeyedTable<Account> old;
  old.swap(GLOBALS->account_table);
  for (auto &[k, a] : old) {
    a->key += 1;
    a->pos += 1;
    uint32_t nk = a->key;
    GLOBALS->account_table[nk] = std::move(a);
  }
  xml_each_txn(c, [](Transaction *t) {
    t->account += 1;
    t->dst_account += 1;
  });
  for (auto &t : GLOBALS->templates) {
    t->account += 1;
    t->dst_account += 1;
  }
}

uint32_t kxfer_max(XmlLoadCtx &c) {
  uint32_t m = 0;
  xml_each_txn(c, [&](Transaction *t) { m = std::max(m, t->kxfer); });
  return m;
}

// Old-kind transfers (payment mode 5, no link) are paired as txn_xfer_link
// pairs them: the same fields on both sides, one number per pair.
void xml_upgrade_v05_xfer(XmlLoadCtx &c) {
  // index of the old-kind transfers by (account, date)
  std::unordered_multimap<uint64_t, Transaction *> idx;
  xml_each_txn(c, [&](Transaction *t) {
    if (t->paymode == PAYMODE_INTXFER && t->kxfer == 0) idx.emplace(((uint64_t)t->account << 32) | t->date, t);
  });
  uint32_t next = kxfer_max(c);
  std::vector<Transaction *> order;
  xml_each_txn(c, [&](Transaction *t) { order.push_back(t); });
  for (Transaction *t : order) {
    if (t->paymode != PAYMODE_INTXFER || t->kxfer != 0) continue;
    auto range = idx.equal_range(((uint64_t)t->dst_account << 32) | t->date);
    Transaction *other = nullptr;
    for (auto it = range.first; it != range.second; ++it) {
      Transaction *o = it->second;
      if (o != t && o->kxfer == 0 && o->paymode == PAYMODE_INTXFER && o->dst_account == t->account &&
          std::fabs(o->amount) == std::fabs(t->amount)) {
        other = o;
        break;
      }
    }
    if (!other) continue;
    txn_xfer_link_fields(t, other, ++next);
  }
  txns_consistency_check();
  for (auto &[k, r] : GLOBALS->rule_table) {
    if (!category_get(r->category)) r->category = 0;
    if (!payee_get(r->payee)) r->payee = 0;
  }
}

void xml_upgrade_v06() {
  for (auto &[k, a] : GLOBALS->account_table) {
    if (a->flags & OLD_ACC_BUDGET)
      a->flags &= (uint16_t)~OLD_ACC_BUDGET;
    else
      a->flags |= ACC_NOBUDGET;
  }
}

template <class T>
void status_from_flags(T *t) {
  t->st = (t->flags & OLD_TXN_RECONCILED) ? TXN_STATUS_RECONCILED
          : (t->flags & OLD_TXN_VOID)     ? TXN_STATUS_VOID
                                          : TXN_STATUS_NONE;
  t->flags &= (uint16_t)~(OLD_TXN_RECONCILED | OLD_TXN_VOID);
}

void xml_upgrade_d50599() {
  AppGlobals *g = GLOBALS;
  if (g->auto_smode == 0)
    g->auto_smode = 1;
  else if (g->auto_smode == 1)
    g->auto_smode = g->auto_nbdays != 0 ? 2 : 0;
  else
    g->auto_smode = 0;
}

void xml_upgrade_d50899(XmlLoadCtx &c) {
  for (auto &t : GLOBALS->templates) {
    if (t->flags & (OLD_TPL_AUTO | OLD_TPL_LIMIT)) {
      t->recflg = (uint16_t)(((t->flags & OLD_TPL_AUTO) ? TPL_SCHEDULED : 0) |
                             ((t->flags & OLD_TPL_LIMIT) ? TPL_LIMIT : 0));
      t->flags &= (uint16_t)~(OLD_TPL_AUTO | OLD_TPL_LIMIT);
    }
    t->flags &= (uint16_t)~OLD_TPL_DROPPED;
  }
  xml_each_txn(c, [](Transaction *t) {
    t->flags &= (uint16_t)~OLD_TXN_DROPPED;
    if (t->st == OLD_ST_REMIND) {
      t->flags |= TXN_REMIND;
      t->st = TXN_STATUS_NONE;
    } else if (t->st == OLD_ST_VOID) {
      t->st = TXN_STATUS_VOID;
    }
  });
}

void xml_upgrade_d50900() {
  for (auto &t : GLOBALS->templates) {
    if ((t->recflg & TPL_LIMIT) && (t->limit > 365 || t->nextdate > 803532)) {
      t->recflg &= (uint16_t)~(TPL_SCHEDULED | TPL_LIMIT);
      t->limit = 0;
      t->nextdate = GLOBALS->today;
    }
  }
}

void xml_upgrade_d50903() {
  std::vector<Account *> v;
  for (auto &[k, a] : GLOBALS->account_table) v.push_back(a.get());
  std::stable_sort(v.begin(), v.end(), [](Account *a, Account *b) { return a->pos < b->pos; });
  uint32_t pos = 1;
  for (Account *a : v) a->pos = pos++;
}

void xml_upgrade_d51002() {
  std::set<uint32_t> used;
  for (auto &t : GLOBALS->templates) {
    while (used.count(t->key)) {
      t->key++;
      GLOBALS->changes_count++;
    }
    used.insert(t->key);
  }
  for (auto &[k, f] : GLOBALS->filter_table) {
    // the date criterion has no exclude mode: older files meant it to apply
    if (k != 0 && f->option[FLT_GRP_DATE] == FLT_EXCLUDE) {
      f->option[FLT_GRP_DATE] = FLT_INCLUDE;
      GLOBALS->changes_count++;
    }
  }
}

void xml_upgrade_d51003(XmlLoadCtx &c) {
  xml_each_txn(c, [](Transaction *t) {
    if (t->splits.empty()) return;
    split_array_consistency_check(&t->splits);
    if (t->category != 0) {
      g_warning("txn consistency: fixed invalid cat %d for split txn", (int)t->category);
      t->category = 0;
      GLOBALS->changes_count++;
    }
  });
}

// A transaction whose account does not exist goes to "orphaned transactions".
void pending_place(XmlLoadCtx &c) {
  Account *orphan = nullptr;
  for (auto &t : c.pending) {
    Account *acc = account_get(t->account);
    if (!acc) {
      if (!orphan) orphan = account_get_by_name("orphaned transactions");
      if (!orphan) {
        auto a = account_new();
        a->name = "orphaned transactions";
        orphan = account_append(a);  // fails only when every key is taken
      }
      if (!orphan) continue;
      g_warning("txn consistency: fixed invalid acc %d", (int)t->account);
      g_warning("txn consistency: moving to orphan %d '%s' %.2f", (int)t->date, t->wording.c_str(), t->amount);
      t->account = orphan->key;
      GLOBALS->changes_count++;
    }
    txn_queue_append(std::move(t));
  }
  c.pending.clear();
}

}  // namespace

void xml_upgrade_chain(XmlLoadCtx &c) {
  const double v = c.version;
  const int d = c.dataversion;
  bool asks = false;
  AppGlobals *g = GLOBALS;
  if (v <= 0.1) xml_upgrade_v01(c);
  // account keys are final now: every later step sees the kept orphans
  pending_place(c);
  if (v <= 0.2) xml_upgrade_v02();
  if (v <= 0.3) template_list_sort(0);
  if (v <= 0.4) templates_consistency_check();
  if (v <= 0.5) {
    xml_upgrade_v02();
    xml_upgrade_v05_xfer(c);
  }
  if (v <= 0.6) {
    xml_upgrade_v06();
    wallet_consistency_check();
  }
  if (v <= 0.7) txns_consistency_check();
  if (v <= 0.8) asks = true;
  if (v <= 0.9) {
    xml_each_txn(c, [](Transaction *t) { status_from_flags(t); });
    asks = true;
  }
  if (v <= 1.0) {
    for (auto &t : g->templates) status_from_flags(t.get());
    asks = true;
  }
  if (d <= 50005) asks = true;
  if (v <= 1.1) {
    if (core_callouts().base_currency_ask) core_callouts().base_currency_ask();
    for (auto &[k, a] : g->account_table) a->curr = g->curr;
    xml_each_txn(c, [&](Transaction *t) { t->kcur = g->curr; });
    asks = true;
  }
  if (d <= 50106)
    for (auto &[k, a] : g->account_table)
      if (a->flags & ACC_CLOSED) a->flags |= ACC_NOSUMMARY | ACC_NOBUDGET | ACC_NOREPORT;
  if (v < 1.3) {
    uint32_t k = 1;
    for (auto &t : g->templates) t->key = k++;
    asks = true;
  }
  if (d <= 50203) asks = true;
  if (v < 1.4) {
    xml_each_txn(c, [](Transaction *t) {
      if (t->paymode == PAYMODE_INTXFER) {
        t->flags |= TXN_INTXFER;
        t->paymode = PAYMODE_NONE;
      }
    });
    for (auto &t : g->templates)
      if (t->paymode == PAYMODE_INTXFER) {
        t->flags |= TXN_INTXFER;
        t->paymode = PAYMODE_NONE;
      }
    for (auto &[k, r] : g->rule_table) r->pos = r->key;
    asks = true;
  }
  if (d <= 50401) asks = true;
  if (d <= 50599) xml_upgrade_d50599();
  if (d <= 50603) asks = true;
  if (d <= 50899) xml_upgrade_d50899(c);
  if (d == 50900 || d == 50901) xml_upgrade_d50900();
  if (d <= 50903) xml_upgrade_d50903();
  if (d <= 51002) xml_upgrade_d51002();
  if (d <= 51003) xml_upgrade_d51003(c);
  if (asks) wallet_consistency_check();
}
