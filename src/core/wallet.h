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
// The file's modification time in nanoseconds, as fine as the file system
// keeps it; 0 when it cannot be read.
uint64_t wallet_file_mtime_get(const char *path);
// Stores the open file's modification time and size as they are on disk.
void wallet_file_stamp_store();
// True when the open file's time or size differs from the stored ones: it
// was written (or removed) by someone else since it was read or saved.
bool wallet_file_changed_on_disk();

void wallet_base_currency_replace(const IsoCurrency *row);
void wallet_base_currency_set(uint32_t key);

// Transactions dated min..max that count in balances, each account's in date
// order; the caller owns the vector, not the transactions.
std::vector<Transaction *> wallet_report_txn_queue_get(uint32_t min, uint32_t max);
std::vector<Transaction *> wallet_budget_txn_queue_get(uint32_t min, uint32_t max);

void wallet_consistency_check();
void wallet_anonymize();
