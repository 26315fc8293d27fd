/*
 * Builds report tables: rows are objects, dates or types, columns are time intervals, and cells
 * hold expense and income sums in the base currency. datatable_build sets up columns and rows
 * first, then a Builder sends each matching transaction through a date-to-column and a key-to-row
 * lookup into the cells. Forecast occurrences take the same path; clamping and balances follow, in
 * that order, because each works on the sums left by the step before. Dates and columns are
 * converted both ways by the interval functions, which must agree on where an interval begins.
 */
#include "core/datatable.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include <glib.h>
#include <glib/gi18n.h>

#include "core/account.h"
#include "core/category.h"
#include "core/filter.h"
#include "core/gown.h"
#include "core/group.h"
#include "core/jv-utils.h"
#include "core/key-labels.h"
#include "core/payee.h"
#include "core/prefs.h"
#include "core/scheduled.h"
#include "core/tag.h"
#include "core/template.h"
#include "core/transaction.h"
#include "core/xfer.h"

// ---------------------------------------------------------------- dates and intervals

namespace {

struct Ymd {
  int year;
  int month;
};

Ymd ymd_of(uint32_t julian) {
  GDate d = jv_date_of(julian);
  return {(int)g_date_get_year(&d), (int)g_date_get_month(&d)};
}

// Day 0 is no valid date and is treated as day 1. Weekday 1 is the day returned, so weekday 3
// steps back two days.
uint32_t monday_of(uint32_t julian) {
  const uint32_t day = julian ? julian : 1;
  return day - (uint32_t)(jv_date_weekday(day) - 1);
}

// Days within the month are ignored: 31 January to 1 February is 1, and 1 to 31 January is 0.
int months_between(uint32_t from, uint32_t to) {
  const Ymd a = ymd_of(from), b = ymd_of(to);
  return 12 * (b.year - a.year) + (b.month - a.month);
}

// First day of the month that starts the date's block of `months` months
// (3: its quarter, 6: its half-year).
uint32_t block_start(uint32_t julian, int months) {
  const Ymd a = ymd_of(julian);
  GDate d;
  g_date_clear(&d, 1);
  // The integer division drops the months into the block. With 3 months, November gives ((11 - 1)
  // / 3) * 3 + 1 = 10, so the quarter starts on 1 October.
  g_date_set_dmy(&d, 1, (GDateMonth)(((a.month - 1) / months) * months + 1), (GDateYear)a.year);
  return g_date_get_julian(&d);
}

// Rounds towards minus infinity, so that dates before the start give a
// negative column.
int64_t floor_div(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Column of a date relative to the column that holds the start, negative for earlier dates. Weeks
// count from the Monday of the start: the Sunday before that Monday is -1 day, and floor_div makes
// it column -1, where plain division would give 0. Quarters count from the first month of the
// start's quarter, so with a start in February, March is (3 - 1) / 3 = 0 and April is 3 / 3 = 1.
// An interval not listed here puts every date in column 0.
int64_t interval_diff(uint32_t interval, uint32_t start, uint32_t date) {
  switch (interval) {
    case DT_INTVL_DAY: return (int64_t)date - (int64_t)start;
    case DT_INTVL_WEEK: return floor_div((int64_t)date - (int64_t)monday_of(start), 7);
    case DT_INTVL_FORTNIGHT: return floor_div((int64_t)date - (int64_t)monday_of(start), 14);
    case DT_INTVL_MONTH: return months_between(start, date);
    case DT_INTVL_QUARTER: return floor_div(months_between(block_start(start, 3), date), 3);
    case DT_INTVL_HALFYEAR: return floor_div(months_between(block_start(start, 6), date), 6);
    case DT_INTVL_YEAR: return ymd_of(date).year - ymd_of(start).year;
    default: return 0;
  }
}

// The limit counts characters for valid UTF-8, so no character is split, and bytes for other text.
std::string cut(std::string text) {
  if (g_utf8_validate(text.c_str(), (gssize)text.size(), nullptr)) {
    if ((size_t)g_utf8_strlen(text.c_str(), -1) > DT_LABEL_MAX)
      text = take_string(g_utf8_substring(text.c_str(), 0, (glong)DT_LABEL_MAX));
  } else if (text.size() > DT_LABEL_MAX) {
    text.resize(DT_LABEL_MAX);
  }
  return text;
}

std::string date_strftime(const char *format, uint32_t julian) {
  if (!format || !*format) return {};
  GDate d = jv_date_of(julian);
  char buf[128];
  // The length returned is 0 when the text does not fit the buffer, which yields an empty string.
  gsize n = g_date_strftime(buf, sizeof buf, format, &d);
  return std::string(buf, n);
}

std::string printf_text(const char *format, int a, int b) { return take_string(g_strdup_printf(format, a, b)); }

std::string year_text(int year) { return take_string(g_strdup_printf("%d", year)); }

}  // namespace

int datatable_interval_index_get(uint32_t interval, uint32_t start, uint32_t date) {
  return (int)std::clamp<int64_t>(interval_diff(interval, start, date), INT32_MIN, INT32_MAX);
}

int datatable_txn_interval_index_get(uint32_t interval, uint32_t start, const Transaction *txn) {
  g_return_val_if_fail(txn != nullptr, 0);
  return datatable_interval_index_get(interval, start, txn->date);
}

// Both ends are included: 15 January to 2 March by month is a difference of 2 and gives 3 columns.
// The result is at least 1, also for reversed dates and for no interval, so a table built from it
// has a column 0.
uint32_t datatable_interval_count_get(uint32_t interval, uint32_t start, uint32_t end) {
  int64_t diff;
  switch (interval) {
    case DT_INTVL_DAY:
    case DT_INTVL_WEEK:
    case DT_INTVL_FORTNIGHT:
    case DT_INTVL_MONTH:
    case DT_INTVL_QUARTER:
    case DT_INTVL_HALFYEAR:
    case DT_INTVL_YEAR: diff = interval_diff(interval, start, end); break;
    default: return 1;
  }
  if (diff < 0) {
    g_warning("report: intvl<0");
    return 1;
  }
  return (uint32_t)std::min<int64_t>(diff + 1, UINT32_MAX);
}

// Inverse of the index function: gives a date inside the column, which need not be its first day.
// A month column keeps counting from the start date itself, and a fortnight column gives its
// Monday.
uint32_t datatable_interval_date_get(uint32_t interval, uint32_t start, uint32_t col) {
  // The cap keeps 6 * n within the range of int.
  const int n = (int)std::min<uint32_t>(col, INT32_MAX / 12);
  switch (interval) {
    case DT_INTVL_DAY: return start + col;
    // A week is represented by its Thursday, because an ISO week belongs to the year of its
    // Thursday. The week from Monday 30 December 2024 is dated 2 January 2025 and labelled as week
    // 1 of 2025.
    case DT_INTVL_WEEK: return monday_of(start + 7u * col) + 3;
    case DT_INTVL_FORTNIGHT: return monday_of(start) + 14u * col;
    case DT_INTVL_MONTH: return jv_date_add_months(start, n);
    case DT_INTVL_QUARTER: return jv_date_add_months(start, 3 * n);
    case DT_INTVL_HALFYEAR: return jv_date_add_months(start, 6 * n);
    case DT_INTVL_YEAR: return jv_date_add_years(start, n);
    default: return start;
  }
}

// The year printed is the calendar year of the date given. A week label therefore fits only when
// the date is the Thursday that datatable_interval_date_get returns; with another day of a week
// that spans New Year, year and week number can disagree.
std::string datatable_interval_label(uint32_t interval, uint32_t date) {
  const Ymd d = ymd_of(date);
  std::string label;
  switch (interval) {
    case DT_INTVL_DAY:
    case DT_INTVL_FORTNIGHT: label = date_strftime(PREFS->DateFmt.c_str(), date); break;
    case DT_INTVL_WEEK: {
      GDate g = jv_date_of(date);
      label = printf_text(_("%d-w%02d"), d.year, (int)g_date_get_iso8601_week_of_year(&g));
      break;
    }
    case DT_INTVL_MONTH: label = year_text(d.year) + "-" + ui_month_abbr_get(d.month); break;
    // August gives (8 - 1) / 3 + 1 = 3.
    case DT_INTVL_QUARTER: label = printf_text(_("%d-q%d"), d.year, (d.month - 1) / 3 + 1); break;
    case DT_INTVL_HALFYEAR: label = printf_text(_("%d-h%d"), d.year, d.month <= 6 ? 1 : 2); break;
    case DT_INTVL_YEAR: label = year_text(d.year); break;
    default: break;
  }
  return cut(std::move(label));
}

// Leaves out the year except for year columns, so these labels are not unique over a longer span;
// cols_setup stores the year separately where it changes.
std::string datatable_interval_short_label(uint32_t interval, uint32_t date) {
  const Ymd d = ymd_of(date);
  std::string label;
  switch (interval) {
    case DT_INTVL_DAY:
    case DT_INTVL_FORTNIGHT: label = date_strftime("%b-%d", date); break;
    case DT_INTVL_WEEK: {
      GDate g = jv_date_of(date);
      label = take_string(g_strdup_printf(_("w%02d"), (int)g_date_get_iso8601_week_of_year(&g)));
      break;
    }
    case DT_INTVL_MONTH: label = ui_month_abbr_get(d.month); break;
    case DT_INTVL_QUARTER: label = take_string(g_strdup_printf(_("q%d"), (d.month - 1) / 3 + 1)); break;
    case DT_INTVL_HALFYEAR: label = take_string(g_strdup_printf(_("h%d"), d.month <= 6 ? 1 : 2)); break;
    case DT_INTVL_YEAR: label = year_text(d.year); break;
    default: break;
  }
  return cut(std::move(label));
}

uint32_t datatable_interval_label_get(char *buf, size_t size, uint32_t interval, uint32_t start, uint32_t col) {
  const uint32_t date = datatable_interval_date_get(interval, start, col);
  // The date is returned even without a buffer, so a caller can ask for the date alone.
  if (buf && size) g_strlcpy(buf, datatable_interval_label(interval, date).c_str(), size);
  return date;
}

// ---------------------------------------------------------------- keys and amounts

int64_t DataKeyIndex::find(uint32_t key) const {
  // When the direct table exists it covers every key up to the largest, so a key beyond its end
  // has no row. Otherwise the sorted keys are searched and the position found leads to the row in
  // the parallel vector. A missing key gives -1 in both cases.
  if (!direct.empty()) return key < direct.size() ? direct[key] : -1;
  auto it = std::lower_bound(keys.begin(), keys.end(), key);
  if (it == keys.end() || *it != key) return -1;
  return rows[(size_t)(it - keys.begin())];
}

// The key returned must be one that rows_setup gave to a row. Month and year keys count from the
// start, as the row numbers in date_rows_set do. Tags and types give 0 here because a transaction
// can belong to several such rows; Builder::txn_add resolves them itself.
uint32_t datatable_txn_row_key_get(uint32_t grouping, uint32_t start, const Transaction *txn) {
  g_return_val_if_fail(txn != nullptr, 0);
  switch (grouping) {
    case DT_GRP_CATEGORY: return category_get_main_key(txn->category, false);
    case DT_GRP_PAYEE: return txn->payee;
    case DT_GRP_ACCOUNT: return txn->account;
    case DT_GRP_MONTH:
    case DT_GRP_YEAR: {
      const int64_t n = interval_diff(grouping == DT_GRP_MONTH ? DT_INTVL_MONTH : DT_INTVL_YEAR, start, txn->date);
      // A date before the start has no row; the largest key is one the date rows do not use, so
      // the lookup fails and the amount is dropped.
      return n < 0 ? UINT32_MAX : (uint32_t)n;
    }
    case DT_GRP_ACCGROUP: {
      const Account *acc = account_get(txn->account);
      return acc ? acc->grp : 0;
    }
    default: return 0;
  }
}

namespace {

// Whether a split line passes the filter's category criterion (off: all).
bool split_passes(const Filter *flt, uint32_t kcat) {
  const uint16_t mode = flt->option[FLT_GRP_CATEGORY];
  if (mode == FLT_OFF) return true;
  const bool selected = flt->cat_sel.count(kcat) != 0;
  // A mode other than off and exclude keeps just the selected categories.
  return mode == FLT_EXCLUDE ? !selected : selected;
}

}  // namespace

// With splits of -30 and -20 and a filter that passes only the first category, the result is -30.
// An unsplit transaction is taken whole without a category test here, so callers match it against
// the filter beforehand. The result is in the transaction's own currency.
double datatable_txn_amount_get(const Filter *flt, const Transaction *txn) {
  g_return_val_if_fail(flt != nullptr, 0);
  g_return_val_if_fail(txn != nullptr, 0);
  if (txn->splits.empty() || flt->option[FLT_GRP_CATEGORY] == FLT_OFF) return txn->amount;
  double sum = 0;
  for (const Split &s : txn->splits)
    if (split_passes(flt, s.kcat)) sum += s.amount;
  return sum;
}

// ---------------------------------------------------------------- getters

const DataCol *datatable_col_get(const DataTable *dt, int col) {
  g_return_val_if_fail(dt != nullptr, nullptr);
  if (col < 0 || (uint32_t)col >= dt->nbcols) {
    g_warning("datatable invalid get col %d of %d", col, (int)dt->nbcols);
    return nullptr;
  }
  return &dt->cols[(size_t)col];
}

// A key without a row and a row number beyond the table are reported apart; either way the caller
// gets nullptr and must check it.
const DataRow *datatable_row_get_by_key(const DataTable *dt, uint32_t key) {
  g_return_val_if_fail(dt != nullptr, nullptr);
  const int64_t row = dt->keyindex.find(key);
  if (row < 0) {
    g_warning("datatable invalid get row key %d of %d", (int)key, (int)dt->nbkeys);
    return nullptr;
  }
  if ((uint64_t)row >= dt->nbrows) {
    g_warning("datatable invalid get row %d of %d", (int)row, (int)dt->nbrows);
    return nullptr;
  }
  return &dt->rows[(size_t)row];
}

double datatable_row_cell_value_get(const DataRow *row, int col) {
  g_return_val_if_fail(row != nullptr, 0);
  if (col < 0 || (uint32_t)col >= row->nbcols) {
    g_warning("invalid datarow column");
    return 0;
  }
  // Expenses are stored with their sign, so the sum is the net value: -50 and 80 give 30.
  return row->expense[(size_t)col] + row->income[(size_t)col];
}

void datatable_free(std::unique_ptr<DataTable> table) { table.reset(); }

// ---------------------------------------------------------------- set-up

namespace {

struct RowSpec {
  uint32_t key;
  std::string label;
};

void row_init(DataRow &row, uint32_t nbcols, int32_t pos) {
  row.nbcols = nbcols;
  row.pos = pos;
  row.expense.assign(nbcols, 0.0);
  row.income.assign(nbcols, 0.0);
}

// Rows in `specs` order; keylist as given (or the same order when empty).
void rows_set(DataTable *dt, std::vector<RowSpec> specs, std::vector<uint32_t> keylist) {
  dt->nbrows = (uint32_t)specs.size();
  dt->rows.resize(specs.size());
  std::vector<std::pair<uint32_t, uint32_t>> index;
  index.reserve(specs.size());
  uint32_t maxkey = 0;
  for (size_t i = 0; i < specs.size(); i++) {
    DataRow &row = dt->rows[i];
    row_init(row, dt->nbcols, (int32_t)i);
    row.label = std::move(specs[i].label);
    index.emplace_back(specs[i].key, (uint32_t)i);
    maxkey = std::max(maxkey, specs[i].key);
  }
  // DataKeyIndex::find searches by halving, so the keys have to be ascending, while the rows
  // themselves keep their display order.
  std::sort(index.begin(), index.end());
  dt->keyindex.keys.reserve(index.size());
  dt->keyindex.rows.reserve(index.size());
  for (auto &[key, row] : index) {
    dt->keyindex.keys.push_back(key);
    dt->keyindex.rows.push_back(row);
  }
  dt->nbkeys = specs.empty() ? 0 : maxkey + 1;
  // Keys that fill most of their range are looked up directly.
  if (!specs.empty() && (size_t)maxkey < 2 * specs.size() + 64) {
    // Ten rows are looked up directly while the largest key is below 2 * 10 + 64 = 84. Gaps stay
    // -1, which find passes on as missing. With sparser keys the vector stays empty and find falls
    // back to the search.
    dt->keyindex.direct.assign((size_t)maxkey + 1, -1);
    for (auto &[key, row] : index) dt->keyindex.direct[key] = (int32_t)row;
  }
  if (keylist.empty()) {
    keylist.reserve(specs.size());
    for (const RowSpec &s : specs) keylist.push_back(s.key);
  }
  dt->keylist = std::move(keylist);
}

// Month or year rows from the start to the end; one row when the end lies
// before the start.
void date_rows_set(DataTable *dt, bool months) {
  const uint32_t interval = months ? DT_INTVL_MONTH : DT_INTVL_YEAR;
  // The row count uses the same interval_diff as the transaction keys, so row i is exactly the
  // month or year with key i.
  const int64_t diff = interval_diff(interval, dt->mindate, dt->maxdate);
  const uint32_t n = diff < 0 ? 1 : (uint32_t)std::min<int64_t>(diff + 1, UINT32_MAX);
  std::vector<RowSpec> specs;
  specs.reserve(n);
  for (uint32_t i = 0; i < n; i++) {
    const uint32_t date = datatable_interval_date_get(interval, dt->mindate, i);
    specs.push_back({i, datatable_interval_label(interval, date)});
  }
  // This creates the rows, so it has to come before the loop that adds their short labels and year
  // marks.
  rows_set(dt, std::move(specs), {});
  if (!months) return;
  int prev_year = 0;
  for (uint32_t i = 0; i < n; i++) {
    const uint32_t date = datatable_interval_date_get(DT_INTVL_MONTH, dt->mindate, i);
    const Ymd d = ymd_of(date);
    DataRow &row = dt->rows[i];
    row.short_label = ui_month_abbr_get(d.month);
    if (i > 0 && d.month == 1 && d.year > prev_year) {
      row.flags |= DT_ROW_YEAR_START;
      row.year_label = year_text(d.year);
    }
    prev_year = d.year;
  }
}

// Key 0 stands for "none" and shows a translated placeholder. The callers mark the text with N_
// for extraction and the lookup happens here.
std::string name_or(const std::string &name, uint32_t key, const char *none) {
  return key == 0 ? std::string(_(none)) : name;
}

void object_rows_set(DataTable *dt) {
  std::vector<RowSpec> specs;
  std::vector<uint32_t> keylist;
  switch (dt->grouping) {
    case DT_GRP_CATEGORY:
      for (Category *cat : category_list_sorted_get(1)) specs.push_back({cat->key, category_get_name(cat)});
      // Categories have a key list in a different sort order from the rows; for the other
      // groupings it stays empty and rows_set copies the row order.
      for (Category *cat : category_list_sorted_get(0)) keylist.push_back(cat->key);
      break;
    case DT_GRP_PAYEE:
      for (Payee *pay : payee_list_sorted_get(1))
        specs.push_back({pay->key, name_or(pay->name, pay->key, N_("(no payee)"))});
      break;
    case DT_GRP_ACCOUNT:
      for (Account *acc : account_list_sorted_get(1)) specs.push_back({acc->key, acc->name});
      break;
    case DT_GRP_TAG:
      for (Tag *tag : tag_list_sorted_get(1)) specs.push_back({tag->key, name_or(tag->name, tag->key, N_("(no tag)"))});
      break;
    case DT_GRP_ACCGROUP:
      for (Group *grp : group_list_sorted_get(1))
        specs.push_back({grp->key, name_or(grp->name, grp->key, N_("(no group)"))});
      break;
    default: break;
  }
  rows_set(dt, std::move(specs), std::move(keylist));
}

void rows_setup(DataTable *dt) {
  switch (dt->grouping) {
    case DT_GRP_CATEGORY:
    case DT_GRP_PAYEE:
    case DT_GRP_ACCOUNT:
    case DT_GRP_TAG:
    case DT_GRP_ACCGROUP: object_rows_set(dt); break;
    case DT_GRP_MONTH: date_rows_set(dt, true); break;
    case DT_GRP_YEAR: date_rows_set(dt, false); break;
    // Row 0 must stay the expenses and row 1 the income: type_add and type_clamp address them by
    // number.
    case DT_GRP_TYPE: rows_set(dt, {{0, "exp"}, {1, "inc"}}, {}); break;
    // The single row has key 0, the key datatable_txn_row_key_get returns for a grouping it does
    // not list.
    default: rows_set(dt, {{0, "none"}}, {}); break;
  }
  // The total takes the position after the last row, so nbrows must be set by then.
  row_init(dt->total, dt->nbcols, (int32_t)dt->nbrows);
}

void cols_setup(DataTable *dt) {
  dt->cols.resize(dt->nbcols);
  const uint32_t today = GLOBALS->today;
  int prev_year = 0;
  int64_t first_future = -1;
  for (uint32_t i = 0; i < dt->nbcols; i++) {
    DataCol &col = dt->cols[i];
    const uint32_t date = datatable_interval_date_get(dt->interval, dt->mindate, i);
    col.label = datatable_interval_label(dt->interval, date);
    col.short_label = datatable_interval_short_label(dt->interval, date);
    if (date > today) {
      col.flags |= DT_COL_FUTURE;
      // Remembers the first future column for the mark below. When it is column 0 there is no past
      // column to mark.
      if (first_future < 0) first_future = i;
    }
    const Ymd d = ymd_of(date);
    // Marks the first January column of each new year. Later day or week columns in the same
    // January fail the year comparison because prev_year has moved on. Column 0 is left out, and
    // so are year columns, where each one would qualify.
    if (dt->interval != DT_INTVL_YEAR && i > 0 && d.month == 1 && d.year > prev_year) {
      col.flags |= DT_COL_YEAR_START;
      col.year_label = year_text(d.year);
    }
    prev_year = d.year;
  }
  // The column before the first future one is the last of the past.
  if (first_future >= 1) dt->cols[(size_t)first_future - 1].flags |= DT_COL_LAST_PAST;
}

// ---------------------------------------------------------------- summing

struct Builder {
  DataTable *dt;
  const Filter *flt;
  std::vector<int64_t> parent_row;  // category grouping: the parent's row of each row
  // The column of the dates from cached_lo to cached_hi.
  uint32_t cached_lo = 1, cached_hi = 0;
  int cached_col = 0;
  // The side by category type of the small category keys; -2 not known yet.
  std::vector<int8_t> cat_side;
  // The currency of the account last looked up.
  uint32_t acc_key = 0, acc_curr = 0;
  // Stays false after a failed account lookup, so the next transaction looks its account up again
  // instead of using a currency left from before.
  bool acc_known = false;
  uint32_t key_date = 0;
  uint32_t key_of_date = 0;
  bool key_cached = false;

  // Reads the key index, so the rows must be set up before a Builder is made. A top-level
  // category, or one whose parent has no row, keeps -1, which row_add ignores.
  Builder(DataTable *table, const Filter *filter) : dt(table), flt(filter) {
    if (dt->grouping != DT_GRP_CATEGORY) return;
    parent_row.assign(dt->nbrows, -1);
    for (size_t i = 0; i < dt->keyindex.keys.size(); i++) {
      const Category *cat = category_get(dt->keyindex.keys[i]);
      if (cat && cat->parent) parent_row[dt->keyindex.rows[i]] = dt->keyindex.find(cat->parent);
    }
  }

  // The month, quarter, half-year and year columns of a date follow from
  // its calendar month: the whole month shares it.
  int column(uint32_t date) {
    // The range starts out empty (1 to 0), so the first date is always computed.
    if (date < cached_lo || date > cached_hi) {
      cached_col = datatable_interval_index_get(dt->interval, dt->mindate, date);
      cached_lo = cached_hi = date;
      // These comparisons depend on the order of the interval constants: day first, year last, and
      // the intervals made of whole months next to each other.
      if (dt->interval < DT_INTVL_DAY || dt->interval > DT_INTVL_YEAR) {
        cached_lo = 0;  // one column for every date
        cached_hi = UINT32_MAX;
      } else if (dt->interval >= DT_INTVL_MONTH && dt->interval <= DT_INTVL_YEAR && g_date_valid_julian(date)) {
        GDate d = jv_date_of(date);
        const guint8 days = g_date_get_days_in_month(g_date_get_month(&d), g_date_get_year(&d));
        // For 17 February 2025 the range starts 16 days earlier, on the 1st, and ends 27 days
        // after that, on the 28th. Days, weeks and fortnights keep a range of just the one date,
        // as their columns can change within a month.
        cached_lo = date - (g_date_get_day(&d) - 1);
        cached_hi = cached_lo + (days - 1);
      }
    }
    return cached_col;
  }

  // Row key of the date groupings, by date.
  uint32_t date_key(const Transaction *txn) {
    // Suits only keys that depend on nothing but the date; row_key keeps the other groupings away
    // from this cache.
    if (!key_cached || txn->date != key_date) {
      key_of_date = datatable_txn_row_key_get(dt->grouping, dt->mindate, txn);
      key_date = txn->date;
      key_cached = true;
    }
    return key_of_date;
  }

  uint32_t row_key(const Transaction *txn) {
    if (dt->grouping == DT_GRP_MONTH || dt->grouping == DT_GRP_YEAR) return date_key(txn);
    return datatable_txn_row_key_get(dt->grouping, dt->mindate, txn);
  }

  // Below 0 means expense, above 0 income, and 0 makes row_add drop the amount. Without
  // DT_FLAG_CATSIGN the sign of the amount decides. With it the category's type does, so a refund
  // of 20 in an expense category turns an expense of -100 into -80 rather than becoming income.
  int side(uint32_t kcat, double amount) {
    if (!(dt->flags & DT_FLAG_CATSIGN)) return amount < 0 ? -1 : 1;
    // Larger keys are asked for each time, so one huge key cannot make the cache vector grow to
    // its size.
    if (kcat >= 4096) return category_key_get_type(kcat);
    if (kcat >= cat_side.size()) cat_side.resize(kcat + 1, -2);
    if (cat_side[kcat] == -2) cat_side[kcat] = (int8_t)category_key_get_type(kcat);
    return cat_side[kcat];
  }

  // The amount in the base currency: from the currency of the transaction's
  // account, or its own when the account is missing.
  double to_base(double amount, const Transaction *txn) {
    if (!acc_known || txn->account != acc_key) {
      const Account *acc = account_get(txn->account);
      acc_key = txn->account;
      acc_curr = acc ? acc->curr : 0;
      acc_known = acc != nullptr;
      // Without an account the transaction's own currency is used, and nothing is cached for it.
      if (!acc) return jv_amount_to_base(amount, txn->kcur);
    }
    return jv_amount_to_base(amount, acc_curr);
  }

  // Cell and side total change together, so a row's totals equal the sum of its cells until
  // running_balances accumulates the cells.
  static void cell(DataRow &row, int col, double amount, int sd) {
    if (sd < 0) {
      row.expense[(size_t)col] += amount;
      row.expense_total += amount;
    } else {
      row.income[(size_t)col] += amount;
      row.income_total += amount;
    }
  }

  // 0 at two decimals; the exact test only for the small amounts.
  static bool is_zero(double amount) { return std::fabs(amount) < 0.01 && jv_amount_compare(amount, 0) == 0; }

  // Single gate to the cells. A zero amount or a missing row is normal and skipped silently,
  // whereas a bad column is worth a warning. with_total is false where the amount already reached
  // the total by another row or where the total is not kept.
  void row_add(int64_t row, int col, double amount, int sd, bool with_total) {
    if (is_zero(amount) || row < 0 || (uint64_t)row >= dt->nbrows) return;
    if (col < 0 || (uint32_t)col >= dt->nbcols) {
      g_warning("datatable add invalid col %d of %d", col, (int)dt->nbcols);
      return;
    }
    if (sd == 0) return;
    // Without intervals, the expense flag leaves income out of both the row and the total.
    if (dt->interval == DT_INTVL_NONE && (dt->flags & DT_FLAG_EXPENSE) && sd > 0) return;
    cell(dt->rows[(size_t)row], col, amount, sd);
    if (with_total) cell(dt->total, col, amount, sd);
  }

  void key_add(uint32_t key, int col, double amount, int sd, bool with_total) {
    row_add(dt->keyindex.find(key), col, amount, sd, with_total);
  }

  // The amount of a transaction into one row: a split transaction whose
  // side follows the categories adds each counted line on its own side.
  void sided_add(uint32_t key, int col, const Transaction *txn, double base, bool with_total) {
    if (!txn->splits.empty() && (dt->flags & DT_FLAG_CATSIGN)) {
      for (const Split &s : txn->splits)
        if (split_passes(flt, s.kcat)) key_add(key, col, to_base(s.amount, txn), side(s.kcat, s.amount), with_total);
      return;
    }
    // Without category sides a split transaction is posted as one sum: lines of -50 and 10 give a
    // single expense of -40.
    key_add(key, col, base, side(txn->category, base), with_total);
  }

  void category_add(uint32_t kcat, int col, double amount, int sd) {
    const int64_t row = dt->keyindex.find(kcat);
    // The row number indexes parent_row next, so a missing row has to leave here.
    if (row < 0) return;
    row_add(row, col, amount, sd, true);
    // The parent repeats the amount of its child without the total: -25 in a subcategory shows as
    // -25 in both rows and once in the total.
    row_add(parent_row[(size_t)row], col, amount, sd, false);
  }

  // Each side needs its own flag; with neither set nothing is added. The total row is not touched
  // for this grouping.
  void type_add(int col, double amount, int sd) {
    if (sd < 0 && (dt->flags & DT_FLAG_EXPENSE)) row_add(0, col, amount, sd, false);
    if (sd > 0 && (dt->flags & DT_FLAG_INCOME)) row_add(1, col, amount, sd, false);
  }

  // Posts one transaction that has already passed the filter. Split lines are tested again one by
  // one, since a match of the transaction does not mean that each of its lines is selected.
  void txn_add(const Transaction *txn) {
    const double base = to_base(datatable_txn_amount_get(flt, txn), txn);
    const int col = column(txn->date);
    const bool split = !txn->splits.empty();
    switch (dt->grouping) {
      case DT_GRP_CATEGORY:
        if (split) {
          for (const Split &s : txn->splits) {
            if (!split_passes(flt, s.kcat)) continue;
            const double a = to_base(s.amount, txn);
            category_add(s.kcat, col, a, side(s.kcat, a));
          }
        } else {
          category_add(txn->category, col, base, side(txn->category, base));
        }
        break;
      case DT_GRP_TAG:
        if (txn->tags.empty()) {
          sided_add(0, col, txn, base, true);
        } else {
          size_t n = 0;
          for (uint32_t k : txn->tags) {
            if (n++ >= TAG_MAX) break;
            // Every tag's row gets the full amount, not a share, and the total receives it once
            // per tag: -10 with two tags adds -20 there.
            sided_add(k, col, txn, base, true);
          }
        }
        break;
      case DT_GRP_TYPE:
        if (split) {
          for (const Split &s : txn->splits) {
            if (!split_passes(flt, s.kcat)) continue;
            const double a = to_base(s.amount, txn);
            type_add(col, a, side(s.kcat, a));
          }
        } else {
          type_add(col, base, side(txn->category, base));
        }
        break;
      default: sided_add(row_key(txn), col, txn, base, true); break;
    }
  }

  // ------------------------------------------------------------ forecast

  static bool account_reported(const Account *acc) {
    return acc && !(acc->flags & (ACC_CLOSED | ACC_NOREPORT));
  }

  void forecast() {
    const bool balance = (dt->flags & DT_FLAG_BALANCE) != 0;
    // In balance mode the occurrences count whatever their date: a working
    // copy of the filter without its date criterion judges them.
    Filter undated;
    const Filter *judge = flt;
    if (balance) {
      undated = *flt;
      undated.option[FLT_GRP_DATE] = FLT_OFF;
      judge = &undated;
    }
    for (const auto &p : GLOBALS->templates) {
      const Template *tpl = p.get();
      if (!scheduled_is_postable(tpl)) continue;
      if (!account_reported(account_get(tpl->account))) continue;
      if (tpl->nextdate < txn_date_min() || tpl->nextdate > txn_date_max()) continue;
      // One transaction object serves all occurrences of the template; occurrence_add changes just
      // its date.
      Transaction txn;
      txn_init_from_template(&txn, tpl);
      std::unique_ptr<Transaction> mirror;
      // A transfer to a reported account also needs its other side, otherwise the destination
      // would miss the forecast amount.
      if ((tpl->flags & TXN_INTXFER) && account_reported(account_get(tpl->dst_account)))
        mirror = txn_xfer_mirror_create(&txn);
      // The occurrences are those the posting would make: the schedule is
      // advanced on a copy, with its month-end and count rules. Each is
      // dated on its schedule date (the weekend rule moves only the day of
      // posting).
      auto work = template_clone(tpl);
      // A step of 0 is raised to 1 so that the schedule can move forward.
      if (work->every == 0) work->every = 1;
      while (work->recflg & TPL_SCHEDULED) {
        if ((work->recflg & TPL_LIMIT) && work->limit == 0) break;
        uint32_t date = work->nextdate;
        if (date > dt->maxdate) break;
        // In balance mode an overdue occurrence falls into the first column, from where it carries
        // on into all later ones. In other modes it keeps its date and the filter decides.
        if (balance && date < dt->mindate) date = dt->mindate;
        occurrence_add(judge, &txn, date);
        if (mirror) occurrence_add(judge, mirror.get(), date);
        const uint32_t before = work->nextdate;
        // The loop also stops when the date does not grow; otherwise such a schedule would never
        // pass maxdate.
        if (scheduled_nextdate_advance(work.get()) <= before) break;
      }
    }
  }

  // Matches after setting the date, because the filter may have a date criterion. The column is
  // flagged as future only once an occurrence has matched, which also marks a current column that
  // holds forecast amounts.
  void occurrence_add(const Filter *judge, Transaction *txn, uint32_t date) {
    txn->date = date;
    if (!filter_txn_criteria_match(judge, txn)) return;
    txn_add(txn);
    const int col = column(date);
    if (col >= 0 && (uint32_t)col < dt->nbcols) dt->cols[(size_t)col].flags |= DT_COL_FUTURE;
  }

  // ------------------------------------------------------------ balances

  void opening_add() {
    // Opening balances are posted only for these groupings; other tables accumulate just the
    // amounts of their columns.
    if (dt->grouping != DT_GRP_NONE && dt->grouping != DT_GRP_ACCOUNT && dt->grouping != DT_GRP_ACCGROUP) return;
    for (const auto &[key, acc] : GLOBALS->account_table) {
      // Closed accounts still bring in their opening balance here, although forecast leaves them
      // out.
      if (acc->flags & ACC_NOREPORT) continue;
      if (!filter_acc_match(flt, acc.get())) continue;
      const uint32_t rowkey = dt->grouping == DT_GRP_ACCOUNT ? acc->key : dt->grouping == DT_GRP_ACCGROUP ? acc->grp : 0;
      const double initial = jv_amount_to_base(acc->initial, acc->curr);
      // The initial amount and everything dated before the table go into column 0, so that
      // running_balances carries them through the whole table.
      key_add(rowkey, 0, initial, initial < 0 ? -1 : 1, true);
      for (const auto &txn : acc->txn_queue) {
        if (txn->date >= dt->mindate) break;  // the queue is in date order
        if (!txn_counts_in_balance(txn.get())) continue;
        const double a = to_base(datatable_txn_amount_get(flt, txn.get()), txn.get());
        key_add(datatable_txn_row_key_get(dt->grouping, dt->mindate, txn.get()), 0, a, side(txn->category, a), true);
      }
    }
  }

  // Every column after the first carries on from the one before; all
  // columns of the table lie within its span.
  void running_balances() {
    if (dt->nbcols < 2) return;
    auto accumulate = [&](DataRow &row) {
      // Must run from left to right, as each column adds the already accumulated one before it:
      // 100, 0, 50 becomes 100, 100, 150. The side totals are left as they are.
      for (size_t c = 1; c < dt->nbcols; c++) {
        row.expense[c] += row.expense[c - 1];
        row.income[c] += row.income[c - 1];
      }
    };
    for (DataRow &row : dt->rows) accumulate(row);
    accumulate(dt->total);
  }

  // An expense cell above 0 or an income cell below 0 is set to 0, and the total is corrected by
  // the same amount. Expense cells of -30 and 10 with a total of -20 become -30 and 0 with a total
  // of -30. It has to see the plain column sums, so it runs before the balances accumulate.
  void type_clamp() {
    if (dt->nbrows < 2) return;
    for (size_t c = 0; c < dt->nbcols; c++) {
      if (dt->flags & DT_FLAG_EXPENSE) {
        double &v = dt->rows[0].expense[c];
        if (v > 0) {
          dt->rows[0].expense_total -= v;
          v = 0;
        }
      }
      if (dt->flags & DT_FLAG_INCOME) {
        double &v = dt->rows[1].income[c];
        if (v < 0) {
          dt->rows[1].income_total -= v;
          v = 0;
        }
      }
    }
  }
};

}  // namespace

std::unique_ptr<DataTable> datatable_build(uint32_t grouping, uint32_t interval, const Filter *flt,
                                           const std::vector<Transaction *> &txns, uint32_t flags) {
  g_return_val_if_fail(flt != nullptr, nullptr);
  try {
    auto dt = std::make_unique<DataTable>();
    dt->grouping = grouping;
    dt->interval = interval;
    dt->flags = flags;
    dt->mindate = flt->mindate;
    dt->maxdate = flt->maxdate;
    // Set before both set-up calls, which size the columns and every row's cells by it.
    dt->nbcols = datatable_interval_count_get(interval, flt->mindate, flt->maxdate);
    cols_setup(dt.get());
    rows_setup(dt.get());

    Builder b(dt.get(), flt);
    for (const Transaction *txn : txns)
      if (txn && filter_txn_criteria_match(flt, txn)) b.txn_add(txn);
    // Forecast comes before the clamp so that its amounts are clamped too; without intervals there
    // is no forecast.
    if ((flags & DT_FLAG_FORECAST) && interval != DT_INTVL_NONE) b.forecast();
    if ((flags & DT_FLAG_CATSIGN) && grouping == DT_GRP_TYPE) b.type_clamp();
    if (flags & DT_FLAG_BALANCE) {
      // The opening amounts must be in column 0 before the columns accumulate, or later columns
      // would lack them.
      b.opening_add();
      b.running_balances();
    }
    return dt;
  } catch (const std::bad_alloc &) {
    // A span too large for memory gives nullptr instead of an exception, the same result as a
    // missing filter, and the partly built table is released.
    return nullptr;
  } catch (const std::length_error &) {
    return nullptr;
  }
}

// ---------------------------------------------------------------- vehicle cost entries

std::unique_ptr<CarCost> datatable_carcost_new() { return std::make_unique<CarCost>(); }

void datatable_carcost_list_free(CarCostList &list) { list.clear(); }
