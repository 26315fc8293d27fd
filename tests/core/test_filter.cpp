// Filter record, selections, saved filters, presets and the attribute form.
#include <gtest/gtest.h>

#include <utility>

#include <glib.h>

#include <functional>
#include <map>
#include <string>

#include "core/callouts.h"
#include "core/filter.h"
#include "core/records.h"
#include "core/fixture.h"
#include "wallet_builders.h"

namespace {

// Day numbers count single days, with 1 January 1900 as 693596, so the tests can add or subtract
// days with plain arithmetic.
uint32_t jd(int y, int m, int d) { return J(y, m, d); }

// True when the text parses as markup inside one element.
bool pango_like_valid(const std::string &text) {
  // With no callbacks set, the parser does nothing but check that the text is well formed.
  GMarkupParser parser = {};
  GMarkupParseContext *ctx = g_markup_parse_context_new(&parser, (GMarkupParseFlags)0, nullptr, nullptr);
  // GMarkup accepts text only inside an element, so a bare date range needs this wrapper to be
  // parsed at all.
  std::string doc = "<markup>" + text + "</markup>";
  // The second call reports elements that are still open at the end, which the first one cannot
  // know. It runs only if the first succeeded.
  gboolean ok = g_markup_parse_context_parse(ctx, doc.c_str(), (gssize)doc.size(), nullptr) &&
                g_markup_parse_context_end_parse(ctx, nullptr);
  g_markup_parse_context_free(ctx);
  return ok;
}

// An empty wallet whose list model records its rows.
class FilterTest : public WalletTest {
 protected:
  // These references are bound when the fixture is constructed, so a test of this class must not
  // replace env_.
  AppGlobals &globals = env_->globals;
  Preferences &prefs = env_->prefs;
  std::map<uint32_t, std::string> rows;  // the list model's rows by key

  void SetUp() override {
    prefs.DateFmt = "%Y-%m-%d";
    // A fixed day, a Sunday, keeps the expected dates independent of the clock.
    globals.today = jd(2024, 3, 10);
    CoreCallouts &co = core_callouts();
    // The callouts stand in for the list model: add and rename store the name under the key, and
    // remove erases it. They capture this fixture, so they must not outlive it.
    co.filter_model_add = [this](GObject *, uint32_t k, const std::string &n) { rows[k] = n; };
    co.filter_model_remove = [this](GObject *, uint32_t k) { rows.erase(k); };
    co.filter_model_rename = [this](GObject *, uint32_t k, const std::string &n) { rows[k] = n; };
  }
  // Drops the lambdas that point to this fixture before it is destroyed.
  void TearDown() override { core_callouts_reset(); }

  // Returns a filter that the caller owns, in the form that filter_saved_append() can take over.
  std::unique_ptr<Filter> named(const char *name) {
    auto f = filter_new();
    f->name = name;
    return f;
  }
};

TEST_F(FilterTest, NewFilterHasAllDatesAndNoCriterion) {
  auto f = filter_new();
  EXPECT_EQ(f->range, FLT_RANGE_ALL_DATE);
  EXPECT_EQ(f->mindate, 693596u);
  EXPECT_EQ(f->maxdate, 803533u);
  EXPECT_EQ(f->mindate, jd(1900, 1, 1));
  EXPECT_EQ(f->maxdate, jd(2200, 12, 31));
  // A new filter has a date range, yet its date group is switched off like the others.
  for (uint16_t o : f->option) EXPECT_EQ(o, FLT_OFF);
  EXPECT_TRUE(f->acc_sel.empty() && f->cat_sel.empty() && f->pay_sel.empty() && f->tag_sel.empty());
}

TEST_F(FilterTest, ResetKeepsSwitchesAndEnablesDateAndPaymodes) {
  // Opposite settings for the two preferences show that each force flag is taken from its own one.
  prefs.ShowRemind = false;
  prefs.ShowVoid = true;
  auto f = filter_new();
  // The fields get values other than their defaults first, so that the checks can tell what the
  // reset clears from what it leaves alone.
  f->key = 5;
  f->name = "x";
  f->memo_text = "m";
  f->option[FLT_GRP_PAYEE] = FLT_EXCLUDE;
  f->pay_sel.insert(3);
  f->typ_exp = 1;
  f->minamount = -5;
  f->text_exact = 1;
  f->nbdaysfuture = 4;
  g_strlcpy(f->last_page, "abc", sizeof f->last_page);
  filter_reset(f.get());
  EXPECT_EQ(f->key, 0u);
  EXPECT_TRUE(f->name.empty() && f->memo_text.empty() && f->pay_sel.empty());
  EXPECT_EQ(f->option[FLT_GRP_DATE], FLT_INCLUDE);
  EXPECT_EQ(f->option[FLT_GRP_PAYEE], FLT_OFF);
  // The date group is the one criterion left switched on, and the count of active groups must
  // agree with it.
  EXPECT_EQ(f->n_active, 1);
  // The reset selects the payment modes as well, thirteen of them.
  EXPECT_EQ(f->n_paymode, 13);
  EXPECT_EQ(f->mindate, jd(1900, 1, 1));
  EXPECT_EQ(f->maxdate, jd(2200, 12, 31));
  EXPECT_EQ(f->nbdaysfuture, 0);
  EXPECT_EQ(f->forceremind, 0);
  EXPECT_EQ(f->forcevoid, 1);
  EXPECT_STREQ(f->last_page, "");
  // kept
  EXPECT_EQ(f->typ_exp, 1);
  EXPECT_EQ(f->minamount, -5);
  EXPECT_EQ(f->text_exact, 1);
}

TEST_F(FilterTest, CopyDuplicatesAndTakesForceFlagsFromPrefs) {
  prefs.ShowRemind = true;
  prefs.ShowVoid = false;
  auto a = filter_new();
  a->key = 3;
  a->name = "saved";
  a->nb_changes = 2;
  // Set against the preference on purpose: the copy must end with 0, taken from ShowVoid, although
  // its source holds 1.
  a->forcevoid = 1;
  a->option[FLT_GRP_ACCOUNT] = FLT_INCLUDE;
  filter_acc_selection_set(a.get(), 4, 1);
  auto b = filter_new();
  // A leftover selection in the target, which the copy must replace and not merge with its own.
  b->tag_sel.insert(9);
  filter_copy(a.get(), b.get());
  EXPECT_EQ(b->key, 3u);
  EXPECT_EQ(b->name, "saved");
  EXPECT_EQ(b->nb_changes, 2);
  EXPECT_EQ(b->forcevoid, 0);
  EXPECT_EQ(b->forceremind, 1);
  EXPECT_EQ(b->n_acc, 1);
  EXPECT_EQ(b->n_active, 1);
  EXPECT_TRUE(b->tag_sel.empty());
  a->acc_sel.clear();  // the copy is independent
  EXPECT_EQ(filter_acc_selection_get(b.get(), 4), 1);
  filter_copy(nullptr, b.get());  // no effect
  EXPECT_EQ(b->key, 3u);
}

TEST_F(FilterTest, SelectionSetReportsChangesAndHugeKeysCostNothing) {
  auto f = filter_new();
  // The setter returns 1 when the selection changed and 0 when the key was already in the wanted
  // state. Clearing an absent key or setting a present one therefore gives 0.
  EXPECT_EQ(filter_cat_selection_set(f.get(), 40, 0), 0);
  EXPECT_EQ(filter_cat_selection_get(f.get(), 40), 0);
  EXPECT_EQ(filter_cat_selection_set(f.get(), 40, 1), 1);
  EXPECT_EQ(filter_cat_selection_set(f.get(), 40, 1), 0);
  EXPECT_EQ(filter_cat_selection_get(f.get(), 40), 1);
  EXPECT_EQ(filter_cat_selection_set(f.get(), 40, 0), 1);
  EXPECT_EQ(filter_cat_selection_get(f.get(), 40), 0);
  // A key read from a file may be huge: one entry, not four billion bytes.
  EXPECT_EQ(filter_tag_selection_set(f.get(), 4000000000u, 1), 1);
  EXPECT_EQ(f->tag_sel.size(), 1u);
  EXPECT_EQ(filter_tag_selection_get(f.get(), 4000000000u), 1);
  filter_cat_selection_set(f.get(), 2, 1);
  filter_cat_selection_set(f.get(), 3, 1);
  // Replaces the whole selection: categories 2 and 3 go and key 0 alone remains.
  filter_cat_selection_set_single(f.get(), 0);
  EXPECT_EQ(f->cat_sel, std::set<uint32_t>{0});
  EXPECT_EQ(filter_pay_selection_get(nullptr, 1), 0);
}

TEST_F(FilterTest, SavedAppendRefusesSameTrimmedCaselessName) {
  auto a = named("Groceries");
  // Append takes the owning pointer by reference. On success the filter moves into the table and
  // the caller's pointer becomes null; on refusal the caller keeps the filter, as the next case
  // shows.
  ASSERT_EQ(filter_saved_append(a), 1);
  EXPECT_EQ(a, nullptr);
  // Differs from "Groceries" just in case and surrounding blanks, which the comparison of names
  // ignores.
  auto b = named("  groceRIES ");
  EXPECT_EQ(filter_saved_append(b), 0);
  ASSERT_NE(b, nullptr);
  auto c = named("Rent");
  ASSERT_EQ(filter_saved_append(c), 1);
  // The refused filter used up no key, so "Rent" is number 2.
  EXPECT_EQ(filter_saved_get_max_key(), 2u);
  ASSERT_NE(filter_saved_get(2), nullptr);
  EXPECT_EQ(filter_saved_get(2)->name, "Rent");
  EXPECT_EQ(filter_saved_get_by_name("Rent"), filter_saved_get(2));
  EXPECT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1], "Groceries");

  auto list = filter_saved_list_sorted_get();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->key, 1u);
  EXPECT_EQ(list[1]->key, 2u);

  // Rename hands the list model the name in full, although it is longer than twenty characters.
  // Append passes the shortened display name, as the next test shows.
  filter_saved_rename(2, "Rent and charges for the flat");
  EXPECT_EQ(rows[2], "Rent and charges for the flat");
  filter_saved_remove(1);
  EXPECT_EQ(filter_saved_get(1), nullptr);
  EXPECT_EQ(rows.count(1), 0u);
  EXPECT_EQ(filter_saved_get_max_key(), 2u);
}

// The limit counts characters: 19 ASCII letters and three two-byte ones are 22 characters, of
// which 20 are kept in 21 bytes. A name of exactly twenty characters gets no dots.
TEST_F(FilterTest, DisplayNameCutsAtTwentyCharactersNotBytes) {
  struct Case {
    const char *name;
    const char *shown;
  } cases[] = {
      {"short", "short"},
      {"12345678901234567890", "12345678901234567890"},
      {"1234567890123456789012345", "12345678901234567890..."},
      // 19 ASCII then two-byte characters: never cut inside one
      {"1234567890123456789\xC3\xA9\xC3\xA9\xC3\xA9", "1234567890123456789\xC3\xA9..."},
      {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
       "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
       "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC",
       "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
       "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
       "\xE2\x82\xAC\xE2\x82\xAC..."},
  };
  for (const Case &c : cases) {
    std::string shown = filter_saved_display_name(c.name);
    EXPECT_EQ(shown, c.shown) << c.name;
    // A cut inside a multi-byte character would leave invalid UTF-8 behind.
    EXPECT_TRUE(g_utf8_validate(shown.c_str(), -1, nullptr));
  }
  auto f = named("1234567890123456789012345");
  ASSERT_EQ(filter_saved_append(f), 1);
  EXPECT_EQ(rows[1], "12345678901234567890...");
}

// ---------------------------------------------------------------- date presets

struct RangeCase {
  int y, m, d;      // today
  int fday, fmon;   // fiscal year start
  int32_t code;
  // First and last day of the expected range, both included.
  int y1, m1, d1, y2, m2, d2;
};

TEST_F(FilterTest, DateRangePresetsForFixedToday) {
  // Ranges counted in months start on the first of a month and include the current one: twelve
  // months back from 10 March 2024 begin on 1 April 2023. Ranges counted in days subtract from
  // today, so 30 days begin on 9 February. A fortnight starts on the Monday of the current week,
  // and its neighbours lie 14 days before and after.
  const RangeCase cases[] = {
      // Sunday 10 March 2024: weeks start on Monday
      {2024, 3, 10, 1, 1, FLT_RANGE_THIS_WEEK, 2024, 3, 4, 2024, 3, 10},
      {2024, 3, 10, 1, 1, FLT_RANGE_NEXT_WEEK, 2024, 3, 11, 2024, 3, 17},
      {2024, 3, 10, 1, 1, FLT_RANGE_LAST_WEEK, 2024, 2, 26, 2024, 3, 3},
      {2024, 3, 11, 1, 1, FLT_RANGE_THIS_WEEK, 2024, 3, 11, 2024, 3, 17},  // a Monday
      {2024, 3, 10, 1, 1, FLT_RANGE_THIS_FORTNIGHT, 2024, 3, 4, 2024, 3, 17},
      {2024, 3, 10, 1, 1, FLT_RANGE_LAST_FORTNIGHT, 2024, 2, 19, 2024, 3, 3},
      {2024, 3, 10, 1, 1, FLT_RANGE_NEXT_FORTNIGHT, 2024, 3, 18, 2024, 3, 31},
      {2024, 3, 10, 1, 1, FLT_RANGE_YESTERDAY, 2024, 3, 9, 2024, 3, 9},
      {2024, 3, 10, 1, 1, FLT_RANGE_TODAY, 2024, 3, 10, 2024, 3, 10},
      {2024, 3, 10, 1, 1, FLT_RANGE_TOMORROW, 2024, 3, 11, 2024, 3, 11},
      {2024, 3, 10, 1, 1, FLT_RANGE_30_AROUND, 2024, 2, 9, 2024, 4, 9},
      // the end of February
      {2024, 3, 31, 1, 1, FLT_RANGE_LAST_MONTH, 2024, 2, 1, 2024, 2, 29},
      {2023, 3, 31, 1, 1, FLT_RANGE_LAST_MONTH, 2023, 2, 1, 2023, 2, 28},
      {2024, 1, 31, 1, 1, FLT_RANGE_NEXT_MONTH, 2024, 2, 1, 2024, 2, 29},
      {2024, 2, 29, 1, 1, FLT_RANGE_THIS_MONTH, 2024, 2, 1, 2024, 2, 29},
      {2024, 12, 15, 1, 1, FLT_RANGE_NEXT_MONTH, 2025, 1, 1, 2025, 1, 31},
      // calendar year and quarters
      {2024, 3, 10, 1, 1, FLT_RANGE_THIS_YEAR, 2024, 1, 1, 2024, 12, 31},
      {2024, 3, 10, 1, 1, FLT_RANGE_LAST_YEAR, 2023, 1, 1, 2023, 12, 31},
      {2024, 3, 10, 1, 1, FLT_RANGE_NEXT_YEAR, 2025, 1, 1, 2025, 12, 31},
      {2024, 3, 10, 1, 1, FLT_RANGE_THIS_QUARTER, 2024, 1, 1, 2024, 3, 31},
      {2024, 3, 10, 1, 1, FLT_RANGE_LAST_QUARTER, 2023, 10, 1, 2023, 12, 31},
      {2024, 11, 3, 1, 1, FLT_RANGE_NEXT_QUARTER, 2025, 1, 1, 2025, 3, 31},
      // fiscal year starting 1 April
      {2024, 2, 15, 1, 4, FLT_RANGE_THIS_YEAR, 2023, 4, 1, 2024, 3, 31},
      {2024, 2, 15, 1, 4, FLT_RANGE_THIS_QUARTER, 2024, 1, 1, 2024, 3, 31},
      {2024, 2, 15, 1, 4, FLT_RANGE_YEAR_TO_DATE, 2023, 4, 1, 2024, 2, 15},
      {2024, 2, 15, 1, 4, FLT_RANGE_LAST_YEAR, 2022, 4, 1, 2023, 3, 31},
      {2024, 2, 15, 1, 4, FLT_RANGE_NEXT_QUARTER, 2024, 4, 1, 2024, 6, 30},
      {2024, 4, 1, 1, 4, FLT_RANGE_THIS_YEAR, 2024, 4, 1, 2025, 3, 31},
      {2024, 4, 1, 1, 4, FLT_RANGE_LAST_QUARTER, 2024, 1, 1, 2024, 3, 31},
      // the other relative ranges
      {2024, 3, 10, 1, 1, FLT_RANGE_LAST_30D, 2024, 2, 9, 2024, 3, 10},
      {2024, 3, 10, 1, 1, FLT_RANGE_LAST_90D, 2023, 12, 11, 2024, 3, 10},
      {2024, 3, 10, 1, 1, FLT_RANGE_LAST_12M, 2023, 4, 1, 2024, 3, 10},
      {2024, 3, 10, 1, 1, FLT_RANGE_LAST_6M, 2023, 10, 1, 2024, 3, 10},
      {2024, 3, 10, 1, 1, FLT_RANGE_MONTH_TO_DATE, 2024, 3, 1, 2024, 3, 10},
  };
  for (const RangeCase &c : cases) {
    globals.today = jd(c.y, c.m, c.d);
    // The fiscal start is set for each row. With 1 April, 15 February 2024 falls in the fiscal
    // year 2023, whose last quarter runs from 1 January to 31 March.
    prefs.FiscYearDay = (int16_t)c.fday;
    prefs.FiscYearMonth = (int16_t)c.fmon;
    auto f = filter_new();
    filter_preset_daterange_set(f.get(), c.code, 0);
    // Names the row in a failure message, since the loop checks the rows on the same source lines.
    SCOPED_TRACE(testing::Message() << "code " << c.code << " today " << c.y << "-" << c.m << "-" << c.d);
    EXPECT_EQ(f->range, c.code);
    EXPECT_EQ(f->mindate, jd(c.y1, c.m1, c.d1));
    EXPECT_EQ(f->maxdate, jd(c.y2, c.m2, c.d2));
  }
}

// With a fiscal year that starts late in a month, every day lies in exactly
// one quarter and one year: each period ends the day before the next starts.
TEST_F(FilterTest, FiscalQuartersAndYearsTileTheCalendar) {
  // Fiscal year from 31 January: quarters from 31 Jan, 30 Apr, 31 Jul, 31 Oct.
  globals.today = jd(2024, 7, 30);
  // April has no day 31, so that quarter starts on the 30th. July has one, so the next starts on
  // 31 July and 30 July is the last day of this one.
  prefs.FiscYearDay = 31;
  prefs.FiscYearMonth = 1;
  auto f = filter_new();
  filter_preset_daterange_set(f.get(), FLT_RANGE_THIS_QUARTER, 0);
  EXPECT_EQ(f->mindate, jd(2024, 4, 30));
  EXPECT_EQ(f->maxdate, jd(2024, 7, 30));

  // Applies a preset to the shared filter and returns its dates by value, because the next call
  // overwrites them.
  auto range = [&](int code) {
    filter_preset_daterange_set(f.get(), code, 0);
    return std::make_pair(f->mindate, f->maxdate);
  };
  // These are the start days that some months lack, so the start has to be moved to the end of a
  // shorter month.
  for (int day : {29, 30, 31}) {
    for (int month = 1; month <= 12; month++) {
      prefs.FiscYearDay = (int16_t)day;
      prefs.FiscYearMonth = (int16_t)month;
      // The two years cover both a February of 28 days and one of 29.
      for (uint32_t today = jd(2023, 1, 1); today <= jd(2024, 12, 31); today++) {
        globals.today = today;
        SCOPED_TRACE(testing::Message() << "fiscal day " << day << " month " << month << " today " << today);
        // Fatal assertions end the test at the first bad day; the loops visit 731 days for each of
        // 36 fiscal starts.
        auto [qmin, qmax] = range(FLT_RANGE_THIS_QUARTER);
        ASSERT_LE(qmin, today);
        ASSERT_GE(qmax, today);
        // The next quarter must start the day after this one ends, and the last one must end the
        // day before it starts. A gap or an overlap breaks one of the two checks.
        ASSERT_EQ(range(FLT_RANGE_NEXT_QUARTER).first, qmax + 1);
        ASSERT_EQ(range(FLT_RANGE_LAST_QUARTER).second, qmin - 1);
        auto [ymin, ymax] = range(FLT_RANGE_THIS_YEAR);
        // The quarter must lie wholly inside the fiscal year that holds the same day.
        ASSERT_LE(ymin, qmin);
        ASSERT_GE(ymax, qmax);
        ASSERT_EQ(range(FLT_RANGE_NEXT_YEAR).first, ymax + 1);
        ASSERT_EQ(range(FLT_RANGE_LAST_YEAR).second, ymin - 1);
      }
    }
  }
}

TEST_F(FilterTest, AllDatePresetsFollowTheTransactions) {
  globals.today = jd(2024, 3, 10);
  auto f = filter_new();
  f->nbdaysfuture = 5;
  filter_preset_daterange_set(f.get(), FLT_RANGE_ALL_DATE, 0);
  // With no transactions the range falls back to 365 days before today and runs to today plus the
  // future days of the filter, here five.
  EXPECT_EQ(f->mindate, globals.today - 365);
  EXPECT_EQ(f->maxdate, globals.today + 5);

  for (uint32_t k : {1u, 2u}) {
    auto acc = std::make_unique<Account>();
    acc->key = k;
    globals.account_table[k] = std::move(acc);
  }
  // Puts transactions straight into an account's queue without booking them, so the test controls
  // exactly what the preset finds.
  auto add = [&](uint32_t k, uint32_t date) {
    auto t = std::make_unique<Transaction>();
    t->account = k;
    t->date = date;
    globals.account_table[k]->txn_queue.push_back(std::move(t));
  };
  add(1, jd(2020, 5, 1));
  add(1, jd(2021, 1, 1));
  add(2, jd(2019, 7, 7));
  add(2, jd(2025, 2, 2));
  // Account 0 means every account: the earliest date comes from account 2 in 2019 and the latest
  // from the same account in 2025. With key 1 below, the range narrows to account 1.
  filter_preset_daterange_set(f.get(), FLT_RANGE_ALL_DATE, 0);
  EXPECT_EQ(f->mindate, jd(2019, 7, 7));
  EXPECT_EQ(f->maxdate, jd(2025, 2, 2));
  filter_preset_daterange_set(f.get(), FLT_RANGE_ALL_DATE, 1);
  EXPECT_EQ(f->mindate, jd(2020, 5, 1));
  EXPECT_EQ(f->maxdate, jd(2021, 1, 1));
  // Stops at today, although account 2 has a transaction in 2025.
  filter_preset_daterange_set(f.get(), FLT_RANGE_ALL_TO_DATE, 0);
  EXPECT_EQ(f->mindate, jd(2019, 7, 7));
  EXPECT_EQ(f->maxdate, globals.today);
  // an unknown code keeps the dates
  filter_preset_daterange_set(f.get(), 99, 0);
  EXPECT_EQ(f->range, 99);
  EXPECT_EQ(f->maxdate, globals.today);
}

TEST_F(FilterTest, FutureGapAndForecast) {
  globals.today = jd(2024, 3, 10);
  prefs.DateFutureNbDays = 10;
  auto f = filter_new();
  // The month ends on 31 March, later than today plus ten days, 20 March, so the gap would add
  // nothing and stays 0. A range that ends today does get the ten days.
  filter_preset_daterange_set(f.get(), FLT_RANGE_THIS_MONTH, 0);
  EXPECT_TRUE(filter_preset_daterange_future_enable(f.get(), FLT_RANGE_THIS_MONTH));
  filter_preset_daterange_add_futuregap(f.get(), true);
  EXPECT_EQ(f->nbdaysfuture, 0);  // the month ends after today + 10
  filter_preset_daterange_set(f.get(), FLT_RANGE_TODAY, 0);
  filter_preset_daterange_add_futuregap(f.get(), true);
  EXPECT_EQ(f->nbdaysfuture, 10);
  filter_preset_daterange_add_futuregap(f.get(), false);
  EXPECT_EQ(f->nbdaysfuture, 0);
  // Last month ended before today, so asking for future days has no effect on it.
  filter_preset_daterange_set(f.get(), FLT_RANGE_LAST_MONTH, 0);
  EXPECT_FALSE(filter_preset_daterange_future_enable(f.get(), FLT_RANGE_LAST_MONTH));
  filter_preset_daterange_add_futuregap(f.get(), true);
  EXPECT_EQ(f->nbdaysfuture, 0);

  // With this range code the answer depends on the end date: ten days ahead is accepted, while 23
  // days ahead and today itself are not.
  f->maxdate = jd(2024, 3, 20);
  EXPECT_TRUE(filter_preset_daterange_future_enable(f.get(), FLT_RANGE_ALL_DATE));
  f->maxdate = jd(2024, 4, 2);
  EXPECT_FALSE(filter_preset_daterange_future_enable(f.get(), FLT_RANGE_ALL_DATE));
  f->maxdate = jd(2024, 3, 10);
  EXPECT_FALSE(filter_preset_daterange_future_enable(f.get(), FLT_RANGE_ALL_DATE));

  prefs.ForecastNbMonth = 6;
  globals.today = jd(2024, 8, 31);
  // Six months after 31 August would be 31 February, so the date falls back to the last day of
  // that month.
  EXPECT_EQ(filter_forecast_date_get(), jd(2025, 2, 28));
}

TEST_F(FilterTest, TypeAndStatusPresets) {
  auto f = filter_new();
  filter_preset_type_set(f.get(), FLT_TYPE_EXPENSE, FLT_INCLUDE);
  EXPECT_EQ(f->option[FLT_GRP_TYPE], FLT_INCLUDE);
  // The expense preset marks both the plain and the transfer kind. The flags are 0 or 1, so their
  // sum counts how many are set.
  EXPECT_EQ(f->typ_exp + f->typ_xexp, 2);
  EXPECT_EQ(f->typ_inc + f->typ_xinc, 0);
  // Asking for non-transfers is stored the other way round: both transfer kinds are marked and the
  // group excludes them, whatever mode was passed.
  filter_preset_type_set(f.get(), FLT_TYPE_NOT_INTXFER, FLT_INCLUDE);
  EXPECT_EQ(f->option[FLT_GRP_TYPE], FLT_EXCLUDE);
  EXPECT_EQ(f->typ_xexp + f->typ_xinc, 2);
  EXPECT_EQ(f->typ_exp, 0);
  // Takes over the mode that was passed and clears the four type flags.
  filter_preset_type_set(f.get(), FLT_TYPE_MODE_ONLY, FLT_EXCLUDE);
  EXPECT_EQ(f->option[FLT_GRP_TYPE], FLT_EXCLUDE);
  EXPECT_EQ(f->typ_exp + f->typ_inc + f->typ_xexp + f->typ_xinc, 0);
  filter_preset_type_set(f.get(), FLT_TYPE_ALL, FLT_INCLUDE);
  EXPECT_EQ(f->option[FLT_GRP_TYPE], FLT_OFF);
  EXPECT_EQ(f->typ_preset, FLT_TYPE_ALL);

  filter_preset_status_set(f.get(), FLT_STATUS_UNRECONCILED);
  EXPECT_EQ(f->option[FLT_GRP_STATUS], FLT_INCLUDE);
  EXPECT_EQ(f->sta_non + f->sta_clr, 2);
  EXPECT_EQ(f->sta_rec, 0);
  // Uses the category group in place of the status group: transactions without a category are
  // those with key 0. The next preset must switch that group off again.
  filter_preset_status_set(f.get(), FLT_STATUS_UNCATEGORIZED);
  EXPECT_EQ(f->option[FLT_GRP_STATUS], FLT_OFF);
  EXPECT_EQ(f->option[FLT_GRP_CATEGORY], FLT_INCLUDE);
  EXPECT_EQ(f->cat_sel, std::set<uint32_t>{0});
  filter_preset_status_set(f.get(), FLT_STATUS_UNAPPROVED);
  EXPECT_EQ(f->option[FLT_GRP_CATEGORY], FLT_OFF);
  EXPECT_EQ(f->option[FLT_GRP_STATUS], FLT_OFF);
  // Neither group is switched on for this preset, so its code is what remembers the choice.
  EXPECT_EQ(f->sta_preset, FLT_STATUS_UNAPPROVED);
}

TEST_F(FilterTest, DateRangeTextIsEscapedMarkup) {
  auto f = filter_new();
  f->mindate = jd(2024, 3, 1);
  f->maxdate = jd(2024, 3, 31);
  EXPECT_EQ(filter_daterange_text_get(f.get()), "2024-03-01 - 2024-03-31");
  f->nbdaysfuture = 2;
  // With future days the original end is struck through and followed by the extended one: 31 March
  // plus two days is 2 April.
  EXPECT_EQ(filter_daterange_text_get(f.get()), "2024-03-01 - <s>2024-03-31</s> 2024-04-02");
  // A format with markup characters of its own shows that the dates are escaped before they go
  // into the markup.
  prefs.DateFmt = "<%d&%m>";
  f->nbdaysfuture = 0;
  std::string text = filter_daterange_text_get(f.get());
  EXPECT_EQ(text, "&lt;01&amp;03&gt; - &lt;31&amp;03&gt;");
  EXPECT_TRUE(pango_like_valid(text));
  // One day before the start is enough to make the range invalid, and the message replaces the
  // dates.
  f->maxdate = f->mindate - 1;
  EXPECT_EQ(filter_daterange_text_get(f.get()), "Invalid date range!");
}

// ---------------------------------------------------------------- attribute form

TEST_F(FilterTest, GroupExportImportRoundTrip) {
  // Import drops keys that have no object behind them, so the objects must exist first. Key 70000
  // would not fit in 16 bits.
  for (uint32_t k : {1u, 2u, 70000u}) {
    auto c = std::make_unique<Category>();
    c->key = k;
    globals.category_table[k] = std::move(c);
    auto p = std::make_unique<Payee>();
    p->key = k;
    globals.payee_table[k] = std::move(p);
    auto a = std::make_unique<Account>();
    a->key = k;
    globals.account_table[k] = std::move(a);
    auto t = std::make_unique<Tag>();
    t->key = k;
    globals.tag_table[k] = std::move(t);
  }
  auto f = filter_new();
  f->option = {FLT_INCLUDE, FLT_EXCLUDE, FLT_INCLUDE, FLT_INCLUDE, FLT_EXCLUDE,
               FLT_INCLUDE, FLT_EXCLUDE, FLT_INCLUDE, FLT_INCLUDE, FLT_EXCLUDE};
  f->range = FLT_RANGE_CUSTOM;
  f->mindate = jd(2024, 1, 1);
  f->maxdate = jd(2024, 6, 30);
  f->cat_sel = {0, 2, 70000};
  f->pay_sel = {0, 1};  // 0: transactions without payee
  f->acc_sel = {1, 2};
  f->tag_sel = {0, 70000};
  f->text_exact = 1;
  f->memo_text = "rent";
  // The literal is split because "\xA4b" would be read as one longer hex escape.
  f->info_text = "a\xC2\xA4" "b";  // the separator itself inside the last text
  f->minamount = -50.25;
  f->maxamount = 1e6;
  f->paymode_sel[0] = f->paymode_sel[3] = f->paymode_sel[12] = 1;
  f->sta_clr = 1;
  f->typ_inc = f->typ_xinc = 1;

  // The form is the mode, a bar, then the values; for a custom range these are the range code and
  // both day numbers.
  EXPECT_EQ(filter_group_export(f.get(), FLT_GRP_DATE), std::to_string(1) + "|1," + std::to_string(jd(2024, 1, 1)) +
                                                            "," + std::to_string(jd(2024, 6, 30)));
  EXPECT_EQ(filter_group_export(f.get(), FLT_GRP_CATEGORY), "2|0,2,70000");
  EXPECT_EQ(filter_group_export(f.get(), FLT_GRP_PAYMODE), "1|0,3,12");
  // Status and type write one 0 or 1 per flag by position, unlike the category and payment mode
  // groups, which list the selected numbers.
  EXPECT_EQ(filter_group_export(f.get(), FLT_GRP_STATUS), "1|0,1,0");
  EXPECT_EQ(filter_group_export(f.get(), FLT_GRP_TYPE), "2|0,1,0,1");
  // The order is exact flag, memo, info. As info comes last, a separator inside it can be kept as
  // plain text.
  EXPECT_EQ(filter_group_export(f.get(), FLT_GRP_TEXT), "1|1\xC2\xA4rent\xC2\xA4" "a\xC2\xA4" "b");

  auto g = filter_new();
  // Passes each group through its text form into a fresh filter, so the comparisons below cover
  // export and import together.
  for (int i = 0; i < FLT_GRP_MAX; i++) filter_group_import(g.get(), i, filter_group_export(f.get(), i).c_str());
  EXPECT_EQ(g->option, f->option);
  EXPECT_EQ(g->range, f->range);
  EXPECT_EQ(g->mindate, f->mindate);
  EXPECT_EQ(g->maxdate, f->maxdate);
  EXPECT_EQ(g->cat_sel, f->cat_sel);
  EXPECT_EQ(g->pay_sel, f->pay_sel);
  EXPECT_EQ(g->acc_sel, f->acc_sel);
  EXPECT_EQ(g->tag_sel, f->tag_sel);
  EXPECT_EQ(g->text_exact, 1);
  EXPECT_EQ(g->memo_text, "rent");
  EXPECT_EQ(g->info_text, f->info_text);
  EXPECT_EQ(g->minamount, f->minamount);
  EXPECT_EQ(g->maxamount, f->maxamount);
  EXPECT_EQ(g->paymode_sel, f->paymode_sel);
  EXPECT_EQ(g->sta_non, 0);
  EXPECT_EQ(g->sta_clr, 1);
  EXPECT_EQ(g->typ_inc, 1);
  EXPECT_EQ(g->typ_xinc, 1);
  EXPECT_EQ(g->typ_exp, 0);

  // a preset date range keeps only its code
  f->range = FLT_RANGE_THIS_MONTH;
  EXPECT_EQ(filter_group_export(f.get(), FLT_GRP_DATE), "1|43");
  f->option[FLT_GRP_AMOUNT] = FLT_OFF;
  // A group that is switched off exports nothing, although its amounts are still set.
  EXPECT_EQ(filter_group_export(f.get(), FLT_GRP_AMOUNT), "");
}

TEST_F(FilterTest, GroupImportIgnoresBadValues) {
  auto c = std::make_unique<Category>();
  // Category 4 is the one object the cases may refer to with success.
  c->key = 4;
  globals.category_table[4] = std::move(c);
  struct Case {
    int index;
    const char *value;
    std::function<void(const Filter &)> check;
  };
  const Case cases[] = {
      {FLT_GRP_CATEGORY, "1|", [](const Filter &f) {
         // The bar is what counts: "1|" sets the mode with an empty selection, while "1" alone
         // leaves the group off.
         EXPECT_EQ(f.option[FLT_GRP_CATEGORY], FLT_INCLUDE);
         EXPECT_TRUE(f.cat_sel.empty());
       }},
      {FLT_GRP_CATEGORY, "1", [](const Filter &f) { EXPECT_EQ(f.option[FLT_GRP_CATEGORY], FLT_OFF); }},
      {FLT_GRP_CATEGORY, "1|4,5,4294967295,-3,x", [](const Filter &f) {
         // 5 and 4294967295 name no category, and "-3" and "x" are no usable keys, so 4 alone is
         // left.
         EXPECT_EQ(f.cat_sel, std::set<uint32_t>{4});  // missing objects are skipped
       }},
      {FLT_GRP_PAYMODE, "1|0,1,2,3,4,5,6,7,8,9,10,11,12", [](const Filter &f) {
         for (int32_t s : f.paymode_sel) EXPECT_EQ(s, 1);
       }},
      {FLT_GRP_PAYMODE, "1|0,1,2,3,4,5,6,7,8,9,10,11,12,12", [](const Filter &f) {
         // Fourteen entries for thirteen modes reject the whole list, even though the extra one is
         // a repeat. A single number that is too large, 99, selects the last mode instead.
         for (int32_t s : f.paymode_sel) EXPECT_EQ(s, 0);
       }},
      {FLT_GRP_PAYMODE, "1|99", [](const Filter &f) { EXPECT_EQ(f.paymode_sel[12], 1); }},
      {FLT_GRP_AMOUNT, "2|1,2,3", [](const Filter &f) {
         // The mode is taken even when the values are not: three amounts where two belong leave
         // the limits at 0.
         EXPECT_EQ(f.option[FLT_GRP_AMOUNT], FLT_EXCLUDE);
         EXPECT_EQ(f.minamount, 0);
       }},
      {FLT_GRP_TEXT, "1|nothing", [](const Filter &f) { EXPECT_TRUE(f.memo_text.empty()); }},
      {FLT_GRP_STATUS, "1|1,1", [](const Filter &f) { EXPECT_EQ(f.sta_non, 0); }},
      // the mode is the number before the bar, whatever it is
      {FLT_GRP_TYPE, "9|1,1,1,1", [](const Filter &f) {
         EXPECT_EQ(f.option[FLT_GRP_TYPE], 9);
         EXPECT_EQ(f.typ_xinc, 1);
       }},
      {FLT_GRP_ACCOUNT, "3|0", [](const Filter &f) {
         EXPECT_EQ(f.option[FLT_GRP_ACCOUNT], 3);
         // Key 0 is dropped for accounts, whereas for payees it is kept and means transactions
         // without one.
         EXPECT_TRUE(f.acc_sel.empty());
       }},
      {FLT_GRP_ACCOUNT, "1|0", [](const Filter &f) { EXPECT_TRUE(f.acc_sel.empty()); }},  // no account 0
      {FLT_GRP_PAYEE, "1|0,9", [](const Filter &f) { EXPECT_EQ(f.pay_sel, std::set<uint32_t>{0}); }},
      {FLT_GRP_DATE, "1|1,5", [](const Filter &f) {
         EXPECT_EQ(f.range, 1);
         // The range code is stored, but a date part with two values in place of three leaves the
         // earliest date at its default.
         EXPECT_EQ(f.mindate, FLT_DATE_MIN);
       }},
  };
  for (const Case &c : cases) {
    // A fresh filter per case keeps the values of one import out of the next check.
    auto f = filter_new();
    filter_group_import(f.get(), c.index, c.value);
    SCOPED_TRACE(c.value);
    c.check(*f);
  }
}

}  // namespace

TEST_F(FilterTest, MissingFilterGivesPreconditionWarnings) {
  // Must exist before the calls, since the test then matches the captured messages with them one
  // by one.
  LogCapture log;
  filter_reset(nullptr);
  filter_set_date_bounds(nullptr, 0);
  EXPECT_FALSE(filter_preset_daterange_future_enable(nullptr, FLT_RANGE_TODAY));
  filter_preset_daterange_add_futuregap(nullptr, true);
  filter_preset_daterange_set(nullptr, FLT_RANGE_TODAY, 0);
  filter_preset_type_set(nullptr, FLT_TYPE_EXPENSE, FLT_INCLUDE);
  filter_preset_status_set(nullptr, FLT_STATUS_CLEARED);
  EXPECT_EQ(filter_daterange_text_get(nullptr), "");
  // Without a filter the account match answers 1 and the tag match 0, so callers cannot rely on
  // one common fallback.
  EXPECT_EQ(filter_acc_match(nullptr, nullptr), 1);
  EXPECT_EQ(filter_txn_tag_match(nullptr, TagArray{}), 0);
  const char *names[] = {"filter_reset", "filter_set_date_bounds", "filter_preset_daterange_future_enable",
                         "filter_preset_daterange_add_futuregap", "filter_preset_daterange_set",
                         "filter_preset_type_set", "filter_preset_status_set", "filter_daterange_text_get",
                         "filter_acc_match", "filter_txn_tag_match"};
  // Each call must log exactly one message, in call order. The check is fatal because the loop
  // below indexes the messages by position.
  ASSERT_EQ(log.messages.size(), std::size(names));
  for (size_t i = 0; i < std::size(names); i++) {
    EXPECT_NE(log.messages[i].find(names[i]), std::string::npos) << log.messages[i];
    EXPECT_NE(log.messages[i].find("flt != NULL"), std::string::npos) << log.messages[i];
  }
}
