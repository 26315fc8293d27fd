// The date entry in day-first, month-first and year-first locales: typed
// input, the four-digit display, the keys, the calendar popover and the
// "changed" signal.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <clocale>
#include <string>
#include <vector>

#include "widgets/gtk-date-entry.h"
#include "widgets_test_util.h"

namespace {

GDate today_date() {
  g_autoptr(GDateTime) now = g_date_time_new_now_local();
  GDate d;
  g_date_clear(&d, 1);
  g_date_set_dmy(&d, static_cast<GDateDay>(g_date_time_get_day_of_month(now)),
                 static_cast<GDateMonth>(g_date_time_get_month(now)), static_cast<GDateYear>(g_date_time_get_year(now)));
  return d;
}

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
  if (!g_date_valid_dmy(static_cast<GDateDay>(day), g_date_get_month(&d), g_date_get_year(&d))) return 0;
  return julian(day, g_date_get_month(&d), g_date_get_year(&d));
}

std::string weekday(uint32_t j) {
  GDate d;
  g_date_clear(&d, 1);
  g_date_set_julian(&d, j);
  char buf[64];
  g_date_strftime(buf, sizeof buf, "%a", &d);
  return buf;
}

void collect_calendars(GtkWidget *widget, gpointer data) {
  if (GTK_IS_CALENDAR(widget)) static_cast<std::vector<GtkWidget *> *>(data)->push_back(widget);
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), collect_calendars, data);
}

struct TypedCase {
  const char *typed;
  uint32_t expected;  // KEEP: the previous date stays, with the warning
};

constexpr uint32_t KEEP = 0;

class DateEntryTest : public GtkWalletTest {
 protected:
  GtkWidget *window = nullptr;
  GtkWidget *widget = nullptr;
  GtkDateEntry *de = nullptr;
  GtkWidget *entry = nullptr;
  GtkWidget *arrow = nullptr;

  // Makes the locale current, then builds the widget in a shown window.
  void make(const char *locale) {
    ASSERT_TRUE(test_locale_use(locale)) << locale;
    widget = gtk_date_entry_new(nullptr);
    de = GTK_DATE_ENTRY(widget);
    GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
    entry = GTK_WIDGET(g_list_nth_data(children, 0));
    arrow = GTK_WIDGET(g_list_nth_data(children, 1));
    g_list_free(children);
    window = test_window_with(widget);
  }
  void TearDown() override {
    if (window) gtk_widget_destroy(window);
    setlocale(LC_ALL, "C");
  }
  const char *text() const { return gtk_entry_get_text(GTK_ENTRY(entry)); }
  bool warning() const { return test_has_class(entry, "warning"); }
  void type_and_enter(const char *typed) {
    gtk_entry_set_text(GTK_ENTRY(entry), typed);
    g_signal_emit_by_name(entry, "activate");
  }
  // Each text typed over a date of 10 October 2010, then Enter.
  void check_typed(const std::vector<TypedCase> &cases) {
    const uint32_t previous = julian(10, 10, 2010);
    for (const TypedCase &c : cases) {
      SCOPED_TRACE(c.typed);
      gtk_date_entry_set_date(de, previous);
      SignalCount changed(widget, "changed");
      type_and_enter(c.typed);
      const uint32_t want = c.expected == KEEP ? previous : c.expected;
      EXPECT_EQ(gtk_date_entry_get_date(de), want);
      EXPECT_EQ(warning(), c.expected == KEEP);
      EXPECT_EQ(changed.count, want == previous ? 0 : 1);
    }
  }
  GtkWidget *calendar() const {
    std::vector<GtkWidget *> found;
    gtk_container_forall(GTK_CONTAINER(window), collect_calendars, &found);
    return found.size() == 1 ? found[0] : nullptr;
  }
};

}  // namespace

TEST_F(DateEntryTest, DayFirstLocaleWithTwoDigitYears) {
  make("en_GB");
  const int y = this_year();
  std::vector<TypedCase> cases = {
      {"4/7", julian(4, 7, y)},
      {"4-7", julian(4, 7, y)},
      {"4/13", KEEP},  // no month 13
      {"31/2", KEEP},
      {"0", KEEP},
      {"40", KEEP},
      {"abc", KEEP},
      {"", KEEP},
      {"1/1/1850", julian(1, 1, 1900)},
      {"1/1/3000", julian(31, 12, 2200)},
      {"1/1/59", julian(1, 1, 2059)},
      {"1/1/60", julian(1, 1, 1960)},
      {"1/1/2075", julian(1, 1, 2075)},  // a four-digit year is kept
      {"04/07/1950", julian(4, 7, 1950)},
      {"4 July 76", julian(4, 7, 1976)},
      {"4 July 2075", julian(4, 7, 2075)},
      {"29/2/24", julian(29, 2, 2024)},
  };
  if (uint32_t d = this_month_day(15)) cases.push_back({"15", d});
  check_typed(cases);
}

TEST_F(DateEntryTest, MonthFirstLocale) {
  make("en_US");
  const int y = this_year();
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
  make("sv_SE");
  const int y = this_year();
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
  make("de_DE");
  const int y = this_year();
  check_typed({
      {"4.7", julian(4, 7, y)},
      {"04.07.2075", julian(4, 7, 2075)},
      {"1.1.24", julian(1, 1, 2024)},
      {"1.1.1899", julian(1, 1, 1900)},
      {"32.1", KEEP},
  });
}

TEST_F(DateEntryTest, ShownTextReadsBackAsTheSameDate) {
  const char *locales[] = {"en_GB", "en_US", "sv_SE", "de_DE"};
  const uint32_t dates[] = {julian(1, 1, 1900), julian(15, 6, 1950), julian(4, 7, 1976), julian(29, 2, 2000),
                            julian(31, 12, 2059), julian(1, 1, 2060), julian(4, 7, 2075), julian(31, 12, 2200)};
  for (const char *locale : locales) {
    SCOPED_TRACE(locale);
    make(locale);
    for (uint32_t d : dates) {
      SCOPED_TRACE(d);
      gtk_date_entry_set_date(de, d);
      SignalCount changed(widget, "changed");
      test_focus_change(entry, true);
      test_focus_change(entry, false);  // tabbing through the field
      g_signal_emit_by_name(entry, "activate");
      EXPECT_EQ(gtk_date_entry_get_date(de), d);
      EXPECT_EQ(changed.count, 0);
      EXPECT_FALSE(warning());
    }
    gtk_widget_destroy(window);
    window = nullptr;
  }
}

TEST_F(DateEntryTest, ShowsWeekdayAndFourDigitYear) {
  make("en_GB");
  const uint32_t d = julian(4, 7, 2075);
  gtk_date_entry_set_date(de, d);
  EXPECT_EQ(text(), weekday(d) + " 04/07/2075");
  gtk_date_entry_set_date(de, julian(9, 3, 1950));
  EXPECT_EQ(text(), weekday(julian(9, 3, 1950)) + " 09/03/1950");
  gtk_widget_destroy(window);
  window = nullptr;

  make("sv_SE");
  gtk_date_entry_set_date(de, d);
  EXPECT_EQ(text(), weekday(d) + " 2075-07-04");
}

TEST_F(DateEntryTest, ChangedFollowsTheDay) {
  make("en_GB");
  SignalCount changed(widget, "changed");
  gtk_date_entry_set_date(de, julian(1, 2, 2020));  // the first date always reports
  EXPECT_EQ(changed.count, 1);
  gtk_date_entry_set_date(de, julian(1, 2, 2020));
  EXPECT_EQ(changed.count, 1);
  type_and_enter("2/2/2020");
  EXPECT_EQ(changed.count, 2);
  type_and_enter("nonsense");
  EXPECT_EQ(changed.count, 2);
  EXPECT_TRUE(warning());
  EXPECT_EQ(gtk_date_entry_get_date(de), julian(2, 2, 2020));
  EXPECT_EQ(text(), weekday(julian(2, 2, 2020)) + " 02/02/2020");  // the date is shown again
  type_and_enter("3/2/2020");
  EXPECT_FALSE(warning());
  EXPECT_EQ(changed.count, 3);

  gtk_date_entry_set_date(de, 0);
  EXPECT_EQ(gtk_date_entry_get_date(de), today());
  gtk_date_entry_set_error(de, 1);
  EXPECT_TRUE(test_has_class(entry, "error"));
  gtk_date_entry_set_error(de, 2);
  EXPECT_FALSE(test_has_class(entry, "error"));
}

TEST_F(DateEntryTest, ArrowKeysStepTheStoredDate) {
  make("en_GB");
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
    if (c.handled) EXPECT_TRUE(test_key_press(entry, c.key, c.state));
    else test_key_press(entry, c.key, c.state);
    EXPECT_EQ(gtk_date_entry_get_date(de), c.to);
    EXPECT_EQ(changed.count, c.to == c.from ? 0 : 1);
  }
  // Text not yet read is ignored by the step.
  gtk_date_entry_set_date(de, julian(10, 5, 2020));
  gtk_entry_set_text(GTK_ENTRY(entry), "15/3/2021");
  test_key_press(entry, GDK_KEY_Up, none);
  EXPECT_EQ(gtk_date_entry_get_date(de), julian(11, 5, 2020));
  EXPECT_EQ(text(), weekday(julian(11, 5, 2020)) + " 11/05/2020");
}

TEST_F(DateEntryTest, CalendarPopoverPicksAndClamps) {
  make("en_GB");
  gtk_date_entry_set_date(de, julian(15, 3, 2021));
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
  EXPECT_EQ(m, 2u);
  EXPECT_EQ(d, 15u);

  SignalCount changed(widget, "changed");
  gtk_calendar_select_day(GTK_CALENDAR(cal), 20);
  EXPECT_EQ(gtk_date_entry_get_date(de), julian(20, 3, 2021));
  EXPECT_EQ(changed.count, 1);

  // Today is marked in its own month only.
  GDate now = today_date();
  gtk_calendar_select_month(GTK_CALENDAR(cal), g_date_get_month(&now) - 1, g_date_get_year(&now));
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
  GtkWidget *today_button = GTK_WIDGET(g_list_nth_data(children, 1));
  g_list_free(children);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(today_button)), "_Today");
  gtk_button_clicked(GTK_BUTTON(today_button));
  EXPECT_EQ(gtk_date_entry_get_date(de), today());
  gtk_calendar_get_date(GTK_CALENDAR(cal), &y, &m, &d);
  EXPECT_EQ(julian(static_cast<int>(d), static_cast<int>(m) + 1, static_cast<int>(y)), today());
  g_signal_emit_by_name(cal, "day-selected-double-click");
  for (int i = 0; i < 200 && gtk_widget_get_visible(popover); ++i) {  // it may fade out
    while (gtk_events_pending()) gtk_main_iteration();
    g_usleep(5000);
  }
  EXPECT_FALSE(gtk_widget_get_visible(popover));
}

TEST_F(DateEntryTest, WrongArgumentsWarnAndChangeNothing) {
  GtkWidget *label = owned(gtk_label_new_with_mnemonic("_Date:"));
  GtkWidget *w = owned(gtk_date_entry_new(label));
  GList *children = gtk_container_get_children(GTK_CONTAINER(w));
  EXPECT_EQ(gtk_label_get_mnemonic_widget(GTK_LABEL(label)), GTK_WIDGET(children->data));
  g_list_free(children);
  EXPECT_TRUE(test_has_class(w, "linked"));

  auto *fake = reinterpret_cast<GtkDateEntry *>(label);
  {
    LogCapture log;
    EXPECT_EQ(gtk_date_entry_get_date(fake), 0u);
    gtk_date_entry_set_date(fake, julian(1, 1, 2000));
    gtk_date_entry_set_error(fake, 1);
    EXPECT_TRUE(log_has_part(log, "assertion 'GTK_IS_DATE_ENTRY (dateentry)' failed"));
    EXPECT_EQ(log.messages.size(), 3u);
  }
  // Once destroyed the widget holds no date and ignores calls.
  gtk_widget_destroy(w);
  EXPECT_EQ(gtk_date_entry_get_date(GTK_DATE_ENTRY(w)), 0u);
  gtk_date_entry_set_date(GTK_DATE_ENTRY(w), julian(1, 1, 2000));
  g_object_unref(w);
  g_object_unref(label);
}
