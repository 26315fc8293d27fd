/*
 * Moves transactions into, between and out of the date-ordered queues of their accounts, and keeps
 * balances, pending counters and change flags in step. Each queue owns its records; callers hold
 * raw pointers, which stay valid while ownership passes from one queue to another or to
 * deleted_txns. A record's account key decides which queue is searched, so key and queue have to
 * change together. Inserts use binary search and expect date order, whereas the append functions
 * do not sort and leave that to txn_queue_sort. The remaining passes repair single records, merge
 * fields for a multiple edit and mark suspicious entries of a ledger.
 */
#include "core/transaction.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include <glib.h>

#include "core/account.h"
#include "core/category.h"
#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/split.h"
#include "core/template.h"
#include "core/xfer.h"

namespace {

uint32_t julian_of(int day, int month, int year) {
  GDate d;
  // A GDate on the stack starts with undefined contents and has to be cleared before use. The
  // Julian day it yields counts days from 1 January of year 1, so dates compare and subtract as
  // plain integers.
  g_date_clear(&d, 1);
  g_date_set_dmy(&d, (GDateDay)day, (GDateMonth)month, (GDateYear)year);
  return g_date_get_julian(&d);
}

bool date_less(const std::unique_ptr<Transaction> &a, uint32_t date) { return a->date < date; }
bool date_greater(uint32_t date, const std::unique_ptr<Transaction> &a) { return date < a->date; }

// Position of a record in a date-ordered queue: among the transactions of its
// date first, then anywhere (a queue read from a file may not be sorted yet).
TxnQueue::iterator queue_find(TxnQueue &q, const Transaction *txn) {
  // The binary search only gives the right range in a sorted queue. When it misses, the full scan
  // at the end still finds the record, at linear cost; q.end() means it is in neither.
  auto lo = std::lower_bound(q.begin(), q.end(), txn->date, date_less);
  for (auto it = lo; it != q.end() && (*it)->date == txn->date; ++it)
    if (it->get() == txn) return it;
  return std::find_if(q.begin(), q.end(), [txn](const auto &p) { return p.get() == txn; });
}

// Inserts at `pos`. The queue holds plain owning pointers, so the tail is
// shifted with one memmove instead of an element-wise move: a queue of
// 100,000 transactions takes thousands of inserts a second this way.
void queue_insert_at(TxnQueue &q, TxnQueue::iterator pos, std::unique_ptr<Transaction> &&txn) {
  // The byte-wise shift below treats each slot as one raw pointer, which holds only while
  // unique_ptr has no extra state such as a stateful deleter.
  static_assert(sizeof(std::unique_ptr<Transaction>) == sizeof(Transaction *));
  // Kept as an index because emplace_back may reallocate the queue, after which `pos` would be
  // invalid.
  const size_t at = (size_t)(pos - q.begin());
  const size_t tail = q.size() - at;
  q.emplace_back();  // a null slot at the end
  if (tail) {
    void *base = static_cast<void *>(q.data());
    auto *slots = static_cast<unsigned char *>(base);
    // Inserting X at 1 into A, B, C: the queue is A, B, C, null after the growth, A, B, B, C after
    // this move of two slots, and A, X, B, C once slot 1 is overwritten.
    std::memmove(slots + (at + 1) * sizeof(Transaction *), slots + at * sizeof(Transaction *), tail * sizeof(Transaction *));
    // The slot at `at` now repeats its neighbour's pointer: overwrite it
    // without releasing what it points to.
    new (static_cast<void *>(&q[at])) std::unique_ptr<Transaction>(txn.release());
  } else {
    q.back() = std::move(txn);
  }
}

// Reads the record's flags, so they must be final before a +1 and still unchanged at the matching
// -1. A record both imported and pending counts once, and the counter stops at 0 instead of
// wrapping.
void pending_count_add(Account *acc, const Transaction *txn, int delta) {
  if (!(txn->flags & (TXN_IMPORTED | TXN_PENDING))) return;
  if (delta > 0)
    acc->nb_pending++;
  else if (acc->nb_pending > 0)
    acc->nb_pending--;
  account_flags_eval(acc);
}

// An entry of that date in the account awaits approval: before the account's
// reconciliation date (SafePendRecon), or older than SafePendPastDays.
bool pending_by_rules(const Account *acc, uint32_t date) {
  // Signed 64-bit arithmetic keeps the subtraction from wrapping. With today at 738000 and
  // SafePendPastDays at 30, day 737969 waits for approval and day 737970 does not.
  return (PREFS->SafePendRecon && acc->rdate != 0 && date < acc->rdate) ||
         (PREFS->SafePendPast && (int64_t)date < (int64_t)GLOBALS->today - PREFS->SafePendPastDays);
}

// The number at the start of a text, 0 without one.
uint32_t leading_number(const std::string &text) {
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (uint64_t)(c - '0');
    // Checked after each digit, so n cannot outgrow 64 bits however long the text is. "1042-B"
    // gives 1042, "B7" gives 0, and a number too large is held at UINT32_MAX.
    if (n > UINT32_MAX) return UINT32_MAX;
  }
  return (uint32_t)n;
}

Account *orphan_account_get() {
  static const char *const kName = "orphaned transactions";
  if (Account *acc = account_get_by_name(kName)) return acc;
  auto acc = account_new();
  acc->name = kName;
  // Taken before the append, which may take over the contents of `acc`.
  Account *raw = acc.get();
  if (!account_append(acc)) return nullptr;
  return raw;
}

void orphan_move(Transaction *txn) {
  g_warning("txn consistency: moving to orphan %d '%s' %.2f", (int)txn->date, txn->wording.c_str(), txn->amount);
  Account *orphan = orphan_account_get();
  if (!orphan) return;
  // The queue holding the record: its account's, or, when that account is
  // missing, whichever queue the record sits in.
  std::unique_ptr<Transaction> owned;
  auto take_from = [&](Account *cur) {
    auto it = queue_find(cur->txn_queue, txn);
    if (it == cur->txn_queue.end()) return false;
    // Ownership has to leave the slot before the erase, or erasing it would destroy the
    // transaction.
    owned = std::move(*it);
    cur->txn_queue.erase(it);
    cur->dspflags |= ACC_TXN_CHANGED;
    return true;
  };
  Account *cur = account_get(txn->account);
  if (!cur || !take_from(cur))
    for (auto &[key, acc] : GLOBALS->account_table)
      if (acc.get() != orphan && take_from(acc.get())) break;
  if (!owned) {
    // Not in any queue: only its account key follows.
    txn->account = orphan->key;
    txn->kcur = orphan->curr;
    return;
  }
  // Set before the insert, because txn_queue_insert picks the queue by the record's account key.
  txn->account = orphan->key;
  txn->kcur = orphan->curr;
  txn_queue_insert(std::move(owned));
}

}  // namespace

uint32_t txn_date_min() {
  static const uint32_t d = julian_of(1, 1, 1900);
  return d;
}

uint32_t txn_date_max() {
  static const uint32_t d = julian_of(31, 12, 2200);
  return d;
}

// ---------------------------------------------------------------- records

void txn_common_clean(TxnCommon *rec) {
  if (!rec) return;
  rec->wording.clear();
  rec->info.clear();
  rec->tags.clear();
  rec->splits.clear();
  rec->flags &= (uint16_t)~TXN_SPLIT;
}

// Only ever sets the flag. Where the splits may have gone, as in txn_common_assign, the caller
// clears it first.
void txn_common_split_flag_set(TxnCommon &rec) {
  if (!rec.splits.empty()) rec.flags |= TXN_SPLIT;
}

void txn_common_assign(TxnCommon &dst, const TxnCommon &src) {
  dst = src;
  dst.flags &= (uint16_t)~(TXN_IMPORTED | TXN_PENDING | TXN_SPLIT);
  txn_common_split_flag_set(dst);
}

std::unique_ptr<Transaction> txn_new() { return std::make_unique<Transaction>(); }

void txn_clean(Transaction *txn) { txn_common_clean(txn); }

std::unique_ptr<Transaction> txn_clone(const Transaction *txn) {
  if (!txn) return nullptr;
  auto copy = std::make_unique<Transaction>(*txn);
  txn_common_split_flag_set(*copy);
  return copy;
}

void txn_init_for_account(Transaction *txn, uint32_t kacc) {
  if (!txn) return;
  // Read before the record is reset, since the reset wipes the date too.
  uint32_t date = PREFS->HeritDate ? txn->date : GLOBALS->today;
  *txn = Transaction{};
  txn->date = date;
  txn->account = kacc;
  if (Account *acc = account_get(kacc)) {
    txn->kcur = acc->curr;
    // Comes last because txn_init_from_template carries over the date, account and currency set
    // above and replaces the rest.
    if (acc->tpl != 0)
      if (const Template *tpl = template_get(acc->tpl)) txn_init_from_template(txn, tpl);
  }
}

void txn_init_from_template(Transaction *txn, const Template *tpl) {
  if (!txn || !tpl) return;
  uint32_t date = txn->date;
  uint32_t account = txn->account;
  uint32_t kcur = txn->kcur;
  *txn = Transaction{};
  txn_common_assign(*txn, *tpl);
  txn->date = date;
  txn->kcur = kcur;
  // A template without an account leaves the caller's account and currency in place. Otherwise the
  // account has already come over with the shared fields and the currency follows it; if that
  // account does not exist, the caller's currency stays.
  if (!tpl->account)
    txn->account = account;
  else if (Account *acc = account_get(tpl->account))
    txn->kcur = acc->curr;
}

// ---------------------------------------------------------------- add, delete, move

Transaction *txn_add(void *parent, bool interactive, Transaction *txn, bool pending_rules) {
  if (!txn) return nullptr;
  Account *acc = account_get(txn->account);
  if (!acc || (acc->flags & ACC_CLOSED)) return nullptr;
  const bool xfer = (txn->flags & TXN_INTXFER) != 0;
  if (xfer) {
    Account *dst = account_get(txn->dst_account);
    // A transfer needs a second, open account.
    if (!dst || dst == acc || (dst->flags & ACC_CLOSED)) return nullptr;
  }

  // Written to the caller's record as well, so that it and the stored copy agree on the currency.
  txn->kcur = acc->curr;
  auto copy = txn_clone(txn);
  // Display marks of the source, such as duplicate or sign marks, do not belong to the new entry.
  copy->dspflags = 0;

  if (xfer) {
    copy->kxfer = 0;
    // Only a linked or a created other side lets the transfer in: a transfer
    // is never stored without its partner.
    int answer = txn_xfer_associate(parent, interactive, copy.get(), copy->dst_account);
    if (answer != 1 && answer != 2) return nullptr;
    // A transfer holds no splits.
    copy->splits.clear();
    copy->flags &= (uint16_t)~TXN_SPLIT;
  }

  // Each of the two cheque counters holds the highest number seen: with cheque1 at 120, an info of
  // "125" raises it to 125, while "118" or a text without a leading number changes nothing.
  if (copy->paymode == PAYMODE_CHECK && !copy->info.empty() && !(copy->flags & TXN_INCOME)) {
    uint32_t n = leading_number(copy->info);
    if (copy->flags & TXN_CHEQ2)
      acc->cheque2 = std::max(acc->cheque2, n);
    else
      acc->cheque1 = std::max(acc->cheque1, n);
  }

  acc->dspflags |= ACC_TXN_ADDED;
  Transaction *stored = txn_queue_insert(std::move(copy));
  stored->dspflags |= TXN_DSP_ADDED;

  // The two sides of a transfer share the pending state: either side's
  // account rules make both wait for approval, out of the balances.
  Transaction *partner = xfer ? txn_xfer_partner_get(stored) : nullptr;
  Account *pacc = partner ? account_get(partner->account) : nullptr;
  // Both accounts are asked, each with the date of its own side, because one side waiting is
  // enough to hold back the other.
  const bool pending = pending_rules && (pending_by_rules(acc, stored->date) ||
                                         (pacc && pending_by_rules(pacc, partner->date)));
  if (pending) stored->flags |= TXN_PENDING;
  pending_count_add(acc, stored, +1);
  if (pending && pacc && !(partner->flags & TXN_PENDING)) {
    // An imported partner is already part of nb_pending, so counting it again here would leave the
    // counter one too high.
    const bool counted = (partner->flags & TXN_IMPORTED) != 0;
    // The partner leaves the balances before it becomes pending; once the flag is set,
    // txn_counts_in_balance no longer accepts it.
    account_balances_txn_remove(partner);
    partner->flags |= TXN_PENDING;
    if (!counted) pending_count_add(pacc, partner, +1);
  }

  // Follows the pending decision, so the stored record reaches the balances with its final flags.
  account_balances_txn_add(stored);

  if (stored->st == TXN_STATUS_RECONCILED) acc->rdate = GLOBALS->today;
  return stored;
}

bool txn_delete(Transaction *txn) {
  if (!txn) return false;
  Account *acc = account_get(txn->account);
  if (!acc) return false;
  auto it = queue_find(acc->txn_queue, txn);
  if (it == acc->txn_queue.end()) return false;
  // Done while the record still has its place, account and flags. Nothing has been changed up to
  // here, so the refusals above leave the wallet as it was.
  account_balances_txn_remove(txn);
  if (txn->flags & TXN_INTXFER) txn_xfer_partner_remove(txn);
  // The partner may have sat in the same queue: find the record again.
  it = queue_find(acc->txn_queue, txn);
  auto owned = std::move(*it);
  acc->txn_queue.erase(it);
  // The raw pointer is still good here: `owned` holds the record, and deleted_txns takes it over
  // below.
  pending_count_add(acc, txn, -1);
  acc->dspflags |= ACC_TXN_CHANGED;
  GLOBALS->deleted_txns.push_back(std::move(owned));
  return true;
}

int txn_move_to_account(Transaction *txn, uint32_t kfrom, uint32_t kto) {
  if (!txn) return 0;
  if (kfrom == kto) return 1;
  Account *src = account_get(kfrom);
  Account *dst = account_get(kto);
  if (!src || !dst) return 0;
  txn->account = kfrom;
  auto it = queue_find(src->txn_queue, txn);
  if (it == src->txn_queue.end()) return 0;

  // Balance and pending count are taken from the source account before the key and currency
  // change, and added to the target after the insert. Swapping these steps would book the amount
  // against the wrong account.
  account_balances_txn_remove(txn);
  pending_count_add(src, txn, -1);
  auto owned = std::move(*it);
  src->txn_queue.erase(it);
  txn->account = kto;
  txn->kcur = dst->curr;
  // Lands after the target's entries of the same date, as txn_queue_insert does.
  auto pos = std::upper_bound(dst->txn_queue.begin(), dst->txn_queue.end(), txn->date, date_greater);
  queue_insert_at(dst->txn_queue, pos, std::move(owned));
  pending_count_add(dst, txn, +1);
  src->dspflags |= ACC_TXN_CHANGED;
  dst->dspflags |= ACC_TXN_CHANGED;
  account_balances_txn_add(txn);
  return 1;
}

void txn_account_mark_changed(Transaction *txn, bool reconciled) {
  if (!txn) return;
  if (Account *acc = account_get(txn->account)) {
    acc->dspflags |= ACC_TXN_CHANGED;
    if (reconciled) acc->rdate = GLOBALS->today;
  }
}

// An amount of zero has no sign to go by, so the flag keeps its earlier value.
void txn_income_flag_set(Transaction *txn) {
  if (!txn) return;
  if (txn->amount > 0)
    txn->flags |= TXN_INCOME;
  else if (txn->amount < 0)
    txn->flags &= (uint16_t)~TXN_INCOME;
}

const char *txn_status_char_get(const Transaction *txn) {
  if (!txn) return "";
  switch (txn->st) {
    case TXN_STATUS_CLEARED: return "c";
    case TXN_STATUS_RECONCILED: return "R";
    case TXN_STATUS_VOID: return "v";
    default: break;
  }
  // Reached only without a cleared, reconciled or void status, so a cleared reminder shows "c" and
  // not "?".
  return (txn->flags & TXN_REMIND) ? "?" : "";
}

// Transfers are tested first, so an incoming transfer gives 2 although it may carry TXN_INCOME.
// The record must not be null.
int txn_type_get(const Transaction *txn) {
  if (txn->flags & TXN_INTXFER) return 2;
  return (txn->flags & TXN_INCOME) ? 1 : 0;
}

bool txn_counts_in_balance(const Transaction *txn) {
  if (!txn) return false;
  if (txn->flags & (TXN_IMPORTED | TXN_PENDING)) return false;
  // Reminders count only when the preference asks for them, and even then a void one is left out
  // below.
  if ((txn->flags & TXN_REMIND) && !PREFS->IncludeRemind) return false;
  return txn->st != TXN_STATUS_VOID;
}

// ---------------------------------------------------------------- queues

Transaction *txn_queue_insert(std::unique_ptr<Transaction> &&txn) {
  if (!txn) return nullptr;
  Account *acc = account_get(txn->account);
  // Refused before anything is moved, so the caller still owns the record.
  if (!acc) return nullptr;
  Transaction *raw = txn.get();
  auto &q = acc->txn_queue;
  // After the last transaction dated on or before it.
  auto pos = std::upper_bound(q.begin(), q.end(), raw->date, date_greater);
  queue_insert_at(q, pos, std::move(txn));
  if (PREFS->TxnMemoAcp) txn_autocomplete_add(raw);
  return raw;
}

Transaction *txn_queue_append(std::unique_ptr<Transaction> &&txn) {
  if (!txn) return nullptr;
  // std::move is only a cast here: the record stays in txn until the other overload takes it, so
  // reading txn->account in the same call is sound.
  return txn_queue_append(account_get(txn->account), std::move(txn));
}

// Neither orders the queue nor feeds memo completion, unlike txn_queue_insert. After appending out
// of order, run txn_queue_sort before relying on the date searches.
Transaction *txn_queue_append(Account *acc, std::unique_ptr<Transaction> &&txn) {
  if (!txn || !acc) return nullptr;
  Transaction *raw = txn.get();
  raw->kcur = acc->curr;
  acc->txn_queue.push_back(std::move(txn));
  return raw;
}

namespace {

// A queue read from a file is mostly in order already: then it stays as it is.
template <class Less>
void queue_stable_sort(TxnQueue &queue, Less less) {
  if (!std::is_sorted(queue.begin(), queue.end(), less)) std::stable_sort(queue.begin(), queue.end(), less);
}

}  // namespace

void txn_queue_sort(TxnQueue &queue) {
  if (PREFS->SameDaySort) {
    queue_stable_sort(queue, [](const auto &a, const auto &b) {
      if (a->date != b->date) return a->date < b->date;
      // Compared in the base currency so that entries in different currencies can be ranked.
      // Within a day, 100 comes before 20, and 20 before -40.
      return jv_amount_to_base(a->amount, a->kcur) > jv_amount_to_base(b->amount, b->kcur);
    });
  } else {
    queue_stable_sort(queue, [](const auto &a, const auto &b) {
      if (a->date != b->date) return a->date < b->date;
      return a->pos < b->pos;
    });
  }
}

void txn_list_sort_by_date(std::vector<Transaction *> &list) {
  std::stable_sort(list.begin(), list.end(), [](const Transaction *a, const Transaction *b) { return a->date < b->date; });
}

// Removes the record from the queue and nothing more: balances, pending counter and
// ACC_TXN_CHANGED stay as they are, unlike in txn_delete.
std::unique_ptr<Transaction> txn_queue_take(Transaction *txn) {
  if (!txn) return nullptr;
  Account *acc = account_get(txn->account);
  if (!acc) return nullptr;
  auto it = queue_find(acc->txn_queue, txn);
  if (it == acc->txn_queue.end()) return nullptr;
  auto owned = std::move(*it);
  acc->txn_queue.erase(it);
  return owned;
}

size_t txn_count_all() {
  size_t n = 0;
  for (const auto &[key, acc] : GLOBALS->account_table) n += acc->txn_queue.size();
  return n;
}

// Destroys the records, so every raw pointer to a queued transaction is dead afterwards. Account
// balances and counters are not reset, and deleted_txns is not touched.
void txn_free_all() {
  for (auto &[key, acc] : GLOBALS->account_table) acc->txn_queue.clear();
}

// ---------------------------------------------------------------- memos

void txn_memo_autocomplete_add(const char *memo, uint32_t date) {
  if (!memo || !*memo) return;
  // Memos older than TxnMemoAcpDays are left out. With today at 738000 and 365 days, day 737635 is
  // still taken and 737634 is not.
  if ((int64_t)date < (int64_t)GLOBALS->today - PREFS->TxnMemoAcpDays) return;
  auto &set = GLOBALS->memo_set;
  if (set.find(memo) == set.end()) set.emplace(memo);
}

void txn_autocomplete_add(const Transaction *txn) {
  if (!txn) return;
  txn_memo_autocomplete_add(txn->wording.c_str(), txn->date);
  // Splits have no date of their own here, so the transaction's date decides for their memos too.
  for (const Split &s : txn->splits) txn_memo_autocomplete_add(s.memo.c_str(), txn->date);
}

// ---------------------------------------------------------------- repairs

void txn_consistency_check(Transaction *txn) {
  if (!txn) return;
  txn->date = std::clamp(txn->date, txn_date_min(), txn_date_max());

  if (!account_get(txn->account)) {
    g_warning("txn consistency: fixed invalid acc %d", (int)txn->account);
    orphan_move(txn);
    GLOBALS->changes_count++;
  }
  if (!category_get(txn->category)) {
    g_warning("txn consistency: fixed invalid cat %d", (int)txn->category);
    txn->category = 0;
    GLOBALS->changes_count++;
  }
  if (!txn->splits.empty()) {
    split_array_consistency_check(&txn->splits);
    // The split check may have emptied the list, in which case the category is kept. With splits
    // left, the record's own category must be 0.
    if (!txn->splits.empty() && txn->category != 0) {
      g_warning("txn consistency: fixed invalid cat %d for split txn", (int)txn->category);
      txn->category = 0;
      GLOBALS->changes_count++;
    }
  }
  if (!payee_get(txn->payee)) {
    g_warning("txn consistency: fixed invalid pay %d", (int)txn->payee);
    txn->payee = 0;
    GLOBALS->changes_count++;
  }
  auto is_xfer = [txn] { return (txn->flags & TXN_INTXFER) || txn->paymode == PAYMODE_INTXFER; };
  // Splits win over the transfer. Flag and payment mode both change because is_xfer() accepts
  // either one, and the test that follows has to see an ordinary transaction.
  if (is_xfer() && !txn->splits.empty()) {
    g_warning("txn consistency: fixed invalid split on xfer");
    txn->flags &= (uint16_t)~TXN_INTXFER;
    txn->paymode = PAYMODE_XFER;
    txn->kxfer = 0;
    txn->dst_account = 0;
  }
  if (!is_xfer() && (txn->kxfer != 0 || txn->dst_account != 0)) {
    g_warning("txn consistency: fixed invalid xfer");
    txn->kxfer = 0;
    txn->dst_account = 0;
  }
  if (is_xfer()) {
    // A key read as a negative number.
    if ((int32_t)txn->dst_account < 0) txn->dst_account = (uint32_t)(-(int64_t)(int32_t)txn->dst_account);
    if (!account_get(txn->dst_account)) {
      g_warning("txn consistency: fixed invalid dst_acc %d", (int)txn->dst_account);
      orphan_move(txn);
      txn->kxfer = 0;
      txn->paymode = PAYMODE_XFER;
      GLOBALS->changes_count++;
    }
  }
  // Runs last and follows the sign of the amount, whatever the repairs above did.
  txn_income_flag_set(txn);
}

void txn_merge_common(Transaction *txn, const Transaction *other, bool copy) {
  if (!txn || !other) return;
  if (copy) {
    txn->date = other->date;
    txn->payee = other->payee;
    txn->category = other->category;
    txn->paymode = other->paymode;
    txn->amount = other->amount;
    txn->wording = other->wording;
    txn->info = other->info;
    return;
  }
  // Meant for folding a selection: copy the first record, then merge each of the others. Amounts
  // 10 and 10 keep 10, and a third of 12 gives 0. A date has no empty value, so differing dates
  // become today.
  if (txn->date != other->date) txn->date = GLOBALS->today;
  if (txn->payee != other->payee) txn->payee = 0;
  if (txn->category != other->category) txn->category = 0;
  if (txn->paymode != other->paymode) txn->paymode = 0;
  if (txn->amount != other->amount) txn->amount = 0;
  if (txn->wording != other->wording) txn->wording.clear();
  if (txn->info != other->info) txn->info.clear();
}

// ---------------------------------------------------------------- ledger checks

void txn_queue_clear_duplicates(Account *acc) {
  if (!acc) return;
  for (auto &t : acc->txn_queue) {
    t->dspflags &= (uint16_t)~(TXN_DSP_DUPFIRST | TXN_DSP_DUPOTHER);
    t->dupgrp = 0;
  }
}

int txn_queue_mark_duplicates(Account *acc, int days) {
  if (!acc) return 0;
  // Old marks must go first, since the loop below skips entries that are already marked.
  txn_queue_clear_duplicates(acc);
  const auto &q = acc->txn_queue;
  int count = 0;
  uint8_t group = 1;
  // Works from the newest entry back. With equal amounts on days 100, 101, 101, 104 and `days` at
  // 2, day 104 has no match; the later entry of day 101 becomes the first of group 1 with the
  // other two as its duplicates, and the result is 1.
  for (size_t i = q.size(); i-- > 0;) {
    Transaction *t = q[i].get();
    for (size_t j = i; j-- > 0;) {
      Transaction *o = q[j].get();
      // Ends the inner walk at the first entry too far back, which is right only in a date-ordered
      // queue.
      if ((int64_t)t->date - (int64_t)o->date > days) break;
      if (o->dspflags & (TXN_DSP_DUPFIRST | TXN_DSP_DUPOTHER)) continue;
      if (o == t || o->kcur != t->kcur) continue;
      if (jv_amount_compare(t->amount, o->amount) != 0) continue;
      t->dspflags |= TXN_DSP_DUPFIRST;
      o->dspflags |= TXN_DSP_DUPOTHER;
      t->dupgrp = group;
      o->dupgrp = group;
    }
    if (t->dspflags & TXN_DSP_DUPFIRST) {
      group++;
      count++;
    }
  }
  return count;
}

void txn_queue_clear_sign_mismatch(Account *acc) {
  if (!acc) return;
  for (auto &t : acc->txn_queue) t->dspflags &= (uint16_t)~TXN_DSP_SIGNERR;
}

int txn_queue_mark_sign_mismatch(Account *acc) {
  if (!acc) return 0;
  int count = 0;
  for (auto &t : acc->txn_queue) {
    if (t->flags & TXN_INTXFER) continue;
    t->dspflags &= (uint16_t)~TXN_DSP_SIGNERR;
    // Zero fits income and expense alike, so it is not held against the category.
    if (t->amount == 0) continue;
    Category *cat = category_get(t->category);
    if (!cat) continue;
    bool income = category_get_type(cat) == 1;
    // An amount of -20 in an income category is marked, and so is +20 in an expense category.
    if ((t->amount > 0) != income) {
      t->dspflags |= TXN_DSP_SIGNERR;
      count++;
    }
  }
  return count;
}

// Fills empty fields only and counts fields, not transactions: one that receives both a category
// and a payment mode adds 2. Null entries and unknown payees are skipped.
int txn_list_payee_defaults_apply(const std::vector<Transaction *> &list) {
  int count = 0;
  for (Transaction *t : list) {
    if (!t) continue;
    const Payee *p = payee_get(t->payee);
    if (!p) continue;
    // A split transaction keeps its category empty.
    if (t->category == 0 && p->category != 0 && t->splits.empty()) {
      t->category = p->category;
      count++;
    }
    if (t->paymode == PAYMODE_NONE && p->paymode != PAYMODE_NONE) {
      t->paymode = (uint8_t)p->paymode;
      count++;
    }
  }
  return count;
}
