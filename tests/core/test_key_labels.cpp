/*
 * Checks the tables that pair keys with labels and icon names, the results of their lookups for
 * absent keys, and the limit of 32 rows on reading a table.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/key-labels.h"

TEST(KeyLabels, LookupsOfAbsentKeysGiveNothing) {
  EXPECT_STREQ(ui_keylabel_get_label(labels_account_type, 7), "Savings");
  EXPECT_EQ(ui_keylabel_get_label(labels_account_type, 8), nullptr);
  EXPECT_STREQ(ui_paymode_get_icon_name(12), "jv-pm-mobphone");
  EXPECT_EQ(ui_paymode_get_icon_name(5), nullptr);
  EXPECT_EQ(ui_flag_get_icon_name(0), nullptr);  // "No Flag" has no icon
  EXPECT_STREQ(ui_flag_get_icon_name(6), "jv-gf-purple");
  // An unknown key gives a row with null members, not a null pointer, so the result can be read
  // without a check.
  const KeyIconLabel *end = ui_keyiconlabel_find(labels_txn_status, 9);
  EXPECT_EQ(end->label, nullptr);
  EXPECT_EQ(end->iconname, nullptr);
}

TEST(KeyLabels, TablesHaveTheirRowsAndSeparators) {
  EXPECT_EQ(ui_keyiconlabel_count(labels_paymode), 12);
  EXPECT_EQ(ui_keylabel_count(labels_daterange_period), 12);
  int separators = 0;
  for (int i = 0; i < ui_keylabel_count(labels_txn_status_filter); ++i)
    if (labels_txn_status_filter[i].key == LABEL_SEPARATOR_KEY) {
      EXPECT_STREQ(labels_txn_status_filter[i].label, "");
      ++separators;
    }
  EXPECT_EQ(separators, 2);
  EXPECT_STREQ(ui_month_abbr_get(1), "Jan");
  EXPECT_STREQ(ui_month_abbr_get(12), "Dec");
  // Months run from 1 to 12; outside them the text is empty, never null here.
  EXPECT_STREQ(ui_month_abbr_get(0), "");
  EXPECT_STREQ(ui_month_abbr_get(13), "");
}

TEST(KeyLabels, NoTableIsReadPastItsThirtySecondRow) {
  KeyLabel long_table[40];
  static std::string texts[40];
  for (int i = 0; i < 40; ++i) {
    texts[i] = "row " + std::to_string(i);
    // The closing null label sits in row 39, past the limit, so a count of 32 and not 39 proves
    // that the limit ended the reading.
    long_table[i] = {i, i == 39 ? nullptr : texts[i].c_str()};
  }
  EXPECT_EQ(ui_keylabel_count(long_table), 32);
  EXPECT_STREQ(ui_keylabel_get_label(long_table, 31), "row 31");
  EXPECT_EQ(ui_keylabel_get_label(long_table, 32), nullptr);
}
