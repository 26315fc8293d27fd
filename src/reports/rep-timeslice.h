// The time-slice result list of the trend time and balance reports: one row
// per time slice (day to year) with an expense, an income and a third amount
// (the running balance in the balance kind, the slice's or cumulated total
// in the total kind), and its text for the clipboard, printing and CSV
// files. The windows fill the store; the list shows and exports it in the
// order of insertion.
#pragma once

#include <cstdint>

#include <gtk/gtk.h>

// Store columns.
enum : int {
  LST_TIMESLICE_POS = 0,      // int: insertion order
  LST_TIMESLICE_KEY = 1,      // int: slice index from the first interval
  LST_TIMESLICE_LABEL = 2,    // string
  LST_TIMESLICE_EXPENSE = 3,  // double, <= 0
  LST_TIMESLICE_INCOME = 4,   // double, >= 0
  LST_TIMESLICE_TOTAL = 5,    // double: balance or total
  LST_TIMESLICE_FLAGS = 6,    // int: LST_TIMESLICE_FLAG_*
  NUM_LST_TIMESLICE = 7,
};

// A balance outside the account's limits.
constexpr int LST_TIMESLICE_FLAG_WARN = 0x02;

// Kinds of list.
enum : int { LST_TIMESLICE_KIND_BALANCE = 1, LST_TIMESLICE_KIND_TOTAL = 2 };

// A new view over a new list store (the view keeps the only reference). Its
// rows have one height and its columns fixed widths, each as wide as its
// header and its widest cell text: they are fitted to the rows when the
// view is realized or its style changes (on a realized view), and by
// list_report_timeslice_columns_fit after a fill.
GtkWidget *list_report_timeslice_view_new(int kind);
void list_report_timeslice_columns_fit(GtkWidget *view);
// The currency the amounts are shown in (0 until set).
void list_report_timeslice_set_currency(GtkWidget *view, uint32_t kcur);
// Mode 1 clipboard, 2 print (tabs), 3 CSV (';'); title is the first header
// field, NULL for "Time slice". The caller frees the text.
GString *list_report_timeslice_to_text(int mode, GtkWidget *view, const char *title);
