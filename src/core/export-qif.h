// QIF export of one account or of all accounts.
#pragma once

#include <string>

#include "core/records.h"

// Writes the account's header and transactions (in queue order) to path,
// replacing the file only once the whole text is written. False with
// *error (when given) naming the file when it cannot be written.
bool export_qif_account(const char *path, const Account *acc, std::string *error = nullptr);
// Every account by key, each with all its records: both sides of a transfer
// are written, each with its own marks, and the reader pairs them again.
bool export_qif_all(const char *path, std::string *error = nullptr);
// The text export_qif_all writes.
std::string export_qif_all_text();

// The QIF text of one account (header and records), as the exports write it.
std::string export_qif_account_text(const Account *acc);
