// Import review and apply: duplicates inside the statements and against the
// wallet, conversion of staged records to transactions and the apply.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glib.h>
#include <glib/gi18n.h>

#include "core/account.h"
#include "core/assign.h"
#include "core/category.h"
#include "core/gown.h"
#include "core/import-internal.h"
#include "core/import.h"
#include "core/jv-utils.h"
#include "core/name-index.h"
#include "core/payee.h"
#include "core/prefs.h"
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

// ---------------------------------------------------------------- run plan

namespace {

// Where an import account's records go, as the apply makes it: the account's
// folded name (by which transfers name it) and currency.
struct PlannedAccount {
  std::string name;
  uint32_t curr = 0;
  bool open = false;  // takes records
};

// What the apply will make of the run's transfers.
struct RunPlan {
  std::map<int32_t, PlannedAccount> targets;  // import account id -> its account; absent when skipped
  // The two records of the run that are the two sides of one transfer.
  std::unordered_map<const ImportTxn *, const ImportTxn *> partner;
  // Records whose other side is a split line: imported without a transfer.
  std::unordered_set<const ImportTxn *> plain;
  std::vector<std::string> warnings;
};

std::string name_fold(const std::string &name) { return NameIndex::fold(jv_string_trimmed(name.c_str())); }

std::string transfer_name(const std::string &text) {
  return jv_string_trimmed(jv_string_strip_brackets(text.c_str()).c_str());
}

double amount_of(const ImportTxn &s, double amount) { return s.toggle ? -amount : amount; }

// The "[account]" text by which a record transfers as a whole: its category,
// or its only split line when that carries the whole amount. nullptr for a
// record with split lines otherwise: the lines say where its money goes,
// whatever its own category says.
const std::string *whole_transfer_text(const ImportTxn &s) {
  if (s.splits.empty()) return is_transfer_text(s.category) ? &s.category : nullptr;
  if (s.splits.size() == 1 && is_transfer_text(s.splits[0].category) &&
      jv_amount_compare(s.splits[0].amount, s.amount) == 0)
    return &s.splits[0].category;
  return nullptr;
}

bool is_split_record(const ImportTxn &s) {
  return !whole_transfer_text(s) && s.paymode != PAYMODE_INTXFER && !s.splits.empty();
}

// The import account of the run named by a transfer's "[name]", when its
// records go into an account: in a file of several accounts the name is
// that of the file's own account, whatever account the user chose for it.
const ImportAccount *named_import_account(const ImportContext *ctx, const RunPlan &plan, const std::string &name) {
  if (!ctx || name.empty()) return nullptr;
  const ImportAccount *ia = import_account_get_by_name(ctx->accounts, name.c_str());
  return ia && plan.targets.count(ia->id) ? ia : nullptr;
}

// The account a transfer text names, as planned.
PlannedAccount planned_destination(const ImportContext *ctx, const RunPlan &plan, const std::string &text) {
  const std::string name = transfer_name(text);
  if (const ImportAccount *ia = named_import_account(ctx, plan, name)) return plan.targets.at(ia->id);
  PlannedAccount out;
  if (name.empty()) return out;
  out.name = name_fold(name);
  out.open = true;
  if (const Account *a = account_get_by_name(name.c_str())) {
    out.curr = a->curr;
    out.open = !(a->flags & ACC_CLOSED);
  } else {
    out.curr = GLOBALS->curr;
  }
  return out;
}

// One side of a transfer found in the run: a record or one of its split lines.
struct XferEnd {
  const ImportTxn *txn;
  int split;  // -1 for the whole record
  const PlannedAccount *own;
  PlannedAccount dest;
  double amount;
};

bool ends_fit(const XferEnd &a, const XferEnd &b) {
  if (std::llabs((int64_t)a.txn->date - (int64_t)b.txn->date) > PREFS->TxnXferDayGap) return false;
  if (a.own->curr == a.dest.curr) return jv_amount_compare(a.amount, -b.amount) == 0;
  // Between currencies only the direction can be told.
  return (a.amount < 0) != (b.amount < 0) || (a.amount == 0 && b.amount == 0);
}

std::string record_where(const ImportContext *ctx, const ImportTxn &s) {
  const ImportFile *file = import_file_get_by_key(ctx->files, s.file_key);
  const std::string base = file ? import_path_basename(file->path) : std::string();
  if (file && file->format == IMPORT_FORMAT_QIF)
    return take_string(g_strdup_printf(_("record %d of '%s'"), (int)s.line + 1, base.c_str()));
  return take_string(g_strdup_printf(_("line %d of '%s'"), (int)s.line, base.c_str()));
}

std::string split_line_warning(const ImportContext *ctx, const XferEnd &line, const ImportTxn *other) {
  const ImportTxn &s = *line.txn;
  std::string date = s.date_text;
  if (date.empty()) {
    char buf[32] = "";
    jv_date_exchange_text_get(buf, sizeof buf, s.date);
    date = buf;
  }
  char amount[64];
  jv_amount_format(amount, sizeof amount, line.amount, line.own->curr, false);
  const std::string where = record_where(ctx, s);
  const std::string name = transfer_name(s.splits[(size_t)line.split].category);
  if (!other)
    return take_string(g_strdup_printf(_("In %s (%s, %s), split line %d transfers to [%s]: a split line cannot "
                                         "be a transfer, so its amount stays in the split, without a category."),
                                       where.c_str(), date.c_str(), amount, line.split + 1, name.c_str()));
  const std::string other_where = record_where(ctx, *other);
  return take_string(g_strdup_printf(_("In %s (%s, %s), split line %d transfers to [%s]: a split line cannot be "
                                       "a transfer, so its amount stays in the split, without a category, and its "
                                       "other side, %s, comes in as a plain transaction."),
                                     where.c_str(), date.c_str(), amount, line.split + 1, name.c_str(),
                                     other_where.c_str()));
}

// Pairs the transfers whose two sides are both records of the run (each
// record once, the nearest date first), then finds the other side of each
// split line that names an account.
void xfer_plan(const ImportContext *ctx, RunPlan &plan) {
  std::vector<XferEnd> wholes, lines;
  for (const auto &ptr : ctx->staged) {
    const ImportTxn &s = *ptr;
    if (!s.selected || s.date == 0) continue;
    auto it = plan.targets.find(s.account_id);
    if (it == plan.targets.end() || !it->second.open) continue;
    const PlannedAccount *own = &it->second;
    if (const std::string *text = whole_transfer_text(s)) {
      PlannedAccount dest = planned_destination(ctx, plan, *text);
      if (!dest.name.empty() && dest.name != own->name)
        wholes.push_back({&s, -1, own, std::move(dest), amount_of(s, s.amount)});
    } else if (is_split_record(s)) {
      for (size_t i = 0; i < s.splits.size(); i++) {
        if (!is_transfer_text(s.splits[i].category)) continue;
        PlannedAccount dest = planned_destination(ctx, plan, s.splits[i].category);
        if (!dest.name.empty() && dest.name != own->name)
          lines.push_back({&s, (int)i, own, std::move(dest), amount_of(s, s.splits[i].amount)});
      }
    }
  }

  // Records by (their account, the account they name), in date order.
  std::map<std::pair<std::string, std::string>, std::vector<size_t>> by_accounts;
  for (size_t i = 0; i < wholes.size(); i++) by_accounts[{wholes[i].own->name, wholes[i].dest.name}].push_back(i);
  std::vector<bool> taken(wholes.size(), false);
  auto other_side = [&](const XferEnd &e) -> const XferEnd * {
    auto g = by_accounts.find({e.dest.name, e.own->name});
    if (g == by_accounts.end()) return nullptr;
    const int64_t lo = (int64_t)e.txn->date - PREFS->TxnXferDayGap;
    auto first = std::lower_bound(g->second.begin(), g->second.end(), lo,
                                  [&](size_t i, int64_t d) { return (int64_t)wholes[i].txn->date < d; });
    size_t best = SIZE_MAX;
    int64_t best_gap = INT64_MAX;
    for (auto it = first; it != g->second.end(); ++it) {
      const XferEnd &c = wholes[*it];
      const int64_t gap = std::llabs((int64_t)c.txn->date - (int64_t)e.txn->date);
      if ((int64_t)c.txn->date > (int64_t)e.txn->date + PREFS->TxnXferDayGap) break;
      if (taken[*it] || c.txn == e.txn || !ends_fit(e, c)) continue;
      if (gap < best_gap) {
        best = *it;
        best_gap = gap;
      }
    }
    if (best == SIZE_MAX) return nullptr;
    taken[best] = true;
    return &wholes[best];
  };

  // A record's own group is not the one searched for its other side.
  for (size_t i = 0; i < wholes.size(); i++) {
    if (taken[i]) continue;
    if (const XferEnd *o = other_side(wholes[i])) {
      taken[i] = true;
      plan.partner[wholes[i].txn] = o->txn;
      plan.partner[o->txn] = wholes[i].txn;
    }
  }
  for (const XferEnd &line : lines) {
    const XferEnd *o = other_side(line);
    if (o) plan.plain.insert(o->txn);
    plan.warnings.push_back(split_line_warning(ctx, line, o ? o->txn : nullptr));
  }
}

// The account a transfer text names: the account chosen for the run's
// import account of that name, else the wallet's account of that name,
// else a new one.
Account *transfer_account(const ImportContext *ctx, const RunPlan *plan, const std::string &text) {
  const std::string name = transfer_name(text);
  if (name.empty()) return nullptr;
  if (plan)
    if (const ImportAccount *ia = named_import_account(ctx, *plan, name))
      if (Account *a = account_get(ia->target)) return a;
  if (Account *dst = account_get_by_name(name.c_str())) return dst;
  auto a = account_new();
  a->name = name;
  return account_append(a);
}

std::unique_ptr<Transaction> txn_convert(const ImportContext *ctx, const RunPlan *plan, const ImportAccount *acc,
                                         const ImportTxn *s) {
  if (!acc || !s) return nullptr;
  auto txn = txn_new();
  txn->account = acc->target;
  txn->date = s->date;
  txn->paymode = (uint8_t)std::min<uint16_t>(s->paymode, UINT8_MAX);
  txn->info = s->info;
  txn->wording = s->memo;
  txn->amount = amount_of(*s, s->amount);

  if (!jv_string_trimmed(s->payee.c_str()).empty())
    if (Payee *p = payee_get_or_create(s->payee.c_str())) txn->payee = p->key;

  const std::string *xfer_text = whole_transfer_text(*s);
  const bool split_record = is_split_record(*s);
  if (xfer_text) {
    // A transfer to its own account (a QIF opening balance) is no transfer;
    // nor is the other side of a split line.
    Account *dst = plan && plan->plain.count(s) ? nullptr : transfer_account(ctx, plan, *xfer_text);
    if (dst && dst->key != txn->account) {
      txn->dst_account = dst->key;
      txn->flags |= TXN_INTXFER;
    }
  } else if (!split_record && !s->category.empty() && !is_transfer_text(s->category)) {
    // A split transaction keeps its category empty.
    if (Category *cat = category_get_or_create(s->category.c_str())) txn->category = cat->key;
  }

  if (!s->tags.empty()) txn->tags = tag_array_from_string(s->tags.c_str());

  if (split_record) {
    for (const ImportSplit &sp : s->splits) {
      // A split line that names an account keeps its amount, no category.
      uint32_t kcat = 0;
      if (!sp.category.empty() && !is_transfer_text(sp.category))
        if (Category *cat = category_get_or_create(sp.category.c_str())) kcat = cat->key;
      std::string memo = sp.memo;
      jv_string_remove_char('|', memo);
      split_array_add(&txn->splits, split_new(kcat, amount_of(*s, sp.amount), memo.c_str()));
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

}  // namespace

// ---------------------------------------------------------------- conversion

std::unique_ptr<Transaction> import_txn_to_transaction(const ImportAccount *acc, const ImportTxn *s) {
  return txn_convert(nullptr, nullptr, acc, s);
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

void preview_txn(const ImportContext *ctx, const RunPlan &run, const ImportTxn &s, Planned &plan,
                 ImportApplyPreview &out) {
  std::string payee = jv_string_trimmed(s.payee.c_str());
  if (!payee.empty() && !payee_get_by_name(payee.c_str()) && plan.payees.insert(NameIndex::fold(payee)).second)
    out.payees++;
  const std::string *xfer_text = whole_transfer_text(s);
  const bool split_record = is_split_record(s);
  if (xfer_text) {
    std::string name = transfer_name(*xfer_text);
    if (!run.plain.count(&s) && !name.empty() && !named_import_account(ctx, run, name) &&
        !account_get_by_name(name.c_str()) && plan.accounts.insert(NameIndex::fold(name)).second)
      out.accounts++;
  } else if (!split_record && !s.category.empty() && !is_transfer_text(s.category)) {
    preview_category(s.category, plan, out);
  }
  if (split_record)
    for (size_t i = 0; i < s.splits.size() && i < TXN_MAX_SPLIT; i++)
      if (!s.splits[i].category.empty() && !is_transfer_text(s.splits[i].category))
        preview_category(s.splits[i].category, plan, out);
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
}

PlannedAccount planned_of(const Account *a) {
  PlannedAccount p;
  if (!a) return p;
  p.name = name_fold(a->name);
  p.curr = a->curr;
  p.open = !(a->flags & ACC_CLOSED);
  return p;
}

// The accounts the records go into once the apply made its accounts.
void targets_of_accounts(const ImportContext *ctx, RunPlan &plan) {
  for (const auto &acc : ctx->accounts)
    if (acc->target != IMPORT_TARGET_SKIP && is_account_key(acc->target))
      if (const Account *a = account_get(acc->target)) plan.targets[acc->id] = planned_of(a);
}

}  // namespace

ImportApplyPreview import_context_apply_preview(const ImportContext *ctx) {
  ImportApplyPreview out;
  g_return_val_if_fail(ctx != NULL, out);
  Planned plan;
  RunPlan run;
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
      run.targets[acc->id] =
          a ? planned_of(a) : PlannedAccount{name_fold(imported_account_name()), GLOBALS->curr, true};
    } else if (acc->target == IMPORT_TARGET_NEW) {
      std::string name = unique_account_name(acc->name, plan.accounts);
      plan.accounts.insert(NameIndex::fold(jv_string_trimmed(name.c_str())));
      out.accounts++;
      run.targets[acc->id] = PlannedAccount{name_fold(name), GLOBALS->curr, true};
    } else if (acc->target != IMPORT_TARGET_SKIP) {
      open[acc->id] = false;  // a key of no account takes nothing
      if (const Account *a = is_account_key(acc->target) ? account_get(acc->target) : nullptr)
        run.targets[acc->id] = planned_of(a);
    }
    if (auto it = run.targets.find(acc->id); it != run.targets.end()) open[acc->id] = it->second.open;
  }
  xfer_plan(ctx, run);
  for (const auto &s : ctx->staged) {
    if (!s->selected) continue;
    auto it = open.find(s->account_id);
    if (it == open.end()) continue;  // skipped
    if (s->date == 0 || !it->second) {
      out.refused++;
      continue;
    }
    preview_txn(ctx, run, *s, plan, out);
    out.transactions++;
  }
  out.warnings = std::move(run.warnings);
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
      if (acc->type != ACC_TYPE_NONE)
        fresh->type = acc->type;
      else if (acc->credit_card)
        fresh->type = ACC_TYPE_CREDITCARD;
      if (Account *a = account_append(fresh)) {
        acc->target = a->key;
        res.accounts++;
      }
    }
  }

  // 2. Transactions, in staged order. The two sides of a transfer found in
  // the run enter as they are and are then linked to each other.
  RunPlan plan;
  targets_of_accounts(ctx, plan);
  xfer_plan(ctx, plan);
  XferKeyScope link_numbers;
  std::unordered_map<const ImportTxn *, Transaction *> stored_of;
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
      auto txn = txn_convert(ctx, &plan, acc.get(), s);
      // Marked before it is added, so that balances and the pending count
      // leave it out from the start.
      if (ctx->pending) txn->flags |= TXN_IMPORTED;
      auto partner = plan.partner.find(s);
      const bool paired = partner != plan.partner.end() && (txn->flags & TXN_INTXFER);
      if (paired) txn_xfer_unlink(txn.get());
      // What awaits approval is the run's own choice: the pending rules of
      // the account's dates (which this very apply moves) do not apply.
      Transaction *stored = txn_add(nullptr, false, txn.get(), false);
      if (!stored) {
        res.refused++;
        continue;
      }
      added.push_back(stored);
      res.added++;
      if (!paired) continue;
      stored_of[s] = stored;
      auto other = stored_of.find(partner->second);
      if (other != stored_of.end()) txn_xfer_link(other->second, stored);
    }
  }

  // 3.-5. Follow-ups on what was added.
  if (ctx->payee_defaults) txn_list_payee_defaults_apply(added);
  if (ctx->assign_rules) assign_apply_to_txns(added, 0, false);
  if (any_ofx && !added.empty()) import_xfer_pair_link(ctx, added);

  res.warnings = std::move(plan.warnings);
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
  // opposite amount, the same memo, not yet a transfer. They are looked up
  // by date, amount and case-folded memo, each account's apart, and the
  // search stops at a second one, so that many alike lines stay linear.
  using SideKey = std::tuple<uint32_t, double, std::string>;
  auto folded = [](const std::string &text) -> std::string {
    if (g_utf8_validate(text.c_str(), -1, nullptr)) return take_string(g_utf8_casefold(text.c_str(), -1));
    return take_string(g_ascii_strdown(text.c_str(), -1));
  };
  std::unordered_map<const Transaction *, std::string> memo_of;
  std::map<SideKey, std::map<uint32_t, std::vector<Transaction *>>> sides;
  for (Transaction *c : txns) {
    if ((c->flags & TXN_INTXFER) || !c->splits.empty()) continue;
    const std::string &memo = memo_of.emplace(c, folded(c->wording)).first->second;
    sides[SideKey{c->date, c->amount, memo}][c->account].push_back(c);
  }
  auto candidates = [&](const Transaction *t, std::vector<Transaction *> &out) {
    out.clear();
    auto bucket = sides.find(SideKey{t->date, -t->amount, memo_of[t]});
    if (bucket == sides.end()) return;
    for (const auto &[account, list] : bucket->second) {
      if (account == t->account) continue;
      for (Transaction *c : list) {
        if (c->flags & TXN_INTXFER) continue;
        out.push_back(c);
        if (out.size() > 1) return;
      }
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
