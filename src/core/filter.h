// Transaction filters: the record's life cycle, selections, saved filters,
// presets, the saved-filter attribute form, matching and searching.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/records.h"

constexpr uint32_t FLT_DATE_MIN = 693596;  // 1 January 1900
constexpr uint32_t FLT_DATE_MAX = 803533;  // 31 December 2200
constexpr size_t FLT_NAME_SHOWN = 20;      // characters of a name shown in the list model

// Date-range preset codes.
enum : int32_t {
  FLT_RANGE_CUSTOM = 1,
  FLT_RANGE_ALL_DATE = 2,
  FLT_RANGE_30_AROUND = 3,
  FLT_RANGE_YESTERDAY = 20,
  FLT_RANGE_LAST_WEEK = 21,
  FLT_RANGE_LAST_FORTNIGHT = 22,
  FLT_RANGE_LAST_MONTH = 23,
  FLT_RANGE_LAST_QUARTER = 24,
  FLT_RANGE_LAST_YEAR = 25,
  FLT_RANGE_LAST_30D = 26,
  FLT_RANGE_LAST_60D = 27,
  FLT_RANGE_LAST_90D = 28,
  FLT_RANGE_LAST_12M = 29,
  FLT_RANGE_LAST_6M = 30,
  FLT_RANGE_TODAY = 40,
  FLT_RANGE_THIS_WEEK = 41,
  FLT_RANGE_THIS_FORTNIGHT = 42,
  FLT_RANGE_THIS_MONTH = 43,
  FLT_RANGE_THIS_QUARTER = 44,
  FLT_RANGE_THIS_YEAR = 45,
  FLT_RANGE_TOMORROW = 60,
  FLT_RANGE_NEXT_WEEK = 61,
  FLT_RANGE_NEXT_FORTNIGHT = 62,
  FLT_RANGE_NEXT_MONTH = 63,
  FLT_RANGE_NEXT_QUARTER = 64,
  FLT_RANGE_NEXT_YEAR = 65,
  FLT_RANGE_YEAR_TO_DATE = 80,
  FLT_RANGE_MONTH_TO_DATE = 81,
  FLT_RANGE_ALL_TO_DATE = 82,
};

// Type preset codes.
enum : int32_t {
  FLT_TYPE_ALL = 0,
  FLT_TYPE_MODE_ONLY = 1,
  FLT_TYPE_EXPENSE = 2,
  FLT_TYPE_INCOME = 3,
  FLT_TYPE_INTXFER = 4,
  FLT_TYPE_NOT_INTXFER = 5,
};

// Status preset codes.
enum : uint32_t {
  FLT_STATUS_ALL = 0,
  FLT_STATUS_CLEARED = 2,
  FLT_STATUS_UNCLEARED = 3,
  FLT_STATUS_RECONCILED = 4,
  FLT_STATUS_UNRECONCILED = 5,
  FLT_STATUS_UNCATEGORIZED = 7,
  FLT_STATUS_UNAPPROVED = 8,
};

// Quick-search fields of filter_txn_search_match.
enum : uint32_t {
  FLT_QSEARCH_MEMO = 0x01,
  FLT_QSEARCH_INFO = 0x02,
  FLT_QSEARCH_PAYEE = 0x04,
  FLT_QSEARCH_CATEGORY = 0x08,
  FLT_QSEARCH_TAGS = 0x10,
  FLT_QSEARCH_AMOUNT = 0x20,
};

// ---------------------------------------------------------------- record

std::unique_ptr<Filter> filter_new();
// Defaults of a new filter on an existing record.
void filter_init_defaults(Filter *flt);
void filter_free(std::unique_ptr<Filter> flt);
// Releases the owned members only.
void filter_clear(Filter *flt);
void filter_copy(const Filter *src, Filter *dst);
void filter_counts_refresh(Filter *flt);
void filter_reset(Filter *flt);

// ---------------------------------------------------------------- selections
// Setters give 1 when the entry changed.

int filter_acc_selection_set(Filter *flt, uint32_t key, int value);
int filter_pay_selection_set(Filter *flt, uint32_t key, int value);
int filter_cat_selection_set(Filter *flt, uint32_t key, int value);
int filter_tag_selection_set(Filter *flt, uint32_t key, int value);
int filter_acc_selection_get(const Filter *flt, uint32_t key);
int filter_pay_selection_get(const Filter *flt, uint32_t key);
int filter_cat_selection_get(const Filter *flt, uint32_t key);
int filter_tag_selection_get(const Filter *flt, uint32_t key);
void filter_cat_selection_set_single(Filter *flt, uint32_t key);

// ---------------------------------------------------------------- saved filters

// The name shown in the saved-filter list model: at most 20 characters,
// then "..." when it was longer.
std::string filter_saved_display_name(const char *name);
// 1 when added (the table then owns the filter and `flt` is empty); 0 when a
// saved filter bears the same name, and `flt` stays with the caller.
int filter_saved_append(std::unique_ptr<Filter> &flt);
// Under the filter's own key (a filter of that key is replaced).
void filter_saved_insert(std::unique_ptr<Filter> flt);
void filter_saved_remove(uint32_t key);
// Renames a saved filter and its row in the list model (whole name).
void filter_saved_rename(uint32_t key, const char *name);
uint32_t filter_saved_get_max_key();
std::vector<Filter *> filter_saved_list_sorted_get();
Filter *filter_saved_get_by_name(const char *name);
// Saved filters follow records that go or merge: in the selection of the
// criterion, every key that `gone` holds leaves it and, when `knew` is not 0,
// knew takes its place. A criterion left with an empty selection is switched
// off.
void filter_saved_keys_move(FilterCriterion criterion, const std::function<bool(uint32_t)> &gone, uint32_t knew);
void filter_saved_key_move(FilterCriterion criterion, uint32_t kold, uint32_t knew);

// ---------------------------------------------------------------- presets

void filter_set_date_bounds(Filter *flt, uint32_t kacc);
void filter_preset_daterange_set(Filter *flt, int32_t range, uint32_t kacc);
void filter_preset_type_set(Filter *flt, int32_t type, int mode);
void filter_preset_status_set(Filter *flt, uint32_t status);
bool filter_preset_daterange_future_enable(const Filter *flt, int32_t range);
void filter_preset_daterange_add_futuregap(Filter *flt, bool future_wanted);
uint32_t filter_forecast_date_get();
// Pango markup; user-chosen date formats are escaped.
std::string filter_daterange_text_get(const Filter *flt);

// ---------------------------------------------------------------- data file form

// One saved-filter attribute value; empty when the criterion is off.
std::string filter_group_export(const Filter *flt, int index);
void filter_group_import(Filter *flt, int index, const char *value);

// ---------------------------------------------------------------- matching

int filter_txn_match(const Filter *flt, const Transaction *txn);
// The ten criteria alone: none of the always-show switches and no exception
// for imported or pending transactions (what the report tables count).
int filter_txn_criteria_match(const Filter *flt, const Transaction *txn);
int filter_acc_match(const Filter *flt, const Account *acc);
int filter_txn_tag_match(const Filter *flt, const TagArray &tags);
std::string filter_summary_text_get(const Filter *flt);

// ---------------------------------------------------------------- free-text search

int filter_tokens_all_found(const std::vector<std::string> &tokens, const char *text);
int filter_txn_search_match(const std::vector<std::string> &tokens, const Transaction *txn, uint32_t mask);
// The tokens of a quick search made ready once for a run over many
// transactions: the same answers as the functions above. A payee's or a
// category's answer is found once per name and kept for the run, so a
// prepared search serves while no name changes.
struct FilterSearch {
  struct Token {
    std::string text;
    bool ascii = false;
    std::string lowered;  // ASCII tokens only
    bool valid = false;   // others: valid UTF-8, then `lowered` is case-folded
  };
  std::vector<Token> tokens;
  bool numeric = true;  // every token could be part of a formatted amount
  // By payee and category key: 0 not asked yet, 1 found, 2 not found.
  mutable std::vector<uint8_t> payee_found, category_found;
};
FilterSearch filter_search_prepare(const std::vector<std::string> &tokens);
int filter_search_txn_match(const FilterSearch &search, const Transaction *txn, uint32_t mask);
int filter_tpl_search_match(const char *text, const Template *tpl);
