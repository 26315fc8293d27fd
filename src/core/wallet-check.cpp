// The wallet-wide passes: the consistency repairs, anonymize and the
// transactions of a date range.
#include <algorithm>

#include <glib.h>

#include "core/account.h"
#include "core/callouts.h"
#include "core/category.h"
#include "core/gown.h"
#include "core/payee.h"
#include "core/prefs.h"
#include "core/split.h"
#include "core/tag.h"
#include "core/template.h"
#include "core/transaction.h"
#include "core/wallet.h"

namespace {

std::vector<Transaction *> wallet_txn_queue_get(uint32_t min, uint32_t max, uint16_t excluded) {
  std::vector<Transaction *> result;
  for (auto &[key, acc] : GLOBALS->account_table) {
    if (acc->flags & excluded) continue;
    const TxnQueue &q = acc->txn_queue;
    size_t first = result.size();
    for (size_t i = q.size(); i-- > 0;) {
      Transaction *txn = q[i].get();
      if (txn->date < min) break;
      if (txn->date <= max && txn_counts_in_balance(txn)) result.push_back(txn);
    }
    std::reverse(result.begin() + static_cast<std::ptrdiff_t>(first), result.end());
  }
  return result;
}

std::string printf_str(const char *fmt, int n) { return take_string(g_strdup_printf(fmt, n)); }

}  // namespace

std::vector<Transaction *> wallet_report_txn_queue_get(uint32_t min, uint32_t max) {
  return wallet_txn_queue_get(min, max, ACC_NOREPORT);
}

std::vector<Transaction *> wallet_budget_txn_queue_get(uint32_t min, uint32_t max) {
  return wallet_txn_queue_get(min, max, ACC_NOREPORT | ACC_NOBUDGET);
}

void wallet_consistency_check() {
  // 1. Transactions; a repair may move one into another account, so each
  // queue is walked through a copy.
  std::vector<uint32_t> keys;
  for (auto &[key, acc] : GLOBALS->account_table) keys.push_back(key);
  for (uint32_t key : keys) {
    Account *acc = account_get(key);
    if (!acc) continue;
    std::vector<Transaction *> txns;
    txns.reserve(acc->txn_queue.size());
    for (auto &txn : acc->txn_queue) txns.push_back(txn.get());
    for (Transaction *txn : txns) txn_consistency_check(txn);
  }
  // 2. Templates.
  for (auto &tpl : GLOBALS->templates) template_consistency_check(tpl.get());
  // 3. Accounts.
  for (auto &[key, acc] : GLOBALS->account_table) account_consistency_check(acc.get());
  // 4. Payees.
  for (auto &[key, pay] : GLOBALS->payee_table) payee_consistency_check(pay.get());
  // 5. Categories (the repair may add "orphaned": walk a copy of the keys).
  keys.clear();
  for (auto &[key, cat] : GLOBALS->category_table) keys.push_back(key);
  for (uint32_t key : keys) category_consistency_check(category_get(key));
  // 6. Assignment rules.
  for (auto &[key, rule] : GLOBALS->rule_table)
    if (rule->paymode == PAYMODE_INTXFER) rule->paymode = PAYMODE_XFER;
  // 7. Tags.
  for (auto &[key, tag] : GLOBALS->tag_table) tag_name_sanitize(tag.get());
}

void wallet_anonymize() {
  int32_t &changes = GLOBALS->changes_count;

  GLOBALS->title = "An0nym0us";
  changes++;
  GLOBALS->is_new = true;
  GLOBALS->path = jv_build_filename(PREFS->WalletPath, "anonymized.xjv");

  for (auto &[key, acc] : GLOBALS->account_table) {
    account_anonymize(acc.get());
    changes++;
  }
  for (auto &[key, pay] : GLOBALS->payee_table) {
    if (key == 0) continue;
    // Set directly (a rename could clash with a payee not renamed yet); the
    // names are unique by their keys.
    pay->name = printf_str("payee %d", static_cast<int>(key));
    GLOBALS->payee_names.rename(key, pay->name);
    pay->notes.clear();
    changes++;
  }
  for (Category *cat : category_list_sorted_get(0)) {
    if (cat->key == 0) continue;
    category_anonymize(cat);
    changes++;
  }
  // Rebuild every full name once the parents carry their new names.
  for (auto &[key, cat] : GLOBALS->category_table) {
    category_fullname_update(cat.get());
    category_label_update(cat.get());
  }
  for (auto &[key, tag] : GLOBALS->tag_table) {
    if (key == 0) continue;
    // "tag-%d": a tag name holds no blank (tag arrays are written as names
    // separated by blanks).
    tag->name = printf_str("tag-%d", static_cast<int>(key));
    GLOBALS->tag_names.rename(key, tag->name);
    changes++;
  }
  for (auto &[key, rule] : GLOBALS->rule_table) {
    if (key == 0) continue;
    rule->name = printf_str("assign %d", static_cast<int>(key));
    rule->notes.clear();
    changes++;
  }
  int n = 0;
  for (auto &tpl : GLOBALS->templates) {
    tpl->wording = printf_str("template %d", n++);
    tpl->info.clear();
    changes++;
    if (!tpl->splits.empty()) changes += split_array_anonymize(&tpl->splits);
  }
  for (auto &[key, acc] : GLOBALS->account_table)
    for (auto &txn : acc->txn_queue) {
      txn->info.clear();
      txn->wording = printf_str("memo %d", static_cast<int>(txn->date));
      changes++;
      if (!txn->splits.empty()) changes += split_array_anonymize(&txn->splits);
    }
  // Saved filters: their names and texts may carry personal words.
  CoreCallouts &co = core_callouts();
  for (auto &[key, flt] : GLOBALS->filter_table) {
    flt->name = printf_str("filter %d", static_cast<int>(key));
    flt->memo_text.clear();
    flt->info_text.clear();
    flt->fold_valid = false;
    if (GLOBALS->filter_model && co.filter_model_rename) co.filter_model_rename(GLOBALS->filter_model, key, flt->name);
    changes++;
  }
  GLOBALS->memo_set.clear();
}
