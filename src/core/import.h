// Statement import: the import context of one run, the files and the import
// accounts found in them, the staged transactions the readers (OFX/QFX, QIF,
// CSV) produce, the duplicate review and the apply into the wallet.
//
// The caller (the import assistant) owns an ImportContext, sets its options
// and calls, in this order: import_file_add per file, import_context_load,
// then per import account import_account_apply_options,
// import_account_mark_similar, import_account_mark_existing and
// import_account_txn_count; import_context_apply_preview for the
// confirmation; finally import_context_apply and import_context_free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/records.h"

// ---------------------------------------------------------------- codes

// Targets of an import account that are no account key.
constexpr uint32_t IMPORT_TARGET_IMPORTED = 100001;  // the shared "imported account"
constexpr uint32_t IMPORT_TARGET_NEW = 100002;       // a new account named after it
constexpr uint32_t IMPORT_TARGET_SKIP = 100010;      // nothing of it is imported

enum : int {
  IMPORT_FORMAT_UNKNOWN = 0,
  IMPORT_FORMAT_DATAFILE = 1,  // the program's own data file, never imported
  IMPORT_FORMAT_OFX = 2,       // OFX and QFX
  IMPORT_FORMAT_QIF = 3,
  IMPORT_FORMAT_CSV = 4,
};

// What became of a file; import_file_message() words it for the user.
enum : int {
  IMPORT_FILE_OK = 0,
  IMPORT_FILE_UNRECOGNISED = 1,  // no line of a known format
  IMPORT_FILE_UNREADABLE = 2,    // cannot be opened or read
  IMPORT_FILE_TOO_LARGE = 3,     // IMPORT_FILE_MAX_BYTES or more
  IMPORT_FILE_INCOMPLETE = 4,    // the OFX library stopped with an error
  IMPORT_FILE_REFUSED = 5,       // a shape no statement has (status_detail says which)
};

// Statement files of this size or larger are refused.
constexpr uint64_t IMPORT_FILE_MAX_BYTES = 64ull * 1024 * 1024;

// Amounts of this magnitude or more are refused: no household ledger holds
// them, and sums of them would lose their cents or overflow.
constexpr double IMPORT_AMOUNT_MAX = 1e12;

// ---------------------------------------------------------------- records

struct ImportFile {
  uint32_t key = 0;
  std::string path;
  int format = IMPORT_FORMAT_UNKNOWN;
  std::string encoding;  // charset found at load, empty when none
  bool loaded = false;
  int invalid_lines = 0;  // lines or records refused or cut, one message each
  std::string error_log;  // the readers' messages, one per line
  int status = IMPORT_FILE_OK;
  // The system error text of an unreadable file, the reason of a refusal,
  // the first line of an unrecognised file (and its number).
  std::string status_detail;
  int status_line = 0;
  int ofx_result = 0;         // result of the OFX library's read (0 success)
  std::string canonical;      // absolute path, symbolic links resolved when it exists
  // The statement itself when it was given in memory (import_file_add_bytes);
  // read instead of the file at path.
  std::optional<std::string> bytes;
};

struct ImportAccount {
  uint32_t file_key = 0;  // file in which it was first found
  int format = IMPORT_FORMAT_UNKNOWN;  // format of the file that last named it
  int32_t id = 0;
  std::string name;
  std::string number;  // account identifier of the statement (OFX)
  uint32_t target = IMPORT_TARGET_IMPORTED;
  bool reviewed = false;
  bool credit_card = false;
  uint16_t type = 0;          // account type the statement names (ACC_TYPE_*), 0 none
  bool unidentified = false;  // the name was made up
  double initial = 0;         // opening balance of a new account made from it
  int32_t n_staged = 0, n_selected = 0, n_bad_dates = 0, n_similar = 0, n_existing = 0;
  // OFX: the statement's ledger balance and the sum of the account's amounts,
  // from which the opening balance is made once the file is read.
  bool ofx_ledger_valid = false;
  double ofx_ledger = 0;
  double ofx_amount_sum = 0;
  // What the readers found to look for among the wallet's accounts (name,
  // number), in the order found; import_context_load_end looks.
  std::vector<std::pair<std::string, std::string>> match_keys;
};

struct ImportSplit {
  std::string category;
  double amount = 0;
  std::string memo;
};

struct ImportTxn {
  uint32_t file_key = 0;
  int32_t account_id = 0;
  std::string account_name;
  std::string raw_info, raw_payee, raw_memo;
  std::string fitid;
  std::string date_text;
  std::string info, payee, memo;  // final texts (import_account_apply_options)
  std::string category;           // "parent:sub", or "[account]" for a transfer
  std::string tags;               // names separated by blanks (QIF: from the classes)
  int32_t line = 0;               // CSV line from 1, QIF record and OFX transaction from 0
  uint32_t date = 0;              // 0 when the date text is no date
  uint16_t paymode = 0;
  double amount = 0;
  bool toggle = false;  // the amount is to be negated
  bool reconciled = false, cleared = false;
  bool selected = false, similar = false, existing = false;
  bool ofx_pos = false;  // an OFX point-of-sale record: a card payment in a card account
  std::vector<ImportSplit> splits;         // at most TXN_MAX_SPLIT
  std::vector<Transaction *> matches;      // existing transactions it matches (not owned)
};

using ImportFileList = std::vector<std::unique_ptr<ImportFile>>;
using ImportAccountList = std::vector<std::unique_ptr<ImportAccount>>;
using ImportTxnList = std::vector<std::unique_ptr<ImportTxn>>;

struct ImportContext {
  ImportFileList files;
  ImportAccountList accounts;
  ImportTxnList staged;
  int32_t next_account_id = 1;
  uint32_t current_file_key = 0;
  int32_t current_account_id = 0;
  ImportAccount *current_account = nullptr;  // the OFX reader's current account
  bool current_unmatched = false;

  // Options, set by the caller (from the Exchange preferences); read only here.
  int date_order = 0;  // JV_DATE_MDY, JV_DATE_DMY or JV_DATE_YMD
  int date_gap = 0;    // days an existing transaction may be off
  int ofx_name = 1;    // 0 ignored, 1 memo, 2 payee, 3 appended to the info
  int ofx_memo = 2;    // 0 ignored, 1 appended to the info, 2 to the memo, 3 to the payee
  bool qif_memo = true;
  bool qif_swap = false;
  bool sentence_case = false;
  bool toggle_amount = false;
  bool pending = false;         // added transactions await approval
  bool payee_defaults = false;  // empty category and payment mode from the payee
  bool assign_rules = false;

  // The CSV delimiter of the run (import_context_load_begin takes it from
  // the preferences; 0: the preference itself).
  char csv_delimiter = 0;
  // Called by the readers with the part of the files read so far (0 to 1);
  // false stops the read, which then sets `read_stopped`.
  std::function<bool(double)> progress;
  bool read_stopped = false;
  size_t reading_file = 0, reading_files = 0;  // for the progress

  // Kept by the operations below, so that each works in the time of the
  // records it concerns: the import accounts by folded name, and each
  // account's staged records in staged order (rebuilt when `staged` was
  // added to or sorted).
  std::unordered_map<std::string, ImportAccount *> accounts_by_name;
  std::unordered_map<int32_t, std::vector<ImportTxn *>> staged_by_account;
  bool staged_index_valid = false;
};

// ---------------------------------------------------------------- files

// Sniffs the file and appends it (key = largest key + 1). nullptr, list
// unchanged, for the program's own data file and for a path already listed
// (exact canonical paths), both without a message; and for a file over
// IMPORT_FILE_MAX_BYTES, with *error (when given) naming it. A file of no
// known format is kept with status IMPORT_FILE_UNRECOGNISED.
ImportFile *import_file_add(ImportFileList &files, const char *path, std::string *error = nullptr);
// Appends a statement held in memory, read as a file of those bytes in that
// format (IMPORT_FORMAT_*) would be; `name` stands for its path in messages
// and account names. nullptr, list unchanged, for the data file format.
ImportFile *import_file_add_bytes(ImportFileList &files, const char *name, int format, std::string bytes);
void import_file_free(std::unique_ptr<ImportFile> file);
// Takes the file of that key out of the list and frees it; false when none.
bool import_file_remove(ImportFileList &files, uint32_t key);
ImportFile *import_file_get_by_key(const ImportFileList &files, uint32_t key);
// Compares the canonical form of the path.
ImportFile *import_file_get_by_path(const ImportFileList &files, const char *path);
// What the user is to be told about a file after the load, naming it;
// empty when all went well.
std::string import_file_message(const ImportFile *file);

// Format of one line / of a file by its first 49 lines (IMPORT_FORMAT_*).
int import_line_format_sniff(const char *line);
int import_file_format_sniff(const char *path);

// ---------------------------------------------------------------- context

// Reads every file of a known format, then sorts the staged list by date,
// line and absolute amount. Starts from an empty staged and account list.
// It is the three steps below.
const ImportTxnList &import_context_load(ImportContext *ctx);
// Loading in steps, so that the reading can run on a thread of its own: the
// begin and the end on the thread of the wallet; the read touches nothing
// but the context and its files (neither the wallet nor the preferences).
void import_context_load_begin(ImportContext *ctx);  // empties the results, takes the CSV delimiter
void import_context_read(ImportContext *ctx);        // reads the files, sorts
void import_context_load_end(ImportContext *ctx);    // matches the import accounts with the wallet's
// Moves the results of a read of `from` (a context over copies of the same
// files) into `ctx`: its import accounts and staged records, and what the
// read found of each file.
void import_context_load_take(ImportContext *ctx, ImportContext *from);
void import_context_reset(ImportContext *ctx);
void import_context_free(ImportContext *ctx);

ImportAccount *import_account_get_by_id(const ImportAccountList &accounts, int32_t id);
// ASCII case-insensitive.
ImportAccount *import_account_get_by_name(const ImportAccountList &accounts, const char *name);

// The staged records of an import account, in staged order.
const std::vector<ImportTxn *> &import_account_staged(ImportContext *ctx, const ImportAccount *acc);

// Counts the account's staged and selected transactions into its counters;
// gives the first.
int import_account_txn_count(ImportContext *ctx, ImportAccount *acc);
// Makes the final texts and dates of the account's staged transactions and
// sorts the staged list again (CSV and QIF dates are read here); true when
// every CSV and QIF date could be read (OFX dates are not counted).
bool import_account_apply_options(ImportContext *ctx, ImportAccount *acc);

// ---------------------------------------------------------------- for the readers

// Progress of the file being read (0 to 1) for ctx->progress; false when
// the read is to stop.
bool import_read_going(ImportContext *ctx, double within_file);

// The import account of that name (ASCII case ignored), else a new one
// ("<file base name> <id>" without a name); it becomes the current one.
ImportAccount *import_account_get_or_create(ImportContext *ctx, int format, const char *name, const char *number);
// The wallet account (closed ones included) whose number is contained in
// `number`, else the first whose name is contained in `name`; nullptr when
// none.
Account *import_account_find_existing(const char *name, const char *number);
std::unique_ptr<ImportTxn> import_txn_new();
// Stamps the current file key and account id, selects it and stages it.
ImportTxn *import_txn_append(ImportContext *ctx, std::unique_ptr<ImportTxn> txn);

void import_csv_file_read(ImportContext *ctx, ImportFile *file);
void import_qif_file_read(ImportContext *ctx, ImportFile *file);
void import_ofx_file_read(ImportContext *ctx, ImportFile *file);

// The CSV delimiter of the CsvSep preference: tab, ',', ';' or blank.
char import_csv_delimiter_get();
// Exactly seven delimiters outside double quotes and an even number of quotes.
bool import_csv_line_is_valid(const char *line);
// The tolerant amount reader of CSV and QIF. Blanks, currency signs and
// other symbols around the number are passed over; one sign may precede it
// and an exponent follow it. The decimal separator is the leftmost '.' or ','
// not followed by exactly three digits; the other separators (the other of
// '.' and ',', blanks, apostrophes) must group the integer digits by three.
// False, *amount untouched, for a text that is no such number: no digit,
// letters, a second sign or decimal separator, grouping out of place, a
// sign after the digits, brackets, or a magnitude of IMPORT_AMOUNT_MAX or
// more.
bool import_qif_amount_parse(const char *text, double *amount);
// The OFX form of an amount: as above, but without grouping, so that the one
// '.' or ',' is the decimal separator.
bool import_ofx_amount_parse(const char *text, double *amount);
// QIF header kind: 2 account block, 6 transactions, 7 securities, 8 prices, else 0.
int import_qif_header_type_get(const char *line);

// ---------------------------------------------------------------- review and apply

// Marks the account's in-file duplicates unselected and similar; the count.
int import_account_mark_similar(ImportContext *ctx, ImportAccount *acc);
// Matches the account's staged transactions against its target account; the
// number of matches.
int import_account_mark_existing(ImportContext *ctx, ImportAccount *acc);

// A new transaction for the staged one, creating the payee, categories, tags
// and transfer account it names; nullptr without an import account.
std::unique_ptr<Transaction> import_txn_to_transaction(const ImportAccount *acc, const ImportTxn *txn);

// What an apply would create and add, for the confirmation.
struct ImportApplyPreview {
  int accounts = 0, payees = 0, categories = 0, tags = 0;
  int transactions = 0;  // selected ones that will be handed to txn_add
  int refused = 0;       // selected ones refused as they are (undated, closed target)
  std::vector<std::string> warnings;  // what will not arrive as the statement says
};
ImportApplyPreview import_context_apply_preview(const ImportContext *ctx);

struct ImportApplyResult {
  int accounts = 0;  // accounts created
  int added = 0;     // transactions stored
  int refused = 0;   // selected transactions not stored
  std::vector<std::string> warnings;  // as the preview gives them
};
// Creates the target accounts and adds the selected transactions; the
// change counter grows by the accounts created and transactions added.
// A transfer whose other side is a record of the same run is linked to that
// record; only one whose other side is absent gets a new one. Whether the
// records await approval is the run's `pending` option alone.
ImportApplyResult import_context_apply(ImportContext *ctx);

// Links new OFX transactions that are each other's only counterpart (same
// date, opposite amounts, same memo, other account) as transfers; the
// number of pairs.
int import_xfer_pair_link(const ImportContext *ctx, std::vector<Transaction *> &txns);
