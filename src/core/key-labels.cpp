/*
 * Holds the choice lists as constant tables and answers lookups in them by key. N_ only marks a
 * string for the message catalogue, so the tables keep the untranslated text and a lookup
 * translates it at the moment of the call. The keyed lookups count the rows of a table and then
 * scan them from the top, so rows can be reordered without changing what a stored key means.
 */
#include "core/key-labels.h"

#include <glib.h>
#include <glib/gi18n.h>

// The empty label is not NULL, so a separator counts as a row and the scan goes on past it.
#define SEP {LABEL_SEPARATOR_KEY, ""}
#define SEP_ICON {LABEL_SEPARATOR_KEY, nullptr, ""}
// The key 0 here never matches a lookup, because the scans stop before this row. labels_weekday
// has no key 0, so ui_keylabel_get_label gives NULL for it.
#define END {0, nullptr}
#define END_ICON {0, nullptr, nullptr}

const KeyLabel labels_account_type[] = {
    {0, N_("(no type)")}, {1, N_("Bank")},   {2, N_("Cash")},     {3, N_("Asset")},
    {4, N_("Credit card")}, {5, N_("Liability")}, {6, N_("Checking")}, {7, N_("Savings")}, END};

const char *const labels_category_type[] = {N_("Expense"), N_("Income"), nullptr};
const char *const labels_sched_unit[] = {N_("Daily"), N_("Weekly"), N_("Monthly"), N_("Yearly"), nullptr};
// Runs parallel to labels_sched_unit: index 1 is "Weekly" there and "week(s)" here, so a unit is
// added or moved in both.
const char *const labels_sched_unit_plural[] = {N_("day(s)"), N_("week(s)"), N_("month(s)"), N_("year(s)"),
                                                nullptr};

const KeyLabel labels_weekday_ordinal[] = {
    {1, N_("First")}, {2, N_("Second")}, {3, N_("Third")}, {4, N_("Fourth")}, {5, N_("Last")}, END};

// Row position is not the key: "Day" stands first with key 8, so key 1 is found in the second row
// as "Monday".
const KeyLabel labels_weekday[] = {{8, N_("Day")},      {1, N_("Monday")},   {2, N_("Tuesday")},
                                   {3, N_("Wednesday")}, {4, N_("Thursday")}, {5, N_("Friday")},
                                   {6, N_("Saturday")}, {7, N_("Sunday")},   END};

const KeyLabel labels_weekend_rule[] = {
    {0, N_("Possible")}, {1, N_("Before")}, {2, N_("After")}, {3, N_("Skip")}, END};

const char *const labels_sched_filter[] = {N_("All"), N_("Scheduled"), N_("Template"), nullptr};
const char *const labels_txn_type[] = {N_("Expense"), N_("Income"), N_("Transfer"), nullptr};

const KeyIconLabel labels_txn_status[] = {{0, nullptr, N_("None")},
                                          {1, "jv-item-clear", N_("Cleared")},
                                          {2, "jv-item-recon", N_("Reconciled")},
                                          {3, "jv-item-void", N_("Void")},
                                          END_ICON};

const char *const labels_assign_field[] = {N_("Memo"), N_("Payee"), nullptr};
const char *const labels_report_mode[] = {N_("Total"), N_("Time"), nullptr};

// Key 7 sits between 3 and 4. Keys 1 to 4 name the same groupings in labels_trend_by, though in
// another row order.
const KeyLabel labels_report_by[] = {{1, N_("Category")}, {2, N_("Payee")}, {3, N_("Account")},
                                     {7, N_("Account Group")}, {4, N_("Tag")}, {5, N_("Month")},
                                     {6, N_("Year")}, END};

// Keys have meaning only within their own table: 4 is "Total" here but "Transfer" in
// labels_txn_type_filter, and "Expense" is 2 here but index 0 in labels_txn_type.
const KeyLabel labels_report_type[] = {{2, N_("Expense")}, {3, N_("Income")}, {4, N_("Total")}, END};

const KeyLabel labels_trend_by[] = {
    {3, N_("Account")}, {1, N_("Category")}, {2, N_("Payee")}, {4, N_("Tag")}, END};

const KeyLabel labels_interval[] = {{1, N_("Day")},     {2, N_("Week")},      {3, N_("Fortnight")},
                                    {4, N_("Month")},   {5, N_("Quarter")},   {6, N_("Half Year")},
                                    {7, N_("Year")},    END};

const char *const labels_filter_option[] = {N_("Include"), N_("Exclude"), nullptr};

// Rows come in threes of last, this and next, with keys 20 apart: 21, 41 and 61 for the week.
// Across the six labels_daterange_ tables no key but the separator's is used twice; a new range
// must take a number free in all of them to keep that.
const KeyLabel labels_daterange_near[] = {
    {20, N_("Yesterday")},      {40, N_("Today")},          {60, N_("Tomorrow")},
    {21, N_("Last Week")},      {41, N_("This Week")},      {61, N_("Next Week")},
    {22, N_("Last Fortnight")}, {42, N_("This Fortnight")}, {62, N_("Next Fortnight")},
    END};

// The three separators keep the row count a multiple of three: nine ranges and three separators
// make 12.
const KeyLabel labels_daterange_period[] = {
    {23, N_("Last Month")},   {43, N_("This Month")},   {63, N_("Next Month")},
    {24, N_("Last Quarter")}, {44, N_("This Quarter")}, {64, N_("Next Quarter")},
    {25, N_("Last Year")},    {45, N_("This Year")},    {65, N_("Next Year")},
    SEP,                      SEP,                      SEP,
    END};

const KeyLabel labels_daterange_todate[] = {
    {80, N_("Year to date")}, {81, N_("Month to date")}, {82, N_("All to date")}, END};

const KeyLabel labels_daterange_lastdays[] = {
    {28, N_("Last 90 Days")}, {27, N_("Last 60 Days")}, {26, N_("Last 30 Days")}, END};

const KeyLabel labels_daterange_other[] = {
    {29, N_("Last 12 Months")}, {3, N_("30 Days Around")}, {2, N_("All Date")}, END};

const KeyLabel labels_daterange_custom[] = {{1, N_("Custom")}, END};

const KeyLabel labels_sched_range[] = {{1, N_("This month")},   {2, N_("Next month")},   SEP,
                                       {3, N_("Next 30 days")}, {4, N_("Next 60 days")}, {5, N_("Next 90 days")},
                                       SEP,                     {7, N_("Maximum Post Date")}, SEP,
                                       {6, N_("All")},          END};

const KeyLabel labels_budget_type[] = {{1, N_("Exp. & Inc.")}, {2, N_("Expense")}, {3, N_("Income")}, END};

const KeyLabel labels_txn_type_filter[] = {{0, N_("Any Type")}, SEP,
                                           {2, N_("Expense")},  {3, N_("Income")},
                                           {4, N_("Transfer")}, {5, N_("Not Transfer")},
                                           END};

// These are not the keys of labels_txn_status: "Cleared" is 1 there and 2 here, so a status cannot
// be looked up in this table directly.
const KeyLabel labels_txn_status_filter[] = {{0, N_("Any Status")},    SEP,
                                             {2, N_("Cleared")},       {3, N_("Uncleared")},
                                             {4, N_("Reconciled")},    {5, N_("Unreconciled")},
                                             SEP,                      {7, N_("Uncategorized")},
                                             {8, N_("Unapproved")},    END};

const KeyLabel labels_toolbar_style[] = {{0, N_("System defaults")}, {1, N_("Icons only")},
                                         {2, N_("Text only")},       {3, N_("Text under icons")},
                                         {4, N_("Text beside icons")}, END};

const KeyLabel labels_grid_lines[] = {
    {0, N_("None")}, {1, N_("Horizontal")}, {2, N_("Vertical")}, {3, N_("Both")}, END};

const KeyLabel labels_date_order[] = {{0, N_("m-d-y")}, {1, N_("d-m-y")}, {2, N_("y-m-d")}, END};

const KeyLabel labels_ofx_name[] = {
    {0, N_("Ignore")}, {1, N_("Memo")}, {2, N_("Payee")}, {3, N_("Number")}, END};

const KeyLabel labels_ofx_memo[] = {{0, N_("Ignore")},
                                    {1, N_("Append to Number")},
                                    {2, N_("Append to Memo")},
                                    {3, N_("Append to Payee")},
                                    END};

const KeyLabel labels_csv_separator[] = {
    {0, N_("Tab")}, {1, N_("Comma")}, {2, N_("Semicolon")}, {3, N_("Space")}, END};

const KeyLabel labels_month[] = {{1, N_("January")},   {2, N_("February")}, {3, N_("March")},
                                 {4, N_("April")},     {5, N_("May")},      {6, N_("June")},
                                 {7, N_("July")},      {8, N_("August")},   {9, N_("September")},
                                 {10, N_("October")},  {11, N_("November")}, {12, N_("December")},
                                 END};

// Unlike the other string tables, this one starts with NULL and has no closing one, so a walk that
// stops at NULL would see no month at all. Go by index, within 1 to 12.
const char *const labels_month_abbr[13] = {nullptr,    N_("Jan"), N_("Feb"), N_("Mar"), N_("Apr"),
                                           N_("May"),  N_("Jun"), N_("Jul"), N_("Aug"), N_("Sep"),
                                           N_("Oct"),  N_("Nov"), N_("Dec")};

// Key 0 is a real row here, found before END_ICON, which has the same key. A NULL icon does not
// tell "No Flag" from an unknown key; the label does.
const KeyIconLabel labels_flag[] = {{-1, nullptr, N_("Any flag")},
                                    {1, "jv-gf-red", N_("Red")},
                                    {2, "jv-gf-orange", N_("Orange")},
                                    {3, "jv-gf-yellow", N_("Yellow")},
                                    {4, "jv-gf-green", N_("Green")},
                                    {5, "jv-gf-blue", N_("Blue")},
                                    {6, "jv-gf-purple", N_("Purple")},
                                    SEP_ICON,
                                    {0, nullptr, N_("No Flag")},
                                    END_ICON};

// Key 5 has no row, so ui_paymode_get_icon_name(5) reaches the END_ICON row and gives NULL. Key 0
// does have an icon here, unlike key 0 in labels_flag.
const KeyIconLabel labels_paymode[] = {{0, "jv-pm-none", N_("(none)")},
                                       {1, "jv-pm-ccard", N_("Credit card")},
                                       {2, "jv-pm-check", N_("Check")},
                                       {3, "jv-pm-cash", N_("Cash")},
                                       {4, "jv-pm-transfer", N_("Bank Transfer")},
                                       {6, "jv-pm-dcard", N_("Debit card")},
                                       {7, "jv-pm-standingorder", N_("Standing order")},
                                       {8, "jv-pm-epayment", N_("Electronic payment")},
                                       {9, "jv-pm-deposit", N_("Deposit")},
                                       {10, "jv-pm-fifee", N_("FI fee")},
                                       {11, "jv-pm-directdebit", N_("Direct Debit")},
                                       {12, "jv-pm-mobphone", N_("Mobile Phone")},
                                       END_ICON};

const char *const labels_chart_root = N_("Category");

namespace {

// gettext answers an empty string with the header of the catalogue, so "" comes back as it is, and
// NULL must not be dereferenced.
const char *translate(const char *label) {
  return (label && *label) ? _(label) : label;
}

}  // namespace

int ui_keylabel_count(const KeyLabel *table) {
  // The tests run left to right: a NULL table gives 0, and the row limit is checked before the row
  // is read. Separators count, so labels_daterange_period gives 12.
  int n = 0;
  while (table && n < LABEL_TABLE_MAX_ROWS && table[n].label) ++n;
  return n;
}

int ui_keyiconlabel_count(const KeyIconLabel *table) {
  int n = 0;
  while (table && n < LABEL_TABLE_MAX_ROWS && table[n].label) ++n;
  return n;
}

const char *ui_keylabel_get_label(const KeyLabel *table, int32_t key) {
  const int n = ui_keylabel_count(table);
  for (int i = 0; i < n; ++i)
    if (table[i].key == key) return translate(table[i].label);
  // NULL means no such key, while a separator gives "".
  return nullptr;
}

// Never returns NULL, so the two icon getters below read a field of the result unchecked.
const KeyIconLabel *ui_keyiconlabel_find(const KeyIconLabel *table, int32_t key) {
  static const KeyIconLabel none = END_ICON;
  const int n = ui_keyiconlabel_count(table);
  for (int i = 0; i < n; ++i)
    if (table[i].key == key) return &table[i];
  // The row that ends the table, or an empty one past the 32-row limit.
  return (table && n < LABEL_TABLE_MAX_ROWS) ? &table[n] : &none;
}

const char *ui_flag_get_icon_name(int32_t key) { return ui_keyiconlabel_find(labels_flag, key)->iconname; }

const char *ui_paymode_get_icon_name(int32_t key) {
  return ui_keyiconlabel_find(labels_paymode, key)->iconname;
}

// The range test comes first: 0 would hand NULL to gettext, and 13 would read past the array.
const char *ui_month_abbr_get(int month) {
  return (month >= 1 && month <= 12) ? _(labels_month_abbr[month]) : "";
}
