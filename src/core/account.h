// Accounts: the account table, naming and positions, balances, usage and the
// conversion to the euro.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/records.h"

// Currency is the wallet's base currency.
std::unique_ptr<Account> account_new();
void account_free(std::unique_ptr<Account> acc);

uint32_t account_count();
// nullptr for NULL or a blank text; else the name equal ignoring case.
Account *account_get_by_name(const char *name);
bool account_name_exists(const char *name);
// Key of the account at the first position, 0 when none.
uint32_t account_get_first_key();

// Under its own key; empty name fixed, labels built (file reader).
Account *account_insert(std::unique_ptr<Account> acc);
// Refused (nullptr, acc left with the caller) when the trimmed name is in
// use; else key = largest + 1, pos = last, positions renumbered. A blank name
// becomes "no name <key>".
Account *account_append(std::unique_ptr<Account> &acc);
// The account must hold no transaction the caller still uses.
void account_remove(uint32_t key);
bool account_rename(Account *acc, const char *name);
// Sets the name (trimmed, empty fixed) and the transfer labels.
void account_name_set(Account *acc, const char *name);
// order 1: by name; 2: by position; otherwise by key.
std::vector<Account *> account_list_sorted_get(int order);
void account_txn_queues_sort();

// 1 has transactions, 2 is a transfer target, 3 template account, 4 template
// transfer target; 0 free.
int account_is_used(uint32_t key);
bool account_has_website(const Account *acc);
void account_currency_set(Account *acc, uint32_t kcur);

bool account_balances_txn_add(const Transaction *txn);
bool account_balances_txn_remove(const Transaction *txn);
bool account_balance_outside_limits(double amount, double minimum, double maximum);
void account_flags_eval(Account *acc);
void account_balances_compute(bool with_memos);

void account_consistency_check(Account *acc);
void account_anonymize(Account *acc);
// Divides the account's amounts by the euro change rate; the account then is
// in euro. False when nothing was done (already euro, rate <= 0).
bool account_convert_to_euro(Account *acc);
