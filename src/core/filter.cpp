// Filter record, selections, saved filters, presets and the saved-filter
// attribute form of the data file.
#include "core/filter.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <glib.h>
#include <glib/gi18n.h>

#include "core/callouts.h"
#include "core/gown.h"
#include "core/jv-utils.h"
#include "core/prefs.h"

namespace {

// Separates the three parts of the text criterion in the data file form; a comma would not do,
// since memo and info texts often hold commas.
constexpr const char *FLT_TEXT_SEP = "\xC2\xA4";  // U+00A4

// Empties the name, the texts, the four key selections and the folded copies of the texts. Modes,
// dates and the n_ counts are left alone, so a caller that relies on the counts runs
// filter_counts_refresh() afterwards, as filter_reset() does.
void clear_owned(Filter *flt) {
  flt->name.clear();
  flt->info_text.clear();
  flt->memo_text.clear();
  flt->acc_sel.clear();
  flt->pay_sel.clear();
  flt->cat_sel.clear();
  flt->tag_sel.clear();
  flt->memo_fold_src.clear();
  flt->memo_fold.clear();
  flt->info_fold_src.clear();
  flt->info_fold.clear();
  flt->fold_valid = false;
}

// Returns 1 when the set really changed; adding a key that is present or removing one that is
// absent gives 0.
int selection_set(std::set<uint32_t> &sel, uint32_t key, int value) {
  if (value) return sel.insert(key).second ? 1 : 0;
  return sel.erase(key) ? 1 : 0;
}

// Start of fiscal quarter q of the fiscal year that starts in `year` (q may
// lie outside 0..3): day FiscYearDay of its month, clamped to the month's
// length. Each period ends the day before the next one starts, so the
// quarters and years tile the calendar whatever the day.
uint32_t fiscal_quarter_start(int year, int q) {
  int month = PREFS->FiscYearMonth;
  if (month < 1 || month > 12) month = 1;
  // Months counted from January of `year`, possibly negative or above 11. With a fiscal year
  // starting in April, q = 3 gives 12, January of the next year, and q = -4 gives -9, April of the
  // year before.
  int m = (month - 1) + 3 * q;
  // Integer division truncates toward zero, so negative counts are rounded down by hand: -1 must
  // give the previous year (December), not the same one.
  int y = year + (m >= 0 ? m / 12 : -((11 - m) / 12));
  m = ((m % 12) + 12) % 12 + 1;
  y = std::clamp(y, 1, 9999);
  int dim = g_date_get_days_in_month((GDateMonth)m, (GDateYear)y);
  // A start day of 31 becomes 30 in a 30-day month and 28 or 29 in February, which keeps the date
  // valid for g_date_set_dmy().
  int day = std::clamp<int>(PREFS->FiscYearDay, 1, dim);
  GDate s;
  g_date_clear(&s, 1);
  g_date_set_dmy(&s, (GDateDay)day, (GDateMonth)m, (GDateYear)y);
  return g_date_get_julian(&s);
}

// The fiscal year (by the calendar year it starts in) and its quarter 0..3
// that hold `today`.
void fiscal_quarter_of(uint32_t today, int *year, int *quarter) {
  GDate t = jv_date_of(today);
  int y = g_date_get_year(&t);
  // Before this calendar year's fiscal start, the date still belongs to the fiscal year begun the
  // year before. With a start on 6 April, 10 February 2024 falls in fiscal year 2023, whose last
  // quarter starts on 6 January 2024, so the quarter is 3.
  if (today < fiscal_quarter_start(y, 0) && y > 1) y--;
  int q = 0;
  // The quarter starts ascend, so the last one not after today wins.
  for (int i = 1; i < 4; i++)
    if (fiscal_quarter_start(y, i) <= today) q = i;
  *year = y;
  *quarter = q;
}

// Monday of the week that holds `today`.
uint32_t week_monday(uint32_t today) {
  // Counts on weekdays numbered from 1 for Monday: a Wednesday (3) goes back two days, a Monday
  // stays.
  return today - (uint32_t)(jv_date_weekday(today) - 1);
}

// Decimal number at the start of the text. NULL, text without digits and values out of range give
// 0, and anything after the digits is ignored. errno is cleared first because strtol() does not
// reset it on success.
long parse_long(const char *s) {
  if (!s) return 0;
  errno = 0;
  long v = strtol(s, nullptr, 10);
  return errno ? 0 : v;
}

// A max_parts of 0 means no limit; otherwise the last part keeps the remaining separators. Empty
// data gives no parts at all, while two adjacent separators give an empty part, so callers check
// the size before they index.
std::vector<std::string> split_all(const std::string &data, const char *sep, int max_parts) {
  std::vector<std::string> parts;
  g_auto(GStrv) v = g_strsplit(data.c_str(), sep, max_parts);
  for (gchar **p = v; p && *p; p++) parts.emplace_back(*p);
  return parts;
}

// Adds the listed keys to the criterion's selection without clearing it first. Keys are looked up
// as they are read, so the accounts, payees, categories and tags must be loaded before the
// filters; a key whose record is not found is dropped.
void keylist_import(Filter *flt, int index, const std::string &data) {
  for (const std::string &part : split_all(data, ",", 0)) {
    // Only plain decimal numbers name keys.
    if (part.empty() || part.size() > 10 || part.find_first_not_of("0123456789") != std::string::npos) continue;
    long long k = g_ascii_strtoll(part.c_str(), nullptr, 10);
    // Ten digits can still exceed 32 bits; without this test the cast would wrap and 4294967297
    // would select key 1.
    if (k > (long long)UINT32_MAX) continue;
    uint32_t key = (uint32_t)k;
    // Key 0 of categories, payees and tags stands for "none" and is kept
    // (the wallet always holds those records); there is no account 0.
    switch (index) {
      case FLT_GRP_CATEGORY:
        if (key == 0 || category_get(key)) flt->cat_sel.insert(key);
        break;
      case FLT_GRP_PAYEE:
        if (key == 0 || payee_get(key)) flt->pay_sel.insert(key);
        break;
      case FLT_GRP_ACCOUNT:
        if (account_get(key)) flt->acc_sel.insert(key);
        break;
      case FLT_GRP_TAG:
        if (key == 0 || tag_get(key)) flt->tag_sel.insert(key);
        break;
      default: break;
    }
  }
}

// The set is ordered, so equal selections give equal text, such as "3,7,12"; an empty one adds
// nothing.
void append_keys(std::string &v, const std::set<uint32_t> &sel) {
  bool first = true;
  for (uint32_t k : sel) {
    if (!first) v.push_back(',');
    v += std::to_string(k);
    first = false;
  }
}

// Writes a '.' as decimal point whatever the locale, so the comma stays free to separate the two
// amounts, and with enough digits for g_ascii_strtod() to read the same value back.
void append_amount(std::string &v, double amount) {
  char buf[G_ASCII_DTOSTR_BUF_SIZE];
  v += g_ascii_dtostr(buf, sizeof buf, amount);
}

// The date in the user's format, or the locale's own when none is set. The result is escaped
// because filter_daterange_text_get() puts it into markup.
std::string date_text(uint32_t julian) {
  GDate d = jv_date_of(julian);
  const char *fmt = (PREFS && !PREFS->DateFmt.empty()) ? PREFS->DateFmt.c_str() : "%x";
  char buf[128];
  gsize n = g_date_strftime(buf, sizeof buf, fmt, &d);
  if (n == 0) buf[0] = 0;
  return take_string(g_markup_escape_text(buf, -1));
}

}  // namespace

// ---------------------------------------------------------------- record

void filter_init_defaults(Filter *flt) {
  // Sets the date span and empties texts and selections; modes, payment modes and presets keep
  // what the record holds. filter_reset() is the one that sets those too.
  g_return_if_fail(flt != NULL);
  flt->range = FLT_RANGE_ALL_DATE;
  flt->mindate = FLT_DATE_MIN;
  flt->maxdate = FLT_DATE_MAX;
  clear_owned(flt);
}

std::unique_ptr<Filter> filter_new() {
  auto flt = std::make_unique<Filter>();
  filter_init_defaults(flt.get());
  return flt;
}

void filter_free(std::unique_ptr<Filter> flt) { flt.reset(); }

void filter_clear(Filter *flt) {
  if (flt) clear_owned(flt);
}

void filter_copy(const Filter *src, Filter *dst) {
  if (!src || !dst || src == dst) return;
  *dst = *src;
  // The two force flags follow the current preferences, not the source filter, so a copy can
  // differ from its source in them.
  dst->forceremind = PREFS->ShowRemind ? 1 : 0;
  dst->forcevoid = PREFS->ShowVoid ? 1 : 0;
  filter_counts_refresh(dst);
}

// Recomputes the cached counts from the modes and selections. The selection setters do not do
// this, so it has to run after a batch of changes.
void filter_counts_refresh(Filter *flt) {
  if (!flt) return;
  uint16_t n = 0;
  for (uint16_t o : flt->option)
    if (o > 0) n++;
  flt->n_active = n;
  // Capped instead of cast alone: 65536 selected keys would otherwise wrap to a count of 0.
  flt->n_acc = (uint16_t)std::min<size_t>(flt->acc_sel.size(), UINT16_MAX);
  flt->n_pay = (uint16_t)std::min<size_t>(flt->pay_sel.size(), UINT16_MAX);
  flt->n_cat = (uint16_t)std::min<size_t>(flt->cat_sel.size(), UINT16_MAX);
  flt->n_tag = (uint16_t)std::min<size_t>(flt->tag_sel.size(), UINT16_MAX);
  uint16_t m = 0;
  for (int32_t s : flt->paymode_sel)
    if (s == 1) m++;
  flt->n_paymode = m;
}

void filter_reset(Filter *flt) {
  g_return_if_fail(flt != NULL);
  flt->key = 0;
  flt->option.fill(FLT_OFF);
  // The date criterion is the one left on after a reset, with the widest span.
  flt->option[FLT_GRP_DATE] = FLT_INCLUDE;
  flt->range = FLT_RANGE_ALL_DATE;
  flt->mindate = FLT_DATE_MIN;
  flt->maxdate = FLT_DATE_MAX;
  flt->paymode_sel.fill(1);
  clear_owned(flt);
  flt->typ_preset = 0;
  flt->sta_preset = 0;
  flt->nb_changes = 0;
  flt->nbdaysfuture = 0;
  flt->forceremind = PREFS->ShowRemind ? 1 : 0;
  flt->forcevoid = PREFS->ShowVoid ? 1 : 0;
  memset(flt->last_page, 0, sizeof flt->last_page);
  // Runs last because it counts the modes and selections set above.
  filter_counts_refresh(flt);
}

// ---------------------------------------------------------------- selections

int filter_acc_selection_set(Filter *flt, uint32_t key, int value) {
  // A NULL filter counts as unchanged. Like its three siblings, this changes the key set alone,
  // neither the criterion's mode nor the counts.
  return flt ? selection_set(flt->acc_sel, key, value) : 0;
}
int filter_pay_selection_set(Filter *flt, uint32_t key, int value) {
  return flt ? selection_set(flt->pay_sel, key, value) : 0;
}
int filter_cat_selection_set(Filter *flt, uint32_t key, int value) {
  return flt ? selection_set(flt->cat_sel, key, value) : 0;
}
int filter_tag_selection_set(Filter *flt, uint32_t key, int value) {
  return flt ? selection_set(flt->tag_sel, key, value) : 0;
}
int filter_acc_selection_get(const Filter *flt, uint32_t key) { return flt && flt->acc_sel.count(key) ? 1 : 0; }
int filter_pay_selection_get(const Filter *flt, uint32_t key) { return flt && flt->pay_sel.count(key) ? 1 : 0; }
int filter_cat_selection_get(const Filter *flt, uint32_t key) { return flt && flt->cat_sel.count(key) ? 1 : 0; }
int filter_tag_selection_get(const Filter *flt, uint32_t key) { return flt && flt->tag_sel.count(key) ? 1 : 0; }

// Replaces the whole selection by one key; key 0 selects "no category", which is how the
// uncategorized status preset uses it.
void filter_cat_selection_set_single(Filter *flt, uint32_t key) {
  if (!flt) return;
  flt->cat_sel.clear();
  flt->cat_sel.insert(key);
}

// ---------------------------------------------------------------- saved filters

std::string filter_saved_display_name(const char *name) {
  if (!name) return {};
  std::string valid;
  // The character functions below require valid UTF-8, so broken names are repaired first. `valid`
  // owns the repaired text and has to outlive `name`, which then points into it.
  if (!g_utf8_validate(name, -1, nullptr)) {
    valid = take_string(g_utf8_make_valid(name, -1));
    name = valid.c_str();
  }
  if (g_utf8_strlen(name, -1) <= (glong)FLT_NAME_SHOWN) return name;
  // The cut is made by characters, not bytes, so it cannot split a multi-byte character. The dots
  // come on top of the limit.
  const char *cut = g_utf8_offset_to_pointer(name, (glong)FLT_NAME_SHOWN);
  return std::string(name, (size_t)(cut - name)) + "...";
}

// Returns 1 and takes the filter over, or 0 when the name is taken or no key is left. The
// parameter is a reference so that the caller still owns the filter after a 0.
int filter_saved_append(std::unique_ptr<Filter> &flt) {
  g_return_val_if_fail(flt != NULL, 0);
  std::string want = jv_string_trimmed(flt->name.c_str());
  // Blank names skip the duplicate test, so several unnamed filters can be saved.
  if (!want.empty()) {
    for (const auto &[k, f] : GLOBALS->filter_table) {
      // Surrounding blanks and ASCII case do not make a name different: "Food " clashes with
      // "food". Accented letters are compared as they are.
      if (f && g_ascii_strcasecmp(jv_string_trimmed(f->name.c_str()).c_str(), want.c_str()) == 0) return 0;
    }
  }
  flt->key = GLOBALS->filter_table.next_key();
  // Key 0 means that the table could not give a key.
  if (flt->key == 0) return 0;
  filter_saved_insert(std::move(flt));
  return 1;
}

// Stores the filter under the key it already carries, replacing a filter held there, and mirrors
// the change in the list model when the callouts are set.
void filter_saved_insert(std::unique_ptr<Filter> flt) {
  g_return_if_fail(flt != NULL);
  uint32_t key = flt->key;
  // The key and label are taken before the filter is moved into the table, after which `flt` is
  // empty.
  std::string label = filter_saved_display_name(flt->name.c_str());
  // Looking up an absent key creates an empty slot, so a non-null slot means that a filter is
  // being replaced.
  auto &slot = GLOBALS->filter_table[key];
  bool replaced = slot != nullptr;
  slot = std::move(flt);
  CoreCallouts &co = core_callouts();
  // The old entry goes before the new one is added, so the model does not hold the key twice.
  if (replaced && co.filter_model_remove) co.filter_model_remove(GLOBALS->filter_model, key);
  if (co.filter_model_add) co.filter_model_add(GLOBALS->filter_model, key, label);
}

void filter_saved_remove(uint32_t key) {
  // An unknown key leaves the model alone as well.
  if (!GLOBALS->filter_table.remove(key)) return;
  CoreCallouts &co = core_callouts();
  if (co.filter_model_remove) co.filter_model_remove(GLOBALS->filter_model, key);
}

void filter_saved_rename(uint32_t key, const char *name) {
  Filter *flt = filter_saved_get(key);
  if (!flt || !name) return;
  flt->name = name;
  CoreCallouts &co = core_callouts();
  if (co.filter_model_rename) co.filter_model_rename(GLOBALS->filter_model, key, flt->name);
}

uint32_t filter_saved_get_max_key() { return jv_table_max_key(GLOBALS->filter_table); }

// Lists the filters in the order in which the table is walked; nothing is sorted here. The table
// keeps ownership, so a pointer dies once its filter is removed or replaced.
std::vector<Filter *> filter_saved_list_sorted_get() {
  std::vector<Filter *> list;
  list.reserve(GLOBALS->filter_table.size());
  for (const auto &[k, f] : GLOBALS->filter_table)
    if (f) list.push_back(f.get());
  return list;
}

// The match is exact, including case and blanks, unlike the looser duplicate test in
// filter_saved_append().
Filter *filter_saved_get_by_name(const char *name) {
  if (!name) return nullptr;
  for (const auto &[k, f] : GLOBALS->filter_table)
    if (f && f->name == name) return f.get();
  return nullptr;
}

namespace {

// The key set behind a criterion, or nullptr for criteria that do not select by key.
std::set<uint32_t> *criterion_selection(Filter &flt, FilterCriterion criterion) {
  switch (criterion) {
    case FLT_GRP_CATEGORY: return &flt.cat_sel;
    case FLT_GRP_PAYEE: return &flt.pay_sel;
    case FLT_GRP_ACCOUNT: return &flt.acc_sel;
    case FLT_GRP_TAG: return &flt.tag_sel;
    default: return nullptr;
  }
}

}  // namespace

// Follows the removal or merge of records in the saved filters: keys for which `gone` is true
// leave the selection and `knew` takes their place. With keys 5 and 9 merged into 2, a selection
// of 5, 7 and 9 becomes 2 and 7.
void filter_saved_keys_move(FilterCriterion criterion, const std::function<bool(uint32_t)> &gone, uint32_t knew) {
  for (auto &[key, flt] : GLOBALS->filter_table) {
    std::set<uint32_t> *sel = flt ? criterion_selection(*flt, criterion) : nullptr;
    if (!sel) continue;
    const size_t before = sel->size();
    std::erase_if(*sel, gone);
    // Filters that selected none of the removed keys must not gain `knew`, or the merge would
    // widen them.
    if (sel->size() == before) continue;
    // 0 means that there is no replacement, so the keys are just dropped.
    if (knew != 0) sel->insert(knew);
    // A criterion left without keys is switched off, whether it included or excluded.
    if (sel->empty()) flt->option[criterion] = FLT_OFF;
    filter_counts_refresh(flt.get());
  }
}

void filter_saved_key_move(FilterCriterion criterion, uint32_t kold, uint32_t knew) {
  filter_saved_keys_move(criterion, [kold](uint32_t k) { return k == kold; }, knew);
}

// ---------------------------------------------------------------- presets

void filter_set_date_bounds(Filter *flt, uint32_t kacc) {
  // Sets the span from the first to the last transaction of one account, or of all accounts when
  // kacc is 0.
  g_return_if_fail(flt != NULL);
  // 0 stands for "no date found yet" until the fallbacks below.
  flt->mindate = 0;
  flt->maxdate = 0;
  auto scan = [flt](const Account &acc) {
    if (acc.txn_queue.empty()) return;
    // Looks at the two ends alone, which relies on the queue being kept in date order.
    uint32_t first = acc.txn_queue.front()->date;
    uint32_t last = acc.txn_queue.back()->date;
    if (flt->mindate == 0 || first < flt->mindate) flt->mindate = first;
    if (flt->maxdate == 0 || last > flt->maxdate) flt->maxdate = last;
  };
  if (kacc != 0) {
    if (Account *acc = account_get(kacc)) scan(*acc);
  } else {
    for (const auto &[k, acc] : GLOBALS->account_table)
      if (acc) scan(*acc);
  }
  uint32_t today = GLOBALS->today;
  // Without transactions, or with an unknown account, the span is the past year up to today plus
  // the future gap. The test keeps the unsigned subtraction from wrapping.
  if (flt->mindate == 0) flt->mindate = today > 365 ? today - 365 : 1;
  if (flt->maxdate == 0) flt->maxdate = today + (uint32_t)std::max(0, flt->nbdaysfuture);
}

void filter_preset_daterange_set(Filter *flt, int32_t range, uint32_t kacc) {
  g_return_if_fail(flt != NULL);
  flt->range = range;
  const uint32_t today = GLOBALS->today;
  int fyear = 0, fquarter = 0;
  // Worked out before the switch because the quarter and year ranges below are counted from this
  // fiscal year.
  fiscal_quarter_of(today, &fyear, &fquarter);
  auto set = [flt](uint32_t min, uint32_t max) {
    flt->mindate = min;
    flt->maxdate = max;
  };
  // Quarters first to last (in quarters from the fiscal year's start).
  auto set_quarters = [&](int first, int count) {
    set(fiscal_quarter_start(fyear, first), fiscal_quarter_start(fyear, first + count) - 1);
  };
  switch (range) {
    case FLT_RANGE_ALL_DATE: filter_set_date_bounds(flt, kacc); break;
    case FLT_RANGE_30_AROUND: set(today - 30, today + 30); break;
    case FLT_RANGE_YESTERDAY: set(today - 1, today - 1); break;
    case FLT_RANGE_TODAY: set(today, today); break;
    case FLT_RANGE_TOMORROW: set(today + 1, today + 1); break;
    case FLT_RANGE_LAST_WEEK:
    case FLT_RANGE_THIS_WEEK:
    case FLT_RANGE_NEXT_WEEK: {
      uint32_t s = week_monday(today);
      if (range == FLT_RANGE_LAST_WEEK) s -= 7;
      if (range == FLT_RANGE_NEXT_WEEK) s += 7;
      set(s, s + 6);
      break;
    }
    case FLT_RANGE_LAST_FORTNIGHT:
    case FLT_RANGE_THIS_FORTNIGHT:
    case FLT_RANGE_NEXT_FORTNIGHT: {
      // A fortnight starts on the Monday of the current week and so covers this week and the next;
      // the last and next ones lie 14 days to either side.
      uint32_t s = week_monday(today);
      if (range == FLT_RANGE_LAST_FORTNIGHT) s -= 14;
      if (range == FLT_RANGE_NEXT_FORTNIGHT) s += 14;
      set(s, s + 13);
      break;
    }
    case FLT_RANGE_LAST_MONTH:
    case FLT_RANGE_THIS_MONTH:
    case FLT_RANGE_NEXT_MONTH: {
      uint32_t s = jv_date_month_align(today, 0);
      // Months are shifted from the first day, which exists in every month, and the end is aligned
      // afterwards, so differing month lengths do no harm.
      if (range == FLT_RANGE_LAST_MONTH) s = jv_date_add_months(s, -1);
      if (range == FLT_RANGE_NEXT_MONTH) s = jv_date_add_months(s, 1);
      set(s, jv_date_month_align(s, 1));
      break;
    }
    // In the first quarter this passes -1, which fiscal_quarter_start() resolves to the last
    // quarter of the previous fiscal year.
    case FLT_RANGE_LAST_QUARTER: set_quarters(fquarter - 1, 1); break;
    case FLT_RANGE_THIS_QUARTER: set_quarters(fquarter, 1); break;
    case FLT_RANGE_NEXT_QUARTER: set_quarters(fquarter + 1, 1); break;
    // Quarters -4 to -1: the span ends the day before the current fiscal year starts.
    case FLT_RANGE_LAST_YEAR: set_quarters(-4, 4); break;
    case FLT_RANGE_THIS_YEAR: set_quarters(0, 4); break;
    case FLT_RANGE_NEXT_YEAR: set_quarters(4, 4); break;
    case FLT_RANGE_LAST_30D: set(today - 30, today); break;
    case FLT_RANGE_LAST_60D: set(today - 60, today); break;
    case FLT_RANGE_LAST_90D: set(today - 90, today); break;
    // The current month and the eleven before it: in the middle of June the span starts on 1 July
    // of the previous year.
    case FLT_RANGE_LAST_12M: set(jv_date_add_months(jv_date_month_align(today, 0), -11), today); break;
    case FLT_RANGE_LAST_6M: set(jv_date_add_months(jv_date_month_align(today, 0), -5), today); break;
    case FLT_RANGE_YEAR_TO_DATE: set(fiscal_quarter_start(fyear, 0), today); break;
    case FLT_RANGE_MONTH_TO_DATE: set(jv_date_month_align(today, 0), today); break;
    case FLT_RANGE_ALL_TO_DATE:
      // The start comes from the transactions; the end found with it is then replaced by today.
      filter_set_date_bounds(flt, kacc);
      flt->maxdate = today;
      break;
    // Any other range is recorded but leaves the dates as they were.
    default: break;
  }
}

void filter_preset_type_set(Filter *flt, int32_t type, int mode) {
  g_return_if_fail(flt != NULL);
  flt->option[FLT_GRP_TYPE] = FLT_OFF;
  flt->typ_preset = type;
  // All four sides are cleared first, so nothing of an earlier preset remains.
  flt->typ_exp = flt->typ_inc = flt->typ_xexp = flt->typ_xinc = 0;
  if (type == FLT_TYPE_ALL) return;
  flt->option[FLT_GRP_TYPE] = (uint16_t)mode;
  switch (type) {
    // An expense preset also takes the expense side of internal transfers, and the income preset
    // likewise their income side.
    case FLT_TYPE_EXPENSE: flt->typ_exp = flt->typ_xexp = 1; break;
    case FLT_TYPE_INCOME: flt->typ_inc = flt->typ_xinc = 1; break;
    case FLT_TYPE_INTXFER: flt->typ_xexp = flt->typ_xinc = 1; break;
    case FLT_TYPE_NOT_INTXFER:
      flt->typ_xexp = flt->typ_xinc = 1;
      // "Not a transfer" is expressed as excluding both transfer sides, so the caller's mode is
      // overridden here.
      flt->option[FLT_GRP_TYPE] = FLT_EXCLUDE;
      break;
    default: break;
  }
}

void filter_preset_status_set(Filter *flt, uint32_t status) {
  g_return_if_fail(flt != NULL);
  flt->option[FLT_GRP_STATUS] = FLT_OFF;
  // The category criterion is switched off too, because the uncategorized preset works through it;
  // choosing another status must undo that.
  flt->option[FLT_GRP_CATEGORY] = FLT_OFF;
  flt->sta_preset = status;
  flt->sta_non = flt->sta_clr = flt->sta_rec = 0;
  switch (status) {
    case FLT_STATUS_CLEARED: flt->sta_clr = 1; break;
    case FLT_STATUS_UNCLEARED: flt->sta_non = 1; break;
    case FLT_STATUS_RECONCILED: flt->sta_rec = 1; break;
    // Unreconciled covers both transactions without a status and cleared ones.
    case FLT_STATUS_UNRECONCILED: flt->sta_non = flt->sta_clr = 1; break;
    case FLT_STATUS_UNCATEGORIZED:
      flt->option[FLT_GRP_CATEGORY] = FLT_INCLUDE;
      filter_cat_selection_set_single(flt, 0);
      // Returns before the status criterion is switched on, since this preset filters by category
      // alone.
      return;
    default: return;
  }
  flt->option[FLT_GRP_STATUS] = FLT_INCLUDE;
}

bool filter_preset_daterange_future_enable(const Filter *flt, int32_t range) {
  g_return_val_if_fail(flt != NULL, false);
  // The ranges are tested by number, so renumbering the range constants means changing these
  // bounds too.
  if ((range >= 26 && range <= 30) || (range >= 40 && range <= 45)) return true;
  if (range != FLT_RANGE_ALL_DATE) return false;
  uint32_t today = GLOBALS->today;
  // With all dates, a gap makes sense only when the last date lies after today but in the same
  // calendar month: on 10 June, 25 June qualifies and 2 July does not.
  if (flt->maxdate <= today) return false;
  GDate t = jv_date_of(today), m = jv_date_of(flt->maxdate);
  return g_date_get_year(&t) == g_date_get_year(&m) && g_date_get_month(&t) == g_date_get_month(&m);
}

// Stores how many days the span has to grow to reach the preferred horizon; maxdate itself stays.
// It reads the range and maxdate, so it comes after the preset is applied.
void filter_preset_daterange_add_futuregap(Filter *flt, bool future_wanted) {
  g_return_if_fail(flt != NULL);
  // Cleared before the early return, so an old gap does not survive when none is wanted.
  flt->nbdaysfuture = 0;
  int32_t days = PREFS->DateFutureNbDays;
  if (days == 0 || !future_wanted || !filter_preset_daterange_future_enable(flt, flt->range)) return;
  // Summed in 64 bits so that the unsigned date cannot wrap. With a horizon of 30 days and a
  // maxdate 10 days ahead, the gap is 20.
  int64_t horizon = (int64_t)GLOBALS->today + days;
  if ((int64_t)flt->maxdate < horizon) flt->nbdaysfuture = (int32_t)(horizon - flt->maxdate);
}

// Last day of the month that lies the preferred number of months ahead: from 10 June with 2
// months, 31 August. A negative preference counts as 0, the end of the current month.
uint32_t filter_forecast_date_get() {
  uint32_t d = jv_date_add_months(GLOBALS->today, std::max(0, PREFS->ForecastNbMonth));
  return jv_date_month_align(d, 1);
}

std::string filter_daterange_text_get(const Filter *flt) {
  g_return_val_if_fail(flt != NULL, std::string());
  if (flt->maxdate < flt->mindate) {
    return take_string(g_markup_escape_text(_("Invalid date range!"), -1));
  }
  std::string from = date_text(flt->mindate);
  std::string to = date_text(flt->maxdate);
  if (flt->nbdaysfuture <= 0) return from + " - " + to;
  // With a future gap, the span's own end is shown struck out, followed by the extended end.
  std::string gap = date_text(flt->maxdate + (uint32_t)flt->nbdaysfuture);
  return from + " - <s>" + to + "</s> " + gap;
}

// ---------------------------------------------------------------- data file form

std::string filter_group_export(const Filter *flt, int index) {
  g_return_val_if_fail(flt != NULL, std::string());
  if (index < 0 || index >= FLT_GRP_MAX) return {};
  int mode = flt->option[(size_t)index];
  // A criterion that is off gives an empty text; the others give the mode, a bar and the
  // criterion's data.
  if (mode <= 0) return {};
  std::string v = std::to_string(mode);
  v.push_back('|');
  switch (index) {
    case FLT_GRP_DATE:
      // A custom range is stored with its two dates. The other ranges store their number alone,
      // because their dates are derived again from the current day or the transactions.
      if (flt->range == FLT_RANGE_CUSTOM)
        v += "1," + std::to_string(flt->mindate) + "," + std::to_string(flt->maxdate);
      else
        v += std::to_string(flt->range);
      break;
    case FLT_GRP_CATEGORY: append_keys(v, flt->cat_sel); break;
    case FLT_GRP_PAYEE: append_keys(v, flt->pay_sel); break;
    case FLT_GRP_ACCOUNT: append_keys(v, flt->acc_sel); break;
    case FLT_GRP_TAG: append_keys(v, flt->tag_sel); break;
    case FLT_GRP_TEXT:
      v += std::to_string(flt->text_exact);
      v += FLT_TEXT_SEP;
      v += flt->memo_text;
      v += FLT_TEXT_SEP;
      v += flt->info_text;
      break;
    case FLT_GRP_AMOUNT:
      append_amount(v, flt->minamount);
      v.push_back(',');
      append_amount(v, flt->maxamount);
      break;
    case FLT_GRP_PAYMODE: {
      bool first = true;
      for (int i = 0; i < NUM_PAYMODE_MAX; i++) {
        // Writes the indexes of the selected modes, not one value per mode, so modes 0 and 3 give
        // "0,3".
        if (flt->paymode_sel[(size_t)i] != 1) continue;
        if (!first) v.push_back(',');
        v += std::to_string(i);
        first = false;
      }
      break;
    }
    case FLT_GRP_STATUS:
      // Any non-zero flag is written as 1. The order is the one in which filter_group_import()
      // reads the flags back.
      v += std::to_string(flt->sta_non ? 1 : 0) + "," + std::to_string(flt->sta_clr ? 1 : 0) + "," +
           std::to_string(flt->sta_rec ? 1 : 0);
      break;
    case FLT_GRP_TYPE:
      v += std::to_string(flt->typ_exp ? 1 : 0) + "," + std::to_string(flt->typ_inc ? 1 : 0) + "," +
           std::to_string(flt->typ_xexp ? 1 : 0) + "," + std::to_string(flt->typ_xinc ? 1 : 0);
      break;
    default: break;
  }
  return v;
}

// Reads what filter_group_export() writes. Text without a bar changes nothing.
void filter_group_import(Filter *flt, int index, const char *value) {
  g_return_if_fail(flt != NULL);
  if (!value || index < 0 || index >= FLT_GRP_MAX) return;
  const char *bar = strchr(value, '|');
  if (!bar) return;
  // Split at the first bar, so bars inside a memo or info text stay in the data.
  std::string head(value, (size_t)(bar - value));
  std::string data(bar + 1);
  // Any mode is kept; one that is neither off nor exclude matches as include.
  flt->option[(size_t)index] = (uint16_t)parse_long(head.c_str());
  // The mode is stored by now, so data with the wrong number of parts leaves the criterion's
  // former values under the new mode.
  switch (index) {
    case FLT_GRP_DATE: {
      auto p = split_all(data, ",", 3);
      if (p.empty()) break;
      flt->range = (int32_t)parse_long(p[0].c_str());
      // Dates are read for a custom range alone; for other ranges the caller has to work them out
      // with filter_preset_daterange_set().
      if (flt->range == FLT_RANGE_CUSTOM && p.size() == 3) {
        long a = parse_long(p[1].c_str()), b = parse_long(p[2].c_str());
        if (a >= 0 && a <= (long)UINT32_MAX) flt->mindate = (uint32_t)a;
        if (b >= 0 && b <= (long)UINT32_MAX) flt->maxdate = (uint32_t)b;
      }
      break;
    }
    case FLT_GRP_CATEGORY:
    case FLT_GRP_PAYEE:
    case FLT_GRP_ACCOUNT:
    case FLT_GRP_TAG: keylist_import(flt, index, data); break;
    case FLT_GRP_TEXT: {
      // At most three parts: an info text holding the separator keeps it.
      auto p = split_all(data, FLT_TEXT_SEP, 3);
      if (p.size() == 3) {
        flt->text_exact = (int32_t)parse_long(p[0].c_str());
        flt->memo_text = p[1];
        flt->info_text = p[2];
        // The folded copies were made from the old texts and no longer match.
        flt->fold_valid = false;
      }
      break;
    }
    case FLT_GRP_AMOUNT: {
      auto p = split_all(data, ",", 0);
      if (p.size() == 2) {
        flt->minamount = g_ascii_strtod(p[0].c_str(), nullptr);
        flt->maxamount = g_ascii_strtod(p[1].c_str(), nullptr);
      }
      break;
    }
    case FLT_GRP_PAYMODE: {
      auto p = split_all(data, ",", 0);
      // A list longer than the number of modes is ignored as a whole.
      if (p.size() > NUM_PAYMODE_MAX) break;
      for (const std::string &s : p) {
        if (s.empty()) continue;
        // Numbers outside the table are pulled to its nearest end, which keeps the index in
        // bounds: -3 selects mode 0.
        long m = std::clamp(parse_long(s.c_str()), 0L, (long)NUM_PAYMODE_MAX - 1);
        // Listed modes are switched on and none is switched off, so the result equals the list
        // only when the filter starts with all modes cleared.
        flt->paymode_sel[(size_t)m] = 1;
      }
      break;
    }
    case FLT_GRP_STATUS: {
      auto p = split_all(data, ",", 0);
      if (p.size() == 3) {
        flt->sta_non = (int32_t)parse_long(p[0].c_str());
        flt->sta_clr = (int32_t)parse_long(p[1].c_str());
        flt->sta_rec = (int32_t)parse_long(p[2].c_str());
      }
      break;
    }
    case FLT_GRP_TYPE: {
      auto p = split_all(data, ",", 0);
      if (p.size() == 4) {
        // The order is expense, income, transfer expense, transfer income, as exported.
        flt->typ_exp = (int32_t)parse_long(p[0].c_str());
        flt->typ_inc = (int32_t)parse_long(p[1].c_str());
        flt->typ_xexp = (int32_t)parse_long(p[2].c_str());
        flt->typ_xinc = (int32_t)parse_long(p[3].c_str());
      }
      break;
    }
    default: break;
  }
}
