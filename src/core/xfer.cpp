/*
 * Ties two transactions in different accounts together as the sides of one transfer: both carry
 * the same non-zero kxfer, and each names the other's account in dst_account. txn_xfer_associate
 * starts a transfer by collecting candidates, asking the chooser where needed, and then linking a
 * chosen one or inserting a mirrored copy. Afterwards txn_xfer_partner_get finds the other side so
 * that edits or removal can follow. The searches rely on each queue being in date order, and a
 * stored side's balances are taken out before its amount changes and added back after.
 */
#include "core/xfer.h"

#include <algorithm>
#include <cmath>

#include <glib.h>

#include "core/account.h"
#include "core/callouts.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/transaction.h"

namespace {

// std::upper_bound passes the value first and std::lower_bound the element first, hence two
// comparators with opposite parameter orders.
bool date_greater(uint32_t date, const std::unique_ptr<Transaction> &a) { return date < a->date; }
bool date_less(const std::unique_ptr<Transaction> &a, uint32_t date) { return a->date < date; }

// A missing account gives 0, so two missing accounts compare as having the same currency.
uint32_t account_currency(uint32_t kacc) {
  const Account *acc = account_get(kacc);
  return acc ? acc->curr : 0;
}

const char *text_or_null(const std::string &s) { return s.empty() ? nullptr : s.c_str(); }

// Takes a transaction out of its account into the deleted list.
void txn_remove_to_deleted(Account *acc, Transaction *txn) {
  auto owned = txn_queue_take(txn);
  if (!owned) return;  // not in its account's queue: its balances are not there either
  account_balances_txn_remove(txn);
  // Imported and pending transactions are counted in nb_pending; the test above zero keeps the
  // count from dropping below it.
  if ((txn->flags & (TXN_IMPORTED | TXN_PENDING)) && acc->nb_pending > 0) {
    acc->nb_pending--;
    account_flags_eval(acc);
  }
  acc->dspflags |= ACC_TXN_CHANGED;
  // Ownership moves to the deleted list, so pointers to the transaction stay valid until that list
  // is cleared.
  GLOBALS->deleted_txns.push_back(std::move(owned));
}

// Puts a transaction whose date changed back into date order.
void txn_requeue(Transaction *txn) {
  auto owned = txn_queue_take(txn);
  if (owned) txn_queue_insert(std::move(owned));
}

uint32_t *kxfer_scope_max = nullptr;  // the innermost XferKeyScope's number

}  // namespace

// max_ is set while the outer scope is still the current one, so a nested scope copies its number
// and only the outermost walks the wallet. Only then does this scope become current.
XferKeyScope::XferKeyScope() : max_(txn_xfer_get_max_kxfer()), outer_(kxfer_scope_max) { kxfer_scope_max = &max_; }

XferKeyScope::~XferKeyScope() {
  kxfer_scope_max = outer_;
  // Numbers given out inside must not be reused outside: if the outer scope held 12 and this one
  // reached 14, the outer continues from 14.
  if (outer_ && *outer_ < max_) *outer_ = max_;
}

// Gives 0 when nothing is linked, so the first link gets number 1 and 0 can stand for "no link".
uint32_t txn_xfer_get_max_kxfer() {
  if (kxfer_scope_max) return *kxfer_scope_max;
  uint32_t max = 0;
  for (const auto &[key, acc] : GLOBALS->account_table)
    for (const auto &t : acc->txn_queue)
      if ((t->flags & TXN_INTXFER) && t->kxfer > max) max = t->kxfer;
  return max;
}

// The return value says whether the amounts fit; the score only ranks. It can be above 0 even when
// the result is false, because it is also stored for amounts that do not fit.
bool txn_xfer_match_score(const Transaction *src, const Transaction *other, int *score) {
  if (score) *score = 0;
  if (!src || !other) return false;
  const int64_t gap = PREFS->TxnXferDayGap;
  if (other == src || other->account == src->account || other->kxfer != 0) return false;
  // Only the later limit is tested here; the earlier one comes from the date window in
  // txn_xfer_candidates_get. The 64-bit sum cannot wrap as a 32-bit date would.
  if ((int64_t)other->date > (int64_t)src->date + gap) return false;
  // A transfer side holds no splits.
  if (!other->splits.empty()) return false;

  // Each day apart costs a point, as does a different payee, category or wording: two days and
  // another payee give 97.
  int64_t s = 100 - std::llabs((int64_t)other->date - (int64_t)src->date);
  bool fits;
  if (account_currency(src->account) == account_currency(other->account)) {
    fits = jv_amount_compare(-other->amount, src->amount) == 0;
  } else {
    // Between currencies the source's damt is the expected amount, with 10% of play. For damt 100,
    // an amount of 104.7 fits and loses 4 points, the fraction being cut off.
    fits = jv_amount_in_range(other->amount, src->damt * 0.9, src->damt * 1.1);
    if (fits) s -= (int64_t)std::fabs(other->amount - src->damt);
  }
  if (other->payee != src->payee) s--;
  if (other->category != src->category) s--;
  if (jv_string_casecmp(text_or_null(other->wording), text_or_null(src->wording)) != 0) s--;
  // A large difference can push the score far below zero, and the candidate search stores it in a
  // uint8_t.
  if (score) *score = (int)std::clamp<int64_t>(s, 0, 100);
  return fits;
}

std::vector<Transaction *> txn_xfer_candidates_get(const Transaction *src, uint32_t ktarget) {
  std::vector<Transaction *> list;
  if (!src) return list;
  const int64_t gap = PREFS->TxnXferDayGap;
  // Signed 64-bit limits let the window reach below day 0 or past the 32-bit range; such an end is
  // replaced by the queue's own end, since a cast would wrap.
  const int64_t lo = (int64_t)src->date - gap;
  const int64_t hi = (int64_t)src->date + gap;
  for (const auto &[key, acc] : GLOBALS->account_table) {
    if (key == src->account || (acc->flags & ACC_CLOSED)) continue;
    if (ktarget != 0 && key != ktarget) continue;
    auto &q = acc->txn_queue;
    // Only the date window can hold candidates.
    auto end = hi >= (int64_t)UINT32_MAX ? q.end() : std::upper_bound(q.begin(), q.end(), (uint32_t)hi, date_greater);
    auto begin = lo <= 0 ? q.begin() : std::lower_bound(q.begin(), end, (uint32_t)lo, date_less);
    // Walking backwards lists the latest dates of each account first.
    for (auto it = end; it != begin;) {
      --it;
      int score = 0;
      if (txn_xfer_match_score(src, it->get(), &score)) {
        (*it)->matchrate = (uint8_t)score;
        list.push_back(it->get());
      }
    }
  }
  return list;
}

void txn_xfer_link_fields(Transaction *src, Transaction *other, uint32_t kxfer) {
  // The number may come from a caller that did not ask for the maximum, so an open scope is raised
  // to it.
  if (kxfer_scope_max && *kxfer_scope_max < kxfer) *kxfer_scope_max = kxfer;
  src->flags |= TXN_INTXFER;
  other->flags |= TXN_INTXFER;
  src->kxfer = other->kxfer = kxfer;
  src->dst_account = other->account;
  other->dst_account = src->account;
  if (account_currency(src->account) == account_currency(other->account)) {
    other->amount = -src->amount;
  } else {
    // Each side holds the other's amount, so a later sync keeps both.
    other->damt = src->amount;
    other->flags |= TXN_ADVXFER;
    src->damt = other->amount;
    src->flags |= TXN_ADVXFER;
  }
}

// The source's amount is left as it is by linking, so only the other side's balances are redone.
// The removal has to see the old amount.
void txn_xfer_link(Transaction *src, Transaction *other) {
  if (!src || !other || src == other) return;
  src->dspflags |= TXN_DSP_CHANGED;
  other->dspflags |= TXN_DSP_CHANGED;
  if (Account *oacc = account_get(other->account)) oacc->dspflags |= ACC_TXN_CHANGED;
  // The other side's amount may change: keep its balances in step.
  account_balances_txn_remove(other);
  txn_xfer_link_fields(src, other, txn_xfer_get_max_kxfer() + 1);
  account_balances_txn_add(other);
}

// The result belongs to the caller and is in no queue yet. With TXN_ADVXFER the two amounts trade
// places: amount -100 and damt 90 become 90 and -100.
std::unique_ptr<Transaction> txn_xfer_mirror_create(const Transaction *src) {
  if (!src) return nullptr;
  auto m = txn_clone(src);
  if (src->flags & TXN_ADVXFER) {
    m->amount = src->damt;
    m->damt = src->amount;
  } else {
    m->amount = -src->amount;
  }
  txn_income_flag_set(m.get());
  // Clearing or reconciling one account says nothing about the other, so these states are carried
  // over only when status syncing is on.
  if (!PREFS->TxnXferSyncStatus && (m->st == TXN_STATUS_CLEARED || m->st == TXN_STATUS_RECONCILED))
    m->st = TXN_STATUS_NONE;
  m->account = src->dst_account;
  m->dst_account = src->account;
  m->kcur = account_currency(m->account);
  m->splits.clear();
  m->flags &= (uint16_t)~TXN_SPLIT;
  return m;
}

int txn_xfer_pair_create(Transaction *src) {
  if (!src) return 0;
  Account *dst = account_get(src->dst_account);
  if (!dst) return 0;
  auto m = txn_xfer_mirror_create(src);
  src->flags |= TXN_INTXFER;
  m->flags |= TXN_INTXFER;
  src->dspflags |= TXN_DSP_CHANGED;
  m->dspflags = TXN_DSP_ADDED;
  dst->dspflags |= ACC_TXN_ADDED;
  const uint32_t k = txn_xfer_get_max_kxfer() + 1;
  // txn_xfer_link_fields is not used on this path, so the scope has to be advanced here.
  if (kxfer_scope_max) *kxfer_scope_max = k;
  src->kxfer = m->kxfer = k;
  Transaction *stored = txn_queue_insert(std::move(m));
  // By now src already carries the flag and number; txn_xfer_associate clears them through
  // txn_xfer_unlink when not interactive.
  if (!stored) return 0;
  if (stored->flags & (TXN_IMPORTED | TXN_PENDING)) {
    dst->nb_pending++;
    account_flags_eval(dst);
  }
  account_balances_txn_add(stored);
  return 1;
}

// Resets this side only; a partner, if there is one, keeps its number and account.
void txn_xfer_unlink(Transaction *txn) {
  if (!txn) return;
  txn->flags &= (uint16_t)~(TXN_INTXFER | TXN_ADVXFER);
  txn->kxfer = 0;
  txn->dst_account = 0;
  txn->damt = 0;
}

int txn_xfer_associate(void *parent, bool interactive, Transaction *src, uint32_t ktarget) {
  (void)parent;
  if (!src) return XFER_RESPONSE_CANCEL;
  std::vector<Transaction *> cands = txn_xfer_candidates_get(src, ktarget);
  // Creating is the default when there are no candidates and no dialog is wanted. With candidates
  // the chooser is asked even when not interactive, and a missing chooser counts as a cancel.
  int answer = XFER_CHOOSER_CREATE;
  Transaction *chosen = nullptr;
  if (!cands.empty() || (interactive && PREFS->TxnXferShowDialog)) {
    auto &choose = core_callouts().xfer_choose;
    answer = choose ? choose(src, cands, &chosen) : (int)XFER_CHOOSER_CANCEL;
  }

  if (answer == XFER_CHOOSER_USE) {
    // Only a transaction that was offered can be linked.
    if (chosen && std::find(cands.begin(), cands.end(), chosen) != cands.end()) {
      txn_xfer_link(src, chosen);
      return XFER_CHOOSER_USE;
    }
    answer = XFER_RESPONSE_CANCEL;
  } else if (answer == XFER_CHOOSER_CREATE) {
    if (txn_xfer_pair_create(src)) return XFER_CHOOSER_CREATE;
    answer = XFER_RESPONSE_CANCEL;
  }

  // Refused: never leave a transfer without its other side.
  if (!interactive) {
    txn_xfer_unlink(src);
    txn_income_flag_set(src);
  }
  src->dspflags &= (uint16_t)~TXN_DSP_CHANGED;
  return answer == XFER_CHOOSER_CANCEL ? XFER_RESPONSE_CANCEL : answer;
}

Transaction *txn_xfer_partner_get(const Transaction *txn) {
  if (!txn || txn->kxfer == 0) return nullptr;
  Account *acc = account_get(txn->dst_account);
  if (!acc) return nullptr;
  const auto &q = acc->txn_queue;
  auto fits = [txn](const std::unique_ptr<Transaction> &p) {
    // The first test matters when dst_account is the transaction's own account, where it would
    // otherwise find itself.
    return p.get() != txn && (p->flags & TXN_INTXFER) && p->kxfer == txn->kxfer;
  };
  // The other side mostly shares the date (or is near it): search outwards
  // from the date's place in the queue, which ends up scanning all of it only
  // when the dates are far apart.
  const auto pos = std::lower_bound(q.begin(), q.end(), txn->date, date_less);
  // The two iterators take turns: from place 5 the order is 5, 4, 6, 3 and so on, until both ends
  // are reached.
  auto up = pos, down = pos;
  while (up != q.end() || down != q.begin()) {
    if (up != q.end()) {
      if (fits(*up)) return up->get();
      ++up;
    }
    if (down != q.begin()) {
      --down;
      if (fits(*down)) return down->get();
    }
  }
  return nullptr;
}

void txn_xfer_partner_sync(const Transaction *edited, Transaction *other) {
  if (!edited || !other) return;
  Account *oacc = account_get(other->account);
  if (oacc) oacc->dspflags |= ACC_TXN_CHANGED;
  account_balances_txn_remove(other);

  // Kept to tell at the end whether the queue order is affected.
  const uint32_t old_date = other->date;
  if (PREFS->TxnXferSyncDate) other->date = edited->date;
  // A void is passed on whatever the preference, so that one side cannot be void while the other
  // still counts.
  if (PREFS->TxnXferSyncStatus || edited->st == TXN_STATUS_VOID) {
    other->flags = (uint16_t)((other->flags & ~TXN_REMIND) | (edited->flags & TXN_REMIND));
    other->st = edited->st;
    other->dspflags |= TXN_DSP_CHANGED;
  }
  if (other->flags & TXN_ADVXFER) {
    other->amount = edited->damt;
    other->damt = edited->amount;
  } else {
    other->amount = -edited->amount;
  }
  other->dspflags |= TXN_DSP_CHANGED;
  // Zero has no sign, so the edited side decides: amount -50 with damt 0 makes the other side an
  // income of 0.
  if (other->amount > 0 || (other->amount == 0 && edited->amount < 0))
    other->flags |= TXN_INCOME;
  else
    other->flags &= (uint16_t)~TXN_INCOME;
  other->payee = edited->payee;
  other->category = edited->category;
  other->wording = edited->wording;
  other->info = edited->info;

  account_balances_txn_add(other);

  other->dst_account = edited->account;
  bool moved = false;
  if (edited->dst_account != other->account)
    moved = txn_move_to_account(other, other->account, edited->dst_account) == 1;
  // A move inserts by date; otherwise a new date needs a new place.
  if (!moved && other->date != old_date) txn_requeue(other);
  other->tags = edited->tags;
}

// Only the partner goes to the deleted list; txn stays in its queue and loses its number and
// target even when no partner was found.
void txn_xfer_partner_remove(Transaction *txn) {
  if (!txn) return;
  Transaction *other = txn_xfer_partner_get(txn);
  if (other) {
    if (Account *oacc = account_get(other->account)) txn_remove_to_deleted(oacc, other);
  }
  txn->kxfer = 0;
  txn->dst_account = 0;
}

// Finds a partner without using link numbers: same date, internal-transfer payment mode, crossed
// accounts and equal amounts regardless of sign. The first match in queue order wins.
Transaction *txn_xfer_old_partner_find(const Transaction *txn) {
  if (!txn) return nullptr;
  Account *acc = account_get(txn->dst_account);
  if (!acc) return nullptr;
  const auto &q = acc->txn_queue;
  for (auto it = std::lower_bound(q.begin(), q.end(), txn->date, date_less); it != q.end(); ++it) {
    const Transaction *t = it->get();
    if (t->date > txn->date) break;
    if (t->paymode == PAYMODE_INTXFER && t->dst_account == txn->account && t->account == txn->dst_account &&
        std::fabs(t->amount) == std::fabs(txn->amount))
      return it->get();
  }
  return nullptr;
}
