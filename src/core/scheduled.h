// Schedules of templates: occurrence dates, weekend rules, limits, the due
// count, the posting horizon and the automatic posting.
#pragma once

#include <cstdint>

#include "core/records.h"

bool scheduled_is_postable(const Template *tpl);
// The next occurrence after `date` (no month-end correction).
uint32_t scheduled_date_get_next(const Template *tpl, uint32_t date);
// The ordinal-th weekday (1 Monday .. 7 Sunday; 8 a day of the month) of the
// month `months` after the month of `date`; ordinal 5 is the last one.
uint32_t scheduled_ordinal_date_get(uint32_t date, int ordinal, int weekday, int months);
// Posting date of an occurrence under weekend rule 1 or 2.
uint32_t scheduled_date_weekend_shift(uint32_t date, int rule);
// Rule 3: nextdate off Saturday or Sunday to the Monday.
void scheduled_nextdate_weekend_skip(Template *tpl);
uint32_t scheduled_nextdate_advance(Template *tpl);
// Occurrences from nextdate up to `until`, at most 11 (and `limit`).
int scheduled_due_count_get(const Template *tpl, uint32_t until);
void scheduled_date_range_get(int preset, uint32_t *mindate, uint32_t *maxdate);
uint32_t scheduled_post_until_date_get(uint32_t today, int mode, int days, int monthday, int months);
// Posts every due occurrence; returns the number posted.
int scheduled_post_all_due();
