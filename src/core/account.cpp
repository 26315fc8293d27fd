/*
 * Keeps the accounts of the wallet in GLOBALS->account_table, together with the names, positions
 * and balances stored on them. The table owns the accounts, and the functions hand out plain
 * pointers that are no longer valid once account_remove has dropped the account. Names set through
 * account_name_set also refresh the two transfer labels, and appending or removing an account
 * renumbers the positions. Balances come from a full pass, account_balances_compute, and can then
 * be kept current one transaction at a time with the add and remove calls. Both ways must follow
 * the same rules, or the stored figures drift apart.
 */
#include "core/account.h"

#include <algorithm>

#include <glib.h>

#include "core/currency.h"
#include "core/filter.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/name-index.h"
#include "core/prefs.h"
#include "core/transaction.h"
#include "core/xfer.h"

namespace {

void labels_update(Account *acc) {
  acc->xfer_out_label = "> " + acc->name;
  acc->xfer_in_label = "< " + acc->name;
}

// Closes gaps while keeping the order: positions 1, 3, 4 become 1, 2, 3.
void positions_renumber() {
  std::vector<Account *> list = account_list_sorted_get(2);
  uint32_t pos = 1;
  for (Account *acc : list) acc->pos = pos++;
}

void over_limit_update(Account *acc) {
  if (account_balance_outside_limits(acc->bal_today, acc->minimum, acc->maximum))
    acc->dspflags |= ACC_OVER_LIMIT;
  else
    acc->dspflags &= static_cast<uint16_t>(~ACC_OVER_LIMIT);
}

// Adds (sign 1) or takes back (sign -1) one transaction in the stored balances, with the same
// tests as account_balances_compute. A reconciled amount dated today or before changes all four;
// an uncleared one in the future changes only bal_future. Returns false, with nothing changed,
// when the transaction does not count or its account is gone.
bool balances_apply(const Transaction *txn, double sign) {
  if (!txn || !txn_counts_in_balance(txn)) return false;
  Account *acc = account_get(txn->account);
  if (!acc) return false;
  double amount = sign * txn->amount;
  acc->bal_future += amount;
  if (txn->date <= GLOBALS->today) acc->bal_today += amount;
  if (txn->st == TXN_STATUS_CLEARED || txn->st == TXN_STATUS_RECONCILED) acc->bal_clear += amount;
  if (txn->st == TXN_STATUS_RECONCILED) acc->bal_recon += amount;
  over_limit_update(acc);
  return true;
}

}  // namespace

// The account belongs to the caller and has no key yet; account_append gives it one and puts it in
// the table.
std::unique_ptr<Account> account_new() {
  auto acc = std::make_unique<Account>();
  acc->curr = GLOBALS->curr;
  return acc;
}

void account_free(std::unique_ptr<Account> acc) { acc.reset(); }

uint32_t account_count() { return GLOBALS->account_table.count(); }

// Compares the trimmed name with each account in turn. A blank name finds nothing.
Account *account_get_by_name(const char *name) {
  std::string s = jv_string_trimmed(name);
  if (s.empty()) return nullptr;
  for (auto &[key, acc] : GLOBALS->account_table)
    if (jv_string_casecmp(acc->name.c_str(), s.c_str()) == 0) return acc.get();
  return nullptr;
}

bool account_name_exists(const char *name) { return account_get_by_name(name) != nullptr; }

// "First" means the lowest position, not the lowest key. An empty wallet gives 0.
uint32_t account_get_first_key() {
  Account *first = nullptr;
  for (auto &[key, acc] : GLOBALS->account_table)
    if (!first || acc->pos < first->pos) first = acc.get();
  return first ? first->key : 0;
}

// The labels are built last, since record_name_fix may still change the name. Duplicates are not
// checked here; account_rename does that.
void account_name_set(Account *acc, const char *name) {
  if (!acc) return;
  acc->name = jv_string_trimmed(name);
  record_name_fix(*acc);
  labels_update(acc);
}

// Stores the account under the key and position it already has and does not look for a duplicate
// name. account_append sets these and checks the name before calling it.
Account *account_insert(std::unique_ptr<Account> acc) {
  if (!acc) return nullptr;
  record_name_fix(*acc);
  labels_update(acc.get());
  return GLOBALS->account_table.put(std::move(acc));
}

// The account is taken by reference so that a refusal leaves it with the caller: with no free key
// or a name already in use, null comes back and acc is untouched. It is moved into the table only
// on success. A blank name is first replaced by one made from the key.
Account *account_append(std::unique_ptr<Account> &acc) {
  if (!acc) return nullptr;
  const uint32_t key = GLOBALS->account_table.next_key();
  if (key == 0) return nullptr;
  std::string name = jv_string_trimmed(acc->name.c_str());
  if (name.empty()) name = record_no_name(key);
  if (account_get_by_name(name.c_str())) return nullptr;
  acc->name = std::move(name);
  acc->key = key;
  acc->pos = account_count() + 1;
  Account *stored = account_insert(std::move(acc));
  positions_renumber();
  return stored;
}

// Does not ask whether the account is in use; account_is_used answers that and must be called
// before. The key is also replaced by 0 in the saved filters.
void account_remove(uint32_t key) {
  if (!GLOBALS->account_table.remove(key)) return;
  positions_renumber();
  filter_saved_key_move(FLT_GRP_ACCOUNT, key, 0);
}

// Finding the account itself is no conflict, so "bank" can become "Bank". A blank name or one held
// by another account is refused and the old name stays.
bool account_rename(Account *acc, const char *name) {
  if (!acc) return false;
  std::string s = jv_string_trimmed(name);
  if (s.empty()) return false;
  Account *other = account_get_by_name(s.c_str());
  if (other && other != acc) return false;
  account_name_set(acc, s.c_str());
  return true;
}

std::vector<Account *> account_list_sorted_get(int order) {
  if (order == 2) return GLOBALS->account_table.list([](const Account *a, const Account *b) { return a->pos < b->pos; });
  return jv_table_list_sorted(GLOBALS->account_table, order == 1);
}

void account_txn_queues_sort() {
  for (auto &[key, acc] : GLOBALS->account_table) txn_queue_sort(acc->txn_queue);
}

// Gives the first use found: 1 for its own transactions, 2 for a transfer from another account, 3
// for a template's account, 4 for a template's transfer target, and 0 for none.
int account_is_used(uint32_t key) {
  Account *acc = account_get(key);
  if (acc && !acc->txn_queue.empty()) return 1;
  for (auto &[k, other] : GLOBALS->account_table) {
    if (k == key) continue;
    for (auto &txn : other->txn_queue)
      if (txn->dst_account == key && (txn->flags & TXN_INTXFER)) return 2;
  }
  for (auto &tpl : GLOBALS->templates)
    if (tpl->account == key) return 3;
  for (auto &tpl : GLOBALS->templates)
    if (tpl->dst_account == key && (tpl->flags & TXN_INTXFER)) return 4;
  return 0;
}

bool account_has_website(const Account *acc) { return acc && acc->website.size() > 4; }

// Only changes the currency key on the account and its transactions; no amount is converted.
// account_convert_to_euro converts the amounts itself before calling this.
void account_currency_set(Account *acc, uint32_t kcur) {
  if (!acc || acc->curr == kcur) return;
  for (auto &txn : acc->txn_queue) txn->kcur = kcur;
  acc->curr = kcur;
}

bool account_balances_txn_add(const Transaction *txn) { return balances_apply(txn, 1.0); }

// To edit a transaction, call this while it still has its old amount, date, status and account,
// and add it again after the change. Otherwise what is taken back is not what was added.
bool account_balances_txn_remove(const Transaction *txn) { return balances_apply(txn, -1.0); }

// Rounding to cents first keeps tiny remainders from counting: with a minimum of -100, a balance
// of -100.004 is within the limit and -100.01 is not. A minimum that is not negative, or a maximum
// that is not positive, sets no limit.
bool account_balance_outside_limits(double amount, double minimum, double maximum) {
  double r = jv_amount_round(amount, 2);
  if (r == 0) return false;
  return (minimum < 0 && r < minimum) || (maximum > 0 && r > maximum);
}

void account_flags_eval(Account *acc) {
  g_return_if_fail(acc != NULL);
  if (acc->nb_pending != 0)
    acc->flags |= ACC_HASNOTICE;
  else
    acc->flags &= static_cast<uint16_t>(~ACC_HASNOTICE);
}

// Rebuilds everything from the initial amount, whatever was stored before. With an initial 100, a
// reconciled -30 from yesterday and an uncleared -20 for tomorrow, recon, clear and today are 70
// and future is 50.
void account_balances_compute(bool with_memos) {
  const bool memos = with_memos && PREFS->TxnMemoAcp;
  const uint32_t today = GLOBALS->today;
  for (auto &[key, acc] : GLOBALS->account_table) {
    double recon = acc->initial, clear = acc->initial, btoday = acc->initial, future = acc->initial;
    uint32_t pending = 0;
    for (auto &ptr : acc->txn_queue) {
      const Transaction *txn = ptr.get();
      if (txn_counts_in_balance(txn)) {
        const double a = txn->amount;
        future += a;
        if (txn->date <= today) btoday += a;
        if (txn->st == TXN_STATUS_CLEARED || txn->st == TXN_STATUS_RECONCILED) clear += a;
        if (txn->st == TXN_STATUS_RECONCILED) recon += a;
      }
      if (memos) txn_autocomplete_add(txn);
      // Counted even when the transaction is left out of the balances.
      if (txn->flags & (TXN_IMPORTED | TXN_PENDING)) ++pending;
    }
    acc->bal_recon = recon;
    acc->bal_clear = clear;
    acc->bal_today = btoday;
    acc->bal_future = future;
    acc->nb_pending = pending;
    // Both calls read fields stored just above, nb_pending and bal_today, so they must come after
    // them.
    account_flags_eval(acc.get());
    over_limit_update(acc.get());
  }
}

void account_consistency_check(Account *acc) {
  if (!acc) return;
  account_name_set(acc, acc->name.c_str());
}

// The key in the new name keeps the accounts apart. The name is set directly, so the labels have
// to be rebuilt here or they would still show the old one.
void account_anonymize(Account *acc) {
  if (!acc) return;
  acc->name = take_string(g_strdup_printf("account %d", static_cast<int>(acc->key)));
  acc->number.clear();
  acc->bankname.clear();
  acc->notes.clear();
  acc->website.clear();
  acc->initial = 0;
  acc->minimum = 0;
  labels_update(acc);
}

// Divides by the euro rate and rounds: at a rate of 2, 10.00 becomes 5.00. An account already in
// euros, or a rate that is not above zero, returns false with nothing changed. The stored balances
// are not touched here; account_balances_compute rebuilds them.
bool account_convert_to_euro(Account *acc) {
  if (!acc) return false;
  Currency *cur = currency_get(acc->curr);
  if (cur && g_ascii_strcasecmp(cur->iso.c_str(), "EUR") == 0) return false;
  const double rate = PREFS->EuroValue;
  if (!(rate > 0)) return false;
  const unsigned digits = PREFS->EuroFormat.frac > 0 ? static_cast<unsigned>(PREFS->EuroFormat.frac) : 0;
  auto conv = [rate, digits](double v) { return jv_amount_round(v / rate, digits); };
  for (auto &txn : acc->txn_queue) {
    txn->amount = conv(txn->amount);
    for (Split &s : txn->splits) s.amount = conv(s.amount);
    Transaction *other = (txn->flags & TXN_INTXFER) ? txn_xfer_partner_get(txn.get()) : nullptr;
    // With no other side in another account, damt is converted like the amount.
    if (!other || other->account == acc->key) {
      txn->damt = conv(txn->damt);
      continue;
    }
    // A transfer: this side's damt is the other side's amount, in the other
    // account's currency, and stays. The other side's damt is this side's
    // amount. A transfer that was in one currency now is between two.
    if (!(txn->flags & TXN_ADVXFER)) txn->damt = other->amount;
    // Set only after the test above, which needs the flag as it was before the conversion.
    txn->flags |= TXN_ADVXFER;
    other->damt = txn->amount;
    other->flags |= TXN_ADVXFER;
  }
  acc->initial = conv(acc->initial);
  acc->minimum = conv(acc->minimum);
  acc->maximum = conv(acc->maximum);
  // The amounts now are euros: the account takes the euro currency so that
  // it is never divided a second time.
  Currency *eur = currency_get_by_iso("EUR");
  if (!eur) eur = currency_add_from_iso(currency_iso_row_get("EUR"));
  if (eur) account_currency_set(acc, eur->key);
  return true;
}
