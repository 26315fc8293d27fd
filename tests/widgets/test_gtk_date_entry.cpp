// The date entry in day-first, month-first and year-first locales: typed
// input, the four-digit display, the keys, the calendar popover and the
// "changed" signal.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <clocale>
#include <iostream>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "widgets/gtk-date-entry.h"
#include "widgets_test_util.h"

namespace {

// Builds the date from local time, the user's calendar day. A GDate on the stack holds garbage
// until g_date_clear(), so that call must come before the date is set.
GDate today_date() {
  g_autoptr(GDateTime) now = g_date_time_new_now_local();
  GDate d;
  g_date_clear(&d, 1);
  g_date_set_dmy(&d, static_cast<GDateDay>(g_date_time_get_day_of_month(now)),
                 static_cast<GDateMonth>(g_date_time_get_month(now)), static_cast<GDateYear>(g_date_time_get_year(now)));
  return d;
}

// The day as a Julian day number, the form in which the tests compare dates with the widget's.
uint32_t today() {
  GDate d = today_date();
  return g_date_get_julian(&d);
}

int this_year() {
  GDate d = today_date();
  return g_date_get_year(&d);
}

// The day number of that day in the current month, or 0 when it has none.
uint32_t this_month_day(int day) {
  GDate d = today_date();
  // Day 31 in April, for example, gives 0. That equals KEEP, so callers test the result before
  // adding it to a table as an expected date.
  if (!g_date_valid_dmy(static_cast<GDateDay>(day), g_date_get_month(&d), g_date_get_year(&d))) return 0;
  return julian(day, g_date_get_month(&d), g_date_get_year(&d));
}

// The abbreviated weekday in the current locale. Call it after the locale is set, and again after
// a change: the same day gives another text in another language.
std::string weekday(uint32_t j) {
  GDate d;
  g_date_clear(&d, 1);
  g_date_set_julian(&d, j);
  char buf[64];
  g_date_strftime(buf, sizeof buf, "%a", &d);
  return buf;
}

// Walks the widget tree and collects each calendar into the vector behind data.
// gtk_container_forall() also visits internal children, which gtk_container_foreach() leaves out.
void collect_calendars(GtkWidget *widget, gpointer data) {
  if (GTK_IS_CALENDAR(widget)) static_cast<std::vector<GtkWidget *> *>(data)->push_back(widget);
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), collect_calendars, data);
}

struct TypedCase {
  const char *typed;
  uint32_t expected;  // KEEP: the previous date stays, with the warning
};

// 0 is not a valid Julian day in GLib, so it cannot be mistaken for a date that a case really
// expects.
constexpr uint32_t KEEP = 0;

// A macro and not a function, because GTEST_SKIP() returns from the function it stands in; inside
// a helper it would leave only the helper and the test would run on.
#define IN_LOCALE_OR_SKIP(locale) \
  if (!make(locale)) GTEST_SKIP() << "locale " << (locale) << " cannot be made here (localedef)"

// Each test calls make() for a locale, then drives the inner entry as a user would and reads the
// date back through the widget. The window owns everything else, so one widget lives at a time and
// the other pointers are valid only until that window is destroyed.
class DateEntryTest : public GtkWalletTest {
 protected:
  GtkWidget *window = nullptr;
  GtkWidget *widget = nullptr;
  GtkDateEntry *de = nullptr;
  GtkWidget *entry = nullptr;
  GtkWidget *arrow = nullptr;

  // Makes the locale current, then builds the widget in a shown window;
  // false when the locale cannot be made here.
  bool make(const char *locale) {
    // The locale comes before the widget, so that the widget is built under it. On failure nothing
    // is created and the pointers keep their old values.
    if (!test_locale_use(locale)) return false;
    widget = gtk_date_entry_new(nullptr);
    de = GTK_DATE_ENTRY(widget);
    GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
    // The order of the children matters: the text entry comes first, the arrow button second.
    entry = GTK_WIDGET(g_list_nth_data(children, 0));
    arrow = GTK_WIDGET(g_list_nth_data(children, 1));
    g_list_free(children);
    // Overwrites the window pointer, so an earlier window must be destroyed before make() is
    // called again.
    window = test_window_with(widget);
    return true;
  }
  // Used between locales within one test. Clearing the pointer keeps TearDown() from destroying
  // the same window twice; widget, de, entry and arrow still hold old addresses until the next
  // make().
  void drop() {
    if (window) gtk_widget_destroy(window);
    window = nullptr;
  }
  void TearDown() override {
    // A test that skipped before building anything has no window, hence the check.
    if (window) gtk_widget_destroy(window);
    setlocale(LC_ALL, "C");
  }
  // The string belongs to the entry and lasts only until its text changes, so use it at once or
  // copy it.
  const char *text() const { return gtk_entry_get_text(GTK_ENTRY(entry)); }
  bool warning() const { return test_has_class(entry, "warning"); }
  // Replaces the whole text, then emits what Enter emits. The text is not read as a date before
  // that second step.
  void type_and_enter(const char *typed) {
    gtk_entry_set_text(GTK_ENTRY(entry), typed);
    g_signal_emit_by_name(entry, "activate");
  }
  // Each text typed over a date of 10 October 2010, then Enter.
  void check_typed(const std::vector<TypedCase> &cases) {
    const uint32_t previous = julian(10, 10, 2010);
    for (const TypedCase &c : cases) {
      SCOPED_TRACE(c.typed);
      // Every case starts from the same date, so one case cannot affect the next. The counter is
      // connected afterwards and does not count this reset.
      gtk_date_entry_set_date(de, previous);
      SignalCount changed(widget, "changed");
      type_and_enter(c.typed);
      // With KEEP the old date must remain, the warning must show and no signal may come. With a
      // date such as 4 July the value changes, there is no warning and "changed" comes exactly
      // once.
      const uint32_t want = c.expected == KEEP ? previous : c.expected;
      EXPECT_EQ(gtk_date_entry_get_date(de), want);
      EXPECT_EQ(warning(), c.expected == KEEP);
      EXPECT_EQ(changed.count, want == previous ? 0 : 1);
    }
  }
  GtkWidget *calendar() const {
    std::vector<GtkWidget *> found;
    gtk_container_forall(GTK_CONTAINER(window), collect_calendars, &found);
    // Returns null both when there is no calendar and when there are several, so a test never
    // works on the wrong one.
    return found.size() == 1 ? found[0] : nullptr;
  }
};

}  // namespace

TEST_F(DateEntryTest, DayFirstLocaleWithTwoDigitYears) {
  IN_LOCALE_OR_SKIP("en_GB");
  // Texts without a year are expected in the current one, so these dates are worked out at run
  // time.
  const int y = this_year();
  // The invalid cases also check that day and month are not swapped to rescue a text: "4/13" stays
  // rejected and does not become 13 April. The two-digit years 59 and 60 lie on either side of the
  // pivot, giving 2059 and 1960.
  std::vector<TypedCase> cases = {
      {"4/7", julian(4, 7, y)},
      {"4-7", julian(4, 7, y)},
      {"4/13", KEEP},  // no month 13
      {"31/2", KEEP},
      {"0", KEEP},
      {"40", KEEP},
      {"abc", KEEP},
      {"", KEEP},
      {"1/1/1850", KEEP},  // out of the range: never another date
      {"1/1/3000", KEEP},
      {"1/1/59", julian(1, 1, 2059)},
      {"1/1/60", julian(1, 1, 1960)},
      {"1/1/2075", julian(1, 1, 2075)},  // a four-digit year is kept
      {"04/07/1950", julian(4, 7, 1950)},
      {"4 July 76", julian(4, 7, 1976)},
      {"4 July 2075", julian(4, 7, 2075)},
      {"29/2/24", julian(29, 2, 2024)},
  };
  // A number alone is a day of the current month, so its expected date is computed and added
  // separately.
  if (uint32_t d = this_month_day(15)) cases.push_back({"15", d});
  check_typed(cases);
}

TEST_F(DateEntryTest, MonthFirstLocale) {
  IN_LOCALE_OR_SKIP("en_US");
  const int y = this_year();
  // The same "4/7" that means 4 July in en_GB is 7 April here, and "13/4" is rejected since there
  // is no month 13. A month name settles the matter whatever the order.
  check_typed({
      {"4/7", julian(7, 4, y)},
      {"13/4", KEEP},
      {"7/4/1976", julian(4, 7, 1976)},
      {"7/4/76", julian(4, 7, 1976)},  // a two-digit year in a four-digit locale
      {"12/31/2075", julian(31, 12, 2075)},
      {"July 4 2020", julian(4, 7, 2020)},
      {"2/30", KEEP},
  });
}

TEST_F(DateEntryTest, YearFirstLocaleReadsMonthThenDay) {
  IN_LOCALE_OR_SKIP("sv_SE");
  const int y = this_year();
  // Without a year the remaining order is month, then day: "7-4" is 4 July, and "4-31" fails
  // because April has 30 days. A slash works as well as the locale's own dash.
  check_typed({
      {"7-4", julian(4, 7, y)},
      {"7/4", julian(4, 7, y)},
      {"13-4", KEEP},
      {"4-31", KEEP},
      {"1976-07-04", julian(4, 7, 1976)},
      {"2075-07-04", julian(4, 7, 2075)},
      {"x-y", KEEP},
  });
}

TEST_F(DateEntryTest, DayFirstLocaleWithFourDigitYears) {
  IN_LOCALE_OR_SKIP("de_DE");
  const int y = this_year();
  // "1.1.1899" lies one year below the lowest accepted year, 1900, and is refused, not moved to
  // the nearest valid date.
  check_typed({
      {"4.7", julian(4, 7, y)},
      {"04.07.2075", julian(4, 7, 2075)},
      {"1.1.24", julian(1, 1, 2024)},
      {"1.1.1899", KEEP},
      {"32.1", KEEP},
  });
}

// The locales the typed texts are tried in, by the order of their short
// date.
enum class Order { DMY, MDY, YMD };
struct LocaleOfOrder {
  const char *name;
  Order order;
};
// The order given here selects the expected column in the table of typed texts, so it must match
// the locale's real short date.
constexpr LocaleOfOrder TYPING_LOCALES[] = {
    {"de_DE", Order::DMY}, {"en_GB", Order::DMY}, {"nl_NL", Order::DMY}, {"fr_FR", Order::DMY},
    {"es_ES", Order::DMY}, {"en_US", Order::MDY}, {"sv_SE", Order::YMD}, {"hu_HU", Order::YMD},
    {"ja_JP", Order::YMD}, {"ko_KR", Order::YMD},
};

// A text typed in every locale: the date it gives in each order of the
// short date, or KEEP for the warning.
struct TypedEverywhere {
  const char *typed;
  // The expected dates for day-first, month-first and year-first locales, in that order.
  uint32_t dmy, mdy, ymd;
};

TEST_F(DateEntryTest, TypedTextsGiveTheMeantDateOrTheWarningInEveryLocale) {
  const int y = this_year();
  // In a year-first locale "04/07/24" is 24 July 2004, but "4/7/24" keeps the old date because a
  // single digit is not taken for a year. "25/7/2076" is accepted there since 25 can only be a
  // day.
  const TypedEverywhere everywhere[] = {
      // Day and month with an empty or no year: the current year.
      {"4.7.", julian(4, 7, y), julian(7, 4, y), julian(7, 4, y)},
      {"4/7/", julian(4, 7, y), julian(7, 4, y), julian(7, 4, y)},
      {"4-7", julian(4, 7, y), julian(7, 4, y), julian(7, 4, y)},
      // A month name is the month, the number the day.
      {"4 July", julian(4, 7, y), julian(4, 7, y), julian(4, 7, y)},
      {"July 4", julian(4, 7, y), julian(4, 7, y), julian(4, 7, y)},
      {"Jul 4 2076", julian(4, 7, 2076), julian(4, 7, 2076), julian(4, 7, 2076)},
      {"July", KEEP, KEEP, KEEP},
      {"4 Julyy", KEEP, KEEP, KEEP},
      {"July 4 2076 5", KEEP, KEEP, KEEP},
      // Full dates. A year-first locale reads a year at the end only when
      // day and month cannot be swapped.
      {"4/7/2076", julian(4, 7, 2076), julian(7, 4, 2076), KEEP},
      {"25/7/2076", julian(25, 7, 2076), KEEP, julian(25, 7, 2076)},
      {"7/25/2076", KEEP, julian(25, 7, 2076), julian(25, 7, 2076)},
      {"4/4/2076", julian(4, 4, 2076), julian(4, 4, 2076), julian(4, 4, 2076)},
      {"2076-07-04", julian(4, 7, 2076), julian(4, 7, 2076), julian(4, 7, 2076)},
      {"4/7/24", julian(4, 7, 2024), julian(7, 4, 2024), KEEP},
      {"24/7/4", KEEP, KEEP, julian(4, 7, 2024)},
      {"04/07/24", julian(4, 7, 2024), julian(7, 4, 2024), julian(24, 7, 2004)},
      // Two-digit years follow the pivot, 00 included.
      {"1/1/00", julian(1, 1, 2000), julian(1, 1, 2000), julian(1, 1, 2000)},
      {"1/1/01", julian(1, 1, 2001), julian(1, 1, 2001), julian(1, 1, 2001)},
      {"4/7/59", julian(4, 7, 2059), julian(7, 4, 2059), KEEP},
      {"4/7/60", julian(4, 7, 1960), julian(7, 4, 1960), KEEP},
      // Out of the range, or no date at all.
      {"1/1/1850", KEEP, KEEP, KEEP},
      {"31/12/2200", julian(31, 12, 2200), KEEP, julian(31, 12, 2200)},
      {"1/1/2201", KEEP, KEEP, KEEP},
      {"4/7/5", KEEP, KEEP, KEEP},
      {"4/7/123", KEEP, KEEP, KEEP},
      {"1/2/3/4", KEEP, KEEP, KEEP},
      {"20760704", KEEP, KEEP, KEEP},
      {"abc", KEEP, KEEP, KEEP},
      {"", KEEP, KEEP, KEEP},
  };
  // Each locale's own way of writing a day and a month, with or without
  // the year.
  const std::vector<std::pair<const char *, std::vector<TypedCase>>> own = {
      {"de_DE", {{"4. Juli", julian(4, 7, y)}, {"4. Jul. 2076", julian(4, 7, 2076)}, {"1.1.00", julian(1, 1, 2000)},
                 {"3. März", julian(3, 3, y)}, {"Di 04.03.2025", julian(4, 3, 2025)}}},
      {"en_GB", {{"4 Jul 76", julian(4, 7, 1976)}, {"Sept 4", julian(4, 9, y)}, {"Ju 4", KEEP}}},
      {"nl_NL", {{"4 juli", julian(4, 7, y)}, {"4 mei 2076", julian(4, 5, 2076)}}},
      {"fr_FR", {{"4 juil.", julian(4, 7, y)}, {"4 mars", julian(4, 3, y)}, {"1 févr. 2076", julian(1, 2, 2076)},
                 {"4 mar", julian(4, 3, y)}, {"mar. 04/03/2025", julian(4, 3, 2025)}, {"4 jui", KEEP}}},
      {"es_ES", {{"4 julio", julian(4, 7, y)}, {"4 mar", julian(4, 3, y)}, {"mar 04/03/2025", julian(4, 3, 2025)}}},
      {"en_US", {{"July 4, 2076", julian(4, 7, 2076)}, {"7/4/76", julian(4, 7, 1976)}}},
      {"sv_SE", {{"4 juli", julian(4, 7, y)}, {"4 juli 2076", julian(4, 7, 2076)}}},
      {"hu_HU", {{"július 4.", julian(4, 7, y)}, {"2076. július 4.", julian(4, 7, 2076)}}},
      {"ja_JP", {{"7月4日", julian(4, 7, y)}, {"2076年7月4日", julian(4, 7, 2076)}}},
      {"ko_KR", {{"7월 4일", julian(4, 7, y)}, {"2076년 7월 4일", julian(4, 7, 2076)}}},
  };
  // Locales that cannot be made are collected and reported at the end, so that one absent locale
  // does not hide the results of the others.
  std::vector<std::string> missing;
  for (const LocaleOfOrder &locale : TYPING_LOCALES) {
    SCOPED_TRACE(locale.name);
    if (!make(locale.name)) {
      missing.push_back(locale.name);
      continue;
    }
    std::vector<TypedCase> cases;
    // Reduces each row to the one column that applies to this locale's order.
    for (const TypedEverywhere &c : everywhere)
      cases.push_back({c.typed, locale.order == Order::DMY ? c.dmy : locale.order == Order::MDY ? c.mdy : c.ymd});
    // Names are compared as std::string because comparing two char pointers would compare
    // addresses. Among the added cases, French "mar" is March in "4 mar" but Tuesday in "mar.
    // 04/03/2025", while "4 jui" is refused because it fits both juin and juillet.
    for (const auto &[name, list] : own)
      if (std::string(name) == locale.name) cases.insert(cases.end(), list.begin(), list.end());
    if (uint32_t d = this_month_day(15)) cases.push_back({"15", d});
    check_typed(cases);
    // Has to come before the next make(), which would otherwise lose track of this window.
    drop();
  }
  // The test counts as skipped only when no locale at all could be made; otherwise it stands on
  // those that were tried.
  if (missing.size() == std::size(TYPING_LOCALES)) GTEST_SKIP() << "no locale can be made here (localedef)";
  for (const std::string &name : missing) std::cout << "[  SKIPPED ] locale " << name << " cannot be made here\n";
}

TEST_F(DateEntryTest, ShownTextReadsBackAsTheSameDate) {
  // Every weekday of a week (4 March 2025 is a Tuesday, "mar" in French and
  // Spanish, also a month), and the ends of the range and of the pivot.
  std::vector<uint32_t> dates = {julian(1, 1, 1900), julian(15, 6, 1950), julian(4, 7, 1976), julian(29, 2, 2000),
                                 julian(31, 12, 2059), julian(1, 1, 2060), julian(4, 7, 2075), julian(31, 12, 2200)};
  // 3 to 9 March 2025 runs from Monday to Sunday, so every weekday name passes through the parser
  // once.
  for (int d = 3; d <= 9; d++) dates.push_back(julian(d, 3, 2025));
  int made = 0;
  for (const LocaleOfOrder &locale : TYPING_LOCALES) {
    SCOPED_TRACE(locale.name);
    if (!make(locale.name)) continue;
    made++;
    // The shown text has to survive being read again. 1 January 2060 shows why the year needs four
    // digits: shortened to 60 it would come back as 1960.
    for (uint32_t d : dates) {
      SCOPED_TRACE(text());
      gtk_date_entry_set_date(de, d);
      // Connected after the date is set, so that only signals caused by tabbing and Enter are
      // counted; there must be none.
      SignalCount changed(widget, "changed");
      test_focus_change(entry, true);
      test_focus_change(entry, false);  // tabbing through the field
      g_signal_emit_by_name(entry, "activate");
      EXPECT_EQ(gtk_date_entry_get_date(de), d);
      EXPECT_EQ(changed.count, 0);
      EXPECT_FALSE(warning());
    }
    drop();
  }
  if (made == 0) GTEST_SKIP() << "no locale can be made here (localedef)";
}

TEST_F(DateEntryTest, ShowsWeekdayAndFourDigitYear) {
  IN_LOCALE_OR_SKIP("en_GB");
  const uint32_t d = julian(4, 7, 2075);
  gtk_date_entry_set_date(de, d);
  // The display is the weekday, a space, and the locale's short date with the year in four digits.
  EXPECT_EQ(text(), weekday(d) + " 04/07/2075");
  gtk_date_entry_set_date(de, julian(9, 3, 1950));
  EXPECT_EQ(text(), weekday(julian(9, 3, 1950)) + " 09/03/1950");
  // The macro below calls make() again, so the first window is destroyed here and its pointer
  // cleared in case the second locale is missing.
  gtk_widget_destroy(window);
  window = nullptr;

  IN_LOCALE_OR_SKIP("sv_SE");
  gtk_date_entry_set_date(de, d);
  // weekday() is called anew because its name is now the Swedish one.
  EXPECT_EQ(text(), weekday(d) + " 2075-07-04");
}

TEST_F(DateEntryTest, ChangedFollowsTheDay) {
  IN_LOCALE_OR_SKIP("en_GB");
  // Connected before any date has been set, so that the very first one is counted too.
  SignalCount changed(widget, "changed");
  gtk_date_entry_set_date(de, julian(1, 2, 2020));  // the first date always reports
  EXPECT_EQ(changed.count, 1);
  // Setting the date already held must stay silent, otherwise listeners would react to nothing.
  gtk_date_entry_set_date(de, julian(1, 2, 2020));
  EXPECT_EQ(changed.count, 1);
  type_and_enter("2/2/2020");
  EXPECT_EQ(changed.count, 2);
  type_and_enter("nonsense");
  EXPECT_EQ(changed.count, 2);
  EXPECT_TRUE(warning());
  EXPECT_EQ(gtk_date_entry_get_date(de), julian(2, 2, 2020));
  EXPECT_EQ(text(), weekday(julian(2, 2, 2020)) + " 02/02/2020");  // the date is shown again
  // A readable text after a rejected one has to clear the warning as well as change the date.
  type_and_enter("3/2/2020");
  EXPECT_FALSE(warning());
  EXPECT_EQ(changed.count, 3);

  // Day 0 is no date to the widget and makes it take today.
  gtk_date_entry_set_date(de, 0);
  EXPECT_EQ(gtk_date_entry_get_date(de), today());
  gtk_date_entry_set_error(de, 1);
  EXPECT_TRUE(test_has_class(entry, "error"));
  // The error class is added by 1 and removed by 2.
  gtk_date_entry_set_error(de, 2);
  EXPECT_FALSE(test_has_class(entry, "error"));
}

TEST_F(DateEntryTest, ArrowKeysStepTheStoredDate) {
  IN_LOCALE_OR_SKIP("en_GB");
  // The handled field says whether the key press must be reported as consumed, which is separate
  // from whether the date moves.
  struct Case {
    uint32_t from;
    guint key;
    GdkModifierType state;
    bool handled;
    uint32_t to;
  };
  const auto none = static_cast<GdkModifierType>(0);
  const auto shift = GDK_SHIFT_MASK;
  const auto ctrl = GDK_CONTROL_MASK;
  const auto ctrl_shift = static_cast<GdkModifierType>(GDK_SHIFT_MASK | GDK_CONTROL_MASK);
  // A plain arrow steps a day, Shift a month and Ctrl+Shift a year; Ctrl alone does nothing. A day
  // missing in the target month falls back to its last one: 31 January 2024 plus a month is 29
  // February, and 29 February 2024 plus a year is 28 February 2025. At either end of the range the
  // key is consumed but the date stays.
  const Case cases[] = {
      {julian(10, 5, 2020), GDK_KEY_Up, none, true, julian(11, 5, 2020)},
      {julian(10, 5, 2020), GDK_KEY_Down, none, true, julian(9, 5, 2020)},
      {julian(31, 1, 2024), GDK_KEY_Up, shift, true, julian(29, 2, 2024)},
      {julian(31, 3, 2023), GDK_KEY_Down, shift, true, julian(28, 2, 2023)},
      {julian(29, 2, 2024), GDK_KEY_Up, ctrl_shift, true, julian(28, 2, 2025)},
      {julian(10, 5, 2020), GDK_KEY_Down, ctrl_shift, true, julian(10, 5, 2019)},
      {julian(10, 5, 2020), GDK_KEY_Up, ctrl, false, julian(10, 5, 2020)},
      {julian(31, 12, 2200), GDK_KEY_Up, none, true, julian(31, 12, 2200)},
      {julian(1, 1, 1900), GDK_KEY_Down, none, true, julian(1, 1, 1900)},
      {julian(10, 5, 2020), GDK_KEY_Left, none, false, julian(10, 5, 2020)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " key " << c.key << " state " << c.state);
    gtk_date_entry_set_date(de, c.from);
    SignalCount changed(widget, "changed");
    // For keys that the widget leaves alone the return value is not checked, only that date and
    // signal are untouched.
    if (c.handled) EXPECT_TRUE(test_key_press(entry, c.key, c.state));
    else test_key_press(entry, c.key, c.state);
    EXPECT_EQ(gtk_date_entry_get_date(de), c.to);
    EXPECT_EQ(changed.count, c.to == c.from ? 0 : 1);
  }
  // Text not yet read is ignored by the step.
  gtk_date_entry_set_date(de, julian(10, 5, 2020));
  // Set without Enter, so the stored date is still 10 May 2020. Up gives 11 May 2020, not 16 March
  // 2021, and the pending text is overwritten.
  gtk_entry_set_text(GTK_ENTRY(entry), "15/3/2021");
  test_key_press(entry, GDK_KEY_Up, none);
  EXPECT_EQ(gtk_date_entry_get_date(de), julian(11, 5, 2020));
  EXPECT_EQ(text(), weekday(julian(11, 5, 2020)) + " 11/05/2020");
}

TEST_F(DateEntryTest, CalendarPopoverPicksAndClamps) {
  IN_LOCALE_OR_SKIP("en_GB");
  gtk_date_entry_set_date(de, julian(15, 3, 2021));
  // The arrow opens the popover, and the calendar is looked up only after this click.
  gtk_button_clicked(GTK_BUTTON(arrow));
  GtkWidget *cal = calendar();
  ASSERT_NE(cal, nullptr);
  GtkWidget *popover = gtk_widget_get_ancestor(cal, GTK_TYPE_POPOVER);
  ASSERT_NE(popover, nullptr);
  EXPECT_TRUE(gtk_widget_get_visible(popover));
  EXPECT_EQ(gtk_popover_get_relative_to(GTK_POPOVER(popover)), entry);
  guint y = 0, m = 0, d = 0;
  gtk_calendar_get_date(GTK_CALENDAR(cal), &y, &m, &d);
  EXPECT_EQ(y, 2021u);
  // GtkCalendar counts months from 0, so 2 is March.
  EXPECT_EQ(m, 2u);
  EXPECT_EQ(d, 15u);

  SignalCount changed(widget, "changed");
  // Selecting a day in the calendar takes effect at once, without Enter or closing the popover.
  gtk_calendar_select_day(GTK_CALENDAR(cal), 20);
  EXPECT_EQ(gtk_date_entry_get_date(de), julian(20, 3, 2021));
  EXPECT_EQ(changed.count, 1);

  // Today is marked in its own month only.
  GDate now = today_date();
  // GDate months start at 1 and calendar months at 0, hence the subtraction.
  gtk_calendar_select_month(GTK_CALENDAR(cal), g_date_get_month(&now) - 1, g_date_get_year(&now));
  // Emitted by hand, as a click on the header arrow would do; the emission does not itself move
  // the calendar, which stays on today's month.
  g_signal_emit_by_name(cal, "next-month");
  EXPECT_TRUE(gtk_calendar_get_day_is_marked(GTK_CALENDAR(cal), g_date_get_day(&now)));
  gtk_calendar_select_month(GTK_CALENDAR(cal), 0, 1990);
  g_signal_emit_by_name(cal, "prev-month");
  EXPECT_FALSE(gtk_calendar_get_day_is_marked(GTK_CALENDAR(cal), g_date_get_day(&now)));

  // Navigating to 1899 puts the calendar back to 1900.
  gtk_calendar_select_month(GTK_CALENDAR(cal), 5, 1899);
  g_signal_emit_by_name(cal, "prev-year");
  gint year = 0;
  g_object_get(cal, "year", &year, nullptr);
  EXPECT_EQ(year, 1900);
  gtk_calendar_select_month(GTK_CALENDAR(cal), 5, 2201);
  g_signal_emit_by_name(cal, "next-year");
  g_object_get(cal, "year", &year, nullptr);
  EXPECT_EQ(year, 2200);

  // "Today" picks the current date; a double click closes the popover.
  gtk_date_entry_set_date(de, julian(1, 1, 2000));
  GtkWidget *vbox = gtk_widget_get_parent(cal);
  GList *children = gtk_container_get_children(GTK_CONTAINER(vbox));
  // The button is found by position, as the second child of the box that holds the calendar.
  GtkWidget *today_button = GTK_WIDGET(g_list_nth_data(children, 1));
  g_list_free(children);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(today_button)), "_Today");
  gtk_button_clicked(GTK_BUTTON(today_button));
  EXPECT_EQ(gtk_date_entry_get_date(de), today());
  gtk_calendar_get_date(GTK_CALENDAR(cal), &y, &m, &d);
  // Adds 1 to turn the calendar's month back into a calendar date, and checks that the calendar
  // moved along with the entry.
  EXPECT_EQ(julian(static_cast<int>(d), static_cast<int>(m) + 1, static_cast<int>(y)), today());
  g_signal_emit_by_name(cal, "day-selected-double-click");
  // Runs the main loop for up to 200 rounds of 5 ms, about a second, and stops as soon as the
  // popover is hidden.
  for (int i = 0; i < 200 && gtk_widget_get_visible(popover); ++i) {  // it may fade out
    while (gtk_events_pending()) gtk_main_iteration();
    g_usleep(5000);
  }
  EXPECT_FALSE(gtk_widget_get_visible(popover));
}

TEST_F(DateEntryTest, WrongArgumentsWarnAndChangeNothing) {
  // This test builds its widgets without make() or a window, so it holds its own references and
  // drops them at the end.
  GtkWidget *label = owned(gtk_label_new_with_mnemonic("_Date:"));
  GtkWidget *w = owned(gtk_date_entry_new(label));
  GList *children = gtk_container_get_children(GTK_CONTAINER(w));
  // The label passed to the constructor gets the inner text entry as its mnemonic target, not the
  // surrounding container.
  EXPECT_EQ(gtk_label_get_mnemonic_widget(GTK_LABEL(label)), GTK_WIDGET(children->data));
  g_list_free(children);
  EXPECT_TRUE(test_has_class(w, "linked"));

  // A plain reinterpret_cast, because the GTK_DATE_ENTRY() macro can log a warning of its own for
  // a wrong type and so upset the message count below.
  auto *fake = reinterpret_cast<GtkDateEntry *>(label);
  {
    LogCapture log;
    EXPECT_EQ(gtk_date_entry_get_date(fake), 0u);
    gtk_date_entry_set_date(fake, julian(1, 1, 2000));
    gtk_date_entry_set_error(fake, 1);
    EXPECT_TRUE(log_has_part(log, "assertion 'GTK_IS_DATE_ENTRY (dateentry)' failed"));
    // One message for each of the three calls, so each of them rejects the label.
    EXPECT_EQ(log.messages.size(), 3u);
  }
  // Once destroyed the widget holds no date and ignores calls.
  gtk_widget_destroy(w);
  EXPECT_EQ(gtk_date_entry_get_date(GTK_DATE_ENTRY(w)), 0u);
  gtk_date_entry_set_date(GTK_DATE_ENTRY(w), julian(1, 1, 2000));
  g_object_unref(w);
  g_object_unref(label);
}
