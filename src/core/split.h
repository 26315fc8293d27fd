// Split lines of transactions and templates and their text form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/records.h"

Split split_new(uint32_t kcat, double amount, const char *memo);
// Same category, amount and memo; the position is not copied.
Split split_clone(const Split &split);

size_t split_array_count(const SplitArray *splits);
Split *split_array_get(SplitArray *splits, size_t index);
// Deep copy without the positions.
SplitArray split_array_clone(const SplitArray &splits);
// Appends unless TXN_MAX_SPLIT splits are held; false when nothing was added.
bool split_array_add(SplitArray *splits, Split split);
// Removes the split at `index`; false when there is none.
bool split_array_remove(SplitArray *splits, size_t index);
void split_array_sort(SplitArray *splits);

// Fills from the three "||"-joined texts; gives the number of amounts found.
// Differing counts log "invalid split parse" and add nothing.
int split_array_parse(SplitArray *splits, const char *scat, const char *samt, const char *smem);
// The three texts; gives the number of splits written. A memo is written so
// that it cannot shift the separators (runs of '|' collapse to one '|', a
// trailing '|' is dropped).
int split_array_serialize(const SplitArray &splits, std::string *scat, std::string *samt, std::string *smem);
// Memo text as written by split_array_serialize.
std::string split_memo_sanitize(const std::string &memo);

// Missing categories become 0 (logged, counted as changes); the split count.
int split_array_consistency_check(SplitArray *splits);
// Memos become "memo %d" with the index; the split count.
int split_array_anonymize(SplitArray *splits);
