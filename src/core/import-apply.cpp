// Import review and apply: duplicates inside the statements and against the
// wallet, conversion of staged records to transactions and the apply.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <unordered_set>

#include <glib.h>
#include <glib/gi18n.h>

#include "core/account.h"
#include "core/assign.h"
#include "core/category.h"
#include "core/gown.h"
#include "core/import.h"
#include "core/jv-utils.h"
#include "core/name-index.h"
#include "core/payee.h"
#include "core/split.h"
#include "core/tag.h"
#include "core/transaction.h"
#include "core/xfer.h"

namespace {

bool is_account_key(uint32_t target) { return target < IMPORT_TARGET_IMPORTED; }

// Appends a length-prefixed part, so that no text can run into the next one.
void key_add(std::string &key, const std::string &part) {
  key += std::to_string(part.size());
  key += ':';
  key += part;
}

void key_add_amount(std::string &key, double amount) {
  if (amount == 0) amount = 0;  // -0 and 0 are one amount
  char buf[sizeof(double)];
  std::memcpy(buf, &amount, sizeof buf);
  key.append(buf, sizeof buf);
}

std::string ascii_fold(const std::string &text) { return take_string(g_ascii_strdown(text.c_str(), -1)); }

// The texts that make two records of one account equal, case ignored.
std::string content_key(const ImportTxn &t, const std::string &owner) {
  std::string k;
  key_add(k, owner);
  key_add_amount(k, t.amount);
  key_add(k, jv_string_casefold(t.memo));
  key_add(k, jv_string_casefold(t.payee));
  key_add(k, jv_string_casefold(t.category));
  key_add(k, jv_string_casefold(t.info));
  return k;
}

const char *imported_account_name() { return _("imported account"); }

// `base`, else "base (2)", "base (3)" ... : the first name that no account
// has and that is not in `taken` (folded names).
std::string unique_account_name(const std::string &base, const std::set<std::string> &taken) {
  auto free_name = [&](const std::string &n) {
    return !account_get_by_name(n.c_str()) && !taken.count(NameIndex::fold(jv_string_trimmed(n.c_str())));
  };
  if (free_name(base)) return base;
  for (int i = 2;; i++) {
    std::string n = take_string(g_strdup_printf("%s (%d)", base.c_str(), i));
    if (free_name(n)) return n;
  }
}

// A category text that names an account: "[name]".
bool is_transfer_text(const std::string &category) { return !category.empty() && category[0] == '['; }

// Where a selected record goes; nullptr when it is refused without a look.
Account *open_target(const ImportAccount *acc) {
  if (!acc || !is_account_key(acc->target)) return nullptr;
  Account *a = account_get(acc->target);
  return a && !(a->flags & ACC_CLOSED) ? a : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- review

int import_account_mark_similar(ImportContext *ctx, ImportAccount *acc) {
  g_return_val_if_fail(ctx != NULL && acc != NULL, 0);
  const bool ofx = acc->format == IMPORT_FORMAT_OFX;
  const std::string number = ascii_fold(acc->number);
  const std::string own = std::to_string(acc->id);
  const std::vector<ImportTxn *> &mine = import_account_staged(ctx, acc);
  for (ImportTxn *t : mine) t->similar = false;
  auto mark = [](ImportTxn &t) {
    t.similar = true;
    t.selected = false;
  };

  int count = 0;
  // The account's records one date at a time, each compared with the
  // records of its date from the last: a record is similar when a later one
  // of its date is its duplicate, so the last of a group stays selected.
  for (size_t i = 0; i < mine.size();) {
    const uint32_t date = mine[i]->date;
    size_t j = i;
    while (j < mine.size() && mine[j]->date == date) j++;
    if (date == 0) {
      i = j;
      continue;
    }
    if (!ofx) {
      // other formats: the same record twice in this account
      std::unordered_set<std::string> seen;
      for (size_t k = j; k-- > i;) {
        std::string key = content_key(*mine[k], own);
        if (seen.count(key)) {
          mark(*mine[k]);
          count++;
        } else {
          seen.insert(std::move(key));
        }
      }
    } else {
      // OFX: the same transaction id of the same account number, in any
      // import account (a second copy of the statement); without an id,
      // the same record twice
      const auto &st = ctx->staged;
      const auto lo = std::lower_bound(st.begin(), st.end(), date,
                                       [](const std::unique_ptr<ImportTxn> &t, uint32_t d) { return t->date < d; });
      const auto hi = std::upper_bound(lo, st.end(), date,
                                       [](uint32_t d, const std::unique_ptr<ImportTxn> &t) { return d < t->date; });
      std::unordered_set<std::string> by_fitid, by_number;
      for (auto it = hi; it != lo;) {
        ImportTxn &t = **--it;
        const ImportAccount *owner = import_account_get_by_id(ctx->accounts, t.account_id);
        if (!owner || ascii_fold(owner->number) != number) continue;
        std::string key;
        const bool with_id = !t.fitid.empty();
        if (with_id)
          key = ascii_fold(t.fitid);
        else
          key = content_key(t, number);
        auto &seen = with_id ? by_fitid : by_number;
        if (t.account_id == acc->id && seen.count(key)) {
          mark(t);
          count++;
        }
        seen.insert(std::move(key));
      }
    }
    i = j;
  }
  acc->n_similar = count;
  return count;
}

int import_account_mark_existing(ImportContext *ctx, ImportAccount *acc) {
  g_return_val_if_fail(ctx != NULL && acc != NULL, 0);
  const Account *target = is_account_key(acc->target) ? account_get(acc->target) : nullptr;
  const int64_t gap = std::max(ctx->date_gap, 0);
  int count = 0;
  for (ImportTxn *ptr : import_account_staged(ctx, acc)) {
    ImportTxn &s = *ptr;
    s.existing = false;
    s.matches.clear();
    if (acc->target == IMPORT_TARGET_SKIP) s.selected = false;
    if (target && s.date != 0) {
      const double amount = s.toggle ? -s.amount : s.amount;
      const auto &q = target->txn_queue;
      const int64_t lo = (int64_t)s.date - gap, hi = (int64_t)s.date + gap;
      // The queue is in date order: only the window of dates is looked at,
      // newest first.
      auto end = std::upper_bound(q.begin(), q.end(), hi,
                                  [](int64_t d, const std::unique_ptr<Transaction> &t) { return d < (int64_t)t->date; });
      for (auto it = end; it != q.begin();) {
        --it;
        const Transaction *t = it->get();
        if ((int64_t)t->date < lo) break;
        if (jv_amount_compare(t->amount, amount) != 0) continue;
        s.matches.push_back(it->get());
        s.existing = true;
        s.selected = false;
        count++;
      }
    }
    if (s.existing || s.similar) s.selected = false;
  }
  acc->n_existing = count;
  return count;
}

// ---------------------------------------------------------------- conversion

std::unique_ptr<Transaction> import_txn_to_transaction(const ImportAccount *acc, const ImportTxn *s) {
  if (!acc || !s) return nullptr;
  auto txn = txn_new();
  txn->account = acc->target;
  txn->date = s->date;
  txn->paymode = (uint8_t)s->paymode;
  txn->info = s->info;
  txn->wording = s->memo;
  txn->amount = s->toggle ? -s->amount : s->amount;

  if (!jv_string_trimmed(s->payee.c_str()).empty())
    if (Payee *p = payee_get_or_create(s->payee.c_str())) txn->payee = p->key;

  // A transfer holds no splits.
  const bool with_splits = s->paymode != PAYMODE_INTXFER && !s->splits.empty() && !is_transfer_text(s->category);
  if (is_transfer_text(s->category)) {
    std::string name = jv_string_trimmed(jv_string_strip_brackets(s->category.c_str()).c_str());
    Account *dst = name.empty() ? nullptr : account_get_by_name(name.c_str());
    if (!dst && !name.empty()) {
      auto a = account_new();
      a->name = name;
      dst = account_append(a);
    }
    // A transfer to its own account (a QIF opening balance) is no transfer.
    if (dst && dst->key != txn->account) {
      txn->dst_account = dst->key;
      txn->flags |= TXN_INTXFER;
    }
  } else if (!with_splits && !s->category.empty()) {
    // A split transaction keeps its category empty.
    if (Category *cat = category_get_or_create(s->category.c_str())) txn->category = cat->key;
  }

  if (!s->tags.empty()) txn->tags = tag_array_from_string(s->tags.c_str());

  if (with_splits) {
    for (const ImportSplit &sp : s->splits) {
      uint32_t kcat = 0;
      if (!sp.category.empty())
        if (Category *cat = category_get_or_create(sp.category.c_str())) kcat = cat->key;
      std::string memo = sp.memo;
      jv_string_remove_char('|', memo);
      split_array_add(&txn->splits, split_new(kcat, s->toggle ? -sp.amount : sp.amount, memo.c_str()));
    }
    if (!txn->splits.empty()) txn->flags |= TXN_SPLIT;
  }

  txn->dspflags |= TXN_DSP_ADDED;
  txn_income_flag_set(txn.get());
  if (s->reconciled)
    txn->st = TXN_STATUS_RECONCILED;
  else if (s->cleared)
    txn->st = TXN_STATUS_CLEARED;
  return txn;
}

// ---------------------------------------------------------------- apply

namespace {

// Names an apply would create, folded, to count each once.
struct Planned {
  std::set<std::string> accounts, payees, categories, tags;
};

void preview_category(const std::string &path, Planned &plan, ImportApplyPreview &out) {
  if (category_get_by_fullname(path.c_str())) return;
  size_t colon = path.find(':');
  std::string top = jv_string_trimmed(path.substr(0, colon).c_str());
  std::string sub = colon == std::string::npos ? std::string() : jv_string_trimmed(path.c_str() + colon + 1);
  if (top.empty() || (colon != std::string::npos && sub.empty())) return;  // no valid path: nothing made
  std::string ftop = NameIndex::fold(top);
  if (!category_get_by_fullname(top.c_str()) && plan.categories.insert(ftop).second) out.categories++;
  if (colon != std::string::npos && plan.categories.insert(ftop + ":" + NameIndex::fold(sub)).second) out.categories++;
}

void preview_txn(const ImportAccount *acc, const ImportTxn &s, Planned &plan, ImportApplyPreview &out) {
  std::string payee = jv_string_trimmed(s.payee.c_str());
  if (!payee.empty() && !payee_get_by_name(payee.c_str()) && plan.payees.insert(NameIndex::fold(payee)).second)
    out.payees++;
  const bool with_splits = s.paymode != PAYMODE_INTXFER && !s.splits.empty() && !is_transfer_text(s.category);
  if (is_transfer_text(s.category)) {
    std::string name = jv_string_trimmed(jv_string_strip_brackets(s.category.c_str()).c_str());
    if (!name.empty() && !account_get_by_name(name.c_str()) && plan.accounts.insert(NameIndex::fold(name)).second)
      out.accounts++;
  } else if (!with_splits && !s.category.empty()) {
    preview_category(s.category, plan, out);
  }
  if (with_splits)
    for (size_t i = 0; i < s.splits.size() && i < TXN_MAX_SPLIT; i++)
      if (!s.splits[i].category.empty()) preview_category(s.splits[i].category, plan, out);
  // Tags as tag_array_from_string takes them: the first 32 distinct names.
  std::set<std::string> own;
  const char *p = s.tags.c_str();
  while (*p && own.size() < TAG_MAX) {
    while (*p && g_ascii_isspace(*p)) ++p;
    const char *start = p;
    while (*p && !g_ascii_isspace(*p)) ++p;
    if (p == start) break;
    std::string name(start, (size_t)(p - start));
    if (!own.insert(NameIndex::fold(name)).second) continue;
    if (!tag_get_by_name(name.c_str()) && plan.tags.insert(NameIndex::fold(name)).second) out.tags++;
  }
  (void)acc;
}

}  // namespace

ImportApplyPreview import_context_apply_preview(const ImportContext *ctx) {
  ImportApplyPreview out;
  g_return_val_if_fail(ctx != NULL, out);
  Planned plan;
  // Target accounts, as the apply makes them.
  std::map<int32_t, bool> open;  // import account id -> its records go to an open account
  bool imported_planned = false;
  for (const auto &acc : ctx->accounts) {
    if (acc->target == IMPORT_TARGET_IMPORTED) {
      Account *a = account_get_by_name(imported_account_name());
      if (!a && !imported_planned) {
        imported_planned = true;
        plan.accounts.insert(NameIndex::fold(imported_account_name()));
        out.accounts++;
      }
      open[acc->id] = !a || !(a->flags & ACC_CLOSED);
    } else if (acc->target == IMPORT_TARGET_NEW) {
      std::string name = unique_account_name(acc->name, plan.accounts);
      plan.accounts.insert(NameIndex::fold(jv_string_trimmed(name.c_str())));
      out.accounts++;
      open[acc->id] = true;
    } else if (acc->target != IMPORT_TARGET_SKIP) {
      open[acc->id] = open_target(acc.get()) != nullptr;
    }
  }
  for (const auto &s : ctx->staged) {
    if (!s->selected) continue;
    auto it = open.find(s->account_id);
    if (it == open.end()) continue;  // skipped
    if (s->date == 0 || !it->second) {
      out.refused++;
      continue;
    }
    preview_txn(import_account_get_by_id(ctx->accounts, s->account_id), *s, plan, out);
    out.transactions++;
  }
  return out;
}

ImportApplyResult import_context_apply(ImportContext *ctx) {
  ImportApplyResult res;
  g_return_val_if_fail(ctx != NULL, res);

  // 1. Target accounts.
  for (auto &acc : ctx->accounts) {
    if (acc->target == IMPORT_TARGET_IMPORTED) {
      Account *a = account_get_by_name(imported_account_name());
      if (!a) {
        auto fresh = account_new();
        fresh->name = imported_account_name();
        a = account_append(fresh);
        if (a) res.accounts++;
      }
      if (a) acc->target = a->key;
    } else if (acc->target == IMPORT_TARGET_NEW) {
      // An account of that name may exist: the new one gets a name of its own.
      auto fresh = account_new();
      fresh->name = unique_account_name(acc->name, {});
      fresh->number = acc->number;
      fresh->initial = acc->initial;
      fresh->bal_recon = fresh->bal_clear = fresh->bal_today = fresh->bal_future = acc->initial;
      if (acc->credit_card) fresh->type = ACC_TYPE_CREDITCARD;
      if (Account *a = account_append(fresh)) {
        acc->target = a->key;
        res.accounts++;
      }
    }
  }

  // 2. Transactions, in staged order.
  XferKeyScope link_numbers;
  std::vector<Transaction *> added;
  bool any_ofx = false;
  for (auto &acc : ctx->accounts) {
    if (acc->target == IMPORT_TARGET_SKIP) continue;
    if (acc->format == IMPORT_FORMAT_OFX) any_ofx = true;
    const bool target_open = open_target(acc.get()) != nullptr;
    for (ImportTxn *s : import_account_staged(ctx, acc.get())) {
      if (!s->selected) continue;
      // An undated record or a target that takes nothing is refused as it is.
      if (s->date == 0 || !target_open) {
        res.refused++;
        continue;
      }
      auto txn = import_txn_to_transaction(acc.get(), s);
      // Marked before it is added, so that balances and the pending count
      // leave it out from the start.
      if (ctx->pending) txn->flags |= TXN_IMPORTED;
      Transaction *stored = txn_add(nullptr, false, txn.get());
      if (stored) {
        added.push_back(stored);
        res.added++;
      } else {
        res.refused++;
      }
    }
  }

  // 3.-5. Follow-ups on what was added.
  if (ctx->payee_defaults) txn_list_payee_defaults_apply(added);
  if (ctx->assign_rules) assign_apply_to_txns(added, 0, false);
  if (any_ofx && !added.empty()) import_xfer_pair_link(ctx, added);

  GLOBALS->changes_count += res.accounts + res.added;
  return res;
}

// ---------------------------------------------------------------- transfer pairing

int import_xfer_pair_link(const ImportContext *ctx, std::vector<Transaction *> &txns) {
  g_return_val_if_fail(ctx != NULL, 0);
  txn_list_sort_by_date(txns);
  std::set<uint32_t> ofx_targets;
  for (const auto &acc : ctx->accounts)
    if (acc->format == IMPORT_FORMAT_OFX && is_account_key(acc->target)) ofx_targets.insert(acc->target);

  // The other sides T could have: same date, other account, exactly the
  // opposite amount, the same memo, not yet a transfer.
  auto candidates = [&](const Transaction *t, std::vector<Transaction *> &out) {
    out.clear();
    auto lo = std::lower_bound(txns.begin(), txns.end(), t->date,
                               [](const Transaction *a, uint32_t d) { return a->date < d; });
    for (auto it = lo; it != txns.end() && (*it)->date == t->date; ++it) {
      Transaction *c = *it;
      if (c == t || (c->flags & TXN_INTXFER) || c->account == t->account || !c->splits.empty()) continue;
      if (c->amount != -t->amount) continue;
      if (jv_string_casecmp(c->wording.c_str(), t->wording.c_str()) != 0) continue;
      out.push_back(c);
    }
  };

  int pairs = 0;
  std::vector<Transaction *> mine, theirs;
  for (Transaction *t : txns) {
    if ((t->flags & TXN_INTXFER) || !t->splits.empty() || !ofx_targets.count(t->account)) continue;
    candidates(t, mine);
    if (mine.size() != 1) continue;
    // Only a pair that is unambiguous from both sides.
    candidates(mine[0], theirs);
    if (theirs.size() != 1 || theirs[0] != t) continue;
    txn_xfer_link(t, mine[0]);
    pairs++;
  }
  return pairs;
}
