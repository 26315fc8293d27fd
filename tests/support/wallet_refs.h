// The reference checker of the tests: walks every key the wallet holds
// (accounts, transactions and their splits, templates, assignment rules,
// payees, categories and their budgets, saved filters, the vehicle category
// and the base currency) and says which ones name no record. An empty result
// means every reference is whole. wallet_consistency_faults adds the
// transfer links, the split sums and the balances a fresh computation finds.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/account.h"
#include "core/records.h"
#include "core/xfer.h"

namespace wallet_refs_detail {

struct Walk {
  std::vector<std::string> out;

  // One reference: `what` is who holds it, `kind` what it should name.
  template <class T>
  void key(const std::string &what, const char *kind, const KeyedTable<T> &table, uint32_t k, bool zero_ok = true) {
    if (k == 0 && zero_ok) return;
    if (!jv_table_get(table, k)) out.push_back(what + ": " + kind + " " + std::to_string(k) + " names nothing");
  }

  // A transaction names its accounts; a template may leave them empty.
  void common(const std::string &what, const TxnCommon &t, bool txn) {
    key(what, "account", GLOBALS->account_table, t.account, !txn);
    if (t.flags & TXN_INTXFER) key(what, "transfer account", GLOBALS->account_table, t.dst_account, !txn);
    key(what, "payee", GLOBALS->payee_table, t.payee);
    key(what, "category", GLOBALS->category_table, t.category);
    for (uint32_t k : t.tags) key(what, "tag", GLOBALS->tag_table, k, false);
    for (const Split &s : t.splits) key(what + ", split '" + s.memo + "'", "category", GLOBALS->category_table, s.kcat);
  }

  void selection(const std::string &what, const char *kind, const std::set<uint32_t> &sel, auto &table) {
    for (uint32_t k : sel) key(what, kind, table, k);
  }
};

}  // namespace wallet_refs_detail

// One line per key that names nothing.
inline std::vector<std::string> wallet_dangling_refs() {
  wallet_refs_detail::Walk w;
  if (!GLOBALS->currency_table.empty()) w.key("the wallet", "base currency", GLOBALS->currency_table, GLOBALS->curr, false);
  w.key("the wallet", "vehicle category", GLOBALS->category_table, GLOBALS->car_category);

  for (const auto &[key, acc] : GLOBALS->account_table) {
    const std::string what = "account '" + acc->name + "'";
    w.key(what, "currency", GLOBALS->currency_table, acc->curr, false);
    w.key(what, "group", GLOBALS->group_table, acc->grp);
    if (acc->tpl != 0) {
      bool found = false;
      for (const auto &tpl : GLOBALS->templates) found = found || tpl->key == acc->tpl;
      if (!found) w.out.push_back(what + ": template " + std::to_string(acc->tpl) + " names nothing");
    }
    for (const auto &t : acc->txn_queue) {
      const std::string txn = "transaction '" + t->wording + "' of " + what;
      if (t->account != key) w.out.push_back(txn + ": account " + std::to_string(t->account) + " is not its own");
      w.common(txn, *t, true);
    }
  }
  for (const auto &tpl : GLOBALS->templates) w.common("template '" + tpl->wording + "'", *tpl, false);
  for (const auto &[key, rule] : GLOBALS->rule_table) {
    const std::string what = "rule '" + rule->name + "'";
    w.key(what, "payee", GLOBALS->payee_table, rule->payee);
    w.key(what, "category", GLOBALS->category_table, rule->category);
    for (uint32_t k : rule->tags) w.key(what, "tag", GLOBALS->tag_table, k, false);
  }
  for (const auto &[key, pay] : GLOBALS->payee_table)
    w.key("payee '" + pay->name + "'", "default category", GLOBALS->category_table, pay->category);
  for (const auto &[key, cat] : GLOBALS->category_table) {
    const std::string what = (cat->flags & (CAT_BUDGET | CAT_FORCED) ? "budget of category '" : "category '") +
                             cat->name + "'";
    w.key(what, "parent", GLOBALS->category_table, cat->parent);
  }
  for (const auto &[key, flt] : GLOBALS->filter_table) {
    const std::string what = "saved filter '" + flt->name + "'";
    w.selection(what, "account", flt->acc_sel, GLOBALS->account_table);
    w.selection(what, "payee", flt->pay_sel, GLOBALS->payee_table);
    w.selection(what, "category", flt->cat_sel, GLOBALS->category_table);
    w.selection(what, "tag", flt->tag_sel, GLOBALS->tag_table);
  }
  return w.out;
}

// Every reference, transfers linked both ways, splits summing to their
// amount and every account's balances as account_balances_compute finds
// them (which it leaves stored).
inline std::vector<std::string> wallet_consistency_faults() {
  std::vector<std::string> out = wallet_dangling_refs();
  std::map<uint32_t, std::array<double, 4>> kept;
  for (const auto &[key, acc] : GLOBALS->account_table) {
    kept[key] = {acc->bal_recon, acc->bal_clear, acc->bal_today, acc->bal_future};
    for (const auto &t : acc->txn_queue) {
      const std::string what = "transaction '" + t->wording + "' of account '" + acc->name + "'";
      if (t->flags & TXN_INTXFER) {
        Transaction *p = txn_xfer_partner_get(t.get());
        if (!p)
          out.push_back(what + ": transfer without its other side");
        else if (txn_xfer_partner_get(p) != t.get() || p->account != t->dst_account)
          out.push_back(what + ": transfer linked one way only");
      }
      if (t->flags & TXN_SPLIT) {
        double sum = 0;
        for (const Split &sp : t->splits) sum += sp.amount;
        if (std::abs(sum - t->amount) > 0.005) out.push_back(what + ": splits do not sum to the amount");
      }
    }
  }
  account_balances_compute(false);
  for (const auto &[key, acc] : GLOBALS->account_table) {
    const std::array<double, 4> now = {acc->bal_recon, acc->bal_clear, acc->bal_today, acc->bal_future};
    static const char *const names[] = {"reconciled", "cleared", "today", "future"};
    for (size_t i = 0; i < now.size(); ++i)
      if (std::abs(now[i] - kept[key][i]) > 0.005)
        out.push_back("account '" + acc->name + "': " + names[i] + " balance " + std::to_string(kept[key][i]) +
                      ", recomputed " + std::to_string(now[i]));
  }
  return out;
}
