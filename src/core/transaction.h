// Transactions: creation and copies, adding to an account, deletion and moves,
// the queue operations, memo completion, repairs, the multiple-edit merge and
// the ledger's duplicate, sign and payee-default checks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/records.h"

struct Template;

// ---------------------------------------------------------------- records

// The fields transactions and templates share. Clean releases memo, info,
// tags and splits and clears TXN_SPLIT (NULL-safe); assign copies every
// shared field but the imported and pending flags, TXN_SPLIT following the
// splits copied.
void txn_common_clean(TxnCommon *rec);
void txn_common_assign(TxnCommon &dst, const TxnCommon &src);
// TXN_SPLIT set when the record holds splits.
void txn_common_split_flag_set(TxnCommon &rec);

std::unique_ptr<Transaction> txn_new();
// Releases memo, info, tags and splits; clears TXN_SPLIT. NULL-safe.
void txn_clean(Transaction *txn);
// Deep copy; TXN_SPLIT set when the copy has splits.
std::unique_ptr<Transaction> txn_clone(const Transaction *txn);

// Clears everything but the date (today unless HeritDate), sets the account
// and applies the account's default template when it exists.
void txn_init_for_account(Transaction *txn, uint32_t kacc);
// Everything but the date is replaced from the template.
void txn_init_from_template(Transaction *txn, const Template *tpl);

// ---------------------------------------------------------------- add, delete, move

// Adds a copy of txn to its account (txn itself stays the caller's). Returns
// the stored copy, or nullptr when refused: a missing or closed account or
// transfer target, or a transfer whose other side was neither chosen nor
// created. `parent` is the upper layer's window handle (may be nullptr).
// Without `pending_rules` the stored copy (and a transfer's other side) is
// not made pending by SafePendRecon and SafePendPast: its own flags decide.
Transaction *txn_add(void *parent, bool interactive, Transaction *txn, bool pending_rules = true);

// Takes txn out of its account (and a transfer's other side with it) into
// deleted_txns (newest last). False when txn is not in its account's queue.
bool txn_delete(Transaction *txn);

// Moves txn from one account's queue into the other's, in date order.
// 1 on success (and for from == to), 0 when refused (nothing changed).
int txn_move_to_account(Transaction *txn, uint32_t kfrom, uint32_t kto);

void txn_account_mark_changed(Transaction *txn, bool reconciled);
void txn_income_flag_set(Transaction *txn);
// "c", "R", "?", "v" or "".
const char *txn_status_char_get(const Transaction *txn);
// 2 internal transfer, 1 income, 0 expense.
int txn_type_get(const Transaction *txn);
bool txn_counts_in_balance(const Transaction *txn);

// ---------------------------------------------------------------- queues

// Inserts after the last transaction dated on or before its date and takes
// ownership. nullptr when the account is missing (txn is then left as it is).
Transaction *txn_queue_insert(std::unique_ptr<Transaction> &&txn);
// Stamps the account's currency and appends at the end (file reader).
Transaction *txn_queue_append(std::unique_ptr<Transaction> &&txn);
// The same into acc, txn's own account, already looked up.
Transaction *txn_queue_append(Account *acc, std::unique_ptr<Transaction> &&txn);
// By date, then by base amount (larger first) with SameDaySort, else by pos.
void txn_queue_sort(TxnQueue &queue);
void txn_list_sort_by_date(std::vector<Transaction *> &list);
// Takes txn out of its account's queue; nullptr when it is not there.
std::unique_ptr<Transaction> txn_queue_take(Transaction *txn);

size_t txn_count_all();
void txn_free_all();

// ---------------------------------------------------------------- memos

void txn_memo_autocomplete_add(const char *memo, uint32_t date);
void txn_autocomplete_add(const Transaction *txn);

// ---------------------------------------------------------------- repairs and checks

// Repairs one transaction. It may move the record into the account
// "orphaned transactions": callers walking a queue walk a copy of it.
void txn_consistency_check(Transaction *txn);

// copy true: date, payee, category, payment mode, amount, memo and info of
// other into txn; false: every one of them that differs is cleared.
void txn_merge_common(Transaction *txn, const Transaction *other, bool copy);

int txn_queue_mark_duplicates(Account *acc, int days);
void txn_queue_clear_duplicates(Account *acc);
int txn_queue_mark_sign_mismatch(Account *acc);
void txn_queue_clear_sign_mismatch(Account *acc);
int txn_list_payee_defaults_apply(const std::vector<Transaction *> &list);

// Day numbers of the stored date range.
uint32_t txn_date_min();
uint32_t txn_date_max();
