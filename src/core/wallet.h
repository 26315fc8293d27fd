// The open wallet: creation and release of its containers, file state,
// base currency, date-range queues, the consistency pass and anonymize.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/records.h"

struct IsoCurrency;

// mode 1: the new wallet is untitled; otherwise is_new becomes false.
void wallet_setup(int mode);
void wallet_cleanup(bool free_path);

void wallet_title_set(const char *text);
void wallet_path_set(const char *text);
void wallet_path_set_untitled();
bool wallet_path_is_backup(const char *path);
bool wallet_prevfile_exists();
uint64_t wallet_file_mtime_get(const char *path);

void wallet_base_currency_replace(const IsoCurrency *row);
void wallet_base_currency_set(uint32_t key);

// Transactions dated min..max that count in balances, each account's in date
// order; the caller owns the vector, not the transactions.
std::vector<Transaction *> wallet_report_txn_queue_get(uint32_t min, uint32_t max);
std::vector<Transaction *> wallet_budget_txn_queue_get(uint32_t min, uint32_t max);

void wallet_consistency_check();
void wallet_anonymize();
