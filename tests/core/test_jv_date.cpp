// Date texts in the three orders, month alignment and export texts.
#include <gtest/gtest.h>

#include <glib.h>

#include "core/jv-utils.h"
#include "core/prefs.h"
#include "core/records.h"

namespace {

// Expected days come from GLib, not from the code under test. The arguments must form a real date,
// since g_date_new_dmy gives null for any other; impossible dates such as 30/02/2024 therefore
// expect a plain 0. GLib counts from day 1, so 0 is free to mean no date.
uint32_t dmy(int d, int m, int y) {
  GDate *date = g_date_new_dmy(static_cast<GDateDay>(d), static_cast<GDateMonth>(m), static_cast<GDateYear>(y));
  uint32_t j = g_date_get_julian(date);
  g_date_free(date);
  return j;
}

TEST(JvDate, TextToJulian) {
  struct Case {
    const char *text;
    int order;
    uint32_t expected;
  } cases[] = {
      // day/month/year
      {"31/01/24", JV_DATE_DMY, dmy(31, 1, 2024)},
      {"310124", JV_DATE_DMY, dmy(31, 1, 2024)},
      {"31012024", JV_DATE_DMY, dmy(31, 1, 2024)},
      {"31.01.99", JV_DATE_DMY, dmy(31, 1, 1999)},
      {"1-2-5", JV_DATE_DMY, dmy(1, 2, 2005)},
      {"31/01/59", JV_DATE_DMY, dmy(31, 1, 2059)},
      {"31/01/60", JV_DATE_DMY, dmy(31, 1, 1960)},
      // A year written with four digits stays as written.
      {"15/06/1965", JV_DATE_DMY, dmy(15, 6, 1965)},
      {"15/06/2075", JV_DATE_DMY, dmy(15, 6, 2075)},
      {"15061965", JV_DATE_DMY, dmy(15, 6, 1965)},
      {"30/02/2024", JV_DATE_DMY, 0},
      {"29/02/2024", JV_DATE_DMY, dmy(29, 2, 2024)},
      {"29/02/2023", JV_DATE_DMY, 0},
      {"32/01/2024", JV_DATE_DMY, 0},
      {"01/13/2024", JV_DATE_DMY, 0},
      {"00/01/2024", JV_DATE_DMY, 0},
      // month/day/year
      {"01/31/24", JV_DATE_MDY, dmy(31, 1, 2024)},
      {"12.25.1970", JV_DATE_MDY, dmy(25, 12, 1970)},
      {"013124", JV_DATE_MDY, dmy(31, 1, 2024)},
      {"31/01/24", JV_DATE_MDY, 0},
      // year/month/day
      {"2024-01-31", JV_DATE_YMD, dmy(31, 1, 2024)},
      {"20240131", JV_DATE_YMD, dmy(31, 1, 2024)},
      {"240131", JV_DATE_YMD, dmy(31, 1, 2024)},
      {"1965/3/4", JV_DATE_YMD, dmy(4, 3, 1965)},
      {"99-12-31", JV_DATE_YMD, dmy(31, 12, 1999)},
      // not dates
      {"", JV_DATE_DMY, 0},
      {"1/2", JV_DATE_DMY, 0},
      {"1/2/3/4", JV_DATE_DMY, 0},
      {"a/b/c", JV_DATE_DMY, 0},
      {"1/2.2024", JV_DATE_DMY, 0},
      {"1234567", JV_DATE_DMY, 0},
      {"31-01-24x", JV_DATE_DMY, 0},
      {"1/1/99999999", JV_DATE_DMY, 0},
  };
  // Two-digit years turn over between 59 and 60: 31/01/59 is in 2059, 31/01/60 in 1960. Texts
  // without separators need six or eight digits, so 1234567 gives 0, and two different separators
  // in one text give 0 as well.
  for (const auto &c : cases) EXPECT_EQ(jv_date_text_to_julian(c.text, c.order), c.expected) << c.text << " order " << c.order;
  EXPECT_EQ(jv_date_text_to_julian(nullptr, 0), 0u);
}

TEST(JvDate, MonthAlign) {
  // The second argument chooses the end of the month: 0 moves to its first day, any 1 below to its
  // last, with leap years respected.
  EXPECT_EQ(jv_date_month_align(dmy(15, 2, 2024), 0), dmy(1, 2, 2024));
  EXPECT_EQ(jv_date_month_align(dmy(15, 2, 2024), 1), dmy(29, 2, 2024));
  EXPECT_EQ(jv_date_month_align(dmy(15, 2, 2023), 1), dmy(28, 2, 2023));
  EXPECT_EQ(jv_date_month_align(dmy(1, 12, 2023), 1), dmy(31, 12, 2023));
  EXPECT_EQ(jv_date_month_align(0, 1), 0u);
}

TEST(JvDate, ExchangeText) {
  Preferences prefs;
  PREFS = &prefs;
  char buf[16];
  struct {
    int fmt;
    // For 4 March, day and month differ, so a swapped order shows. Format 7 is unknown and falls
    // back to year-month-day.
    const char *text;
  } cases[] = {{0, "03-04-2024"}, {1, "04-03-2024"}, {2, "2024-03-04"}, {7, "2024-03-04"}};
  for (const auto &c : cases) {
    prefs.ExDateFmt = c.fmt;
    jv_date_exchange_text_get(buf, sizeof buf, dmy(4, 3, 2024));
    EXPECT_STREQ(buf, c.text);
  }
  // The buffer still holds the last text here, so day 0 must overwrite it.
  jv_date_exchange_text_get(buf, sizeof buf, 0);
  EXPECT_STREQ(buf, "");
  // The record is a local variable; the global pointer must not outlive it.
  PREFS = nullptr;
}

}  // namespace
