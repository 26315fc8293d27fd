/*
 * Works out when recurring templates fall due, as Julian day numbers, and posts them as
 * transactions. date_advance takes one step from an occurrence to the next; the due count, the
 * next-date query and the stored schedule share it. scheduled_post_all_due gets a horizon from
 * scheduled_post_until_date_get, then repeats for each postable template: shift the date off the
 * weekend, add the transaction, advance nextdate. The template's nextdate, gap and limit carry the
 * state between runs.
 */
#include "core/scheduled.h"

#include <algorithm>

#include <glib.h>

#include "core/jv-utils.h"
#include "core/transaction.h"

namespace {

constexpr int DUE_COUNT_MAX = 11;

// A step of 0 counts as 1; otherwise the next date would equal the current one.
int step_of(const Template *tpl) { return tpl->every ? tpl->every : 1; }

// The ordinal date of the month `months` after the month of `julian`.
uint32_t ordinal_date(uint32_t julian, int ordinal, int weekday, int months) {
  ordinal = std::clamp(ordinal, 1, 5);
  GDate d = jv_date_of(jv_date_add_months(jv_date_month_align(julian, 0), std::max(months, 0)));
  const int last = (int)g_date_get_days_in_month(g_date_get_month(&d), g_date_get_year(&d));
  // A weekday outside 1 to 7 selects a day of the month: ordinal 3 is the 3rd, ordinal 5 the last
  // day.
  if (weekday >= 8 || weekday <= 0) {
    int day = ordinal == 5 ? last : ordinal;
    g_date_set_day(&d, (GDateDay)std::min(day, last));
    return g_date_get_julian(&d);
  }
  int first_wd = (int)g_date_get_weekday(&d);
  // The first wanted weekday of the month; the + 7 keeps the remainder from going negative. A
  // month starting on Wednesday (3) with Monday (1) wanted gives 1 + 5 = 6.
  int day = 1 + (weekday - first_wd + 7) % 7;
  int weeks = ordinal - 1;
  // A fifth weekday may not exist: 6 + 28 = 34 is past 31, so one week is taken back and the 27th
  // results. Once is enough, since day is at most 7 and 7 + 21 fits every month.
  if (day + 7 * weeks > last) weeks--;
  g_date_set_day(&d, (GDateDay)(day + 7 * weeks));
  return g_date_get_julian(&d);
}

// The next occurrence, before any month-end correction.
uint32_t date_advance(const Template *tpl, uint32_t julian) {
  const int every = step_of(tpl);
  // An ordinal schedule counts its step in months and ignores both the unit and the weekend skip.
  if (tpl->recflg & TPL_ORDINAL) return ordinal_date(julian, tpl->ordn, tpl->wkdy, every);
  const uint32_t day = julian ? julian : 1;  // as jv_date_of takes it
  uint32_t next;
  switch (tpl->unit) {
    case TPL_UNIT_WEEK: next = day + 7u * (uint32_t)every; break;
    case TPL_UNIT_MONTH: next = jv_date_add_months(julian, every); break;
    case TPL_UNIT_YEAR: next = jv_date_add_years(julian, every); break;
    default: next = day + (uint32_t)every; break;  // days; an unknown unit counts in days
  }
  if (tpl->weekend == TPL_WEEKEND_SKIP) {
    int wd = jv_date_weekday(next);
    if (wd == G_DATE_SATURDAY) next += 2;
    if (wd == G_DATE_SUNDAY) next += 1;
  }
  return next;
}

// The posting day clamped into the month of d.
void set_day_clamped(GDate *d, int day) {
  const int last = (int)g_date_get_days_in_month(g_date_get_month(d), g_date_get_year(d));
  g_date_set_day(d, (GDateDay)std::clamp(day, 1, last));
}

}  // namespace

bool scheduled_is_postable(const Template *tpl) {
  return tpl && (tpl->recflg & TPL_SCHEDULED) && tpl->account != 0 && jv_amount_compare(tpl->amount, 0) != 0;
}

uint32_t scheduled_date_get_next(const Template *tpl, uint32_t date) {
  if (!tpl) return date;
  return date_advance(tpl, date);
}

uint32_t scheduled_ordinal_date_get(uint32_t date, int ordinal, int weekday, int months) {
  return ordinal_date(date, ordinal, weekday, months);
}

uint32_t scheduled_date_weekend_shift(uint32_t date, int rule) {
  const int wd = jv_date_weekday(date);
  if (rule == TPL_WEEKEND_BEFORE) {
    if (wd == G_DATE_SATURDAY) return date - 1;
    if (wd == G_DATE_SUNDAY) return date - 2;
  } else if (rule == TPL_WEEKEND_AFTER) {
    if (wd == G_DATE_SATURDAY) return date + 2;
    if (wd == G_DATE_SUNDAY) return date + 1;
  }
  return date;
}

void scheduled_nextdate_weekend_skip(Template *tpl) {
  if (!tpl || tpl->weekend != TPL_WEEKEND_SKIP) return;
  // Changes the stored date itself, so later occurrences count from the Monday, unlike with
  // scheduled_date_weekend_shift.
  const int wd = jv_date_weekday(tpl->nextdate);
  if (wd == G_DATE_SATURDAY) tpl->nextdate += 2;
  if (wd == G_DATE_SUNDAY) tpl->nextdate += 1;
}

uint32_t scheduled_nextdate_advance(Template *tpl) {
  if (!tpl) return 0;
  int day = jv_date_day(tpl->nextdate);
  uint32_t next = date_advance(tpl, tpl->nextdate);
  if (!(tpl->recflg & TPL_ORDINAL) && (tpl->unit == TPL_UNIT_MONTH || tpl->unit == TPL_UNIT_YEAR)) {
    if (day >= 28) {
      // gap holds the days a short month cost. If 31 January steps to 28 February, gap becomes 3;
      // the next step reaches 28 March, adds 3 to return to the 31st, and gap is 0 again.
      if (tpl->gap != 0) {
        // Win back the lost days, but never past the month's end (a step of
        // two months from 31 December, or a yearly 29 February).
        GDate d = jv_date_of(next);
        const uint32_t last = next + g_date_get_days_in_month(g_date_get_month(&d), g_date_get_year(&d)) -
                              g_date_get_day(&d);
        next = std::min<uint32_t>(next + tpl->gap, last);
        day += tpl->gap;
      }
      tpl->gap = (uint8_t)std::clamp(day - jv_date_day(next), 0, 3);
    } else {
      // Days below 28 exist in every month, so nothing is lost and an old gap must not carry over.
      tpl->gap = 0;
    }
  }
  tpl->nextdate = next;
  if (tpl->recflg & TPL_LIMIT) {
    // limit counts the postings left; using up the last one clears both flags, which also ends the
    // loop in scheduled_post_all_due.
    if (tpl->limit > 0) tpl->limit--;
    if (tpl->limit == 0) tpl->recflg &= (uint16_t)~(TPL_SCHEDULED | TPL_LIMIT);
  }
  return tpl->nextdate;
}

int scheduled_due_count_get(const Template *tpl, uint32_t until) {
  if (!tpl) return 0;
  int max = DUE_COUNT_MAX;
  if (tpl->recflg & TPL_LIMIT) max = std::min<int>(max, tpl->limit);
  int count = 0;
  // Steps a local copy, so the template stays unchanged; the dates carry neither the gap
  // correction nor the weekend shift.
  uint32_t date = tpl->nextdate;
  while (date <= until && count < max) {
    count++;
    uint32_t next = date_advance(tpl, date);
    if (next <= date) break;
    date = next;
  }
  return count;
}

void scheduled_date_range_get(int preset, uint32_t *mindate, uint32_t *maxdate) {
  const uint32_t today = GLOBALS->today;
  uint32_t lo = txn_date_min(), hi = txn_date_max();
  switch (preset) {
    case 1:
      lo = jv_date_month_align(today, 0);
      hi = jv_date_month_align(today, 1);
      break;
    case 2:
      lo = jv_date_add_months(jv_date_month_align(today, 0), 1);
      hi = jv_date_month_align(lo, 1);
      break;
    case 3: lo = today; hi = today + 30; break;
    case 4: lo = today; hi = today + 60; break;
    case 5: lo = today; hi = today + 90; break;
    default: break;
  }
  if (mindate) *mindate = lo;
  if (maxdate) *maxdate = hi;
}

uint32_t scheduled_post_until_date_get(uint32_t today, int mode, int days, int monthday, int months) {
  if (mode == 2) return today + (uint32_t)std::max(days, 0);
  if (mode != 1) return today;
  GDate d = jv_date_of(today);
  const int today_day = (int)g_date_get_day(&d);
  monthday = std::clamp(monthday, 1, 31);
  // A posting day past the month's end is the month's last day.
  set_day_clamped(&d, monthday);
  // Once the posting day is reached, the horizon runs up to the next one: with posting day 15, 10
  // March gives 14 March and 15 March gives 14 April.
  if (today_day >= (int)g_date_get_day(&d)) {
    g_date_set_day(&d, 1);
    g_date_add_months(&d, 1);
    if (months > 1) {
      // Moves on to a month that opens a period, where month % months is 1: for 3, that is
      // January, April, July or October. From 20 February with posting day 15, March is passed
      // over and 14 April returned.
      for (int i = 0; i < months - 1 && (int)g_date_get_month(&d) % months != 1; i++) g_date_add_months(&d, 1);
    }
    set_day_clamped(&d, monthday);
  }
  return g_date_get_julian(&d) - 1;
}

int scheduled_post_all_due() {
  const uint32_t until = scheduled_post_until_date_get(GLOBALS->today, GLOBALS->auto_smode, GLOBALS->auto_nbdays,
                                                       GLOBALS->auto_weekday, GLOBALS->auto_nbmonths);
  int count = 0;
  // Adding transactions never touches the template list, so walking it is safe.
  for (const auto &p : GLOBALS->templates) {
    Template *tpl = p.get();
    if (!scheduled_is_postable(tpl)) continue;
    if (tpl->every == 0) tpl->every = 1;
    if (tpl->nextdate < txn_date_min() || tpl->nextdate > txn_date_max()) {
      g_warning("scheduled: template %u has no valid next date", tpl->key);
      continue;
    }
    while (tpl->recflg & TPL_SCHEDULED) {
      if ((tpl->recflg & TPL_LIMIT) && tpl->limit == 0) {
        // No posting left.
        tpl->recflg &= (uint16_t)~(TPL_SCHEDULED | TPL_LIMIT);
        break;
      }
      // Only the posting date is shifted; nextdate keeps its own day, so shifts do not add up.
      // Under the "before" rule a Saturday occurrence is already due when the horizon is the
      // Friday.
      const uint32_t postdate = scheduled_date_weekend_shift(tpl->nextdate, tpl->weekend);
      if (postdate > until || postdate > txn_date_max()) break;
      Transaction txn;
      txn_init_from_template(&txn, tpl);
      txn.date = postdate;
      if (!txn_add(nullptr, false, &txn)) {
        // The occurrence stays due; try again on a later run.
        g_warning("scheduled: posting of template %u on day %u was refused", tpl->key, postdate);
        break;
      }
      count++;
      const uint32_t before = tpl->nextdate;
      // A date that fails to grow would be posted again and again.
      if (scheduled_nextdate_advance(tpl) <= before) break;
    }
  }
  GLOBALS->changes_count += count;
  return count;
}
