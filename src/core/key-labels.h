// The program's fixed vocabularies: each choice is one row holding the key
// that data and settings store and the untranslated text users see.
//
// A table ends at the first row whose label is NULL and is never read past
// its 32nd row; a row whose label is "" is a separator (key -66). Labels are
// translated where they are shown; "" is never translated. String tables are
// NULL-terminated arrays whose index is the value.
#pragma once

#include <cstdint>

struct KeyLabel {
  int32_t key;
  const char *label;
};

struct KeyIconLabel {
  int32_t key;
  const char *iconname;
  const char *label;
};

constexpr int32_t LABEL_SEPARATOR_KEY = -66;
constexpr int LABEL_TABLE_MAX_ROWS = 32;

extern const KeyLabel labels_account_type[];
extern const char *const labels_category_type[];
extern const char *const labels_sched_unit[];
extern const char *const labels_sched_unit_plural[];
extern const KeyLabel labels_weekday_ordinal[];
extern const KeyLabel labels_weekday[];
extern const KeyLabel labels_weekend_rule[];
extern const char *const labels_sched_filter[];
extern const char *const labels_txn_type[];
extern const KeyIconLabel labels_txn_status[];
extern const char *const labels_assign_field[];
extern const char *const labels_report_mode[];
extern const KeyLabel labels_report_by[];
extern const KeyLabel labels_report_type[];
extern const KeyLabel labels_trend_by[];
extern const KeyLabel labels_interval[];
extern const char *const labels_filter_option[];
extern const KeyLabel labels_daterange_near[];
extern const KeyLabel labels_daterange_period[];
extern const KeyLabel labels_daterange_todate[];
extern const KeyLabel labels_daterange_lastdays[];
extern const KeyLabel labels_daterange_other[];
extern const KeyLabel labels_daterange_custom[];
extern const KeyLabel labels_sched_range[];
extern const KeyLabel labels_budget_type[];
extern const KeyLabel labels_txn_type_filter[];
extern const KeyLabel labels_txn_status_filter[];
extern const KeyLabel labels_toolbar_style[];
extern const KeyLabel labels_grid_lines[];
extern const KeyLabel labels_date_order[];
extern const KeyLabel labels_ofx_name[];
extern const KeyLabel labels_ofx_memo[];
extern const KeyLabel labels_csv_separator[];
extern const KeyLabel labels_month[];
// Indexed by month 1..12; index 0 is NULL.
extern const char *const labels_month_abbr[13];
extern const KeyIconLabel labels_flag[];
extern const KeyIconLabel labels_paymode[];
// Root of the chart drill-down path.
extern const char *const labels_chart_root;

// The translated label of the first row with that key; NULL when absent.
const char *ui_keylabel_get_label(const KeyLabel *table, int32_t key);
// The first row with that key, else the terminating row (icon and label NULL).
const KeyIconLabel *ui_keyiconlabel_find(const KeyIconLabel *table, int32_t key);
// The icon name of the flag or payment-mode row; NULL when absent or none.
const char *ui_flag_get_icon_name(int32_t key);
const char *ui_paymode_get_icon_name(int32_t key);
// Number of rows before the terminating row (at most 32).
int ui_keylabel_count(const KeyLabel *table);
int ui_keyiconlabel_count(const KeyIconLabel *table);
// The translated month abbreviation of month 1..12; "" otherwise.
const char *ui_month_abbr_get(int month);
